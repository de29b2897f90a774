#pragma once
// Page zoom: Chromium's steps (so that zoom feels as in a browser), and the site's zoom kept
// across restarts in the data folder, per origin, as a browser keeps it per site.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace oru::window_behaviour {

// The steps in percent; 100 is the page's own size.
std::span<const int> zoom_steps();
inline constexpr int kNormalZoom = 100;

// The step after `current` in `direction` (> 0 in, < 0 out), held at the ends. A zoom between
// steps moves to the nearest step in that direction.
int next_zoom(int current, int direction);
// The step nearest to a zoom factor (1.0 is 100 %), for the engine's factor.
int zoom_percent(double factor);

inline constexpr std::string_view kZoomFileName = "site-zoom.json";
inline constexpr std::size_t kMaxZoomFileBytes = 64 * 1024;
inline constexpr int kZoomFileVersion = 1;

// Origin (ASCII serialisation of an http or https origin) → its zoom in percent, never 100.
using ZoomMap = std::map<std::string, int>;

// The file's text, exactly:
//   {
//     "version": 1,
//     "origins": {
//       "https://host": 125
//     }
//   }
// origins in ascending order, two spaces per level, one final line break; with none the
// origins object is written as {}.
std::string encode_zoom(const ZoomMap& zoom);
// Reads the text strictly: exactly the members "version" (1) and "origins"; each origin a
// canonical http or https origin, its value a step other than 100; no repeated name; nothing
// but white space after the object. Anything else gives no map at all.
std::optional<ZoomMap> decode_zoom(std::string_view text);
// The zoom in `file`; empty when it is missing, unreadable, not a regular file, too large or not
// in the format above. Temporary files that a killed save left beside it are removed.
ZoomMap load_zoom(const std::filesystem::path& file);

// The zoom kept for the page of origin key `key`: its own, or the page's own size.
int kept_zoom(const ZoomMap& zoom, const std::optional<std::string>& key);
// Keeps `percent` for `key`, the page's own size as no entry; whether that changed the map.
bool keep_zoom(ZoomMap& zoom, const std::string& key, int percent);

// Ctrl with the mouse wheel zooms, as the zoom keys do, and the page does not see that wheel;
// `direction`: the step (0: none, the wheel moved sideways only).
struct WheelZoomUse {
  bool zooms = false;
  int direction = 0;
  friend bool operator==(const WheelZoomUse&, const WheelZoomUse&) = default;
};
WheelZoomUse wheel_zoom(bool ctrl, int vertical_delta);

// The origin key of a top-level address, or none for an address whose zoom is not kept (the
// local pages, anything not http or https).
std::optional<std::string> zoom_key(std::string_view address);

}  // namespace oru::window_behaviour
