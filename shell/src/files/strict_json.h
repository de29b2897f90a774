#pragma once
// The program's own small JSON files read strictly: a text the program could have written, or
// nothing. nlohmann-json alone would skip a byte-order mark and keep the last of repeated names.
#include <nlohmann/json.hpp>
#include <optional>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace oru::files {

// The document in `text`; none for anything that is not one JSON value with white space around
// it, that starts with a byte-order mark or repeats a name within an object.
inline std::optional<nlohmann::json> parse_strict_json(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  std::vector<std::set<std::string>> names_by_depth;
  bool repeated = false;
  nlohmann::json document = nlohmann::json::parse(
      text.begin(), text.end(),
      [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        const auto level = static_cast<std::size_t>(depth);
        if (event == nlohmann::json::parse_event_t::object_start) {
          if (names_by_depth.size() <= level) names_by_depth.resize(level + 1);
          names_by_depth[level].clear();
        } else if (event == nlohmann::json::parse_event_t::key && level > 0 &&
                   !names_by_depth[level - 1].insert(parsed.get<std::string>()).second) {
          repeated = true;
        }
        return true;
      },
      /*allow_exceptions=*/false);
  if (document.is_discarded() || repeated) return std::nullopt;
  return document;
}

// The data folder's files are {"version": v, "origins": {…}} and nothing else: their version, if
// `oldest` ≤ v ≤ `newest`, and their origins; none for any other text.
struct OriginsDocument {
  int version = 0;
  nlohmann::json origins;
};
inline std::optional<OriginsDocument> parse_origins_document(std::string_view text, int oldest, int newest) {
  std::optional<nlohmann::json> parsed = parse_strict_json(text);
  if (!parsed || !parsed->is_object() || parsed->size() != 2) return std::nullopt;
  const auto version = parsed->find("version");
  const auto origins = parsed->find("origins");
  if (version == parsed->end() || !version->is_number_unsigned() || origins == parsed->end() || !origins->is_object())
    return std::nullopt;
  const auto number = version->get<std::uint64_t>();
  if (number < static_cast<std::uint64_t>(oldest) || number > static_cast<std::uint64_t>(newest)) return std::nullopt;
  return OriginsDocument{static_cast<int>(number), std::move(*origins)};
}

}  // namespace oru::files
