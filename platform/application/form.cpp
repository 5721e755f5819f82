#include "application/form.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "application/application.h"
#include "widgets/button.h"
#include "widgets/combo_box.h"
#include "layout/control_contents.h"
#include "widgets/file_name_edit.h"
#include "layout/font_caches.h"
#include "layout/form_scale.h"
#include "screen/form_window.h"
#include "widgets/grab_shadow.h"
#include "settings/settings_watch.h"
#include "application/tab_order.h"

namespace {

// GtkBuilder finds a class by its registered name, so every control kind a
// description may use is registered before one is read.
void RegisterControlTypes() {
  TFormWindow::Type();
  TButton::Type();
  TComboBox::Type();
  TFileNameEdit::Type();
}

std::string ResourceName(std::string_view className) {
  std::string name(className);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  return name;
}

// C++ exceptions must not unwind through GTK's C frames: whatever a handler
// raises ends here and goes to the application's one error handler.
template <class Call>
void Guarded(Call call) {
  try {
    call();
  } catch (...) {
    Application.HandleException(std::current_exception());
  }
}

// While a modal dialog is up, the window's handlers do nothing, whatever
// emits their signals.
bool Shadowed(GObject* sender) { return GTK_IS_WIDGET(sender) && IsShadowedByGrab(GTK_WIDGET(sender)); }

void NotifyTrampoline(GObject* sender, gpointer handler) {
  if (Shadowed(sender)) return;
  Guarded([&] { (*static_cast<TNotifyEvent*>(handler))(sender); });
}

void DropFilesTrampoline(GObject* sender, gchar** files, gpointer handler) {
  if (Shadowed(sender)) return;
  Guarded([&] { (*static_cast<TDropFilesEvent*>(handler))(sender, std::vector<std::string>(files, files + g_strv_length(files))); });
}

struct Binding {
  std::map<std::string, TEventHandler>* handlers;
  std::string errors;
};

// The trampoline that calls handler for signal, or null when the handler's
// kind does not fit the signal's arguments.
GCallback TrampolineFor(GObject* object, const char* signal, const TEventHandler& handler) {
  const guint id = g_signal_lookup(signal, G_OBJECT_TYPE(object));
  if (!id) return nullptr;
  GSignalQuery query;
  g_signal_query(id, &query);
  if ((query.return_type & ~G_SIGNAL_TYPE_STATIC_SCOPE) != G_TYPE_NONE) return nullptr;
  if (query.n_params == 0 && std::holds_alternative<TNotifyEvent>(handler)) return G_CALLBACK(NotifyTrampoline);
  if (query.n_params == 1 && (query.param_types[0] & ~G_SIGNAL_TYPE_STATIC_SCOPE) == G_TYPE_STRV &&
      std::holds_alternative<TDropFilesEvent>(handler)) {
    return G_CALLBACK(DropFilesTrampoline);
  }
  return nullptr;
}

void ConnectHandler(GtkBuilder*, GObject* object, const gchar* signal, const gchar* handlerName, GObject*,
                    GConnectFlags flags, gpointer data) {
  auto* binding = static_cast<Binding*>(data);
  auto handler = binding->handlers->find(handlerName);
  if (handler == binding->handlers->end()) {
    binding->errors += std::string(" handler \"") + handlerName + "\" is not known;";
  } else if (GCallback trampoline = TrampolineFor(object, signal, handler->second)) {
    g_signal_connect_data(object, signal, trampoline, std::visit([](auto& h) -> gpointer { return &h; }, handler->second),
                          nullptr, flags);
  } else {
    binding->errors += std::string(" signal \"") + signal + "\" cannot call \"" + handlerName + "\";";
  }
}

GtkWindow* FindWindow(GtkBuilder* builder) {
  GSList* objects = gtk_builder_get_objects(builder);
  GtkWindow* window = nullptr;
  for (GSList* object = objects; object && !window; object = object->next) {
    if (GTK_IS_WINDOW(object->data)) window = GTK_WINDOW(object->data);
  }
  g_slist_free(objects);
  return window;
}

}  // namespace

