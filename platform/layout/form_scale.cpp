#include "layout/form_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "layout/control_fit.h"
#include "widgets/grab_shadow.h"

namespace {

// What a description may give in pixels, on the window and on a control.
constexpr const char* kLengths[] = {"left",          "top",           "default-width", "default-height",
                                    "client-width",  "client-height", "width-request", "height-request",
                                    "button-width"};
// Where a control sits on the client area.
constexpr const char* kPlaceLengths[] = {"x", "y"};

void AddProperties(std::vector<DesignedLength>& lengths, GObject* object) {
  for (const char* name : kLengths) {
    GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(object), name);
    if (!pspec || pspec->value_type != G_TYPE_INT) continue;
    int length = 0;
    g_object_get(object, name, &length, nullptr);
    if (length > 0) lengths.push_back({object, name, length, false});
  }
}

std::vector<GtkWidget*> ClientControls(GtkWindow* window) {
  std::vector<GtkWidget*> controls;
  GtkWidget* client = gtk_bin_get_child(GTK_BIN(window));
  if (!client || !GTK_IS_FIXED(client)) return controls;
  GList* children = gtk_container_get_children(GTK_CONTAINER(client));
  for (GList* child = children; child; child = child->next) controls.push_back(GTK_WIDGET(child->data));
  g_list_free(children);
  return controls;
}

// All are read before any is set: a window's size request follows its client
// size, and would otherwise grow twice.
std::vector<DesignedLength> DesignedLengths(GtkWindow* window, const std::vector<GtkWidget*>& controls) {
  std::vector<DesignedLength> lengths;
  AddProperties(lengths, G_OBJECT(window));
  GtkWidget* client = gtk_bin_get_child(GTK_BIN(window));
  for (GtkWidget* control : controls) {
    AddProperties(lengths, G_OBJECT(control));
    for (const char* name : kPlaceLengths) {
      int length = 0;
      gtk_container_child_get(GTK_CONTAINER(client), control, name, &length, nullptr);
      lengths.push_back({G_OBJECT(control), name, length, true});
    }
  }
  return lengths;
}

void SetLengths(GtkWindow* window, const std::vector<DesignedLength>& lengths, double factor) {
  GtkWidget* client = gtk_bin_get_child(GTK_BIN(window));
  for (const DesignedLength& l : lengths) {
    const int length = ScaleLength(l.length, factor);
    if (l.place) {
      gtk_container_child_set(GTK_CONTAINER(client), GTK_WIDGET(l.object), l.name, length, nullptr);
    } else {
      g_object_set(l.object, l.name, length, nullptr);
    }
  }
}

double FactorToFitAll(const std::vector<GtkWidget*>& controls, double factor) {
  double fitting = factor;
  for (GtkWidget* control : controls) fitting = std::max(fitting, FactorToFit(control, factor));
  return fitting;
}

// The settings besides the resolution and the theme that decide how large a
// text is drawn or a picture is shown: an icon theme that lacks a picture
// leaves GTK its built-in one, of another size.
constexpr const char* kSizeSettings[] = {"gtk-font-name", "gtk-icon-sizes", "gtk-icon-theme-name"};

bool AtDefault(GtkSettings* settings, const char* name) {
  GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(settings), name);
  if (!pspec) return true;
  GValue value = G_VALUE_INIT;
  g_value_init(&value, pspec->value_type);
  g_object_get_property(G_OBJECT(settings), name, &value);
  const bool unchanged = g_param_value_defaults(pspec, &value);
  g_value_unset(&value);
  return unchanged;
}

// Whether the desktop names a theme, or a gtkrc file may style the controls
// (the user's, or one GTK2_RC_FILES names).
bool Themed(GtkSettings* settings) {
  if (!AtDefault(settings, "gtk-theme-name")) return true;
  for (gchar** file = gtk_rc_get_default_files(); file && *file; ++file) {
    if (g_file_test(*file, G_FILE_TEST_EXISTS)) return true;
  }
  return false;
}

// The layout was designed and checked under the toolkit's own settings, with
// no theme, in the design's fonts: there it fits as it is, and measuring
// would cost the start-up fonts it otherwise loads only once the window
// shows (the hint's italics).
bool DesignSetting(GtkWindow* window, double dpi) {
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window));
  if (std::round(dpi) != kDesignDpi) return false;
  for (const char* name : kSizeSettings) {
    if (!AtDefault(settings, name)) return false;
  }
  if (Themed(settings)) return false;
  const std::vector<GtkWidget*> controls = ClientControls(window);
  return std::all_of(controls.begin(), controls.end(), DrawnInDesignFont);
}

// A control's room may grow slower than the control around it (an entry beside
// a button that grows too), and lengths round to whole pixels: each try closes
// most of what is left.
constexpr int kTries = 6;

}  // namespace

double ResolutionScale(double dpi) { return std::max(1.0, std::round(dpi) / kDesignDpi); }

int ScaleLength(int length, double factor) { return static_cast<int>(std::lround(length * factor)); }

double LargestScale(double resolution, int designedWidth, int designedHeight, int screenWidth, int screenHeight) {
  constexpr double kLongestWindow = 32767;
  const double x = kLongestWindow / std::max({designedWidth, designedHeight, 1});
  const double screen = std::min(static_cast<double>(screenWidth) / std::max(designedWidth, 1),
                                 static_cast<double>(screenHeight) / std::max(designedHeight, 1));
  return std::max(1.0, std::min(x, std::max(resolution, screen)));
}

FormScale::FormScale(GtkWindow* window)
    : window_(window), controls_(ClientControls(window)), designed_(DesignedLengths(window, controls_)) {}

void FormScale::Apply() {
  const FocusAsUnshadowed asWithoutADialog(window_);
  int xftDpi = -1;
  g_object_get(gtk_widget_get_settings(GTK_WIDGET(window_)), "gtk-xft-dpi", &xftDpi, nullptr);
  // GTK's own value, 1024 times the dots per inch; unset means 96.
  const double dpi = xftDpi > 0 ? xftDpi / 1024.0 : kDesignDpi;
  cut_ = false;
  if (DesignSetting(window_, dpi)) {
    SetFactor(1.0);
    return;
  }
  GdkScreen* screen = gtk_window_get_screen(window_);
  const double largest = LargestScale(ResolutionScale(dpi), Designed("client-width"), Designed("client-height"),
                                      gdk_screen_get_width(screen), gdk_screen_get_height(screen));
  SetFactor(std::min(ResolutionScale(dpi), largest));
  for (int i = 0; i < kTries; ++i) {
    const double needed = FactorToFitAll(controls_, factor_);
    cut_ = needed > largest;
    const double fitting = std::min(needed, largest);
    if (fitting <= factor_) return;
    SetFactor(fitting);
  }
}

// A length the description gave the window itself.
int FormScale::Designed(const char* name) const {
  for (const DesignedLength& l : designed_) {
    if (l.object == G_OBJECT(window_) && g_strcmp0(l.name, name) == 0) return l.length;
  }
  return 0;
}

void FormScale::SetFactor(double factor) {
  if (factor == factor_) return;
  factor_ = factor;
  SetLengths(window_, designed_, factor);
}
