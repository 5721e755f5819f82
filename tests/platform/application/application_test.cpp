/*
 * Checks how Application.HandleException reports an error: what it logs on standard output, what
 * its message dialog shows, and whether the program then goes on or ends. The call does not come
 * back until the dialog is answered, so a test that expects one first sets up a WhenWindowAppears
 * whose callback runs during the call, copies what it needs from the dialog and responds to it.
 * Expectations on the copies follow once the call has returned. Cases in which the program ends
 * run in a child process through EXPECT_EXIT, where status 7 means that the handler returned.
 */
#include "application/application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <utility>

#include "gui_support.h"
#include "errors/unhandled_error.h"

// Last: Xlib defines macros such as None that clash with the headers above.
#include <X11/Xlib.h>

// Kept out of line and outside the unnamed namespace because a test looks for this very function,
// under its plain name, in the logged stack trace. Inlined, it would have no frame of its own.
[[gnu::noinline]] std::exception_ptr RaiseExecutableNotFound() {
  try {
    throw Exception("Executable not found: \"mplayer\"");
  } catch (...) {
    // The returned pointer keeps the exception alive after the catch block ends, so it can be
    // handled later, outside any catch.
    return std::current_exception();
  }
}

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Holds copies, since the dialog may be gone by the time the expectations run. The defaults differ
// from what the tests expect, so a callback that never ran shows up as a failure.
struct SeenDialog {
  std::string title;
  std::string text;
  GtkMessageType type = GTK_MESSAGE_OTHER;
  std::vector<std::string> buttons;
  std::vector<std::string> defaultButton;
  bool modal = false;
};

// Call it from the callback, while the dialog still exists. g_object_get hands out a newly
// allocated copy of the text, hence the g_free.
SeenDialog Inspect(GtkWindow* window) {
  SeenDialog seen;
  seen.title = gtk_window_get_title(window);
  gchar* text = nullptr;
  g_object_get(window, "text", &text, "message-type", &seen.type, nullptr);
  seen.text = text;
  g_free(text);
  seen.buttons = LabelsIn(gtk_dialog_get_action_area(GTK_DIALOG(window)));
  seen.defaultButton = LabelsIn(gtk_window_get_default_widget(window));
  seen.modal = gtk_window_get_modal(window);
  return seen;
}

// What another X client gets when it tries to grab the pointer and the
// keyboard: GrabSuccess, or AlreadyGrabbed while someone else holds them.
std::pair<int, int> OtherClientGrabs() {
  // A connection of its own makes this a different client to the X server. On GTK's connection the
  // grabs would not conflict with those the program already holds.
  Display* other = XOpenDisplay(nullptr);
  const ::Window root = DefaultRootWindow(other);
  const int pointer = XGrabPointer(other, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                   CurrentTime);
  const int keyboard = XGrabKeyboard(other, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  // Let go at once, so that the probe does not itself block the program or a later probe.
  XUngrabPointer(other, CurrentTime);
  XUngrabKeyboard(other, CurrentTime);
  XCloseDisplay(other);
  return {pointer, keyboard};
}

// A line can consist of several runs, for instance where the font changes, so the glyphs of all of
// them are summed.
int GlyphsOn(PangoLayoutLine* line) {
  int glyphs = 0;
  for (GSList* run = line->runs; run; run = run->next) {
    glyphs += static_cast<PangoGlyphItem*>(run->data)->glyphs->num_glyphs;
  }
  return glyphs;
}

// For each line of the layout, how many more glyphs it shows than its text
// does laid out on its own, unbroken: a break inside a word may add a hyphen
// that is not in the text. (Counting characters instead would miss it where a
// ligature takes two characters into one glyph.)
std::vector<int> GlyphsAddedPerLine(PangoLayout* layout) {
  const char* text = pango_layout_get_text(layout);
  std::vector<int> added;
  for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next) {
    auto* laidOut = static_cast<PangoLayoutLine*>(line->data);
    PangoLayout* alone = pango_layout_new(pango_layout_get_context(layout));
    pango_layout_set_font_description(alone, pango_layout_get_font_description(layout));
    // Start index and length count bytes, not characters, so adding them to the pointer is right
    // for multibyte text too.
    pango_layout_set_text(alone, text + laidOut->start_index, laidOut->length);
    // If 50 letters were broken off with a hyphen, the line would show 51 glyphs against 50 alone,
    // giving 1. An empty line gives 0.
    added.push_back(GlyphsOn(laidOut) - GlyphsOn(pango_layout_get_line_readonly(alone, 0)));
    g_object_unref(alone);
  }
  return added;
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
  EXPECT_THAT(seen.buttons, testing::UnorderedElementsAre("Cancel", "OK"));
  EXPECT_EQ(seen.defaultButton, std::vector<std::string>{"OK"});
  EXPECT_TRUE(seen.modal);
  EXPECT_THAT(log, StartsWith("TApplication.HandleException Executable not found: \"mplayer\"\n"));
  // The caret matches only at the start of the log, so the raising function has to be the first
  // frame, directly below the message line.
  EXPECT_THAT(log, testing::ContainsRegex("^[^\n]*\n  0x[0-9a-f]+  RaiseExecutableNotFound\\(\\) at "))
      << "a stack trace of where it was raised follows the line";
}

