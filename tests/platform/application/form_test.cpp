/*
 * Builds small forms from descriptions looked up by class name and drives them through real GTK
 * windows, checking construction errors, component lookup, tab order, failing handlers and
 * closing. The form structs hand their base a name and a table of handlers, and some then fetch
 * their components in the member initialisers, which works because the base is built first. The
 * tests emit GTK signals or events directly and read the outcome from widgets, recorded senders or
 * a message dialog. A WhenWindowAppears object that answers the dialog has to exist before the
 * click that raises it, since the click does not return until the dialog is done.
 */
#include "application/form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "application/application.h"
#include "widgets/button.h"
#include "widgets/combo_box.h"
#include "gui_support.h"
#include "application/tab_order.h"

namespace {

using testing::HasSubstr;

struct TResourcelessForm : TForm {
  TResourcelessForm() : TForm("TResourcelessForm", {}) {}
};

// The table offers only Button1Click, while the expected error names NoSuchHandler, so it is the
// lookup of the handler's name that fails.
struct TUnknownHandlerForm : TForm {
  TUnknownHandlerForm() : TForm("TUnknownHandlerForm", {{"Button1Click", [](TObject*) {}}}) {}
};

// Here the handler's name is known, and the expected error comes from tying it to a signal,
// "size-allocate", that it cannot serve.
struct TWrongSignalForm : TForm {
  TWrongSignalForm() : TForm("TWrongSignalForm", {{"Button1Click", [](TObject*) {}}}) {}
};

struct TThrowingForm : TForm {
  TThrowingForm()
      : TForm("TThrowingForm", {{"Button1Click",
                                 [this](TObject* sender) {
                                   // Recorded before the throw, so that a test can count the calls
                                   // although each one ends in an exception.
                                   senders.push_back(sender);
                                   throw Exception("Failed to Fork process");
                                 }}}),
        Button1(FindComponent<TButton>("Button1")) {}

  TButton* Button1;
  // Filled through the handler's captured this. The handler goes to the base before this vector is
  // constructed, so it must not run until the constructor has finished.
  std::vector<TObject*> senders;
};

struct TTabOrderForm : TForm {
  TTabOrderForm()
      : TForm("TTabOrderForm", {}),
        First(FindComponent<TComboBox>("First")),
        Middle(FindComponent<TButton>("Middle")),
        Last(FindComponent<TButton>("Last")),
        Zeroth(FindComponent<TComboBox>("Zeroth")),
        Plain(FirstLabelIn(gtk_bin_get_child(GTK_BIN(Window())))) {}

  TComboBox* First;
  TButton* Middle;
  TButton* Last;
  TComboBox* Zeroth;
  // Reached through the widget tree instead of FindComponent: the first label in the window's
  // single child, or null if there is none.
  GtkWidget* Plain;

 private:
  static GtkWidget* FirstLabelIn(GtkWidget* container) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(container));
    // The search stops at the first child for which the function returns 0, hence the inverted
    // result for a label.
    GList* label = g_list_find_custom(children, nullptr, [](gconstpointer child, gconstpointer) {
      return GTK_IS_LABEL(child) ? 0 : 1;
    });
    // Read before the list is freed. Only the list belongs to the caller; the widgets in it stay
    // with their container.
    GtkWidget* found = label ? GTK_WIDGET(label->data) : nullptr;
    g_list_free(children);
    return found;
  }
};

// Turns the outcome of building a form into text, so that a form which unexpectedly builds fails
// the match with "(built)" in the output. Errors not derived from Exception pass through.
template <class Form>
std::string ConstructionError() {
  try {
    Form form;
  } catch (const Exception& e) {
    return e.what();
  }
  return "(built)";
}

TEST(TForm, FormsAreBuiltOnlyFromTheirOwnWellFormedDescription) {
  EXPECT_THROW(TResourcelessForm(), EResNotFound);
  EXPECT_THAT(ConstructionError<TResourcelessForm>(), HasSubstr("TRESOURCELESSFORM not found"));
  EXPECT_THAT(ConstructionError<TUnknownHandlerForm>(), HasSubstr("\"NoSuchHandler\" is not known"));
  EXPECT_THAT(ConstructionError<TWrongSignalForm>(), HasSubstr("\"size-allocate\" cannot call \"Button1Click\""));
}

TEST(TForm, ComponentsAreFoundByNameAndKind) {
  TThrowingForm form;
  EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(form.Button1, TButton::Type()));
  // The using-declaration opens the lookup to the test, which otherwise only the form structs
  // themselves use.
  struct Peek : TThrowingForm {
    using TThrowingForm::FindComponent;
  };
  Peek peek;
  // The name exists but belongs to a button, so a lookup by the wrong kind has to fail just as one
  // by an absent name does.
  EXPECT_THROW(peek.FindComponent<TComboBox>("Button1"), EFormError);
  EXPECT_THROW(peek.FindComponent<TButton>("Button2"), EFormError);
}

