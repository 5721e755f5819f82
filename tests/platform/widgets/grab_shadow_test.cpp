#include "widgets/grab_shadow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "widgets/combo_box.h"
#include "gui_support.h"
#include "test_support.h"

namespace {

using WidgetPtr = std::unique_ptr<GtkWidget, decltype(&gtk_widget_destroy)>;

GtkWidget* CurrentGrab() { return gtk_window_group_get_current_grab(gtk_window_get_group(nullptr)); }

void CloseMenu() { gtk_menu_shell_deactivate(GTK_MENU_SHELL(CurrentGrab())); }

// Ends a drag as its button's release does, with no place to drop.
void ReleaseDrag() {
  GtkWidget* holder = CurrentGrab();
  GdkEvent* release = gdk_event_new(GDK_BUTTON_RELEASE);
  release->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(holder)));
  release->button.button = 1;
  release->button.time = GDK_CURRENT_TIME;
  gtk_widget_event(holder, release);
  gdk_event_free(release);
}

// A window with a selector and an entry, and another window that can be a
// modal dialog over it, with an entry of its own.
class GrabShadowTest : public testing::Test {
 protected:
  void SetUp() override {
    gtk_rc_parse_string(
        "style \"list\" { GtkComboBox::appears-as-list = 1 }\n"
        "widget \"*.list-selector\" style \"list\"\n");
    GtkWidget* box = gtk_vbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window.get()), box);
    combo = GTK_COMBO_BOX(g_object_new(TComboBox::Type(), nullptr));
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), "first");
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), "second");
    gtk_combo_box_set_active(combo, 0);
    entry = gtk_entry_new();
    gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(combo), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
    gtk_widget_show_all(window.get());
    dialogEntry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(dialog.get()), dialogEntry);
    gtk_window_move(GTK_WINDOW(dialog.get()), 400, 0);
    gtk_widget_show(dialogEntry);
    SettleEvents();
  }

  void ShowModalDialog() {
    gtk_window_set_modal(GTK_WINDOW(dialog.get()), TRUE);
    gtk_widget_show(dialog.get());
    SettleEvents();
  }

  // The entry's context menu comes once the entry has heard what the
  // clipboard holds.
  static void OpenContextMenu(GtkWidget* of) {
    GtkWidget* before = CurrentGrab();
    gboolean handled = FALSE;
    g_signal_emit_by_name(of, "popup-menu", &handled);
    ASSERT_TRUE(WaitUntil([&] { return CurrentGrab() != before && GTK_IS_MENU(CurrentGrab()); }));
  }

  WidgetPtr window{gtk_window_new(GTK_WINDOW_TOPLEVEL), gtk_widget_destroy};
  WidgetPtr dialog{gtk_window_new(GTK_WINDOW_TOPLEVEL), gtk_widget_destroy};
  GtkComboBox* combo = nullptr;
  GtkWidget* entry = nullptr;
  GtkWidget* dialogEntry = nullptr;
};

// Whatever grab is up, the selector takes a new item unless another window's
// grab lies under it; a grab of a popup of the selector's own window must not
// keep it from taking the item its user picks there.
TEST_F(GrabShadowTest, OnlyAnotherWindowsGrabKeepsTheSelectorsItem) {
  const auto popup = [&] { gtk_combo_box_popup(combo); };
  const auto popdown = [&] { gtk_combo_box_popdown(combo); };
  const auto drag = [&] {
    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_text_targets(targets, 0);
    gtk_drag_begin(entry, targets, GDK_ACTION_COPY, 1, nullptr);
    gtk_target_list_unref(targets);
  };
  const struct {
    const char* grab;
    const char* selector;  // its name: "list-selector" drops down a list
    std::function<void()> hold, release;
    bool shadowed;
  } cases[] = {
      {"none", "menu-selector", [] {}, [] {}, false},
      {"the selector's own menu", "menu-selector", popup, popdown, false},
      {"the selector's own list", "list-selector", popup, popdown, false},
      {"the entry's context menu", "menu-selector", [&] { OpenContextMenu(entry); }, CloseMenu, false},
      {"a drag from the entry", "menu-selector", drag, ReleaseDrag, false},
      {"the window", "menu-selector", [&] { gtk_grab_add(window.get()); }, [&] { gtk_grab_remove(window.get()); },
       false},
      {"a modal dialog", "menu-selector", [&] { ShowModalDialog(); }, [] {}, true},
      {"a modal dialog's context menu", "list-selector",
       [&] {
         ShowModalDialog();
         OpenContextMenu(dialogEntry);
       },
       CloseMenu, true},
      {"the window's entry over a modal dialog", "list-selector",
       [&] {
         ShowModalDialog();
         gtk_grab_add(entry);
       },
       [&] { gtk_grab_remove(entry); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grab);
    gtk_widget_set_name(GTK_WIDGET(combo), c.selector);
    gtk_combo_box_set_active(combo, 0);
    SettleEvents();
    int heard = 0;
    const gulong handler = g_signal_connect_swapped(combo, "changed", G_CALLBACK(+[](int* count) { ++*count; }),
                                                    &heard);
    c.hold();
    SettleEvents();
    ASSERT_NE(CurrentGrab() != nullptr, std::string(c.grab) == "none") << "the grab is up";
    EXPECT_EQ(IsShadowedByGrab(GTK_WIDGET(combo)), c.shadowed);
    // As GTK's list does on a click: the item first, then the list closes.
    gtk_combo_box_set_active(combo, 1);
    EXPECT_EQ(gtk_combo_box_get_active(combo), c.shadowed ? 0 : 1);
    EXPECT_EQ(heard, c.shadowed ? 0 : 1);
    g_signal_handler_disconnect(combo, handler);
    c.release();
    gtk_window_set_modal(GTK_WINDOW(dialog.get()), FALSE);
    gtk_widget_hide(dialog.get());
    SettleEvents();
    ASSERT_EQ(CurrentGrab(), nullptr);
  }
}

// Every widget of widget's tree, its toolkit's own children too, named by its
// place, and whether it can take the focus.
using Focusable = std::vector<std::pair<std::string, bool>>;

void CollectFocusable(GtkWidget* widget, const std::string& parent, Focusable& into) {
  const std::string path = parent + "/" + G_OBJECT_TYPE_NAME(widget) + "#" + std::to_string(into.size());
  into.emplace_back(path, gtk_widget_get_can_focus(widget));
  if (!GTK_IS_CONTAINER(widget)) return;
  std::vector<GtkWidget*> children;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) { static_cast<std::vector<GtkWidget*>*>(data)->push_back(child); },
      &children);
  for (GtkWidget* child : children) CollectFocusable(child, path, into);
}

