#pragma once
// The remembered answers ("Allow" or "Block" per origin and kind) and their file,
// kept next to the web view's own profile data.
#include <compare>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "permissions/decision.h"
#include "permissions/origin.h"

namespace oru::permissions {

inline constexpr std::string_view kAnswerFileName = "site-permissions.json";
// The file holds a handful of entries; anything much larger is not ours.
inline constexpr std::size_t kMaxAnswerFileBytes = 64 * 1024;
// Version 1 knows notifications and geolocation; version 2 adds clipboard reading.
inline constexpr int kOldestAnswerFileVersion = 1;
inline constexpr int kAnswerFileVersion = 2;

enum class Answer { Allow, Block };

// Where the file lists a kind among an origin's answers (see encode_answers).
constexpr int file_order(PermissionKind kind) {
  switch (kind) {
    case PermissionKind::Notifications: return 0;
    case PermissionKind::Geolocation: return 1;
    case PermissionKind::ClipboardRead: return 2;
    default: return 3;
  }
}

struct AnswerKey {
  Origin origin;
  PermissionKind kind;  // one that is_askable
  friend bool operator==(const AnswerKey&, const AnswerKey&) = default;
  // In the file's order: by origin, then by kind as the file lists them.
  friend std::strong_ordering operator<=>(const AnswerKey& a, const AnswerKey& b) {
    if (const auto by_origin = a.origin <=> b.origin; by_origin != 0) return by_origin;
    return file_order(a.kind) <=> file_order(b.kind);
  }
};

using AnswerMap = std::map<AnswerKey, Answer>;

Remembered remembered(const AnswerMap& answers, const AnswerKey& key);

// The file's text, exactly:
//   {
//     "version": 2,
//     "origins": {
//       "https://host": {
//         "notifications": "allow",
//         "geolocation": "block",
//         "clipboard-read": "allow"
//       }
//     }
//   }
// origins in ascending order, then kinds in the order above, two spaces per level, one final line break; with no
// answers the origins object is written as {}. The version is the oldest that knows every kind written, so that a
// file without clipboard answers stays readable by a program that knows version 1 only.
std::string encode_answers(const AnswerMap& answers);

// Reads the text strictly: exactly the members "version" (1 or 2) and "origins"; each origin a
// canonical http or https origin with at least one kind; kinds "notifications" and
// "geolocation", from version 2 also "clipboard-read"; answers "allow" and "block"; no repeated
// name anywhere; nothing but white space after the object. Anything else gives no map at all.
std::optional<AnswerMap> decode_answers(std::string_view text);

// The answers in `file`; empty when it is missing, unreadable, not a regular file (nor a link to
// one), too large or not in the format above (the next save replaces it). Temporary files that a
// killed save left beside it are removed.
AnswerMap load_answers(const std::filesystem::path& file);

}  // namespace oru::permissions
