// The main window as a screen reader sees it, through ATK with GTK's own
// accessibility module loaded, as an assistive-technology session does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "application/application.h"
#include "gui_support.h"
#include "unit1.h"

namespace {

TEST(Accessibility, EveryControlHasANameAndARole) {
  TForm1 form;
  form.Show();
  SettleEvents();
  const struct {
    GtkWidget* widget;
    const char* name;
    AtkRole role;
  } cases[] = {
      {GTK_WIDGET(form.Window()), "Quorvane", ATK_ROLE_FRAME},
      {GTK_WIDGET(form.FileNameEdit1->entry), "File to be played", ATK_ROLE_TEXT},
      {GTK_WIDGET(form.FileNameEdit1->button), "Browse", ATK_ROLE_PUSH_BUTTON},
      {GTK_WIDGET(form.ComboBox1), "Output mode", ATK_ROLE_COMBO_BOX},
      {GTK_WIDGET(form.Button1), "Play", ATK_ROLE_PUSH_BUTTON},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AtkObject* accessible = gtk_widget_get_accessible(c.widget);
    EXPECT_STREQ(atk_object_get_name(accessible), c.name);
    EXPECT_EQ(atk_object_get_role(accessible), c.role) << atk_role_get_name(atk_object_get_role(accessible));
  }
}

TEST(Accessibility, TheEntryAndTheBrowseButtonTellTheBrowseKey) {
  TForm1 form;
  // The entry is where a keyboard user lands; the button takes no focus.
  const struct {
    GtkWidget* widget;
    const char* description;
  } cases[] = {
      {GTK_WIDGET(form.FileNameEdit1->entry), "Type the file to play, or press Ctrl+O to choose it"},
      {GTK_WIDGET(form.FileNameEdit1->button), "Choose the file to play (Ctrl+O)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_STREQ(atk_object_get_description(gtk_widget_get_accessible(c.widget)), c.description);
  }
}

TEST(Accessibility, TheEntryIsNamedByItsHintButReadsItsText) {
  TForm1 form;
  form.Show();
  gtk_entry_set_text(form.FileNameEdit1->entry, "/videos/clip.avi");
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(form.FileNameEdit1->entry));
  EXPECT_STREQ(atk_object_get_name(accessible), "File to be played");
  gchar* text = atk_text_get_text(ATK_TEXT(accessible), 0, -1);
  EXPECT_STREQ(text, "/videos/clip.avi");
  g_free(text);
}

TEST(Accessibility, TheApplicationIsAnnouncedByTheNameItWasGiven) {
  Application.SetName("Some Player");
  EXPECT_STREQ(atk_object_get_name(atk_get_root()), "Some Player");
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // What a desktop with a screen reader running sets for every program.
  setenv("GTK_MODULES", "gail", 1);
  Application.Initialize(argc, argv);
  return RUN_ALL_TESTS();
}