Focusable FocusableIn(GtkWidget* window) {
  Focusable focusable;
  CollectFocusable(window, "", focusable);
  return focusable;
}

// Under a modal dialog nothing of the window takes the focus, not even the
// selector's own button inside it; afterwards each widget takes it as
// before, and one kept out of the Tab order stays out.
TEST_F(GrabShadowTest, AModalDialogWithholdsTheFocusFromEveryWidgetUntilItGoes) {
  GtkWidget* outOfOrder = gtk_button_new_with_label("out of the Tab order");
  gtk_widget_set_can_focus(outOfOrder, FALSE);
  gtk_box_pack_start(GTK_BOX(gtk_bin_get_child(GTK_BIN(window.get()))), outOfOrder, FALSE, FALSE, 0);
  gtk_widget_show(outOfOrder);
  WithholdFocusWhileShadowed(GTK_WINDOW(window.get()));
  SettleEvents();
  const Focusable before = FocusableIn(window.get());
  const Focusable selectorsOwn = FocusableIn(GTK_WIDGET(combo));
  ASSERT_TRUE(std::any_of(selectorsOwn.begin() + 1, selectorsOwn.end(), [](const auto& w) { return w.second; }))
      << "the selector has a focusable part of its own";

  ShowModalDialog();
  for (const auto& [widget, canFocus] : FocusableIn(window.get())) {
    EXPECT_FALSE(canFocus) << widget << " under the dialog";
  }
  gtk_widget_hide(dialog.get());
  SettleEvents();
  EXPECT_EQ(FocusableIn(window.get()), before);
  EXPECT_FALSE(gtk_widget_get_can_focus(outOfOrder));
}

// A layout measured while a dialog is up sees the window as without it, and
// the focus is withheld again as the measuring ends: else a screen reader
// could move the focus into the window, raising it over the dialog, after
// any change of the desktop's settings.
TEST_F(GrabShadowTest, MeasuringAsWithoutTheDialogGivesTheFocusBackOnlyWhileItLasts) {
  WithholdFocusWhileShadowed(GTK_WINDOW(window.get()));
  SettleEvents();
  const Focusable unshadowed = FocusableIn(window.get());
  {
    const FocusAsUnshadowed measuring(GTK_WINDOW(window.get()));
    EXPECT_EQ(FocusableIn(window.get()), unshadowed) << "no dialog: nothing changes";
  }
  EXPECT_EQ(FocusableIn(window.get()), unshadowed);

  ShowModalDialog();
  const Focusable shadowed = FocusableIn(window.get());
  {
    const FocusAsUnshadowed measuring(GTK_WINDOW(window.get()));
    EXPECT_EQ(FocusableIn(window.get()), unshadowed) << "measured as without the dialog";
  }
  EXPECT_EQ(FocusableIn(window.get()), shadowed) << "withheld again while the dialog is up";
  gtk_widget_grab_focus(entry);
  EXPECT_NE(gtk_window_get_focus(GTK_WINDOW(window.get())), entry) << "as a screen reader's move would";
}

}  // namespace
