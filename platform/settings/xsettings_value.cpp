/*
 * Asks the X server for the property the XSETTINGS manager keeps on its window and decodes it down
 * to one integer. ServedXSettingsInteger finds the manager and fetches the bytes; XSettingsInteger
 * walks them with a Reader, which holds the position and byte order its reads share, and
 * ReadSetting takes one setting at a time. A failed read ends the walk without a value. Names are
 * views into the bytes, so these must outlive the walk.
 */
#include "settings/xsettings_value.h"

#include <cstdint>
#include <set>
#include <string>

// After the toolkit's headers, whose names X's macros would take.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {

// The byte orders the data's first byte names: X's LSBFirst and MSBFirst.
constexpr uint32_t kLeastFirst = 0, kMostFirst = 1;
enum Type : uint32_t { kInteger = 0, kString = 1, kColour = 2 };

// Rounds up to a multiple of four: 5 gives 8, while 0 and 8 stay as they are.
constexpr size_t Padded(size_t length) { return (length + 3) & ~size_t{3}; }

// Reads the data in turn; a read past its end fails.
class Reader {
 public:
  explicit Reader(std::span<const unsigned char> data) : data_(data) {}

  void SetMostSignificantFirst(bool first) { mostFirst_ = first; }

  bool Skip(size_t bytes) {
    // position_ never passes the size, so this difference cannot wrap, whereas position_ + bytes
    // could for a huge length.
    if (data_.size() - position_ < bytes) return false;
    position_ += bytes;
    return true;
  }

  std::optional<uint32_t> Number(size_t bytes) {
    if (data_.size() - position_ < bytes) return std::nullopt;
    uint32_t number = 0;
    // Takes the most significant byte first in either order: the bytes 01 02 give 258 most-first
    // and 513 least-first.
    for (size_t i = 0; i < bytes; ++i) number = number << 8 | data_[position_ + (mostFirst_ ? i : bytes - 1 - i)];
    position_ += bytes;
    return number;
  }

  // Text of length bytes, padded to a multiple of four.
  std::optional<std::string_view> Text(size_t length) {
    if (data_.size() - position_ < Padded(length)) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(data_.data() + position_), length);
    position_ += Padded(length);
    return text;
  }

 private:
  std::span<const unsigned char> data_;
  size_t position_ = 0;
  bool mostFirst_ = false;
};

struct Setting {
  uint32_t type = 0;
  std::string_view name;
  uint32_t integer = 0;
};

// Leaves the reader at the start of the next setting, so a string or colour is read past although
// its value is not kept.
std::optional<Setting> ReadSetting(Reader& reader) {
  Setting setting;
  const std::optional<uint32_t> type = reader.Number(1);
  const std::optional<uint32_t> nameLength = type && reader.Skip(1) ? reader.Number(2) : std::nullopt;
  const std::optional<std::string_view> name = nameLength ? reader.Text(*nameLength) : std::nullopt;
  // The serial of the setting's last change follows its name.
  if (!name || !reader.Skip(4)) return std::nullopt;
  setting.type = *type;
  setting.name = *name;
  switch (setting.type) {
    case kInteger: {
      const std::optional<uint32_t> integer = reader.Number(4);
      if (!integer) return std::nullopt;
      setting.integer = *integer;
      break;
    }
    case kString: {
      const std::optional<uint32_t> length = reader.Number(4);
      if (!length || !reader.Text(*length)) return std::nullopt;
      break;
    }
    case kColour:
      if (!reader.Skip(4 * 2)) return std::nullopt;
      break;
    default:
      // GTK reads no value for a type it does not know, and goes on.
      break;
  }
  return setting;
}

}  // namespace

std::optional<int> XSettingsInteger(std::span<const unsigned char> data, std::string_view name) {
  Reader reader(data);
  const std::optional<uint32_t> order = reader.Number(1);
  if (!order || (*order != kLeastFirst && *order != kMostFirst)) return std::nullopt;
  // Must come before the first number longer than one byte; the order byte itself reads the same
  // either way.
  reader.SetMostSignificantFirst(*order == kMostFirst);
  // Three bytes unused, then the serial of the data.
  const std::optional<uint32_t> count = reader.Skip(3 + 4) ? reader.Number(4) : std::nullopt;
  if (!count) return std::nullopt;
  std::optional<int> found;
  std::set<std::string_view> names;
  for (uint32_t i = 0; i < *count; ++i) {
    const std::optional<Setting> setting = ReadSetting(reader);
    // The walk goes on after a match, so a fault or a repeated name further on still discards the
    // value found.
    if (!setting || !names.insert(setting->name).second) return std::nullopt;
    // The cast brings back the sign: 0xFFFFFFFF becomes -1.
    if (setting->type == kInteger && setting->name == name) found = static_cast<int32_t>(setting->integer);
  }
  return found;
}

std::optional<int> ServedXSettingsInteger(GdkScreen* screen, const char* name) {
  GdkDisplay* display = gdk_screen_get_display(screen);
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  const std::string selection = "_XSETTINGS_S" + std::to_string(gdk_screen_get_number(screen));
  const ::Window manager =
      XGetSelectionOwner(xdisplay, gdk_x11_get_xatom_by_name_for_display(display, selection.c_str()));
  if (manager == None) return std::nullopt;
  const Atom settings = gdk_x11_get_xatom_by_name_for_display(display, "_XSETTINGS_SETTINGS");
  Atom type = None;
  int format = 0;
  unsigned long length = 0, left = 0;
  unsigned char* data = nullptr;
  // The manager may have gone since.
  gdk_error_trap_push();
  // Waits for the server's reply, so the error for a vanished window arrives while the trap is
  // still set.
  const int read = XGetWindowProperty(xdisplay, manager, settings, 0, G_MAXLONG, False, settings, &type, &format,
                                      &length, &left, &data);
  gdk_error_trap_pop();
  std::optional<int> value;
  // A window without the property gives type None, and length counts bytes only at format 8.
  if (read == Success && type == settings && format == 8) value = XSettingsInteger({data, length}, name);
  if (data) XFree(data);
  return value;
}
