#include "unit1.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "application/application.h"
#include "gobject_ptr.h"
#include "gui_support.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

// A position and size in pixels. The defaulted equality lets one EXPECT_EQ compare all four
// numbers at once.
struct Box {
  int x, y, width, height;
  bool operator==(const Box&) const = default;
};

// GoogleTest prints a Box through this when a comparison fails, for example as "8,8 303x27" rather
// than as raw bytes.
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << b.x << "," << b.y << " " << b.width << "x" << b.height;
}

// What an allocation's own x and y count from depends on the enclosing GdkWindow, so the position
// comes from translating the widget's corner into the window, and only the size from the
// allocation.
Box BoxIn(GtkWidget* widget, GtkWidget* window) {
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, window, 0, 0, &x, &y);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  return {x, y, allocation.width, allocation.height};
}

std::vector<std::string> Items(TComboBox* combo) {
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
  std::vector<std::string> items;
  GtkTreeIter iter;
  // Column 0 must hold a string in each row: the call below hands out a new copy, which has to be
  // freed here once the vector has its own.
  for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more; more = gtk_tree_model_iter_next(model, &iter)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, 0, &text, -1);
    items.push_back(text);
    g_free(text);
  }
  return items;
}

// Pixels of the entry's text area that differ from its background.
int InkInEntry(GtkEntry* entry) {
  // Pending redraws must reach the window first, or the pixels read below would show the state
  // before the caller's last change.
  SettleEvents();
  GdkWindow* text = gtk_entry_get_text_window(entry);
  int width = 0, height = 0;
  gdk_drawable_get_size(text, &width, &height);
  GdkPixbuf* shot = gdk_pixbuf_get_from_drawable(nullptr, text, nullptr, 0, 0, 0, 0, width, height);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
  const GdkColor base = gtk_widget_get_style(GTK_WIDGET(entry))->base[GTK_STATE_NORMAL];
  int ink = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows may be padded, so a row starts at a multiple of the stride and not of width times
      // channels.
      const guchar* p = pixels + y * stride + x * channels;
      // GdkColor holds 16 bits a channel and the pixbuf 8, so the high byte is compared: 0xffff
      // becomes 0xff. One differing channel is enough to count the pixel.
      if (p[0] != base.red >> 8 || p[1] != base.green >> 8 || p[2] != base.blue >> 8) ++ink;
    }
  }
  g_object_unref(shot);
  return ink;
}

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // The Open dialog's remembered settings must not carry from test to test.
    std::filesystem::remove(std::string(g_get_home_dir()) + "/.config/gtk-2.0/gtkfilechooser.ini");
    // Both directories have to exist before a player is installed into the one or started to write
    // into the other.
    std::filesystem::create_directory(dir / "bin");
    std::filesystem::create_directory(dir / "record");
    InstallStandInPlayer(dir / "bin");
    // Showing comes before focusing, because the GdkWindow that takes the focus exists only once
    // the widget is realized.
    form.Show();
    // There is no window manager to give the window the input focus.
    gdk_window_focus(gtk_widget_get_window(Window()), GDK_CURRENT_TIME);
    SettleEvents();
  }

  GtkWidget* Window() const { return GTK_WIDGET(form.Window()); }
  GtkEntry* Entry() const { return form.FileNameEdit1->entry; }

  // Reads the records again and again until at least the expected number is there or the wait
  // gives up. It returns what the last reading found, which may be fewer or more, so callers must
  // check the size or the whole contents.
  std::vector<std::vector<std::string>> PlayedArgs(size_t expected) {
    std::vector<PlayerRecord> records;
    WaitUntil([&] { return (records = ReadPlayerRecords(dir / "record")).size() >= expected; });
    std::vector<std::vector<std::string>> args;
    for (const auto& record : records) args.push_back(record.args);
    return args;
  }

  // The order of these members matters. The directory must exist before the variables that name
  // paths in it, and the form is built with both variables set. Destruction runs the other way
  // round, so the form goes first and the directory last.
  TempDir dir;
  ScopedEnv path{"PATH", dir / "bin"};
  ScopedEnv record{"STAND_IN_RECORD", dir / "record"};
  TForm1 form;
};

