/*
 * Checks that XSettingsInteger finds an integer setting in raw XSETTINGS bytes and gives nothing
 * for data it must refuse. A small builder writes the header first, then appends settings in the
 * order of the chained calls, and can cut the end off last. It does not hold the announced number
 * of settings against those appended, so a case can make the two disagree.
 */
#include "settings/xsettings_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// XSETTINGS data as a manager writes it, in either byte order.
class Data {
 public:
  // An order of 0xff stands for the byte that matches mostSignificantFirst. Another value is
  // written as it is, while the numbers still follow the flag.
  explicit Data(bool mostSignificantFirst, uint32_t settings, unsigned char order = 0xff)
      : mostFirst_(mostSignificantFirst) {
    bytes_ = {order != 0xff ? order : static_cast<unsigned char>(mostFirst_), 0, 0, 0};
    Number(7, 4);  // the serial
    Number(settings, 4);
  }

  // Returns the object for chaining; each case copies it before the temporary it began as is gone.
  Data& Integer(const std::string& name, int32_t value) {
    Head(0, name);
    Number(static_cast<uint32_t>(value), 4);
    return *this;
  }
  Data& String(const std::string& name, const std::string& value) {
    Head(1, name);
    // The length leaves out the padding: "Sans 10" counts 7 but takes 8 bytes.
    Number(value.size(), 4);
    Padded(value);
    return *this;
  }
  Data& Colour(const std::string& name) {
    Head(2, name);
    Number(0xffff, 2);
    Number(0x8000, 2);
    Number(0, 2);
    Number(0xffff, 2);
    return *this;
  }
  // A type GTK does not know, which it reads no value for.
  Data& Unknown(const std::string& name) {
    Head(9, name);
    return *this;
  }
  Data& CutBy(size_t bytes) {
    // At most the bytes there are, or the unsigned size wraps. Cutting 1 after "Adwaita" takes
    // only its padding byte; cutting 12 from a bare header leaves nothing.
    bytes_.resize(bytes_.size() - bytes);
    return *this;
  }
  const std::vector<unsigned char>& Bytes() const { return bytes_; }

 private:
  void Number(uint32_t number, int size) {
    for (int i = 0; i < size; ++i) {
      // 147456 is 0x00024000: 00 40 02 00 with the least significant byte first, 00 02 40 00 with
      // the most.
      const int shift = 8 * (mostFirst_ ? size - 1 - i : i);
      bytes_.push_back(static_cast<unsigned char>(number >> shift));
    }
  }
  void Padded(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    // Zeros up to a multiple of 4: one after the 7 bytes of "Xft/DPI". The outer remainder keeps a
    // text that already fits from gaining 4.
    bytes_.resize(bytes_.size() + (4 - text.size() % 4) % 4);
  }
  void Head(unsigned char type, const std::string& name) {
    bytes_.push_back(type);
    bytes_.push_back(0);
    Number(name.size(), 2);
    Padded(name);
    Number(3, 4);  // the serial of its last change
  }

  bool mostFirst_;
  std::vector<unsigned char> bytes_;
};

constexpr bool kLeastFirst = false, kMostFirst = true;

TEST(XSettingsInteger, ReadsTheDataAsGtkDoes) {
  const struct {
    const char* name;
    Data data;
    // In 1024ths of a dot per inch, so 147456 is 144. A stored -1 comes back as it is, distinct
    // from no value.
    std::optional<int> dpi;
  } cases[] = {
      {"least significant byte first", Data(kLeastFirst, 1).Integer("Xft/DPI", 147456), 147456},
      {"most significant byte first", Data(kMostFirst, 1).Integer("Xft/DPI", 147456), 147456},
      {"after a string, a colour and a type GTK does not know",
       Data(kMostFirst, 4)
           .String("Gtk/FontName", "Sans 10")
           .Colour("Gtk/ColorScheme")
           .Unknown("Net/Odd")
           .Integer("Xft/DPI", 98304),
       98304},
      {"before a colour that ends at the data's end",
       Data(kLeastFirst, 2).Integer("Xft/DPI", 196608).Colour("Zz/Colour"), 196608},
      {"before other settings", Data(kLeastFirst, 2).Integer("Xft/DPI", 196608).String("Net/ThemeName", "Adwaita"),
       196608},
      {"GTK's default", Data(kLeastFirst, 1).Integer("Xft/DPI", -1), -1},
      {"no resolution", Data(kLeastFirst, 1).String("Net/ThemeName", "Adwaita"), std::nullopt},
      {"as a string", Data(kLeastFirst, 1).String("Xft/DPI", "147456"), std::nullopt},
      {"one of a name like it", Data(kLeastFirst, 1).Integer("Xft/DPI2", 147456), std::nullopt},
      {"past the number of settings the data gives",
       Data(kLeastFirst, 1).Integer("Gtk/CursorBlinkTime", 1200).Integer("Xft/DPI", 147456), std::nullopt},
      // GTK throws all of the data away.
      {"cut short after it",
       Data(kLeastFirst, 2).Integer("Xft/DPI", 147456).String("Net/ThemeName", "Adwaita").CutBy(1), std::nullopt},
      {"two settings of one name",
       Data(kLeastFirst, 3).Integer("Xft/DPI", 147456).Integer("Net/CursorBlink", 1).Integer("Net/CursorBlink", 0),
       std::nullopt},
      {"a byte order of neither", Data(kLeastFirst, 1, 2).Integer("Xft/DPI", 147456), std::nullopt},
      {"no data", Data(kLeastFirst, 0).CutBy(12), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XSettingsInteger(c.data.Bytes(), "Xft/DPI"), c.dpi) << c.name;
  }
}

}  // namespace
