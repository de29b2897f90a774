#include "window_state/record.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

namespace oru::window_state {
namespace {

using FieldMember = std::variant<std::uint32_t WindowRecord::*, std::int32_t WindowRecord::*,
                                 bool WindowRecord::*>;

struct Field {
  std::string_view name;
  FieldMember member;
};

// The file's fields, in the order the writer puts them.
const std::array<Field, 10> kFields = {{
    {"width", &WindowRecord::width},
    {"height", &WindowRecord::height},
    {"x", &WindowRecord::x},
    {"y", &WindowRecord::y},
    {"prev_x", &WindowRecord::prev_x},
    {"prev_y", &WindowRecord::prev_y},
    {"maximized", &WindowRecord::maximized},
    {"visible", &WindowRecord::visible},
    {"decorated", &WindowRecord::decorated},
    {"fullscreen", &WindowRecord::fullscreen},
}};

std::string json_string(std::string_view text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string field_value(const WindowRecord& record, const FieldMember& member) {
  return std::visit(
      [&](auto pointer) -> std::string {
        const auto value = record.*pointer;
        if constexpr (std::is_same_v<decltype(value), const bool>) {
          return value ? "true" : "false";
        } else {
          return std::to_string(value);
        }
      },
      member);
}

// Nesting allowed inside an unknown member's value. The parser tracks nesting on the heap, not
// the stack; this bound stops a hostile file at once instead of letting that grow.
constexpr std::size_t kMaxUnknownNesting = 32;

// Receives nlohmann-json's SAX events and builds the map, refusing anything off-format.
// Returning false from any event stops the parse and rejects the file.
struct RecordReader {
  enum class Place { BeforeDocument, InTopObject, BeforeRecord, InRecord };

  Place place = Place::BeforeDocument;
  RecordMap records;
  std::string record_key;
  WindowRecord record;
  std::bitset<kFields.size()> seen;
  std::size_t field = 0;       // the known field whose value comes next
  bool skipping = false;       // the next value belongs to an unknown member
  std::size_t skip_depth = 0;  // containers open inside an unknown member's value

  // True when a scalar belongs to an unknown member and is to be ignored.
  bool skip_scalar() {
    if (skip_depth > 0) return true;
    return std::exchange(skipping, false);
  }

  bool store_integer(std::int64_t value) {
    if (skip_scalar()) return true;
    if (place != Place::InRecord) return false;
    return std::visit(
        [&](auto pointer) {
          using Target = std::remove_reference_t<decltype(record.*pointer)>;
          if constexpr (std::is_same_v<Target, bool>) {
            return false;
          } else {
            if (value < std::numeric_limits<Target>::min() ||
                value > std::numeric_limits<Target>::max()) {
              return false;
            }
            record.*pointer = static_cast<Target>(value);
            seen.set(field);
            return true;
          }
        },
        kFields[field].member);
  }

  bool open_container(bool is_object) {
    if (skipping || skip_depth > 0) {
      if (skip_depth == kMaxUnknownNesting) return false;
      skipping = false;
      ++skip_depth;
      return true;
    }
    if (is_object && place == Place::BeforeDocument) {
      place = Place::InTopObject;
      return true;
    }
    if (is_object && place == Place::BeforeRecord) {
      record = WindowRecord{};
      seen.reset();
      place = Place::InRecord;
      return true;
    }
    return false;  // an array for the document or a record, or a container for a field
  }

  bool close_container() {
    if (skip_depth > 0) {
      --skip_depth;
      return true;
    }
    if (place == Place::InRecord) {
      if (!seen.all()) return false;
      records.emplace(std::move(record_key), record);
      place = Place::InTopObject;
    }
    return true;
  }

  // nlohmann-json SAX events.
  bool null() { return skip_scalar(); }
  bool string(std::string&) { return skip_scalar(); }
  bool binary(nlohmann::json::binary_t&) { return skip_scalar(); }
  bool number_float(double, const std::string&) { return skip_scalar(); }
  bool number_integer(std::int64_t value) { return store_integer(value); }
  bool number_unsigned(std::uint64_t value) {
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return skip_scalar();  // beyond every field's range
    }
    return store_integer(static_cast<std::int64_t>(value));
  }

  bool boolean(bool value) {
    if (skip_scalar()) return true;
    if (place != Place::InRecord) return false;
    const auto* pointer = std::get_if<bool WindowRecord::*>(&kFields[field].member);
    if (pointer == nullptr) return false;
    record.**pointer = value;
    seen.set(field);
    return true;
  }

  bool start_object(std::size_t) { return open_container(true); }
  bool start_array(std::size_t) { return open_container(false); }
  bool end_object() { return close_container(); }
  bool end_array() { return close_container(); }

  bool key(std::string& name) {
    if (skip_depth > 0) return true;
    if (place == Place::InTopObject) {
      if (records.contains(name)) return false;
      record_key = std::move(name);
      place = Place::BeforeRecord;
      return true;
    }
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      if (kFields[i].name == name) {
        if (seen.test(i)) return false;
        field = i;
        return true;
      }
    }
    skipping = true;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) {
    return false;
  }
};

}  // namespace

bool is_fresh(const WindowRecord& record) { return record == WindowRecord{}; }

std::string encode_records(const RecordMap& records) {
  if (records.empty()) return "{}";
  std::string text;
  text.reserve(128);
  text += '{';
  const char* record_separator = "\n";
  for (const auto& [key, record] : records) {
    text += record_separator;
    record_separator = ",\n";
    text += "  ";
    text += json_string(key);
    text += ": {";
    const char* field_separator = "\n";
    for (const Field& field : kFields) {
      text += field_separator;
      field_separator = ",\n";
      text += "    \"";
      text += field.name;
      text += "\": ";
      text += field_value(record, field.member);
    }
    text += "\n  }";
  }
  text += "\n}";
  return text;
}

std::optional<RecordMap> decode_records(std::string_view text) {
  // nlohmann-json takes a NUL byte for the end of input and would ignore whatever follows it; a
  // raw NUL is never valid in JSON text.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  RecordReader reader;
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &reader)) return std::nullopt;
  return std::move(reader.records);
}

}  // namespace oru::window_state
