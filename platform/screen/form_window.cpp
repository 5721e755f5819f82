#include "screen/form_window.h"

#include "screen/on_monitor.h"
#include "screen/window_placement.h"

namespace {

enum { PROP_0, PROP_LEFT, PROP_TOP, PROP_CLIENT_WIDTH, PROP_CLIENT_HEIGHT, PROP_BORDER_STYLE, PROP_ALLOW_DROP_FILES };

guint dropFilesSignal = 0;

GType BorderStyleType() {
  static GType type = 0;
  if (!type) {
    static const GEnumValue values[] = {{bsSizeable, "bsSizeable", "bsSizeable"},
                                        {bsSingle, "bsSingle", "bsSingle"},
                                        {0, nullptr, nullptr}};
    type = g_enum_register_static("TFormBorderStyle", values);
  }
  return type;
}

void ApplyClientSize(TFormWindow* self) {
  gtk_widget_set_size_request(GTK_WIDGET(self), self->clientWidth > 0 ? self->clientWidth : -1,
                              self->clientHeight > 0 ? self->clientHeight : -1);
}

// The path a file URI names on this machine, or null. A file URI may name
// another host, where the same path is some other file.
gchar* LocalPath(const char* uri) {
  gchar* host = nullptr;
  gchar* path = g_filename_from_uri(uri, &host, nullptr);
  const bool local = !host || g_ascii_strcasecmp(host, "localhost") == 0 ||
                     g_ascii_strcasecmp(host, g_get_host_name()) == 0;
  g_free(host);
  if (local) return path;
  g_free(path);
  return nullptr;
}

// GTK would tell the drag source that every drop whose data arrived was
// taken; the window asks for the data itself and answers once it has seen it.
gboolean OnDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time) {
  const GdkAtom target = gtk_drag_dest_find_target(widget, context, nullptr);
  if (target == GDK_NONE) {
    gtk_drag_finish(context, FALSE, FALSE, time);
  } else {
    gtk_drag_get_data(widget, context, target, time);
  }
  return TRUE;
}

// A file manager offers the dropped files as URIs; only local files have a
// path to play, and a drop without one is refused.
void OnDataReceived(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                    guint time) {
  gchar** uris = gtk_selection_data_get_uris(data);
  GPtrArray* paths = g_ptr_array_new();
  for (gchar** uri = uris; uri && *uri; ++uri) {
    if (gchar* path = LocalPath(*uri)) g_ptr_array_add(paths, path);
  }
  g_strfreev(uris);
  g_ptr_array_add(paths, nullptr);
  gchar** files = reinterpret_cast<gchar**>(g_ptr_array_free(paths, FALSE));
  // Answered first: the source need not wait while a handler shows a dialog.
  gtk_drag_finish(context, files[0] != nullptr, FALSE, time);
  if (files[0]) g_signal_emit(widget, dropFilesSignal, 0, files);
  g_strfreev(files);
}

void TakeDrops(GtkWidget* widget, bool take) {
  if (take) {
    gtk_drag_dest_set(widget, GtkDestDefaults(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_HIGHLIGHT), nullptr, 0,
                      GDK_ACTION_COPY);
    gtk_drag_dest_add_uri_targets(widget);
  } else {
    gtk_drag_dest_unset(widget);
  }
}

void SetAllowDropFiles(TFormWindow* self, gboolean allow) {
  self->allowDropFiles = allow;
  TakeDrops(GTK_WIDGET(self), allow);
}

// GTK hands drops to a window even while a modal dialog holds its input
// (shadows it with a grab). The window takes none then, so the drag source
// sees the drop refused.
void OnGrabNotify(GtkWidget* widget, gboolean unshadowed) {
  auto* self = reinterpret_cast<TFormWindow*>(widget);
  if (self->allowDropFiles) TakeDrops(widget, unshadowed);
}

// GtkWindow's own handlers, which a form's window extends.
GtkWidgetClass* windowClass = nullptr;

// The window opens at its designed place on the monitor that place lies on
// (the nearest where it lies on none), moved as far as that monitor needs.
// Its frame is not drawn yet: the window alone counts.
void ShowOnScreen(GtkWidget* widget) {
  auto* self = reinterpret_cast<TFormWindow*>(widget);
  GtkRequisition size;
  gtk_widget_size_request(widget, &size);
  const GdkRectangle designed{self->left, self->top, size.width, size.height};
  GdkScreen* screen = gtk_window_get_screen(GTK_WINDOW(self));
  GdkRectangle monitor;
  gdk_screen_get_monitor_geometry(
      screen, gdk_screen_get_monitor_at_point(screen, designed.x + size.width / 2, designed.y + size.height / 2),
      &monitor);
  const GdkPoint at = PlaceFrame(designed, size.width, size.height, monitor, true);
  if (at.x != designed.x || at.y != designed.y) gtk_window_move(GTK_WINDOW(self), at.x, at.y);
  windowClass->show(widget);
}