TEST_F(MainWindowTest, WindowIsLaidOutAsDesigned) {
  EXPECT_STREQ(gtk_window_get_title(form.Window()), "Quorvane");
  EXPECT_FALSE(gtk_window_get_resizable(form.Window()));
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(Window()), &x, &y);
  // The origin is in screen coordinates, so this checks where the window opens as well as its
  // size.
  EXPECT_EQ(Box(x, y, Window()->allocation.width, Window()->allocation.height), Box(243, 461, 320, 71));

  // The numbers fit together: the selector ends at 8 + 208 = 216, where Play begins, and Play ends
  // at 216 + 95 = 311, as the file name row does at 8 + 303.
  EXPECT_EQ(BoxIn(GTK_WIDGET(form.Button1), Window()), Box(216, 40, 95, 26));
  EXPECT_EQ(BoxIn(GTK_WIDGET(form.FileNameEdit1), Window()), Box(8, 8, 303, 27));
  EXPECT_EQ(BoxIn(GTK_WIDGET(form.ComboBox1), Window()), Box(8, 39, 208, 27));
  EXPECT_EQ(BoxIn(GTK_WIDGET(form.FileNameEdit1->button), Window()).width, 23);
  // The browse button sits flush with the right end of its row, at x = 288.
  EXPECT_EQ(BoxIn(GTK_WIDGET(form.FileNameEdit1->button), Window()).x, 8 + 303 - 23);

  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(form.Button1)), "Play");
  EXPECT_EQ(Items(form.ComboBox1), (std::vector<std::string>{"Black and White (aa)", "Color (caca)"}));
  EXPECT_EQ(form.ComboBox1->ItemIndex(), 0);
  EXPECT_FALSE(gtk_combo_box_get_has_entry(GTK_COMBO_BOX(form.ComboBox1)));
  EXPECT_STREQ(gtk_entry_get_text(Entry()), "");
  // Zero is GTK's value for no length limit, so a long path is not cut by a maximum set on the
  // entry.
  EXPECT_EQ(gtk_entry_get_max_length(Entry()), 0);
  EXPECT_EQ(form.FileNameEdit1->FileName(), "");
}

// The desktop's font resolution and font for the scope, the design's after.
class ScopedDesktopSetting {
 public:
  ScopedDesktopSetting(int dpi, const char* font) {
    // GTK takes this resolution in 1024ths of a dot per inch, so 96 dpi is passed as 98304.
    g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", dpi * 1024, "gtk-font-name", font, nullptr);
  }
  ~ScopedDesktopSetting() {
    // Fixed values are put back, not those found at the start. Scopes therefore must not be
    // nested: the end of the inner one would undo the outer one too.
    g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", 96 * 1024, "gtk-font-name", "Sans 10", nullptr);
  }
};

// The factor is measured from the window's width, and the other lengths are then held to it. With
// a factor of exactly 1.5, Play's 95 pixels become 142.5, and 142 or 143 passes.
TEST(MainWindowOnOtherSettings, EveryDesignedLengthGrowsByTheSameFactor) {
  const struct {
    int dpi;
    const char* font;
    double atLeast;
  } settings[] = {
      {144, "Sans 10", 1.5},
      {192, "Sans 10", 2.0},
      {96, "Sans 14", 1.1},
  };
  for (const auto& setting : settings) {
    SCOPED_TRACE(std::to_string(setting.dpi) + " dpi, " + setting.font);
    // The setting comes before the form, so that the window is built under it, and is put back
    // only after the form is gone.
    ScopedDesktopSetting desktop(setting.dpi, setting.font);
    TForm1 form;
    form.Show();
    SettleEvents();
    GtkWidget* window = GTK_WIDGET(form.Window());
    const double factor = window->allocation.width / 320.0;
    // Only a lower bound is set here, since the exact factor depends on how wide the font's texts
    // turn out. At 144 dpi the window must be at least 480 pixels wide.
    EXPECT_GE(factor, setting.atLeast);
    // Each length is the designed one times the factor, to the nearest pixel.
    const auto near = [&](int designed) {
      return testing::AllOf(testing::Ge(designed * factor - 1), testing::Le(designed * factor + 1));
    };
    // The window's position is scaled as its size is: at a factor of 2, 243 and 461 become 486 and
    // 922, give or take a pixel.
    int left = 0, top = 0;
    g_object_get(window, "left", &left, "top", &top, nullptr);
    EXPECT_THAT(left, near(243));
    EXPECT_THAT(top, near(461));
    EXPECT_THAT(window->allocation.height, near(71));
    const struct {
      GtkWidget* control;
      Box designed;
    } controls[] = {
        {GTK_WIDGET(form.Button1), {216, 40, 95, 26}},
        {GTK_WIDGET(form.FileNameEdit1), {8, 8, 303, 27}},
        {GTK_WIDGET(form.ComboBox1), {8, 39, 208, 27}},
    };
    for (const auto& c : controls) {
      SCOPED_TRACE(G_OBJECT_TYPE_NAME(c.control));
      const Box box = BoxIn(c.control, window);
      EXPECT_THAT(box.x, near(c.designed.x));
      EXPECT_THAT(box.y, near(c.designed.y));
      EXPECT_THAT(box.width, near(c.designed.width));
      EXPECT_THAT(box.height, near(c.designed.height));
    }
    EXPECT_THAT(BoxIn(GTK_WIDGET(form.FileNameEdit1->button), window).width, near(23));
  }
}

