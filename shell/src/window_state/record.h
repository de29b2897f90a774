#pragma once
// The saved placement of each window and the text form of ".window-state.json".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace oru::window_state {

// One bit per part of a window's state; an operation touches only the parts whose bits are set.
enum class StateMask : std::uint32_t {
  Size = 1,
  Position = 2,
  Maximized = 4,
  Visible = 8,
  Decorations = 16,
  Fullscreen = 32,
  All = 63,
};

constexpr StateMask operator|(StateMask a, StateMask b) {
  return static_cast<StateMask>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

// True when `mask` has at least one of the bits of `parts`.
constexpr bool has_any(StateMask mask, StateMask parts) {
  return (static_cast<std::uint32_t>(mask) & static_cast<std::uint32_t>(parts)) != 0;
}

// What this program saves and restores: everything but visibility, so a window hidden at exit
// still opens visibly.
inline constexpr StateMask kProgramStateFlags = StateMask::Size | StateMask::Position |
                                                 StateMask::Maximized | StateMask::Decorations |
                                                 StateMask::Fullscreen;
static_assert(static_cast<std::uint32_t>(kProgramStateFlags) == 55);

// A window's state in physical pixels. Default member values are the fresh record.
struct WindowRecord {
  std::uint32_t width = 0;   // inner (client area) width
  std::uint32_t height = 0;  // inner height
  std::int32_t x = 0;        // outer left edge, frame included
  std::int32_t y = 0;        // outer top edge
  std::int32_t prev_x = 0;   // x before the last move
  std::int32_t prev_y = 0;   // y before the last move
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;

  friend bool operator==(const WindowRecord&, const WindowRecord&) = default;
};

// A fresh record carries no saved state.
bool is_fresh(const WindowRecord& record);

// Record key (the window label) to record.
using RecordMap = std::map<std::string, WindowRecord, std::less<>>;

// The file's text: "{}" when empty, otherwise one record per line group, two spaces of
// indentation per level, fields in declaration order, no final line break. Bytes of a key that
// are not valid UTF-8 are written as U+FFFD.
std::string encode_records(const RecordMap& records);

// Reads the file's text. Any departure from the format (not one object, a record that is not an
// object, a missing or repeated field or key, a wrong kind or out-of-range value, anything but
// white space after the object) gives no map at all. Unknown members inside a record are skipped.
std::optional<RecordMap> decode_records(std::string_view text);

}  // namespace oru::window_state