TEST(TForm, TabFollowsTheTabOrderNotTheOrderOfTheDescription) {
  TTabOrderForm form;
  form.Show();
  // There is no window manager to give the window the input focus.
  gdk_window_focus(gtk_widget_get_window(GTK_WIDGET(form.Window())), GDK_CURRENT_TIME);
  SettleEvents();
  // A combo box can hold the focus in an inner widget, so a descendant counts as the box itself. A
  // widget outside the four is reported by its type name, which keeps a failed comparison
  // readable.
  const auto focused = [&]() -> std::string {
    GtkWidget* focus = gtk_window_get_focus(form.Window());
    if (focus && (focus == GTK_WIDGET(form.First) || gtk_widget_is_ancestor(focus, GTK_WIDGET(form.First))))
      return "First";
    if (focus == GTK_WIDGET(form.Middle)) return "Middle";
    if (focus == GTK_WIDGET(form.Last)) return "Last";
    if (focus && (focus == GTK_WIDGET(form.Zeroth) || gtk_widget_is_ancestor(focus, GTK_WIDGET(form.Zeroth))))
      return "Zeroth";
    return focus ? G_OBJECT_TYPE_NAME(focus) : "nothing";
  };
  // The starting point counts as a visit, so four moves give five entries, and the last one, First
  // again, shows that the order wraps round.
  std::vector<std::string> visited{focused()};
  for (int i = 0; i < 4; ++i) {
    gtk_widget_child_focus(GTK_WIDGET(form.Window()), GTK_DIR_TAB_FORWARD);
    visited.push_back(focused());
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"First", "Middle", "Last", "Zeroth", "First"}));
}

TEST(TForm, OnlyControlsHaveAPlaceInTheTabOrder) {
  TTabOrderForm form;
  const struct {
    GtkWidget* widget;
    // Positions count from 0; -1 is expected for the label, which takes no place in the order.
    int order;
  } cases[] = {
      {GTK_WIDGET(form.First), 0},
      {GTK_WIDGET(form.Last), 2},
      {GTK_WIDGET(form.Zeroth), 3},
      {form.Plain, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(gtk_buildable_get_name(GTK_BUILDABLE(c.widget)));
    EXPECT_EQ(TabOrderOf(c.widget), c.order);
  }
}

TEST(TForm, AnItemIndexWithoutTextSelectsThatItem) {
  TTabOrderForm form;
  EXPECT_EQ(form.First->ItemIndex(), 1);
  // Index 0 must count as a choice and not be mistaken for no index at all.
  EXPECT_EQ(form.Zeroth->ItemIndex(), 0) << "the first item too";
}

TEST(TForm, AnErrorInAHandlerReachesTheDialogAndTheLoopGoesOn) {
  TThrowingForm form;
  form.Show();
  std::vector<std::string> texts;
  WhenWindowAppears answer(GTK_TYPE_MESSAGE_DIALOG, [&](GtkWindow* dialog) {
    gchar* text = nullptr;
    // The property comes back as a newly allocated string, which is why it is freed once copied.
    g_object_get(dialog, "text", &text, nullptr);
    texts.push_back(text);
    g_free(text);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  });
  testing::internal::CaptureStdout();
  gtk_button_clicked(GTK_BUTTON(form.Button1));
  testing::internal::GetCapturedStdout();

  // Stops the test when no dialog came, because texts[0] would then be out of range.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_THAT(texts[0], testing::StartsWith("Failed to Fork process.\n\n"));
  EXPECT_EQ(form.senders, std::vector<TObject*>{G_OBJECT(form.Button1)});
}

// Input that goes past GTK's grab (a screen reader's press, an emitted
// signal) must not reach a handler behind a modal window either.
TEST(TForm, AHandlerIsNotCalledWhileAnotherWindowsGrabShadowsItsControl) {
  TThrowingForm form;
  form.Show();
  WhenWindowAppears answer(GTK_TYPE_MESSAGE_DIALOG,
                           [](GtkWindow* dialog) { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK); });
  // GTK holds its own reference to a toplevel window, so it is ended by destroying it, not by
  // dropping a reference. It is never shown and serves only to hold a grab.
  std::unique_ptr<GtkWidget, decltype(&gtk_widget_destroy)> modal(gtk_window_new(GTK_WINDOW_TOPLEVEL),
                                                                  gtk_widget_destroy);
  const struct {
    const char* grab;
    GtkWidget* holder;
    // Handler calls expected from one click. A grab by the form's own window contains the button,
    // so the call still goes through; a grab by the other window shadows it.
    size_t calls;
  } cases[] = {
      {"none", nullptr, 1},
      {"another window", modal.get(), 0},
      {"the form's own window", GTK_WIDGET(form.Window()), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grab);
    form.senders.clear();
    // Added and removed around the one click, so that no grab carries over into the next case.
    if (c.holder) gtk_grab_add(c.holder);
    testing::internal::CaptureStdout();
    gtk_button_clicked(GTK_BUTTON(form.Button1));
    testing::internal::GetCapturedStdout();
    if (c.holder) gtk_grab_remove(c.holder);
    EXPECT_EQ(form.senders.size(), c.calls);
  }
}

TEST(TForm, ClosingTheMainFormEndsTheEventLoop) {
  TThrowingForm* form = nullptr;
  // Run returns only once the loop has ended; the close comes from the loop.
  Application.CreateForm(form);
  ASSERT_NE(form, nullptr);
  // Queued before Run, so the close is delivered from inside the loop.
  g_idle_add(
      [](gpointer window) -> gboolean {
        GdkEvent* event = gdk_event_new(GDK_DELETE);
        // Freeing the event drops a reference to its window, so one is taken for it here.
        event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
        gtk_main_do_event(event);
        gdk_event_free(event);
        // Removes the idle source after one call; the window it was given will be gone by then.
        return FALSE;
      },
      form->Window());
  Application.Run();
  // The form object outlives its window, so it can still be asked after the loop has ended.
  EXPECT_EQ(form->Window(), nullptr) << "the closed window is gone";
}

}  // namespace