// Each size the window is laid out at, from construction to the end of the
// scope.
class Layouts {
 public:
  // The handler is connected to run after the default one and gets this object's address. The
  // object must therefore not be copied or moved, and the window has to outlive it for the
  // disconnect in the destructor.
  explicit Layouts(GtkWidget* window)
      : window_(window), handler_(g_signal_connect_after(window, "size-allocate", G_CALLBACK(Add), this)) {}
  ~Layouts() { g_signal_handler_disconnect(window_, handler_); }
  Layouts(const Layouts&) = delete;
  Layouts& operator=(const Layouts&) = delete;

  std::vector<Box> sizes;

 private:
  static void Add(GtkWidget*, GtkAllocation* a, Layouts* self) {
    self->sizes.push_back({a->x, a->y, a->width, a->height});
  }

  GtkWidget* window_;
  gulong handler_;
};

// A live change is laid out at its new size from the first layout on: one at
// the old size in the new font would cut the texts ("Play") for a moment.
TEST_F(MainWindowTest, ALiveChangeIsLaidOutOnlyAtItsNewSize) {
  // Recording starts before the font changes, so that the first layout the change causes is in the
  // list.
  Layouts layouts(Window());
  ScopedDesktopSetting desktop(96, "Sans 16");
  SettleEvents();
  // Without a recorded layout, back() below would be undefined and the loop would pass without
  // checking anything.
  ASSERT_FALSE(layouts.sizes.empty());
  const Box last = layouts.sizes.back();
  EXPECT_GT(last.width, 320);
  // The last size is the settled one. A single earlier layout at another size, such as the old 320
  // pixels, fails the test.
  for (const Box& size : layouts.sizes) EXPECT_EQ(size, last) << "a layout before the new size";
}

// Once a change has been laid out and drawn, nothing is left to do: the hint
// drawn anew asks for no new layout, which would draw it anew. (Events that
// never stop would keep SettleEvents from returning.)
TEST_F(MainWindowTest, AfterALiveChangeTheWindowGoesIdle) {
  ScopedDesktopSetting desktop(144, "Sans 10");
  // The events run for a fixed time, so that a window that keeps redrawing fails the check below
  // instead of hanging the test.
  RunEventsFor(1s);
  // The idle check means something only if the change has really been laid out by now.
  ASSERT_GT(Window()->allocation.width, 320) << "the change is laid out";
  const auto cpu = [] {
    timespec now{};
    // This clock counts the processor time the process uses, not the time that passes, so sleeping
    // in the event loop adds nothing to it.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
  };
  const double before = cpu();
  RunEventsFor(2s);
  // The limit is a tenth of the two seconds: room for stray events, but not for a loop of layouts
  // and redraws.
  EXPECT_LT(cpu() - before, 0.2) << "seconds of CPU over 2 s";
}

TEST_F(MainWindowTest, TabVisitsPlayThenEntryThenSelector) {
  // The selector takes the focus on a button of its own inside it.
  const auto focused = [&]() -> std::string {
    GtkWidget* focus = gtk_window_get_focus(form.Window());
    if (focus == GTK_WIDGET(form.Button1)) return "Play";
    if (focus == GTK_WIDGET(Entry())) return "entry";
    if (focus && gtk_widget_is_ancestor(focus, GTK_WIDGET(form.ComboBox1))) return "selector";
    // An unexpected widget is given by its type name, so a failure shows where the focus went.
    return focus ? G_OBJECT_TYPE_NAME(focus) : "nothing";
  };
  // The list starts with the focus before any Tab. The three moves that follow go once round, and
  // the last one must wrap to Play.
  std::vector<std::string> visited{focused()};
  for (int i = 0; i < 3; ++i) {
    gtk_widget_child_focus(Window(), GTK_DIR_TAB_FORWARD);
    visited.push_back(focused());
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"Play", "entry", "selector", "Play"}));
}

TEST_F(MainWindowTest, HintShowsOnlyInTheEmptyUnfocusedEntryAndIsNeverText) {
  const int unfocused = InkInEntry(Entry());
  gtk_widget_grab_focus(GTK_WIDGET(Entry()));
  const int focused = InkInEntry(Entry());
  // The focus leaves the entry before the text is set. No cursor is then counted, and it is the
  // text alone that keeps the hint away.
  gtk_widget_grab_focus(GTK_WIDGET(form.Button1));
  gtk_entry_set_text(Entry(), "x");
  const int withText = InkInEntry(Entry());

  // The limits are loose because the exact counts depend on the font. What matters is that the
  // hint leaves far more ink than a cursor or a single letter.
  EXPECT_GT(unfocused, 200) << "the hint is drawn";
  EXPECT_LT(focused, 60) << "at most a cursor";
  EXPECT_LT(withText, unfocused / 3) << "one letter, no hint";
  gtk_entry_set_text(Entry(), "");
  // The empty entry is without focus here, so the hint is due to show again, yet the name must
  // stay empty.
  EXPECT_EQ(form.FileNameEdit1->FileName(), "");
}