TEST(HandleException, ShowsAnyStandardErrorAndAnythingElseThrown) {
  // Both strings are prefixes: a stack trace may follow in the log, and the advice on the buttons
  // in the dialog. An int carries no message, so its dialog text starts with the blank line,
  // without a full stop.
  const struct {
    std::exception_ptr error;
    const char* logged;
    const char* shown;
  } cases[] = {
      {std::make_exception_ptr(std::runtime_error("disk full")), "TApplication.HandleException disk full\n",
       "disk full.\n\n"},
      {std::make_exception_ptr(42), "TApplication.HandleException Strange Exception \n",
       "\n\nPress OK to ignore and risk data corruption.\n"},
      // A file name need not be UTF-8: the log keeps its bytes, the dialog shows valid text.
      {std::make_exception_ptr(Exception("Failed to execute \"/tmp/caf\xe9/mplayer\": Exec format error")),
       "TApplication.HandleException Failed to execute \"/tmp/caf\xe9/mplayer\": Exec format error\n",
       "Failed to execute \"/tmp/caf\xef\xbf\xbd/mplayer\": Exec format error.\n\n"},
      // Nor can a name forge a second line in the log; the dialog shows it as it is.
      {std::make_exception_ptr(Exception("Failed to execute \"/tmp/x\nTApplication.HandleException forged/mplayer\"")),
       "TApplication.HandleException Failed to execute \"/tmp/x\\nTApplication.HandleException forged/mplayer\"\n  0x",
       "Failed to execute \"/tmp/x\nTApplication.HandleException forged/mplayer\".\n\n"},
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

TEST(HandleException, AMessageWithAWordWiderThanTheScreenFitsOnItWhole) {
  const std::string message =
      "Failed to execute \"/tmp/" + std::string(200, 'a') + "/mplayer\": No such file or directory";
  GdkRectangle frame{};
  std::string text;
  int laidOutWidth = 0, labelWidth = 0;
  std::vector<int> glyphsAdded;
  WhenWindowAppears answer(GTK_TYPE_MESSAGE_DIALOG, [&](GtkWindow* dialog) {
    // The frame extents include the window manager's decorations, so the borders have to fit on
    // the screen as well.
    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(dialog)), &frame);
    text = Inspect(dialog).text;
    GList* labels = gtk_container_get_children(
        GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))));
    GtkWidget* label = GTK_WIDGET(labels->data);  // the message; the secondary text is unused
    g_list_free(labels);
    pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(label)), &laidOutWidth, nullptr);
    glyphsAdded = GlyphsAddedPerLine(gtk_label_get_layout(GTK_LABEL(label)));
    GtkAllocation allocation;
    gtk_widget_get_allocation(label, &allocation);
    labelWidth = allocation.width;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  });
  testing::internal::CaptureStdout();
  Application.HandleException(std::make_exception_ptr(Exception(message)));
  testing::internal::GetCapturedStdout();

  GdkScreen* screen = gdk_screen_get_default();
  EXPECT_GE(frame.x, 0);
  EXPECT_LE(frame.x + frame.width, gdk_screen_get_width(screen)) << "dialog " << frame.width << " px wide";
  EXPECT_EQ(text, ErrorDialogText(message)) << "all of the text is kept";
  EXPECT_LE(laidOutWidth, labelWidth) << "and none of it is cut off";
  // Each also holds for an empty vector; it is the comparison of the text above that fails if the
  // callback never ran.
  EXPECT_THAT(glyphsAdded, testing::Each(0)) << "nor is anything added where the word wraps";
}

