#include "widgets/file_name_edit.h"

#include <gtest/gtest.h>

#include <memory>

#include "gui_support.h"

namespace {

using WidgetPtr = std::unique_ptr<GtkWidget, decltype(&gtk_widget_destroy)>;

// Under another window's grab the entry refuses every edit but the control's
// own: what SetFileName sets is both the file name and the text shown.
TEST(TFileNameEdit, SetFileNameSetsTheNameAndTheShownTextAlikeUnderAnyGrab) {
  WidgetPtr window(gtk_window_new(GTK_WINDOW_TOPLEVEL), gtk_widget_destroy);
  WidgetPtr other(gtk_window_new(GTK_WINDOW_TOPLEVEL), gtk_widget_destroy);
  auto* edit = reinterpret_cast<TFileNameEdit*>(g_object_new(TFileNameEdit::Type(), nullptr));
  gtk_container_add(GTK_CONTAINER(window.get()), GTK_WIDGET(edit));
  gtk_widget_show_all(window.get());
  gtk_widget_show(other.get());
  SettleEvents();
  const struct {
    const char* grab;
    GtkWidget* holder;
  } cases[] = {
      {"none", nullptr},
      {"another window", other.get()},
      {"the control's own window", window.get()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grab);
    edit->SetFileName("old.avi");
    if (c.holder) gtk_grab_add(c.holder);
    edit->SetFileName("/videos/new.avi");
    EXPECT_EQ(edit->FileName(), "/videos/new.avi");
    EXPECT_STREQ(gtk_entry_get_text(edit->entry), "/videos/new.avi");
    // The same through the property, as a layout description sets it.
    g_object_set(edit, "file-name", "other.avi", nullptr);
    EXPECT_EQ(edit->FileName(), "other.avi");
    EXPECT_STREQ(gtk_entry_get_text(edit->entry), "other.avi");
    if (c.holder) gtk_grab_remove(c.holder);
  }
}

}  // namespace