// The entry's text area as it is drawn: 3 bytes a pixel, row by row.
struct Drawn {
  int width = 0, height = 0;
  std::vector<guchar> rgb;
};

Drawn TextArea(GtkEntry* entry) {
  SettleEvents();
  GdkWindow* text = gtk_entry_get_text_window(entry);
  Drawn drawn;
  gdk_drawable_get_size(text, &drawn.width, &drawn.height);
  // With no target given, GDK makes a pixbuf without alpha, which is why three bytes a pixel are
  // copied below.
  GdkPixbuf* shot = gdk_pixbuf_get_from_drawable(nullptr, text, nullptr, 0, 0, 0, 0, drawn.width, drawn.height);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  const int stride = gdk_pixbuf_get_rowstride(shot);
  for (int y = 0; y < drawn.height; ++y) {
    // Copying only the used part of each row drops the padding, so pixel (x, y) starts at (y *
    // width + x) * 3. In an area 200 wide, pixel (5, 2) starts at byte 1215.
    drawn.rgb.insert(drawn.rgb.end(), pixels + y * stride, pixels + y * stride + drawn.width * 3);
  }
  g_object_unref(shot);
  return drawn;
}

// Where the pixels differ from the background, taken from the first pixel.
Box InkBounds(const Drawn& drawn) {
  // The bounds start inside out, so the first differing pixel sets all four. With no ink at all,
  // the result has a negative width and height, which fails a check for a minimum width.
  int left = drawn.width, top = drawn.height, right = -1, bottom = -1;
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) {
      // The first pixel stands for the background, so the drawing must not begin with ink in its
      // top left corner.
      if (!std::equal(drawn.rgb.begin(), drawn.rgb.begin() + 3, drawn.rgb.begin() + (y * drawn.width + x) * 3)) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  }
  // Both edges are included, hence the 1: ink from column 4 to column 9 is 6 wide.
  return {left, top, right - left + 1, bottom - top + 1};
}

// Given the typed text's colour and an italic font, the hint must cover the
// very pixels the same words typed would: it starts where typed text starts.
TEST_F(MainWindowTest, TheHintLiesWhereTheSameWordsTypedWould) {
  GtkWidget* entry = GTK_WIDGET(Entry());
  GtkStyle* style = gtk_widget_get_style(entry);
  // Hint and typed text differ in colour and slant. Giving the insensitive state the normal text
  // colour, and the whole entry an italic font, leaves the position as what can still differ.
  gtk_widget_modify_text(entry, GTK_STATE_INSENSITIVE, &style->text[GTK_STATE_NORMAL]);
  // The description belongs to the style, which must not be changed in place, so a copy is
  // slanted.
  PangoFontDescription* italic = pango_font_description_copy(style->font_desc);
  pango_font_description_set_style(italic, PANGO_STYLE_ITALIC);
  gtk_widget_modify_font(entry, italic);
  pango_font_description_free(italic);

  const Drawn hint = TextArea(Entry());
  // Setting the text does not move the focus from Play, so no cursor is drawn among the typed
  // words.
  gtk_entry_set_text(Entry(), "File to be played");
  const Drawn typed = TextArea(Entry());
  // Two blank drawings would also be equal, so the words must first be shown to be there.
  EXPECT_GT(InkBounds(typed).width, 50) << "the words are drawn";
  EXPECT_EQ(InkBounds(hint), InkBounds(typed));
  // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of both drawings.
  EXPECT_TRUE(hint.rgb == typed.rgb) << "pixel for pixel";
}

// The hint counts for the layout from its first drawing on: the window opens
// without having needed its italics, and a hint too long for the designed
// entry then grows it until the hint shows whole. The design's font named
// otherwise than by default is a setting that is measured.
TEST(MainWindowWithALongHint, GrowsOnceTheHintIsDrawnUntilItShowsWhole) {
  ScopedDesktopSetting desktop(96, "DejaVu Sans 10");
  TForm1 form;
  g_object_set(form.FileNameEdit1, "text-hint", "File to be played, or a folder whose files play one by one", nullptr);
  form.Show();
  GtkWidget* window = GTK_WIDGET(form.Window());
  // No events have been run since Show, so the hint has not been drawn yet and must not have
  // widened the window.
  EXPECT_EQ(window->allocation.width, 320) << "the other texts fit as designed";

  // TextArea lets events settle, and in doing so the hint is drawn and the growth it causes is
  // laid out. The window is measured only after that.
  const Drawn drawn = TextArea(form.FileNameEdit1->entry);
  EXPECT_GT(window->allocation.width, 400);
  // Height follows width by the designed 71 to 320: a window 480 wide should be 106.5 high, so 106
  // or 107 passes.
  EXPECT_NEAR(window->allocation.height, 71.0 * window->allocation.width / 320, 1) << "one factor";
  GtkWidget* entry = GTK_WIDGET(form.FileNameEdit1->entry);
  GObjectPtr<PangoLayout> hint(gtk_widget_create_pango_layout(entry, form.FileNameEdit1->textHint));
  // The same words are measured in the entry's font and in italics, to learn how wide the hint is
  // when nothing cuts it. The list takes over the attribute, and the layout keeps its own
  // reference to the list.
  PangoAttrList* italics = pango_attr_list_new();
  pango_attr_list_insert(italics, pango_attr_style_new(PANGO_STYLE_ITALIC));
  pango_layout_set_attributes(hint.get(), italics);
  pango_attr_list_unref(italics);
  PangoRectangle ink;
  pango_layout_get_pixel_extents(hint.get(), &ink, nullptr);
  const Box bounds = InkBounds(drawn);
  // Anti-aliasing may leave an edge's faintest column the background's colour.
  EXPECT_GE(bounds.width, ink.width - 1) << "the whole hint, not cut at the entry's frame";
}

