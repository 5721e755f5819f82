#include "open_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "gui_support.h"
#include "test_support.h"

namespace {

// What the Open dialog showed once its folder had settled, and what it returned.
struct OpenDialogRun {
  std::string folder;
  std::string selected;
  std::vector<std::string> typed;  // texts of the dialog's visible entries
  std::optional<std::string> chosen;
};

void CollectTyped(GtkWidget* widget, std::vector<std::string>& typed) {
  if (!gtk_widget_get_visible(widget)) return;
  if (GTK_IS_ENTRY(widget)) typed.push_back(gtk_entry_get_text(GTK_ENTRY(widget)));
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child; child = child->next) CollectTyped(GTK_WIDGET(child->data), typed);
    g_list_free(children);
  }
}

std::string Owned(gchar* text) {
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

// Runs the dialog on fileName and cancels it once its folder has settled.
OpenDialogRun Cancelled(const std::string& fileName) {
  OpenDialogRun run;
  WhenWindowAppears watch(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWindow* dialog) {
    // There is no window manager to give the dialog the input focus.
    gdk_window_focus(gtk_widget_get_window(GTK_WIDGET(dialog)), GDK_CURRENT_TIME);
    // The folder loads after the dialog shows; give it time to settle.
    RunEventsFor(std::chrono::milliseconds(300));
    run.folder = Owned(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog)));
    run.selected = Owned(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    CollectTyped(GTK_WIDGET(dialog), run.typed);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  });
  run.chosen = RunOpenDialog(nullptr, fileName);
  return run;
}

class OpenDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    // The dialog's remembered settings must not carry from test to test.
    std::filesystem::remove(std::string(g_get_home_dir()) + "/.config/gtk-2.0/gtkfilechooser.ini");
  }

  TempDir dir;
};

TEST_F(OpenDialogTest, OpensWhereTheNamePoints) {
  std::filesystem::create_directory(dir / "videos");
  WriteFile(dir / "videos/clip.avi", "");
  // The toolkit selects the first file of a folder it opens on its own.
  std::filesystem::create_directory(dir / "empty");
  // The kernel takes ".." after a link to another folder from the link's
  // target: a/clip.avi, not the clip.avi beside the link.
  std::filesystem::create_directories(dir / "a/b");
  std::filesystem::create_directory_symlink("a/b", dir / "link");
  WriteFile(dir / "a/clip.avi", "");
  WriteFile(dir / "clip.avi", "");
  const struct {
    std::string name;
    std::string folder;
    std::string selected;
  } cases[] = {
      {dir / "videos/clip.avi", dir / "videos", dir / "videos/clip.avi"},
      {dir / "videos", dir.Path(), dir / "videos"},
      {dir / "empty/", dir / "empty", ""},  // a folder: its name part is empty
      {dir / "link/../clip.avi", dir / "a", dir / "a/clip.avi"},
      {dir / "link/../", dir / "a", dir / "a/b"},  // its first entry, as the toolkit selects
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto opened = Cancelled(c.name);
    EXPECT_EQ(opened.folder, c.folder);
    EXPECT_EQ(opened.selected, c.selected);
    EXPECT_EQ(opened.typed, std::vector<std::string>{}) << "no name is offered";
    EXPECT_EQ(opened.chosen, std::nullopt);
  }
}

TEST_F(OpenDialogTest, OffersOnlyTheNameWhenItsFolderIsMissing) {
  const auto opened = Cancelled("/no/such/folder/clip.avi");
  EXPECT_EQ(opened.typed, std::vector<std::string>{"clip.avi"});
  EXPECT_EQ(opened.chosen, std::nullopt);

  // The next dialog opens as the user left it, without the location field.
  // Opened on a folder: the recently-used list it opens on for no name never
  // shows that field, whatever the setting.
  EXPECT_EQ(Cancelled(dir / "").typed, std::vector<std::string>{});
}

// A bare name is a file of the working directory, whatever it begins with:
// the location field would take a leading "~" for a home folder.
TEST_F(OpenDialogTest, OffersABareNameAsAFileOfTheWorkingDirectory) {
  const auto workingDirectory = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  const struct {
    std::string name;
    bool there;  // selected as well as typed
  } cases[] = {{"clip.avi", true}, {"~draft.avi", true}, {"~root", true}, {"~", true}, {"~new.avi", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.there) WriteFile(dir / c.name, "");
    const auto opened = Cancelled(c.name);
    EXPECT_EQ(opened.folder, dir.Path());
    EXPECT_EQ(opened.selected, dir / c.name) << "what Open returns";
  }
  std::filesystem::current_path(workingDirectory);
}

}  // namespace
