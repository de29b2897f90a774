/*
 * Moves between the zoom steps and keeps a zoom per origin in a map that goes to and from JSON
 * text. zoom_key makes the map's key from an address, kept_zoom and keep_zoom read and change the
 * entry, encode_zoom writes the text, and load_zoom reads it back through decode_zoom. A missing
 * entry stands for 100 percent, which keep_zoom and decode_zoom never store.
 */
#include "window_behaviour/zoom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "files/state_file.h"
#include "files/strict_json.h"
#include "url/origin.h"
#include "url/url.h"

namespace oru::window_behaviour {
namespace {

// Must stay in ascending order, as next_zoom searches it by halves.
constexpr std::array kSteps{25, 33, 50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400, 500};

bool is_step(int percent) { return std::ranges::find(kSteps, percent) != kSteps.end(); }


}  // namespace

std::span<const int> zoom_steps() { return kSteps; }

int next_zoom(int current, int direction) {
  if (direction > 0) {
    // The first step above `current`: 100 and 105 both give 110, and 500 stays 500.
    const auto found = std::ranges::upper_bound(kSteps, current);
    return found == kSteps.end() ? kSteps.back() : *found;
  }
  // The step before the first one not below `current`: 100 gives 90, 105 gives 100, and 25 stays
  // 25.
  const auto found = std::ranges::lower_bound(kSteps, current);
  return found == kSteps.begin() ? kSteps.front() : *std::prev(found);
}

int zoom_percent(double factor) {
  const double percent = factor * 100.0;
  // Between two equally near steps the first, smaller one wins: a factor of 2.25 gives 200, not
  // 250.
  return *std::ranges::min_element(kSteps, {}, [percent](int step) { return std::abs(step - percent); });
}

int kept_zoom(const ZoomMap& zoom, const std::optional<std::string>& key) {
  const auto found = key ? zoom.find(*key) : zoom.end();
  return found == zoom.end() ? kNormalZoom : found->second;
}

bool keep_zoom(ZoomMap& zoom, const std::string& key, int percent) {
  // A missing entry reads as 100, so keeping 100 for an unknown origin changes nothing and returns
  // false.
  if (kept_zoom(zoom, key) == percent) return false;
  if (percent == kNormalZoom)
    zoom.erase(key);
  else
    zoom[key] = percent;
  return true;
}

WheelZoomUse wheel_zoom(bool ctrl, int vertical_delta) {
  if (!ctrl) return {};
  // Only the sign counts, so a large and a small turn of the wheel both move one step.
  return {true, vertical_delta > 0 ? 1 : vertical_delta < 0 ? -1 : 0};
}

std::optional<std::string> zoom_key(std::string_view address) {
  const auto parsed = url::parse(address);
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) return std::nullopt;
  return url::serialize_origin(url::origin(*parsed));
}

std::string encode_zoom(const ZoomMap& zoom) {
  std::string out = "{\n  \"version\": " + std::to_string(kZoomFileVersion) + ",\n  \"origins\": {";
  bool first = true;
  for (const auto& [origin, percent] : zoom) {
    out += first ? "\n    " : ",\n    ";
    out += nlohmann::json(origin).dump() + ": " + std::to_string(percent);
    first = false;
  }
  // `first` is still true when the map was empty, and the brace then closes directly after the
  // opening one.
  out += first ? "}\n}\n" : "\n  }\n}\n";
  return out;
}

std::optional<ZoomMap> decode_zoom(std::string_view text) {
  const auto document = files::parse_origins_document(text, kZoomFileVersion, kZoomFileVersion);
  if (!document) return std::nullopt;
  ZoomMap zoom;
  for (const auto& [origin, value] : document->origins.items()) {
    // The key must come back from zoom_key unchanged, so an address with a path is refused. One
    // bad entry rejects the whole text.
    if (zoom_key(origin) != origin || !value.is_number_unsigned()) return std::nullopt;
    const auto percent = value.get<std::uint64_t>();
    // The bound comes before the cast: 4294967421 would otherwise narrow to 125 and pass as a
    // step.
    if (percent > 1000 || !is_step(int(percent)) || percent == kNormalZoom) return std::nullopt;
    zoom.emplace(origin, int(percent));
  }
  return zoom;
}

ZoomMap load_zoom(const std::filesystem::path& file) {
  const auto text = files::read_state_file_at_start(file, kMaxZoomFileBytes);
  return text ? decode_zoom(*text).value_or(ZoomMap{}) : ZoomMap{};
}

}  // namespace oru::window_behaviour