// The names hold spaces, line breaks, quotes and characters a shell would expand. Each must arrive
// as one unchanged argument, apart from the "./" put before a leading dash.
TEST_F(MainWindowTest, PlayStartsThePlayerOnWhatTheWindowHolds) {
  const struct {
    int item;
    std::string text;
    std::vector<std::string> args;
  } cases[] = {
      {0, "/videos/clip.avi", {"mplayer", "-vo", "aa", "/videos/clip.avi"}},
      {1, "/videos/with spaces.avi", {"mplayer", "-vo", "caca", "/videos/with spaces.avi"}},
      {1, "", {"mplayer", "-vo", "caca", ""}},
      {0, "-clip.avi", {"mplayer", "-vo", "aa", "./-clip.avi"}},
      {0, "-", {"mplayer", "-vo", "aa", "-"}},
      {0, "two\nlines\tand a tab", {"mplayer", "-vo", "aa", "two\nlines\tand a tab"}},
      {0, "  padded  ", {"mplayer", "-vo", "aa", "  padded  "}},
      {0, "~/clip.avi", {"mplayer", "-vo", "aa", "~/clip.avi"}},
      {0, "$HOME/clip.avi", {"mplayer", "-vo", "aa", "$HOME/clip.avi"}},
      {0, "it's \"quoted\".avi", {"mplayer", "-vo", "aa", "it's \"quoted\".avi"}},
      {0, "*.avi; rm -rf ~", {"mplayer", "-vo", "aa", "*.avi; rm -rf ~"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The records of the case before are cleared, so that the one record awaited can only come
    // from this click.
    std::filesystem::remove_all(dir / "record");
    std::filesystem::create_directory(dir / "record");
    gtk_combo_box_set_active(GTK_COMBO_BOX(form.ComboBox1), c.item);
    gtk_entry_set_text(Entry(), c.text.c_str());
    gtk_button_clicked(GTK_BUTTON(form.Button1));
    EXPECT_EQ(PlayedArgs(1), std::vector<std::vector<std::string>>{c.args});
    EXPECT_STREQ(gtk_entry_get_text(Entry()), c.text.c_str()) << "the window is left as it was";
  }
  // The players are waited for while the directory they record into still exists.
  WaitUntil([] { return ChildProcesses() == 0; });
}

// Pastes text into the entry the way the keyboard shortcut does.
void Paste(GtkEntry* entry, const std::string& text) {
  GtkClipboard* clipboard = gtk_widget_get_clipboard(GTK_WIDGET(entry), GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  // The entry must be empty when this is called: the clipboard's contents may arrive later, and
  // the wait below takes any text in the entry as the sign that they have.
  gtk_widget_grab_focus(GTK_WIDGET(entry));
  g_signal_emit_by_name(entry, "paste-clipboard");
  WaitUntil([&] { return gtk_entry_get_text_length(entry) > 0; });
}

TEST_F(MainWindowTest, LongNamesArePlayedWholeOrReportedNeverCut) {
  // Longer than the entry can show, shorter than one argument may be.
  const std::string longName = "/videos/" + std::string(100 * 1024, 'a') + ".avi";
  Paste(Entry(), longName);
  // The sizes are printed instead of the names, which would fill the log with 100 KiB of text.
  EXPECT_TRUE(form.FileNameEdit1->FileName() == longName) << form.FileNameEdit1->FileName().size() << " bytes";
  gtk_button_clicked(GTK_BUTTON(form.Button1));
  const auto played = PlayedArgs(1);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_TRUE(played[0].back() == longName) << played[0].back().size() << " bytes";

  // Past the system's limit for one argument.
  const std::string tooLong = "/videos/" + std::string(200 * 1024, 'b') + ".avi";
  // Paste waits for a non-empty entry, so the first name has to go before the second is pasted.
  gtk_entry_set_text(Entry(), "");
  Paste(Entry(), tooLong);
  EXPECT_TRUE(form.FileNameEdit1->FileName() == tooLong) << form.FileNameEdit1->FileName().size() << " bytes";
  std::string shown;
  // The watcher has to be in place before the click, which shows the message and returns only
  // after it has been answered.
  WhenWindowAppears answer(GTK_TYPE_MESSAGE_DIALOG, [&](GtkWindow* dialog) {
    gchar* text = nullptr;
    g_object_get(dialog, "text", &text, nullptr);
    shown = text;
    g_free(text);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  });
  // What is printed while the start fails is captured and dropped, to keep it out of the test's
  // own output.
  testing::internal::CaptureStdout();
  gtk_button_clicked(GTK_BUTTON(form.Button1));
  testing::internal::GetCapturedStdout();
  EXPECT_THAT(shown, testing::StartsWith("Failed to execute \"" + (dir / "bin/mplayer") + "\": Argument list too long.\n\n"));
  EXPECT_TRUE(form.FileNameEdit1->FileName() == tooLong) << "the window is left as it was";

  // An edit of the shown text is what the name becomes.
  gtk_entry_set_text(Entry(), "short.avi");
  EXPECT_EQ(form.FileNameEdit1->FileName(), "short.avi");
  WaitUntil([] { return ChildProcesses() == 0; });
}

TEST_F(MainWindowTest, RepeatedPlaysAndFailuresLeaveNothingBehind) {
  const auto openDescriptors = [] {
    // The iterator's own open descriptor is counted as well, but in both measurements alike, so it
    // cancels out when they are compared.
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  const auto descriptorsBefore = openDescriptors();
  for (int i = 0; i < 1000; ++i) gtk_button_clicked(GTK_BUTTON(form.Button1));
  EXPECT_EQ(PlayedArgs(1000).size(), 1000u);
  // Each player must have ended before the descriptors and children are compared, or one still
  // running would look like a leak.
  EXPECT_TRUE(WaitUntil([] { return ChildProcesses() == 0; })) << "every player was reaped";

  // With the program gone, each further click fails to start a player, which exercises the error
  // path.
  std::filesystem::remove(dir / "bin/mplayer");
  int dialogs = 0;
  WhenWindowAppears answer(GTK_TYPE_MESSAGE_DIALOG, [&](GtkWindow* dialog) {
    ++dialogs;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  });
  testing::internal::CaptureStdout();
  for (int i = 0; i < 3; ++i) {
    gtk_button_clicked(GTK_BUTTON(form.Button1));
    RunEventsFor(std::chrono::milliseconds(50));
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(dialogs, 3);
  EXPECT_EQ(openDescriptors(), descriptorsBefore);
  EXPECT_EQ(ChildProcesses(), 0);
}

TEST_F(MainWindowTest, TwoClicksStartTwoPlayersSideBySide) {
  // The players inherit the environment when they start, so this is set before the clicks. Lasting
  // two seconds, the first is still running when the second is counted.
  ScopedEnv linger("STAND_IN_SECONDS", "2");
  gtk_button_clicked(GTK_BUTTON(form.Button1));
  gtk_button_clicked(GTK_BUTTON(form.Button1));
  EXPECT_EQ(PlayedArgs(2).size(), 2u);
  EXPECT_EQ(ChildProcesses(), 2) << "both still run";
  WaitUntil([] { return ChildProcesses() == 0; });
}

// Answers the Open dialog that the browse button opens; returns the folder
// it opened on.
std::string Browse(TFileNameEdit* edit, std::function<void(GtkFileChooser*)> answer) {
  std::string opened;
  // This runs while the click below is still waiting. The answer must therefore end the dialog
  // with a response, or the click does not return.
  WhenWindowAppears watch(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWindow* dialog) {
    // There is no window manager to give the dialog the input focus.
    gdk_window_focus(gtk_widget_get_window(GTK_WIDGET(dialog)), GDK_CURRENT_TIME);
    // The folder of the file named loads after the dialog shows; with none,
    // the dialog opens on its recently-used list.
    if (edit->FileName().empty()) {
      SettleEvents();
    } else {
      EXPECT_TRUE(SettleFolder()) << "the folder loads";
    }
    // The dialog has no current folder when it shows its recently-used list, and an empty string
    // is then returned.
    gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
    opened = folder ? folder : "";
    g_free(folder);
    // The answer comes last because it may close the dialog, after which its folder could no
    // longer be asked for.
    answer(GTK_FILE_CHOOSER(dialog));
  });
  gtk_button_clicked(edit->button);
  return opened;
}

// A key press on the window, as the keyboard sends it.
void PressKey(GtkWidget* window, guint keyval, GdkModifierType modifiers) {
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  // GTK matches shortcuts by hardware keycode and modifiers, so a keycode that yields this key is
  // looked up and the first one found is used.
  ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(nullptr, keyval, &keys, &count));
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  // Freeing the event drops a reference to its window, so the event needs one of its own.
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  event->key.keyval = keyval;
  event->key.state = modifiers;
  event->key.hardware_keycode = keys[0].keycode;
  event->key.time = GDK_CURRENT_TIME;
  g_free(keys);
  // The event is handled at once instead of being queued, so its effects are there when this
  // function returns.
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// Picks path in the Open dialog once its folder has loaded, and accepts it.
// The dialog's own selection may land after ours while its folder loads, so
// the pick is repeated until it holds.
void PickAndAccept(GtkFileChooser* chooser, const std::string& path) {
  WaitUntil([&] {
    gtk_file_chooser_select_filename(chooser, path.c_str());
    gchar* chosen = gtk_file_chooser_get_filename(chooser);
    // The chooser may have no selection yet and return null, which has to be ruled out before the
    // comparison.
    const bool done = chosen && path == chosen;
    g_free(chosen);
    return done;
  });
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
}

TEST_F(MainWindowTest, BrowsePutsThePickedFileIntoTheEntryAndCancelKeepsIt) {
  const std::string picked = dir / "a clip with spaces.avi";
  WriteFile(picked, "");
  WriteFile(dir / "other.avi", "");
  gtk_entry_set_text(Entry(), (dir / "other.avi").c_str());

  std::string preselected;
  const auto opened = Browse(form.FileNameEdit1, [&](GtkFileChooser* chooser) {
    // The selection is read before PickAndAccept replaces it.
    gchar* current = gtk_file_chooser_get_filename(chooser);
    preselected = current ? current : "";
    g_free(current);
    PickAndAccept(chooser, picked);
  });
  EXPECT_EQ(opened, dir.Path()) << "opens where the current file is";
  EXPECT_EQ(preselected, dir / "other.avi") << "with the current file selected";
  EXPECT_EQ(gtk_entry_get_text(Entry()), picked);
  EXPECT_EQ(form.FileNameEdit1->FileName(), picked);

  // The entry still holds the picked file here, so a cancel that cleared or replaced it would
  // show.
  Browse(form.FileNameEdit1, [](GtkFileChooser* chooser) { gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL); });
  EXPECT_EQ(gtk_entry_get_text(Entry()), picked);
}

TEST_F(MainWindowTest, CtrlODoesWhatTheBrowseButtonDoesWhereverTheFocusIs) {
  const struct {
    const char* name;
    GtkWidget* focus;
  } stops[] = {
      {"Play", GTK_WIDGET(form.Button1)},
      {"entry", GTK_WIDGET(Entry())},
      {"selector", GTK_WIDGET(form.ComboBox1)},
  };
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.name);
    // Each stop picks a file of its own, so the name left by the stop before cannot pass for this
    // one's.
    const std::string picked = dir / (std::string(stop.name) + ".avi");
    WriteFile(picked, "");
    // The selector takes the focus on a widget inside it, so the focus is moved into each stop and
    // the widget that really got it is remembered for the comparison.
    gtk_widget_child_focus(stop.focus, GTK_DIR_TAB_FORWARD);
    GtkWidget* focused = gtk_window_get_focus(form.Window());
    int dialogs = 0;
    WhenWindowAppears watch(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWindow* dialog) {
      ++dialogs;
      PickAndAccept(GTK_FILE_CHOOSER(dialog), picked);
    });
    PressKey(Window(), GDK_KEY_o, GDK_CONTROL_MASK);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form.FileNameEdit1->FileName(), picked);
    EXPECT_EQ(gtk_window_get_focus(form.Window()), focused) << "the focus stays where it was";
  }
}