TEST(HandleException, ReleasesTheGrabsOfTheFailedActionSoTheDialogCanBeUsed) {
  // The X server ends a grab when its window goes, whatever the test's outcome.
  std::unique_ptr<GtkWidget, decltype(&gtk_widget_destroy)> grabbing(gtk_window_new(GTK_WINDOW_TOPLEVEL),
                                                                    gtk_widget_destroy);
  gtk_widget_show(grabbing.get());
  // The window must be viewable on the server before it can be grabbed.
  SettleEvents();
  GdkWindow* window = gtk_widget_get_window(grabbing.get());
  ASSERT_EQ(gdk_pointer_grab(window, FALSE, GDK_BUTTON_PRESS_MASK, nullptr, nullptr, GDK_CURRENT_TIME),
            GDK_GRAB_SUCCESS);
  ASSERT_EQ(gdk_keyboard_grab(window, FALSE, GDK_CURRENT_TIME), GDK_GRAB_SUCCESS);
  gdk_flush();
  // Without this check, the final one could pass even though nothing had been grabbed.
  ASSERT_EQ(OtherClientGrabs(), std::make_pair(AlreadyGrabbed, AlreadyGrabbed)) << "the grabs hold until then";

  // -1 is no grab status, so the last expectation fails if no dialog appears.
  std::pair<int, int> whileShown{-1, -1};
  WhenWindowAppears answer(GTK_TYPE_MESSAGE_DIALOG, [&](GtkWindow* dialog) {
    whileShown = OtherClientGrabs();
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  });
  testing::internal::CaptureStdout();
  Application.HandleException(RaiseExecutableNotFound());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(whileShown, std::make_pair(GrabSuccess, GrabSuccess));
}

TEST(HandleException, AbortIsLoggedButNeverShown) {
  bool shown = false;
  WhenWindowAppears answer(GTK_TYPE_MESSAGE_DIALOG, [&](GtkWindow* dialog) {
    // Answers a dialog that should not come, so that the test fails instead of hanging.
    shown = true;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  });
  testing::internal::CaptureStdout();
  Application.HandleException(std::make_exception_ptr(EAbort()));
  // Gives a dialog the chance to appear and be noticed before its absence is checked.
  SettleEvents();
  EXPECT_THAT(testing::internal::GetCapturedStdout(), StartsWith("TApplication.HandleException Operation aborted\n"));
  EXPECT_FALSE(shown);
}

// The program must end with status 0, silently, once the dialog is answered.
void AnswerAndExpectExit(std::function<void(GtkWindow*)> answer) {
  // Only the child's standard error is matched, so the log on standard output is discarded. A
  // handler that returns is caught twice, by the text "went on" and by status 7.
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
  // GTK gives the response GTK_RESPONSE_DELETE_EVENT when a dialog's window is closed instead of
  // answered with a button.
  for (const GtkResponseType response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_DELETE_EVENT}) {
    AnswerAndExpectExit([response](GtkWindow* dialog) { gtk_dialog_response(GTK_DIALOG(dialog), response); });
  }
}

TEST(HandleExceptionDeathTest, AnErrorWhileTheDialogIsUpEndsTheProgramAtOnce) {
  // The log goes to standard output but EXPECT_EXIT matches standard error, hence the dup2.
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        // Were the second error to show a dialog of its own, nothing would answer it.
        signal(SIGALRM, [](int) {
          const char why[] = "still running 60 s after an error raised while the dialog was up\n";
          // A signal handler may call only async-signal-safe functions, which write and _exit are
          // and printf and exit are not. The size less 1 leaves out the closing NUL.
          write(STDERR_FILENO, why, sizeof why - 1);
          _exit(1);
        });
        alarm(60);
        WhenWindowAppears answer(GTK_TYPE_MESSAGE_DIALOG, [](GtkWindow*) {
          // Runs inside the first call, which is still waiting for its dialog. That dialog gets no
          // response, so the child ends with status 0 only if this nested call ends it.
          Application.HandleException(std::make_exception_ptr(Exception("second")));
        });
        Application.HandleException(std::make_exception_ptr(Exception("first")));
        std::exit(7);
      },
      testing::ExitedWithCode(0),
      "TApplication.HandleException: there was another exception during showing the first exception");
}

}  // namespace
