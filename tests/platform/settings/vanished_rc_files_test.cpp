/*
 * Checks that a gtkrc file deleted after it was read no longer affects the settings once a window
 * watched by VanishedRcFiles is asked to read the files again. Each test changes the file, sends
 * that request as a client event and compares the font name the settings then hold. The list of
 * default files and the settings are the whole program's, so the fixture restores both.
 */
#include "settings/vanished_rc_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gobject_ptr.h"
#include "test_support.h"

namespace {

// What a desktop sends once it has changed the gtkrc files.
void AskToReadRcFiles(GtkWidget* window) {
  GdkEvent* event = gdk_event_new(GDK_CLIENT_EVENT);
  // The event owns a reference to its window, which gdk_event_free gives back, so one is taken
  // here.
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
class VanishedRcFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteFile(file, "gtk-font-name = \"Sans 14\"\n");
    gtk_rc_add_default_file(file.c_str());
    gtk_rc_reparse_all_for_settings(settings, TRUE);
    // Gives the window its GdkWindow, which the event needs, without showing it.
    gtk_widget_realize(window);
  }
  void TearDown() override {
    gtk_widget_destroy(window);
    gtk_rc_set_default_files(before);
    g_strfreev(before);
    gtk_rc_reparse_all_for_settings(settings, TRUE);
  }

  GtkSettings* settings = gtk_settings_get_default();
  // Taken while the fixture is built, before SetUp adds the file, as is the list below.
  const std::string unstyled = FontName(settings);
  gchar** before = g_strdupv(gtk_rc_get_default_files());
  TempDir dir;
  std::string file = dir / "gtkrc";
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
};

TEST_F(VanishedRcFilesTest, AFileGoneSinceLeavesNothingOfItsOwnWhenTheFilesAreReadAgain) {
  ASSERT_EQ(FontName(settings), "Sans 14");
  VanishedRcFiles vanished(window);
  std::filesystem::remove(file);
  AskToReadRcFiles(window);
  EXPECT_EQ(FontName(settings), unstyled);
}

// Written again and read again, as GTK itself reads it.
TEST_F(VanishedRcFilesTest, AFileThatCameBackCountsAsPresentAgain) {
  VanishedRcFiles vanished(window);
  std::filesystem::remove(file);
  AskToReadRcFiles(window);
  WriteFile(file, "gtk-font-name = \"Sans 16\"\n");
  // GTK compares file times in whole seconds, so a file rewritten within the same second could
  // pass for unchanged.
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(1));
  AskToReadRcFiles(window);
  ASSERT_EQ(FontName(settings), "Sans 16");
  std::filesystem::remove(file);
  AskToReadRcFiles(window);
  EXPECT_EQ(FontName(settings), unstyled);
}

}  // namespace
