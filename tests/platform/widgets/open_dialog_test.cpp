#include "widgets/open_dialog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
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
  std::vector<std::vector<std::string>> messages;  // the toolkit's, with their labels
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

// Runs the dialog on fileName and, once its folder has settled, cancels it,
// or presses Open and cancels it only if it is still up after the toolkit has
// had its say, in message dialogs that are answered as they show.
OpenDialogRun Run(const std::string& fileName, bool accept) {
  OpenDialogRun run;
  WhenWindowAppears message(GTK_TYPE_MESSAGE_DIALOG, [&](GtkWindow* dialog) {
    run.messages.push_back(LabelsIn(GTK_WIDGET(dialog)));
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  });
  WhenWindowAppears watch(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWindow* dialog) {
    // There is no window manager to give the dialog the input focus.
    gdk_window_focus(gtk_widget_get_window(GTK_WIDGET(dialog)), GDK_CURRENT_TIME);
    // The folder loads after the dialog shows.
    EXPECT_TRUE(SettleFolder()) << "the folder loads";
    run.folder = Owned(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog)));
    run.selected = Owned(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    CollectTyped(GTK_WIDGET(dialog), run.typed);
    bool responded = false;
    const gulong noted =
        g_signal_connect_swapped(dialog, "response", G_CALLBACK(+[](bool* flag) { *flag = true; }), &responded);
    if (accept) {
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
      // The toolkit looks at the name before it answers; on a busy machine
      // that may take longer than a fixed wait.
      WaitUntil([&] { return responded || !run.messages.empty(); });
    }
    g_signal_handler_disconnect(dialog, noted);
    if (!responded) gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  });
  run.chosen = RunOpenDialog(nullptr, fileName);
  return run;
}

// The location field takes a leading "~" for a home folder.
std::string AsTyped(const std::string& name) { return name[0] == '~' ? "./" + name : name; }

OpenDialogRun Cancelled(const std::string& fileName) { return Run(fileName, false); }
OpenDialogRun Accepted(const std::string& fileName) { return Run(fileName, true); }

// Runs in a working directory of its own, where relative names lead.
class OpenDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    // The dialog's remembered settings must not carry from test to test.
    std::filesystem::remove(std::string(g_get_home_dir()) + "/.config/gtk-2.0/gtkfilechooser.ini");
    std::filesystem::current_path(dir.Path());
  }
  void TearDown() override { std::filesystem::current_path(workingDirectory); }

  TempDir dir;
  const std::filesystem::path workingDirectory = std::filesystem::current_path();
};

TEST_F(OpenDialogTest, OpensWhereTheNamePoints) {
  std::filesystem::create_directory(dir / "videos");
  WriteFile(dir / "videos/clip.avi", "");
  // The longest name a file may have.
  const std::string longest(NAME_MAX, 'v');
  WriteFile(dir / ("videos/" + longest), "");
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
      {dir / ("videos/" + longest), dir / "videos", dir / ("videos/" + longest)},
      {dir / "videos", dir.Path(), dir / "videos"},
      {dir / "empty/", dir / "empty", ""},  // a folder: its name part is empty
      {dir / "link/../clip.avi", dir / "a", dir / "a/clip.avi"},
      {dir / "link/../", dir / "a", dir / "a/b"},  // its first entry, as the toolkit selects
      {"/clip.avi", "/", ""},  // not there: nothing is selected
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

// Accepting returns the named file itself or, refused, nothing: then the
// toolkit says why.
void ExpectNoOtherFileAccepted(const OpenDialogRun& accepted, const std::string& named) {
  if (accepted.chosen) {
    EXPECT_EQ(*accepted.chosen, named);
  } else {
    EXPECT_EQ(accepted.messages.size(), 1u) << "the toolkit says why";
  }
}

// Where the name's folder cannot be opened, or no folder can hold a file of
// that name, the dialog offers the whole name in the working directory,
// which holds a file of the same name: accepting it gets the toolkit's word
// on the name, never that other file.
TEST_F(OpenDialogTest, OffersTheWholeNameWhereItsFolderCannotBeOpenedOrHoldIt) {
  WriteFile(dir / "clip.avi", "");
  WriteFile(dir / "x", "");
  // The longest name a file may have, which nothing offered may select.
  WriteFile(dir / std::string(NAME_MAX, 'x'), "");
  std::filesystem::create_directory_symlink("loop", dir / "loop");
  std::filesystem::create_directory(dir / "videos");
  std::string tooLong = dir.Path();
  while (tooLong.size() <= PATH_MAX) tooLong += "/folder";
  const std::string tooLongName(NAME_MAX + 1, 'a');
  const struct {
    std::string name;
    std::string selected;  // what the location field names
  } cases[] = {
      {"loop/clip.avi", dir / "loop/clip.avi"},
      {"loop/x", dir / "loop/x"},
      {"nonexist/clip.avi", dir / "nonexist/clip.avi"},
      {"/no/such/folder/clip.avi", "/no/such/folder/clip.avi"},
      {"~nonexist/clip.avi", dir / "~nonexist/clip.avi"},  // a folder here, not a home folder
      {tooLong + "/clip.avi", tooLong + "/clip.avi"},
      {"videos/" + tooLongName, dir / "videos/" + tooLongName},
      {dir / "videos/" + tooLongName, dir / "videos/" + tooLongName},
      {tooLongName, dir / tooLongName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 80));
    const auto opened = Cancelled(c.name);
    EXPECT_EQ(opened.folder, dir.Path());
    EXPECT_EQ(opened.selected, c.selected);
    EXPECT_EQ(opened.typed, std::vector<std::string>{AsTyped(c.name)});
    EXPECT_EQ(opened.chosen, std::nullopt);

    ExpectNoOtherFileAccepted(Accepted(c.name), c.selected);
  }
  // The next dialog opens as the user left it, without the location field.
  // Opened on a folder: the recently-used list it opens on for no name never
  // shows that field, whatever the setting.
  EXPECT_EQ(Cancelled(dir / "").typed, std::vector<std::string>{});
}

