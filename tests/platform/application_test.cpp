/*
 * Checks how Application.HandleException reports an error: a log line on stdout, then a modal
 * dialog whose answer decides whether the call returns or the program ends. An answerer is
 * installed before the call, because the call waits for the dialog. Tests that expect the program
 * to end run it in a child process, where status 7 marks a call that returned after all. EAbort is
 * logged without a dialog.
 */
#include "application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "gui_support.h"

// Kept out of line and outside the unnamed namespace, so that it has a stack frame of its own
// under the plain name that the log test matches.
[[gnu::noinline]] std::exception_ptr RaiseExecutableNotFound() {
  try {
    throw Exception("Executable not found: \"mplayer\"");
  } catch (...) {
    // The returned pointer keeps the exception alive after the catch block has ended, so it can be
    // handled later.
    return std::current_exception();
  }
}

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Copies of what a dialog showed, which can still be checked when the dialog itself is gone.
struct SeenDialog {
  std::string title;
  std::string text;
  // Differs from the expected GTK_MESSAGE_ERROR, so a dialog that was never inspected cannot pass.
  GtkMessageType type = GTK_MESSAGE_OTHER;
  std::vector<std::string> buttons;
  std::vector<std::string> defaultButton;
  bool modal = false;
};

SeenDialog Inspect(GtkWindow* window) {
  SeenDialog seen;
  seen.title = gtk_window_get_title(window);
  gchar* text = nullptr;
  // Fetches both properties in one call, up to the closing null. The text is a copy to be freed;
  // the type is written straight into the result.
  g_object_get(window, "text", &text, "message-type", &seen.type, nullptr);
  seen.text = text;
  g_free(text);
  seen.buttons = LabelsIn(gtk_dialog_get_action_area(GTK_DIALOG(window)));
  seen.defaultButton = LabelsIn(gtk_window_get_default_widget(window));
  seen.modal = gtk_window_get_modal(window);
  return seen;
}


TEST(HandleException, ShowsTheMessageAndGoesOnAfterOk) {
  SeenDialog seen;
  WhenWindowAppears answer(GTK_TYPE_MESSAGE_DIALOG, [&](GtkWindow* dialog) {
    seen = Inspect(dialog);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  });
  testing::internal::CaptureStdout();
  Application.HandleException(RaiseExecutableNotFound());
  const std::string log = testing::internal::GetCapturedStdout();

  EXPECT_EQ(seen.title, "window_tests") << "the name of this test program";
  EXPECT_EQ(seen.text,
            "Executable not found: \"mplayer\".\n\nPress OK to ignore and risk data corruption.\n"
            "Press Cancel to kill the program.");
  EXPECT_EQ(seen.type, GTK_MESSAGE_ERROR);
  // The order of the buttons is left open; which of them is the default is checked on its own.
  EXPECT_THAT(seen.buttons, testing::UnorderedElementsAre("Cancel", "OK"));
  EXPECT_EQ(seen.defaultButton, std::vector<std::string>{"OK"});
  EXPECT_TRUE(seen.modal);
  EXPECT_THAT(log, StartsWith("TApplication.HandleException Executable not found: \"mplayer\"\n"));
  // The first part of the pattern takes up exactly the log line, so the raising function has to be
  // the first frame, directly below it.
  EXPECT_THAT(log, testing::ContainsRegex("^[^\n]*\n  0x[0-9a-f]+  RaiseExecutableNotFound\\(\\) at "))
      << "a stack trace of where it was raised follows the line";
}

TEST(HandleException, ShowsAnyStandardErrorAndAnythingElseThrown) {
  const struct {
    std::exception_ptr error;
    const char* logged;
    // A thrown int carries no message, so its dialog text starts with the blank line, without a
    // full stop before it.
    const char* shown;
  } cases[] = {
      {std::make_exception_ptr(std::runtime_error("disk full")), "TApplication.HandleException disk full\n",
       "disk full.\n\n"},
      {std::make_exception_ptr(42), "TApplication.HandleException Strange Exception \n",
       "\n\nPress OK to ignore and risk data corruption.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    std::string text;
    WhenWindowAppears answer(GTK_TYPE_MESSAGE_DIALOG, [&](GtkWindow* dialog) {
      text = Inspect(dialog).text;
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    });
    testing::internal::CaptureStdout();
    Application.HandleException(c.error);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), StartsWith(c.logged));
    EXPECT_THAT(text, StartsWith(c.shown));
  }
}

TEST(HandleException, AbortIsLoggedButNeverShown) {
  bool shown = false;
  WhenWindowAppears answer(GTK_TYPE_MESSAGE_DIALOG, [&](GtkWindow* dialog) {
    shown = true;
    // Answered even though no dialog is expected, so that one shown by mistake fails the test
    // instead of blocking it.
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  });
  testing::internal::CaptureStdout();
  Application.HandleException(std::make_exception_ptr(EAbort()));
  // Gives a dialog that would come up only after the call a chance to appear before the check.
  SettleEvents();
  EXPECT_THAT(testing::internal::GetCapturedStdout(), StartsWith("TApplication.HandleException Operation aborted\n"));
  EXPECT_FALSE(shown);
}

// The program must end with status 0, silently, once the dialog is answered.
void AnswerAndExpectExit(std::function<void(GtkWindow*)> answer) {
  // The pattern demands an empty stderr, so a call that returns is caught twice, by the text "went
  // on" and by status 7.
  EXPECT_EXIT(
      {
        std::freopen("/dev/null", "w", stdout);
        WhenWindowAppears answering(GTK_TYPE_MESSAGE_DIALOG, answer);
        Application.HandleException(std::make_exception_ptr(Exception("Failed to Fork process")));
        std::fprintf(stderr, "went on");
        std::exit(7);
      },
      testing::ExitedWithCode(0), "^$");
}

TEST(HandleExceptionDeathTest, CancelOrClosingEndTheProgramWithStatusZero) {
  for (const GtkResponseType response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_DELETE_EVENT}) {
    // GTK sends GTK_RESPONSE_DELETE_EVENT when a dialog is closed from its window frame, so
    // closing has to count as Cancel.
    AnswerAndExpectExit([response](GtkWindow* dialog) { gtk_dialog_response(GTK_DIALOG(dialog), response); });
  }
}

TEST(HandleExceptionDeathTest, AnErrorWhileTheDialogIsUpEndsTheProgramAtOnce) {
  // EXPECT_EXIT matches only stderr, so the child sends its stdout there to have the logged line
  // checked.
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        WhenWindowAppears answer(GTK_TYPE_MESSAGE_DIALOG, [](GtkWindow*) {
          // Runs while the first call is still waiting for its dialog, which makes this a nested
          // error.
          Application.HandleException(std::make_exception_ptr(Exception("second")));
        });
        Application.HandleException(std::make_exception_ptr(Exception("first")));
        std::exit(7);
      },
      testing::ExitedWithCode(0),
      "TApplication.HandleException: there was another exception during showing the first exception");
}

}  // namespace
