// Entry point of the test programs that need the toolkit on a display.
#include <gtest/gtest.h>

#include "application/application.h"
#include "folder_loads.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Death tests run the test program again rather than fork a process that
  // holds an X connection and GLib's threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Application.Initialize(argc, argv);
  // Windows are laid out as designed only at 96 dpi; an X server without the
  // setting derives it from its screen's millimetres (Xvfb: about 100).
  g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", 96 * 1024, nullptr);
  // Before the first Open dialog, whose first folder it must see.
  WatchFolderLoads();
  return RUN_ALL_TESTS();
}
