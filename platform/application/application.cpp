#include "application/application.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "errors/exception.h"
#include "errors/executable_path.h"
#include "process/process.h"
#include "errors/unhandled_error.h"
#include "application/window_icon.h"

TApplication Application;

namespace {

// A standard descriptor the program was started without would be taken by the
// next file it opens, the X connection say, and handed to every child as if
// it were a standard stream.
void OpenMissingStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}

// A program started in the background shares its process group, and so the
// terminal's job control, with the children it starts: a child that sets up
// or reads the terminal would have the terminal stop the whole group. Only the
// child should stop; it still gets these signals at their default.
void KeepRunningWhenChildrenUseTheTerminal() {
  std::signal(SIGTTOU, SIG_IGN);
  std::signal(SIGTTIN, SIG_IGN);
}

[[noreturn]] void EndProgramNow() {
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace

TApplication::~TApplication() {
  // Forms go in reverse order of creation, the main form last.
  while (!forms_.empty()) forms_.pop_back();
}

// GTK 2 takes both the window class and the accessible name of the whole
// application from the program name.
void TApplication::SetName(const char* name) { g_set_prgname(name); }

void TApplication::Initialize(int& argc, char**& argv) {
  // Pango matches fonts on short threads of its own, and glibc gives each
  // thread a heap (an arena) of its own, up to eight a core, whose pages stay
  // with the program once the thread is gone: most of a megabyte at start-up.
  // The threads allocate little, so one heap serves them all.
  mallopt(M_ARENA_MAX, 1);
  RecordSignalsIgnoredAtStart();
  KeepRunningWhenChildrenUseTheTerminal();
  OpenMissingStandardStreams();
  // Pango reads fontconfig's configuration and the cache of every installed
  // font in a thread of its own, started with its font map; the first text
  // measured waits for it (15 ms here with Noto's fonts). Started before the
  // toolkit connects to the display, it is done by the time the form is built.
  pango_cairo_font_map_get_default();
  gtk_init(&argc, &argv);
  title_ = ApplicationTitleFromPath(ExecutablePath(argc > 0 ? argv[0] : ""));
}

void TApplication::SetIcon() {
  if (iconSet_) return;
  iconSet_ = true;
  SetWindowIcon("/MAINICON/");
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
  if (!mainForm_) {
    mainForm_ = form.get();
    g_signal_connect_swapped(mainForm_->Window(), "destroy", G_CALLBACK(+[](TApplication* app) {
                               app->Terminate();
                             }),
                             this);
  }
  forms_.push_back(std::move(form));
}

void TApplication::FailedToCreateForm() {
  std::fflush(nullptr);
  std::exit(EXIT_FAILURE);
}

void TApplication::Run() {
  if (!mainForm_) return;
  // The forms have made the toolkit's settings by now, which take milliseconds.
  xftDpiWatch_ = std::make_unique<XftDpiWatch>(gdk_screen_get_default());
  mainForm_->Show();
  // The window is mapped and drawn first; its icon follows in the first idle
  // moment, and what start-up no longer needs goes back to the system.
  g_idle_add(+[](gpointer app) {
    static_cast<TApplication*>(app)->SetIcon();
    malloc_trim(0);
    return G_SOURCE_REMOVE;
  }, this);
  gtk_main();
}

void TApplication::Terminate() {
  if (gtk_main_level() > 0) gtk_main_quit();
}

void TApplication::HandleException(std::exception_ptr error) {
  if (handlingError_) {
    std::printf("TApplication.HandleException: there was another exception during showing the first exception\n");
    WriteStackTrace(stdout, CaptureStackTrace());
    EndProgramNow();
  }
  handlingError_ = true;

  std::string message;
  bool silent = false;
  bool strange = false;
  StackTrace raisedAt;
  try {
    std::rethrow_exception(error);
  } catch (const EAbort& abort) {
    silent = true;
    message = abort.what();
    raisedAt = abort.RaisedAt();
  } catch (const Exception& e) {
    message = e.what();
    raisedAt = e.RaisedAt();
  } catch (const std::exception& e) {
    message = e.what();
    raisedAt = CaptureStackTrace();
  } catch (...) {
    strange = true;
    raisedAt = CaptureStackTrace();
  }

  if (!noMoreErrorMessages_) {
    if (strange) {
      std::printf("TApplication.HandleException Strange Exception \n");
    } else {
      std::printf("TApplication.HandleException %s\n", EscapeControlCharacters(message).c_str());
    }
    WriteStackTrace(stdout, raisedAt);
  }

  // A grab held by the failed action would leave the dialog unreachable.
  GdkDisplay* display = gdk_display_get_default();
  gdk_display_pointer_ungrab(display, GDK_CURRENT_TIME);
  gdk_display_keyboard_ungrab(display, GDK_CURRENT_TIME);

  if (!silent) {
    SetIcon();
    GtkWindow* parent = mainForm_ ? mainForm_->Window() : nullptr;
    if (!RunErrorDialog(parent, title_, ErrorDialogText(message))) {
      noMoreErrorMessages_ = true;
      EndProgramNow();
    }
  }
  handlingError_ = false;
}
