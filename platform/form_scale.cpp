#include "form_scale.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gobject_ptr.h"

namespace {

// What a description may give in pixels, on the window and on a control.
constexpr const char* kLengths[] = {"left",          "top",           "default-width", "default-height",
                                    "client-width",  "client-height", "width-request", "height-request",
                                    "button-width"};
// Where a control sits on the client area.
constexpr const char* kPlaceLengths[] = {"x", "y"};

// All are read before any is set: a window's size request follows its client
// size, and would otherwise grow twice.
void ScaleProperties(GObject* object, double factor) {
  std::vector<std::pair<const char*, int>> lengths;
  for (const char* name : kLengths) {
    GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(object), name);
    if (!pspec || pspec->value_type != G_TYPE_INT) continue;
    int length = 0;
    g_object_get(object, name, &length, nullptr);
    if (length > 0) lengths.emplace_back(name, length);
  }
  for (const auto& [name, length] : lengths) g_object_set(object, name, ScaleLength(length, factor), nullptr);
}

void ScaleLengths(GtkWindow* window, double factor) {
  ScaleProperties(G_OBJECT(window), factor);
  GtkWidget* client = gtk_bin_get_child(GTK_BIN(window));
  if (!client || !GTK_IS_FIXED(client)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(client));
  for (GList* child = children; child; child = child->next) {
    GtkWidget* control = GTK_WIDGET(child->data);
    ScaleProperties(G_OBJECT(control), factor);
    for (const char* name : kPlaceLengths) {
      int length = 0;
      gtk_container_child_get(GTK_CONTAINER(client), control, name, &length, nullptr);
      gtk_container_child_set(GTK_CONTAINER(client), control, name, ScaleLength(length, factor), nullptr);
    }
  }
  g_list_free(children);
}

// The font the toolkit falls back to when the desktop names none.
const char* DesignFont(GtkSettings* settings) {
  GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(settings), "gtk-font-name");
  return G_PARAM_SPEC_STRING(pspec)->default_value;
}

}  // namespace

double LayoutScale(double dpi, const std::vector<ControlFit>& controls) {
  double factor = std::max(1.0, std::round(dpi) / kDesignDpi);
  // Under the design's setting a control asked for the rest of it as now and
  // for its text as that was then.
  const auto need = [&](int designed, int natural, int textDesigned, int textNatural) {
    if (designed <= 0) return;
    const int naturalThen = natural - textNatural + textDesigned;
    factor = std::max(factor, double(natural) / std::max(designed, naturalThen));
  };
  for (const ControlFit& c : controls) {
    need(c.designed.width, c.natural.width, c.textDesigned.width, c.textNatural.width);
    need(c.designed.height, c.natural.height, c.textDesigned.height, c.textNatural.height);
  }
  return factor;
}

int ScaleLength(int length, double factor) { return static_cast<int>(std::lround(length * factor)); }

void ScaleForm(GtkWindow* window) {
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window));
  int xftDpi = -1;
  gchar* font = nullptr;
  g_object_get(settings, "gtk-xft-dpi", &xftDpi, "gtk-font-name", &font, nullptr);
  GCharPtr fontName(font);
  // GTK's own value, 1024 times the dots per inch; unset means 96.
  const double dpi = xftDpi > 0 ? xftDpi / 1024.0 : kDesignDpi;
  const char* designFont = DesignFont(settings);
  if (std::round(dpi) == kDesignDpi && g_strcmp0(fontName.get(), designFont) == 0) return;
  const double factor = LayoutScale(dpi, MeasureControls(window, designFont));
  if (factor != 1.0) ScaleLengths(window, factor);
}
