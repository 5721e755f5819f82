/*
 * Lets a test drive GTK: it answers windows that block the code under test, settles the toolkit
 * and X, and counts expected warnings. Answers come from a timer in the default main context, so
 * they run only while something iterates that context, such as a dialog's own loop. The timer
 * source owns its PendingAnswer, and WhenWindowAppears keeps just the source's id. SettleFolder
 * waits on FolderLoaded, then ends in SettleEvents.
 */
#include "gui_support.h"

#include <chrono>
#include <string_view>
#include <thread>
#include <utility>

#include "folder_loads.h"
#include "test_support.h"

// Last: Xlib defines macros such as None that clash with other headers.
#include <gdk/gdkx.h>

namespace {

struct PendingAnswer {
  GType type;
  std::function<void(GtkWindow*)> answer;
  GtkWindow* answered = nullptr;  // weak: cleared when that window is gone

  // A weak pointer left registered would have GObject write null into freed memory once the window
  // goes.
  ~PendingAnswer() {
    if (answered) g_object_remove_weak_pointer(G_OBJECT(answered), reinterpret_cast<gpointer*>(&answered));
  }
};

GtkWindow* VisibleWindowOf(GType type) {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* window = windows; window && !found; window = window->next) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(window->data, type) && gtk_widget_get_mapped(GTK_WIDGET(window->data))) {
      found = GTK_WINDOW(window->data);
    }
  }
  g_list_free(windows);
  return found;
}

void CollectLabels(GtkWidget* widget, std::vector<std::string>& labels) {
  if (GTK_IS_LABEL(widget)) labels.push_back(gtk_label_get_text(GTK_LABEL(widget)));
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child; child = child->next) CollectLabels(GTK_WIDGET(child->data), labels);
    g_list_free(children);
  }
}

}  // namespace

WhenWindowAppears::WhenWindowAppears(GType type, std::function<void(GtkWindow*)> answer) {
  source_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, 20,
      [](gpointer data) -> gboolean {
        auto* pending = static_cast<PendingAnswer*>(data);
        GtkWindow* window = VisibleWindowOf(pending->type);
        // TRUE keeps the timer going. A window already answered is passed over on later ticks.
        if (!window || window == pending->answered) return TRUE;
        if (pending->answered) {
          g_object_remove_weak_pointer(G_OBJECT(pending->answered), reinterpret_cast<gpointer*>(&pending->answered));
        }
        pending->answered = window;
        // Registered before answer runs, since that may destroy the window: answered then turns
        // null, and a later window at the same address still counts as new.
        g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&pending->answered));
        pending->answer(window);
        return TRUE;
      },
      new PendingAnswer{type, std::move(answer)}, [](gpointer data) { delete static_cast<PendingAnswer*>(data); });
}

WhenWindowAppears::~WhenWindowAppears() {
  // Looking the id up first copes with a source that is already gone. Destroying the source also
  // deletes its PendingAnswer.
  if (GSource* source = g_main_context_find_source_by_id(nullptr, source_)) g_source_destroy(source);
}

void SettleEvents() {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  // Settled once a round trip to the server, after all it was asked, brings
  // back nothing more to handle.
  do {
    gdk_window_process_all_updates();
    while (gtk_events_pending()) gtk_main_iteration();
    // False keeps the events that arrive in the queue, for XPending to find.
    XSync(display, False);
  } while (XPending(display) || gtk_events_pending());
}

bool SettleFolder() {
  const bool loaded = WaitUntil(FolderLoaded);
  SettleEvents();
  return loaded;
}

std::vector<std::string> LabelsIn(GtkWidget* widget) {
  std::vector<std::string> labels;
  CollectLabels(widget, labels);
  return labels;
}

// Ends on time even where events never stop coming.
void RunEventsFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) {
    if (gtk_events_pending()) {
      gtk_main_iteration();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

// Members initialise in declared order, so text_ is ready before the handler that reads it is
// installed. GLib keeps this as the handler's data, so the object must not move.
ExpectedWarning::ExpectedWarning(const char* domain, std::string text)
    : domain_(domain), text_(std::move(text)), handler_(g_log_set_handler(domain, G_LOG_LEVEL_WARNING, Take, this)) {}

ExpectedWarning::~ExpectedWarning() { g_log_remove_handler(domain_.c_str(), handler_); }

void ExpectedWarning::Take(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self) {
  auto* expected = static_cast<ExpectedWarning*>(self);
  if (std::string_view(message).find(expected->text_) != std::string_view::npos) {
    ++expected->count_;
  } else {
    g_log_default_handler(domain, level, message, nullptr);
  }
}

void DestroyFromAnotherClient(GtkWidget* window) {
  Display* other = XOpenDisplay(nullptr);
  XDestroyWindow(other, GDK_WINDOW_XID(gtk_widget_get_window(window)));
  // Closing flushes the request to the server; GDK learns of it only when it handles the event
  // that follows.
  XCloseDisplay(other);
}