// The controls' action signals, which key bindings and any code may emit, go
// past a modal window's grab as a screen reader does.
TEST_F(MainWindowTest, UnderAModalWindowsGrabTheControlsActionSignalsChangeNothing) {
  GtkWidget* entry = GTK_WIDGET(Entry());
  GtkWidget* combo = GTK_WIDGET(form.ComboBox1);
  // Backspace and deleting to the left do nothing at the start of the text, so the cursor goes to
  // the end first. Otherwise the emission without the grab would change nothing either.
  const auto end = [&] { gtk_editable_set_position(GTK_EDITABLE(entry), -1); };
  const struct {
    const char* signal;
    std::function<void()> emit;
  } signals[] = {
      {"popup", [&] { g_signal_emit_by_name(combo, "popup"); }},
      {"move-active", [&] { g_signal_emit_by_name(combo, "move-active", GTK_SCROLL_STEP_DOWN); }},
      {"insert-at-cursor", [&] { g_signal_emit_by_name(entry, "insert-at-cursor", "x"); }},
      {"delete-from-cursor", [&] { end(); g_signal_emit_by_name(entry, "delete-from-cursor", GTK_DELETE_CHARS, -1); }},
      {"backspace", [&] { end(); g_signal_emit_by_name(entry, "backspace"); }},
      {"cut-clipboard",
       [&] {
         // A cut needs a selection. These four characters are "clip", so a cut that works leaves
         // ".avi".
         gtk_editable_select_region(GTK_EDITABLE(entry), 0, 4);
         g_signal_emit_by_name(entry, "cut-clipboard");
       }},
      {"paste-clipboard",
       [&] {
         // The clipboard is filled right here because the cut tried before has put its own text
         // there.
         gtk_clipboard_set_text(gtk_widget_get_clipboard(entry, GDK_SELECTION_CLIPBOARD), "pasted", -1);
         g_signal_emit_by_name(entry, "paste-clipboard");
       }},
  };
  const auto popupShown = [&] {
    gboolean shown = FALSE;
    g_object_get(combo, "popup-shown", &shown, nullptr);
    return shown;
  };
  std::unique_ptr<GtkWidget, decltype(&gtk_widget_destroy)> modal(gtk_window_new(GTK_WINDOW_TOPLEVEL),
                                                                  gtk_widget_destroy);
  gtk_widget_show(modal.get());
  for (const auto& s : signals) {
    SCOPED_TRACE(s.signal);
    // The second emission of the signal before this one did change something, so name and
    // selection are set back for each signal, and before the grab begins.
    form.FileNameEdit1->SetFileName("clip.avi");
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
    gtk_grab_add(modal.get());
    s.emit();
    // A paste may take effect only after events have run, so checking at once could miss a change.
    RunEventsFor(200ms);
    EXPECT_FALSE(popupShown());
    EXPECT_EQ(form.ComboBox1->ItemIndex(), 0);
    EXPECT_STREQ(gtk_entry_get_text(Entry()), "clip.avi");
    EXPECT_EQ(form.FileNameEdit1->FileName(), "clip.avi");
    gtk_grab_remove(modal.get());

    // Without the grab, the same signal changes something.
    s.emit();
    RunEventsFor(200ms);
    // This is the counter-check: a signal that did nothing even without the grab would make the
    // checks above pass for no reason.
    EXPECT_TRUE(popupShown() || form.ComboBox1->ItemIndex() != 0 || form.FileNameEdit1->FileName() != "clip.avi");
    // An open popup would otherwise carry over to the next signal and fail its first check.
    gtk_combo_box_popdown(GTK_COMBO_BOX(combo));
  }
}