// The designed position is where the window opens; once shown, it is where
// the user puts it.
void MoveToDesignedPlace(TFormWindow* self) {
  if (!gtk_widget_get_visible(GTK_WIDGET(self))) gtk_window_move(GTK_WINDOW(self), self->left, self->top);
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* self = reinterpret_cast<TFormWindow*>(object);
  switch (id) {
    case PROP_LEFT:
      self->left = g_value_get_int(value);
      MoveToDesignedPlace(self);
      break;
    case PROP_TOP:
      self->top = g_value_get_int(value);
      MoveToDesignedPlace(self);
      break;
    case PROP_CLIENT_WIDTH:
      self->clientWidth = g_value_get_int(value);
      ApplyClientSize(self);
      break;
    case PROP_CLIENT_HEIGHT:
      self->clientHeight = g_value_get_int(value);
      ApplyClientSize(self);
      break;
    case PROP_BORDER_STYLE:
      self->borderStyle = g_value_get_enum(value);
      gtk_window_set_resizable(GTK_WINDOW(self), self->borderStyle == bsSizeable);
      break;
    case PROP_ALLOW_DROP_FILES:
      SetAllowDropFiles(self, g_value_get_boolean(value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* self = reinterpret_cast<TFormWindow*>(object);
  switch (id) {
    case PROP_LEFT: g_value_set_int(value, self->left); break;
    case PROP_TOP: g_value_set_int(value, self->top); break;
    case PROP_CLIENT_WIDTH: g_value_set_int(value, self->clientWidth); break;
    case PROP_CLIENT_HEIGHT: g_value_set_int(value, self->clientHeight); break;
    case PROP_BORDER_STYLE: g_value_set_enum(value, self->borderStyle); break;
    case PROP_ALLOW_DROP_FILES: g_value_set_boolean(value, self->allowDropFiles); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

void ClassInit(gpointer klass, gpointer) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->set_property = SetProperty;
  object->get_property = GetProperty;
  windowClass = GTK_WIDGET_CLASS(g_type_class_peek_parent(klass));
  GTK_WIDGET_CLASS(klass)->show = ShowOnScreen;
  GTK_WIDGET_CLASS(klass)->drag_drop = OnDrop;
  GTK_WIDGET_CLASS(klass)->drag_data_received = OnDataReceived;
  GTK_WIDGET_CLASS(klass)->grab_notify = OnGrabNotify;
  dropFilesSignal = g_signal_new("drop-files", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                 nullptr, G_TYPE_NONE, 1, G_TYPE_STRV);
  const auto rw = G_PARAM_READWRITE;
  g_object_class_install_property(
      object, PROP_LEFT, g_param_spec_int("left", "Left", "Designed screen x", G_MININT, G_MAXINT, 0, rw));
  g_object_class_install_property(
      object, PROP_TOP, g_param_spec_int("top", "Top", "Designed screen y", G_MININT, G_MAXINT, 0, rw));
  g_object_class_install_property(
      object, PROP_CLIENT_WIDTH,
      g_param_spec_int("client-width", "Client width", "Width of the client area", 0, G_MAXINT, 0, rw));
  g_object_class_install_property(
      object, PROP_CLIENT_HEIGHT,
      g_param_spec_int("client-height", "Client height", "Height of the client area", 0, G_MAXINT, 0, rw));
  g_object_class_install_property(
      object, PROP_BORDER_STYLE,
      g_param_spec_enum("border-style", "Border style", "Whether the user can resize the window",
                        BorderStyleType(), bsSizeable, rw));
  g_object_class_install_property(
      object, PROP_ALLOW_DROP_FILES,
      g_param_spec_boolean("allow-drop-files", "Allow drop files", "Whether files may be dropped on the window",
                           FALSE, rw));
}

}  // namespace

GType TFormWindow::Type() {
  static GType type = 0;
  if (!type) {
    type = g_type_register_static_simple(GTK_TYPE_WINDOW, "TForm", sizeof(TFormWindowClass), ClassInit,
                                         sizeof(TFormWindow), nullptr, GTypeFlags(0));
  }
  return type;
}

void KeepOnMonitor(GtkWindow* window, bool screenChanged) {
  GtkRequisition size;
  gtk_widget_size_request(GTK_WIDGET(window), &size);
  PlaceOnMonitor(window, size.width, size.height, screenChanged);
}
