#include "application.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "exception.h"
#include "gobject_ptr.h"
#include "unhandled_error.h"

TApplication Application;

namespace {

// X refuses a window property as large as a 256x256 icon in one request, so
// only the smaller pictures of the icon are handed to the window manager.
constexpr int kLargestWindowIcon = 128;

// One picture of the icon, or nothing when it is wider than the window
// manager can take; its header tells that before the costly decoding, so the
// data goes in a piece at a time. The pictures are PNG: naming the type spares
// GIO's content sniffing, which would read the whole MIME database.
GdkPixbuf* LoadWindowIconPicture(const char* path) {
  std::unique_ptr<GBytes, decltype(&g_bytes_unref)> data(
      g_resources_lookup_data(path, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr), g_bytes_unref);
  if (!data) return nullptr;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return nullptr;
  bool tooWide = false;
  g_signal_connect(loader.get(), "size-prepared",
                   G_CALLBACK(+[](GdkPixbufLoader*, int width, int, bool* tooWide) {
                     *tooWide = width > kLargestWindowIcon;
                   }),
                   &tooWide);

  constexpr gsize kPiece = 1024;
  gsize size = 0;
  const auto* bytes = static_cast<const guchar*>(g_bytes_get_data(data.get(), &size));
  bool written = true;
  for (gsize offset = 0; written && !tooWide && offset < size; offset += kPiece)
    written = gdk_pixbuf_loader_write(loader.get(), bytes + offset, std::min(kPiece, size - offset), nullptr);
  const bool complete = gdk_pixbuf_loader_close(loader.get(), nullptr) && written && !tooWide;
  GdkPixbuf* picture = complete ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  return picture ? GDK_PIXBUF(g_object_ref(picture)) : nullptr;
}

GList* LoadIconPictures(const char* folder) {
  char** names = g_resources_enumerate_children(folder, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!names) return nullptr;
  GList* pictures = nullptr;
  for (char** name = names; *name; ++name) {
    GCharPtr path(g_strconcat(folder, *name, nullptr));
    if (GdkPixbuf* picture = LoadWindowIconPicture(path.get())) pictures = g_list_prepend(pictures, picture);
  }
  g_strfreev(names);
  return pictures;
}

void SetDefaultWindowIcon() {
  GList* pictures = LoadIconPictures("/MAINICON/");
  if (!pictures) return;
  gtk_window_set_default_icon_list(pictures);
  // GTK 2 passes a new default on only to windows that were shown with one.
  GList* windows = gtk_window_list_toplevels();
  for (GList* window = windows; window; window = window->next) {
    GtkWindow* shown = GTK_WINDOW(window->data);
    if (gtk_widget_get_realized(GTK_WIDGET(shown)) && !gtk_window_get_icon(shown))
      gtk_window_set_icon_list(shown, pictures);
  }
  g_list_free(windows);
  g_list_free_full(pictures, g_object_unref);
}

// A standard descriptor the program was started without would be taken by the
// next file it opens, the X connection say, and handed to every child as if
// it were a standard stream.
void OpenMissingStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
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
  OpenMissingStandardStreams();
  gtk_init(&argc, &argv);
  title_ = ApplicationTitleFromPath(argc > 0 ? argv[0] : "");
}

void TApplication::SetIcon() {
  if (iconSet_) return;
  iconSet_ = true;
  SetDefaultWindowIcon();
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
      std::printf("TApplication.HandleException %s\n", message.c_str());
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
