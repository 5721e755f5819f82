#include "settings/rc_file_changes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "gobject_ptr.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

// What a desktop sends once it has changed the gtkrc files.
void AskToReadRcFiles(GtkWidget* window) {
  GdkEvent* event = gdk_event_new(GDK_CLIENT_EVENT);
  event->client.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  event->client.message_type = gdk_atom_intern_static_string("_GTK_READ_RCFILES");
  event->client.data_format = 8;
  gtk_widget_event(window, event);
  gdk_event_free(event);
}

std::string FontName(GtkSettings* settings) {
  gchar* name = nullptr;
  g_object_get(settings, "gtk-font-name", &name, nullptr);
  GCharPtr owned(name);
  return owned.get();
}

// A default gtkrc file of the test's own, read with the others; they are
// read without it again at the end.
class RcFileChangesTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteFile(file, "gtk-font-name = \"Sans 14\"\n");
    gtk_rc_add_default_file(file.c_str());
    gtk_rc_reparse_all_for_settings(settings, TRUE);
    gtk_widget_realize(window);
  }
  void TearDown() override {
    gtk_widget_destroy(window);
    gtk_rc_set_default_files(before);
    g_strfreev(before);
    gtk_rc_reparse_all_for_settings(settings, TRUE);
  }

  GtkSettings* settings = gtk_settings_get_default();
  const std::string unstyled = FontName(settings);
  gchar** before = g_strdupv(gtk_rc_get_default_files());
  TempDir dir;
  std::string file = dir / "gtkrc";
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
};

// Each change in turn, and the font the settings have once the files are
// read again: the file's, as a fresh start reads it.
TEST_F(RcFileChangesTest, TheFilesReadAgainAreReadAsTheyAre) {
  ASSERT_EQ(FontName(settings), "Sans 14");
  // Times from the start of a second, as GTK compares them in whole seconds.
  const auto second = std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now());
  const auto write = [&](const std::string& font, std::chrono::milliseconds at) {
    return [&, font, at] {
      WriteFile(file, "gtk-font-name = \"" + font + "\"\n");
      std::filesystem::last_write_time(file, second + at);
    };
  };
  const struct {
    const char* what;
    std::function<void()> change;
    std::string font;
  } cases[] = {
      {"removed", [&] { std::filesystem::remove(file); }, unstyled},
      {"back", write("Sans 16", 1100ms), "Sans 16"},
      {"written again within the same second", write("Sans 18", 1600ms), "Sans 18"},
      {"removed again", [&] { std::filesystem::remove(file); }, unstyled},
  };
  RcFileChanges changes(window);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    AskToReadRcFiles(window);
    EXPECT_EQ(FontName(settings), c.font);
  }
}

}  // namespace