TEST_F(MainWindowTest, AFilePickedAfterTheWindowDiedGoesNowhere) {
  const std::string picked = dir / "clip.avi";
  WriteFile(picked, "");
  // Kept alive by the test, so that a write into the dead entry shows rather
  // than landing in freed memory.
  GtkEntry* entry = GTK_ENTRY(g_object_ref(Entry()));
  // The warning is expected from here on, so this has to stand before the window is destroyed.
  ExpectedWarning destroyed("Gdk", "unexpectedly destroyed");
  Browse(form.FileNameEdit1, [&](GtkFileChooser* chooser) {
    // The window goes while the dialog is still open, and the file is picked only after the form
    // has noticed.
    DestroyFromAnotherClient(Window());
    ASSERT_TRUE(WaitUntil([&] { return form.Window() == nullptr; })) << "the window is gone";
    PickAndAccept(chooser, picked);
  });
  EXPECT_EQ(destroyed.Count(), 1) << "GDK saw its window destroyed by another client";
  EXPECT_STREQ(gtk_entry_get_text(entry), "");
  g_object_unref(entry);
}

TEST_F(MainWindowTest, AFileNameThatIsNotUtf8IsPlayedByteForByte) {
  // The bytes 0xE9 and 0xE8 are accented letters in Latin-1, but where they stand here they are
  // not valid UTF-8, the only encoding a GTK entry can show.
  const std::string latin1 = dir / "caf\xe9 cr\xe8me.avi";
  WriteFile(latin1, "");
  Browse(form.FileNameEdit1, [&](GtkFileChooser* chooser) { PickAndAccept(chooser, latin1); });

  // The name keeps the file's own bytes although the entry shows something else, so the player can
  // open the file.
  EXPECT_EQ(form.FileNameEdit1->FileName(), latin1);
  const std::string shown = gtk_entry_get_text(Entry());
  EXPECT_TRUE(g_utf8_validate(shown.c_str(), -1, nullptr)) << "the entry shows a display form";
  // The three bytes EF BF BD are the UTF-8 form of U+FFFD, the replacement character, which stands
  // in the entry where 0xE8 was.
  EXPECT_THAT(shown, testing::EndsWith(" cr\xef\xbf\xbdme.avi"));

  gtk_button_clicked(GTK_BUTTON(form.Button1));
  const auto played = PlayedArgs(1);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].back(), latin1);

  // Editing the shown text makes the name what was typed.
  gint start = 0;
  gtk_editable_insert_text(GTK_EDITABLE(Entry()), "x", 1, &start);
  // After the edit the original bytes are given up: the name is the shown text, replacement
  // characters included, with the "x" in front.
  EXPECT_EQ(form.FileNameEdit1->FileName(), "x" + shown);
  WaitUntil([] { return ChildProcesses() == 0; });
}

}  // namespace
