/*
 * Keeps the remembered answers as strict JSON text and looks them up. Encoding walks the sorted
 * map once and writes the text by hand; decoding accepts a document whole or not at all, and
 * loading turns a failure into an empty map. The kind names, their first versions and the map's
 * order are shared by both directions, so a change to one of them changes the file format.
 */
#include "permissions/answers.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "files/state_file.h"
#include "files/strict_json.h"

namespace oru::permissions {
namespace {

// Used for reading only: a kind that is written but left out here would make decoding reject the
// whole file.
constexpr PermissionKind kKinds[] = {PermissionKind::Notifications, PermissionKind::Geolocation, PermissionKind::ClipboardRead};

constexpr std::string_view kind_name(PermissionKind kind) {
  switch (kind) {
    case PermissionKind::Notifications: return "notifications";
    case PermissionKind::Geolocation: return "geolocation";
    case PermissionKind::ClipboardRead: return "clipboard-read";
    default: return "";
  }
}

// The first version of the file that holds answers of `kind`.
constexpr int first_version(PermissionKind kind) { return kind == PermissionKind::ClipboardRead ? 2 : 1; }

// A name newer than the file's version counts as unknown, so "clipboard-read" in a version 1 file
// yields nothing and the file is refused.
std::optional<PermissionKind> kind_named(std::string_view name, int version) {
  for (PermissionKind kind : kKinds)
    if (kind_name(kind) == name && first_version(kind) <= version) return kind;
  return std::nullopt;
}

constexpr std::string_view answer_name(Answer answer) { return answer == Answer::Allow ? "allow" : "block"; }

std::optional<Answer> answer_named(std::string_view name) {
  if (name == "allow") return Answer::Allow;
  if (name == "block") return Answer::Block;
  return std::nullopt;
}

std::string json_string(std::string_view text) { return nlohmann::json(text).dump(); }


}  // namespace

Remembered remembered(const AnswerMap& answers, const AnswerKey& key) {
  const auto found = answers.find(key);
  if (found == answers.end()) return Remembered::Nothing;
  return found->second == Answer::Allow ? Remembered::Allow : Remembered::Block;
}

std::string encode_answers(const AnswerMap& answers) {
  int version = kOldestAnswerFileVersion;
  for (const auto& entry : answers) version = std::max(version, first_version(entry.first.kind));
  std::string out = "{\n  \"version\": " + std::to_string(version) + ",\n  \"origins\": {";
  const std::string* open_origin = nullptr;
  for (const auto& [key, answer] : answers) {
    // The map sorts by origin first, so an origin's entries are adjacent and a changed text means
    // its object is complete.
    if (!open_origin || *open_origin != key.origin.text()) {
      out += open_origin ? "\n    },\n    " : "\n    ";
      out += json_string(key.origin.text()) + ": {\n      ";
      open_origin = &key.origin.text();
    } else {
      out += ",\n      ";
    }
    out += json_string(kind_name(key.kind)) + ": " + json_string(answer_name(answer));
  }
  // With no answers no origin was opened, and the braces close directly to "origins": {}.
  out += open_origin ? "\n    }\n  }\n}\n" : "}\n}\n";
  return out;
}

std::optional<AnswerMap> decode_answers(std::string_view text) {
  const auto document = files::parse_origins_document(text, kOldestAnswerFileVersion, kAnswerFileVersion);
  if (!document) return std::nullopt;
  const int file_version = document->version;
  AnswerMap answers;
  for (const auto& [text, kinds] : document->origins.items()) {
    // Only what the program itself writes: an http or https origin in its own serialisation.
    const std::optional<Origin> origin = Origin::parse(text);
    if (!origin || !kinds.is_object() || kinds.empty()) return std::nullopt;
    for (const auto& [name, value] : kinds.items()) {
      const auto kind = kind_named(name, file_version);
      const auto answer = value.is_string() ? answer_named(value.get_ref<const std::string&>()) : std::nullopt;
      // One unknown kind or answer discards the entries already collected too.
      if (!kind || !answer) return std::nullopt;
      answers.emplace(AnswerKey{*origin, *kind}, *answer);
    }
  }
  return answers;
}

AnswerMap load_answers(const std::filesystem::path& file) {
  const auto text = files::read_state_file_at_start(file, kMaxAnswerFileBytes);
  return text ? decode_answers(*text).value_or(AnswerMap{}) : AnswerMap{};
}

}  // namespace oru::permissions
