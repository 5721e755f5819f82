#include "settings/settings_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "layout/control_contents.h"
#include "widgets/file_name_edit.h"
#include "gui_support.h"
#include "test_support.h"

namespace {

// A window and a watch on it that counts its calls. The settings are the whole
// program's: those a case changes are put back after it.
class SettingsWatchTest : public testing::Test {
 protected:
  void SetUp() override {
    g_object_get(settings, "gtk-theme-name", &theme, "gtk-font-name", &font, "gtk-xft-dpi", &dpi,
                 "gtk-icon-theme-name", &iconTheme, nullptr);
    gtk_widget_show(window);
    SettleEvents();
  }
  void TearDown() override {
    watch.reset();
    if (window) gtk_widget_destroy(window);
    g_object_set(settings, "gtk-theme-name", theme, "gtk-font-name", font, "gtk-xft-dpi", dpi,
                 "gtk-icon-theme-name", iconTheme, nullptr);
    for (gchar* value : {theme, font, iconTheme}) g_free(value);
    SettleEvents();
  }

  GtkSettings* settings = gtk_settings_get_default();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  int calls = 0;
  bool screenChanged = false;  // as the last call said
  std::optional<SettingsWatch> watch{std::in_place, window, [this](bool screen) {
                                       ++calls;
                                       screenChanged = screen;
                                     }};
  gchar *theme = nullptr, *font = nullptr, *iconTheme = nullptr;
  int dpi = 0;
};

TEST_F(SettingsWatchTest, SettingsChangedTogetherMakeOneCall) {
  const struct {
    const char* what;
    std::function<void(GtkSettings*)> change;
    int calls;
  } cases[] = {
      {"theme, font and resolution in a row, as a desktop switches them",
       [](GtkSettings* s) {
         g_object_set(s, "gtk-theme-name", "Adwaita", nullptr);
         g_object_set(s, "gtk-font-name", "Sans 14", nullptr);
         g_object_set(s, "gtk-xft-dpi", 144 * 1024, nullptr);
       },
       1},
      {"the font alone", [](GtkSettings* s) { g_object_set(s, "gtk-font-name", "Sans 12", nullptr); }, 1},
      {"the icon theme", [](GtkSettings* s) { g_object_set(s, "gtk-icon-theme-name", "gnome", nullptr); }, 1},
      {"the gtkrc files read again", [](GtkSettings* s) { gtk_rc_reparse_all_for_settings(s, TRUE); }, 1},
      {"a setting that changes no size", [](GtkSettings* s) { g_object_set(s, "gtk-double-click-time", 300, nullptr); },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls = 0;
    c.change(settings);
    EXPECT_EQ(calls, 0) << "not while the settings still arrive";
    SettleEvents();
    EXPECT_EQ(calls, c.calls);
  }
}

// The screen's size and monitors bound the layout too. GDK tells a new size
// as new monitors and then the size; a change of either, with the resolution
// it may bring, makes one call that says the screen changed.
TEST_F(SettingsWatchTest, AScreenChangeMakesOneCallThatSaysSo) {
  GdkScreen* screen = gtk_widget_get_screen(window);
  const struct {
    const char* what;
    std::function<void()> change;
    bool screenChanged;
  } cases[] = {
      {"the monitors and the size",
       [&] {
         g_signal_emit_by_name(screen, "monitors-changed");
         g_signal_emit_by_name(screen, "size-changed");
       },
       true},
      {"the monitors and the resolution",
       [&] {
         g_signal_emit_by_name(screen, "monitors-changed");
         g_object_set(settings, "gtk-xft-dpi", 144 * 1024, nullptr);
       },
       true},
      {"the font alone, after a screen change", [&] { g_object_set(settings, "gtk-font-name", "Sans 13", nullptr); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls = 0;
    c.change();
    SettleEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(screenChanged, c.screenChanged);
  }
}

// A control that shows more than before, a hint drawn for the first time,
// takes the same call, and together with settings the same one.
TEST_F(SettingsWatchTest, AControlShowingWhatItLeftOutMakesTheSameOneCall) {
  GtkWidget* control = GTK_WIDGET(g_object_new(TFileNameEdit::Type(), nullptr));
  gtk_container_add(GTK_CONTAINER(window), control);
  watch->WatchContents(control);
  ContentsChanged(control);
  EXPECT_EQ(calls, 0) << "not from within the drawing that tells it";
  SettleEvents();
  EXPECT_EQ(calls, 1);

  ContentsChanged(control);
  g_object_set(settings, "gtk-font-name", "Sans 14", nullptr);
  SettleEvents();
  EXPECT_EQ(calls, 2);

  watch.reset();
  ContentsChanged(control);
  SettleEvents();
  EXPECT_EQ(calls, 2) << "nothing once the watch is gone";
}

// A gtkrc style for some controls alone restyles those alone, not the
// window: each makes one call, but not a style of another window's control.
TEST_F(SettingsWatchTest, AStyleOfTheWindowsControlsAloneMakesOneCall) {
  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_box_pack_start(GTK_BOX(box), gtk_entry_new(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), gtk_button_new_with_label("Play"), FALSE, FALSE, 0);
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* otherEntry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(other), otherEntry);
  gtk_widget_show_all(window);
  gtk_widget_show_all(other);
  SettleEvents();
  // A gtkrc file read with the others, as a desktop has them read again
  // once it has changed one; they are read without it at the end.
  TempDir dir;
  const std::string file = dir / "gtkrc";
  WriteFile(file, "");
  gchar** defaultFiles = g_strdupv(gtk_rc_get_default_files());
  gtk_rc_add_default_file(file.c_str());
  const auto readAgain = [&](const char* gtkrc) {
    return [&, gtkrc] {
      WriteFile(file, gtkrc);
      gtk_rc_reparse_all_for_settings(settings, TRUE);
    };
  };
  const struct {
    const char* what;
    std::function<void()> change;
    int calls;
  } cases[] = {
      {"a font for entries", readAgain("style \"a\" { font_name = \"Sans 24\" } class \"GtkEntry\" style \"a\""),
       1},
      {"an entry's frame", readAgain("style \"b\" { xthickness = 12 } class \"GtkEntry\" style \"b\""), 1},
      {"the label inside a button",
       readAgain("style \"c\" { font_name = \"Sans 20\" } widget_class \"*GtkButton.GtkLabel\" style \"c\""), 1},
      {"another window's entry",
       [&] {
         PangoFontDescription* font = pango_font_description_from_string("Sans 30");
         gtk_widget_modify_font(otherEntry, font);
         pango_font_description_free(font);
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls = 0;
    c.change();
    EXPECT_EQ(calls, 0) << "not while the styles still change";
    SettleEvents();
    EXPECT_EQ(calls, c.calls);
  }
  gtk_widget_destroy(other);
  gtk_rc_set_default_files(defaultFiles);
  g_strfreev(defaultFiles);
  gtk_rc_reparse_all_for_settings(settings, TRUE);
}

TEST_F(SettingsWatchTest, ANewWindowsFirstStyleIsNoChange) {
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  SettingsWatch otherWatch(other, [this](bool) { ++calls; });
  gtk_widget_show(other);
  SettleEvents();
  EXPECT_EQ(calls, 0);
  gtk_widget_destroy(other);
}

TEST_F(SettingsWatchTest, NoCallOnceTheWidgetIsDestroyedOrTheWatchIsGone) {
  g_object_set(settings, "gtk-font-name", "Sans 14", nullptr);
  gtk_widget_destroy(window);
  window = nullptr;
  SettleEvents();
  g_object_set(settings, "gtk-font-name", "Sans 16", nullptr);
  SettleEvents();
  EXPECT_EQ(calls, 0) << "a change pending at the destruction is dropped too";

  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  watch.emplace(other, [this](bool) { ++calls; });
  g_object_set(settings, "gtk-font-name", "Sans 12", nullptr);
  watch.reset();
  SettleEvents();
  EXPECT_EQ(calls, 0);
  gtk_widget_destroy(other);
}

}  // namespace