// Root may enter any folder through its capabilities to override a folder's
// permissions; without them, on the thread that asks (the one the dialog is
// run on), a closed folder is closed to root too. Root keeps its own files,
// the dialog's settings among them, wherever the tests run.
class WithoutPermissionOverride {
 public:
  WithoutPermissionOverride() {
    if (!Get() || !(data_[0].effective & kOverride)) return;
    __user_cap_data_struct lowered[2] = {data_[0], data_[1]};
    lowered[0].effective &= ~kOverride;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    lowered_ = syscall(SYS_capset, &header, lowered) == 0;
    EXPECT_TRUE(lowered_);
  }
  ~WithoutPermissionOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (lowered_) {
      EXPECT_EQ(syscall(SYS_capset, &header, data_), 0);
    }
  }
  WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
  WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

 private:
  static constexpr __u32 kOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
  bool Get() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data_) == 0;
  }
  __user_cap_data_struct data_[2] = {};
  bool lowered_ = false;
};

// A folder that may be entered but not read would open empty, with the
// toolkit's complaint that it cannot read it.
TEST_F(OpenDialogTest, OffersTheWholeNameWhereItsFolderMayNotBeEnteredOrRead) {
  std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
  std::filesystem::create_directories(dir / "locked/inner");
  std::filesystem::create_directory(dir / "unreadable");
  WriteFile(dir / "clip.avi", "");
  WriteFile(dir / "locked/clip.avi", "");
  WriteFile(dir / "unreadable/clip.avi", "");
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::none);
  std::filesystem::permissions(dir / "unreadable", std::filesystem::perms(0311));
  {
    WithoutPermissionOverride closed;
    ASSERT_NE(faccessat(AT_FDCWD, "locked", X_OK, AT_EACCESS), 0) << "the folder is closed";
    ASSERT_NE(faccessat(AT_FDCWD, "unreadable", R_OK, AT_EACCESS), 0) << "the folder is unreadable";
    for (const std::string name : {"locked/clip.avi", "locked/inner/clip.avi", "unreadable/clip.avi"}) {
      SCOPED_TRACE(name);
      const auto opened = Cancelled(name);
      EXPECT_EQ(opened.folder, dir.Path());
      EXPECT_EQ(opened.typed, std::vector<std::string>{name});
      ExpectNoOtherFileAccepted(Accepted(name), dir / name);
    }
  }
  for (const char* folder : {"locked", "unreadable"}) {
    std::filesystem::permissions(dir / folder, std::filesystem::perms::owner_all);
  }
}

// A bare name is a file of the working directory, whatever it begins with:
// the location field would take a leading "~" for a home folder.
TEST_F(OpenDialogTest, OffersABareNameAsAFileOfTheWorkingDirectory) {
  const std::string parent = std::filesystem::path(dir.Path()).parent_path();
  const struct {
    std::string name;
    bool there;            // a file of that name
    std::string selected;  // what the location field names
  } cases[] = {
      {"clip.avi", true, dir / "clip.avi"},
      {"~draft.avi", true, dir / "~draft.avi"},
      {"~root", true, dir / "~root"},
      {"~", true, dir / "~"},
      {"~new.avi", false, dir / "~new.avi"},
      // Folders, not files of the working directory; Open goes into them.
      {"..", false, parent},
      {".", false, dir.Path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.there) WriteFile(dir / c.name, "");
    const auto opened = Cancelled(c.name);
    EXPECT_EQ(opened.folder, dir.Path());
    EXPECT_EQ(opened.selected, c.selected);
    EXPECT_EQ(opened.typed, std::vector<std::string>{AsTyped(c.name)});
  }
}

}  // namespace