TForm::TForm(std::string_view className, std::map<std::string, TEventHandler> handlers)
    : handlers_(std::move(handlers)), builder_(gtk_builder_new()) {
  RegisterControlTypes();
  const std::string name = ResourceName(className);
  const std::string path = "/" + name;
  GBytes* description = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!description) {
    throw EResNotFound("Form resource " + name + " not found: every form is built from its layout description");
  }
  gsize size = 0;
  const auto* text = static_cast<const gchar*>(g_bytes_get_data(description, &size));
  GError* error = nullptr;
  const bool loaded = gtk_builder_add_from_string(builder_.get(), text, size, &error);
  g_bytes_unref(description);
  if (!loaded) {
    GErrorPtr owned(error);
    throw EFormError("Layout description " + name + " cannot be read: " + owned->message);
  }
  window_ = FindWindow(builder_.get());
  if (!window_) throw EFormError("Layout description " + name + " holds no window");
  FollowSettings();
  WithholdFocusWhileShadowed(window_);
  // The builder keeps the window alive after it is destroyed; forget it then.
  g_signal_connect_swapped(window_, "destroy", G_CALLBACK(+[](TForm* form) { form->window_ = nullptr; }), this);
  BindHandlers(name);
  ApplyTabOrder();
}

TForm::~TForm() {
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

void TForm::FollowSettings() {
  scale_ = std::make_unique<FormScale>(window_);
  scale_->Apply();
  // The screen bounds the layout as the settings do: a change of either lays
  // the window out as a fresh start on the desktop as it is now would.
  settingsWatch_ = std::make_unique<SettingsWatch>(GTK_WIDGET(window_), [this](bool screenChanged) {
    const bool wasCut = scale_->Cut();
    scale_->Apply();
    if (wasCut && !scale_->Cut()) ReleaseUnusedFonts();
    // Where the window opens is the designed place; a shown one stays where the user put it.
    if (gtk_widget_get_visible(GTK_WIDGET(window_))) KeepOnMonitor(window_, screenChanged);
  });
  for (GtkWidget* control : scale_->Controls()) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(control, ShowsContentsType())) settingsWatch_->WatchContents(control);
  }
}

void TForm::BindHandlers(const std::string& resourceName) {
  Binding binding{&handlers_, {}};
  gtk_builder_connect_signals_full(builder_.get(), ConnectHandler, &binding);
  if (!binding.errors.empty()) {
    throw EFormError("Layout description " + resourceName + " binds handlers wrongly:" + binding.errors);
  }
}

void TForm::ApplyTabOrder() {
  GtkWidget* client = gtk_bin_get_child(GTK_BIN(window_));
  if (!client || !GTK_IS_CONTAINER(client)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(client));
  std::vector<GtkWidget*> controls;
  for (GList* child = children; child; child = child->next) {
    if (TabOrderOf(GTK_WIDGET(child->data)) >= 0) controls.push_back(GTK_WIDGET(child->data));
  }
  g_list_free(children);
  std::stable_sort(controls.begin(), controls.end(),
                   [](GtkWidget* a, GtkWidget* b) { return TabOrderOf(a) < TabOrderOf(b); });
  GList* chain = nullptr;
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) chain = g_list_prepend(chain, *it);
  gtk_container_set_focus_chain(GTK_CONTAINER(client), chain);
  g_list_free(chain);
}

void TForm::Show() {
  gtk_widget_show_all(GTK_WIDGET(window_));
  // The control first in the tab order starts with the focus.
  GtkWidget* client = gtk_bin_get_child(GTK_BIN(window_));
  GList* chain = nullptr;
  if (client && GTK_IS_CONTAINER(client) && gtk_container_get_focus_chain(GTK_CONTAINER(client), &chain)) {
    if (chain) gtk_widget_child_focus(GTK_WIDGET(chain->data), GTK_DIR_TAB_FORWARD);
    g_list_free(chain);
  }
}

GObject* TForm::FindObject(const char* name, GType type) const {
  GObject* object = gtk_builder_get_object(builder_.get(), name);
  if (!object || !G_TYPE_CHECK_INSTANCE_TYPE(object, type)) {
    throw EFormError(std::string("Layout description has no ") + g_type_name(type) + " named \"" + name + "\"");
  }
  return object;
}
