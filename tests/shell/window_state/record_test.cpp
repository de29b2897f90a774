/*
 * Fixes the text format in which window records are saved: the exact layout written, what a reader
 * tolerates and what makes it refuse the text. Most inputs are built by `record_members`, which
 * gives one valid record with at most one field changed or left out, and `main_file`, which wraps
 * it under the key "main". `kValidRecord` is the same record as a value, so the two must be
 * changed together. Reading is all or nothing: one bad field or record yields no map at all.
 */
#include "window_state/record.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "print_record.h"

namespace oru::window_state {
namespace {

// The order matters twice: `record_members` pairs these names by index with its valid values, and
// it is the order in which the encoder writes the fields.
constexpr std::array<std::string_view, 10> kFieldNames = {
    "width", "height", "x", "y", "prev_x", "prev_y", "maximized", "visible", "decorated", "fullscreen"};

// The members of a valid record, with one field's value text replaced (or the field left out
// when `value` is empty).
std::string record_members(std::string_view field = {}, std::string_view value = {}) {
  // Index for index with `kFieldNames`, and equal to `kValidRecord`.
  constexpr std::array<std::string_view, 10> valid = {"1280", "800",  "320",  "140",  "-5",
                                                      "7",    "false", "true", "true", "false"};
  std::string members;
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    // With the default arguments no name matches, so the valid record comes out unchanged.
    const bool replaced = kFieldNames[i] == field;
    if (replaced && value.empty()) continue;
    // Testing the text rather than the index keeps a leading comma away when "width", the first
    // field, is left out.
    if (!members.empty()) members += ", ";
    // The value goes in unquoted and unescaped, so a case can supply a string, an array or a
    // malformed number as it stands.
    members += "\"" + std::string(kFieldNames[i]) + "\": " + std::string(replaced ? value : valid[i]);
  }
  return members;
}

std::string main_file(const std::string& members) { return "{\"main\": {" + members + "}}"; }

const WindowRecord kValidRecord{1280, 800, 320, 140, -5, 7, false, true, true, false};

// Fresh means that every field has its default, with visible and decorated true. One differing
// field, even just `prev_y`, makes the record a saved one.
TEST(WindowRecordCodec, FreshRecordHasNoSavedState) {
  EXPECT_TRUE(is_fresh(WindowRecord{}));
  EXPECT_TRUE(is_fresh(WindowRecord{0, 0, 0, 0, 0, 0, false, true, true, false}));
  EXPECT_FALSE(is_fresh(WindowRecord{.visible = false}));
  EXPECT_FALSE(is_fresh(WindowRecord{.prev_y = 1}));
}

struct LayoutCase {
  const char* name;
  RecordMap records;
  std::string_view text;
};

// Two-space indents, fields in a fixed order, no newline at the end, and records sorted by key,
// which puts a"b before main.
TEST(WindowRecordCodec, WritesTheExactLayout) {
  // The smallest 32-bit value is written as -2147483647 - 1 because 2147483648, the operand of a
  // plain minus, does not fit an int.
  const std::vector<LayoutCase> cases = {
      {"empty map", {}, "{}"},
      {"one record",
       {{"main", {1280, 800, -8, 31, 100, 200, true, true, false, false}}},
       "{\n"
       "  \"main\": {\n"
       "    \"width\": 1280,\n"
       "    \"height\": 800,\n"
       "    \"x\": -8,\n"
       "    \"y\": 31,\n"
       "    \"prev_x\": 100,\n"
       "    \"prev_y\": 200,\n"
       "    \"maximized\": true,\n"
       "    \"visible\": true,\n"
       "    \"decorated\": false,\n"
       "    \"fullscreen\": false\n"
       "  }\n"
       "}"},
      {"two records and a key that needs escaping",
       {{"a\"b", {}}, {"main", {4294967295u, 1, -2147483647 - 1, 2147483647, 0, 0, false, false, true, true}}},
       "{\n"
       "  \"a\\\"b\": {\n"
       "    \"width\": 0,\n"
       "    \"height\": 0,\n"
       "    \"x\": 0,\n"
       "    \"y\": 0,\n"
       "    \"prev_x\": 0,\n"
       "    \"prev_y\": 0,\n"
       "    \"maximized\": false,\n"
       "    \"visible\": true,\n"
       "    \"decorated\": true,\n"
       "    \"fullscreen\": false\n"
       "  },\n"
       "  \"main\": {\n"
       "    \"width\": 4294967295,\n"
       "    \"height\": 1,\n"
       "    \"x\": -2147483648,\n"
       "    \"y\": 2147483647,\n"
       "    \"prev_x\": 0,\n"
       "    \"prev_y\": 0,\n"
       "    \"maximized\": false,\n"
       "    \"visible\": false,\n"
       "    \"decorated\": true,\n"
       "    \"fullscreen\": true\n"
       "  }\n"
       "}"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each text serves both ways, so the writer and the reader cannot drift apart together
    // unnoticed.
    EXPECT_EQ(encode_records(c.records), c.text);
    EXPECT_EQ(decode_records(c.text), c.records);
  }
}

TEST(WindowRecordCodec, RoundTripsEveryValue) {
  // The keys cover the empty string, text beyond ASCII, and characters that JSON has to escape:
  // tab, newline, backslash and a control character.
  const std::vector<RecordMap> cases = {
      {},
      {{"main", {}}},
      {{"main", {4294967295u, 4294967295u, -2147483647 - 1, -2147483647 - 1, 2147483647,
                 2147483647, true, false, false, true}}},
      {{"", kValidRecord},
       {"окно \xF0\x9F\x8E\xB2", {1, 2, 3, 4, 5, 6, true, true, true, true}},
       {"tab\tnewline\n\\ \x01", {7, 8, -9, -10, -11, -12, false, false, false, false}}},
  };
  for (const RecordMap& records : cases) {
    const std::string text = encode_records(records);
    SCOPED_TRACE(text);
    EXPECT_EQ(decode_records(text), records);
  }
}

// This key does not survive a round trip: the byte 0xFF is written as U+FFFD, which is EF BF BD in
// UTF-8. Written raw it would make the whole text unreadable, since the reader refuses keys that
// are not UTF-8.
TEST(WindowRecordCodec, KeyThatIsNotUtf8IsWrittenReadably) {
  const RecordMap records = {{"bad \xFF key", {}}};
  const std::optional<RecordMap> read = decode_records(encode_records(records));
  // Stops here on failure, because the next line dereferences the result.
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->begin()->first, "bad \xEF\xBF\xBD key");
}

struct AcceptCase {
  const char* name;
  std::string text;
};

TEST(WindowRecordCodec, IgnoresUnknownMembersAndLayout) {
  std::string nested_16;
  // Each round opens an object and an array, so eight rounds make sixteen levels. The file's own
  // object and the record add two more around them.
  for (int i = 0; i < 8; ++i) nested_16 += "{\"k\": [";
  nested_16 += "1";
  for (int i = 0; i < 8; ++i) nested_16 += "]}";

  const std::vector<AcceptCase> cases = {
      {"unknown scalars", main_file("\"a\": 1, " + record_members() +
                                    ", \"b\": \"x\", \"c\": null, \"d\": 1.5, \"e\": true, "
                                    "\"f\": 99999999999999999999999, \"g\": -1")},
      {"unknown containers with field names inside",
       main_file("\"extra\": {\"width\": \"wide\", \"x\": [1, {\"y\": {}}], \"z\": []}, " +
                 record_members() + ", \"list\": [[], {}, [{\"maximized\": 7}]]")},
      {"unknown member nested sixteen levels", main_file(record_members() + ", \"deep\": " + nested_16)},
      {"fields in another order",
       "{\"main\": {\"fullscreen\": false, \"decorated\": true, \"visible\": true, "
       "\"maximized\": false, \"prev_y\": 7, \"prev_x\": -5, \"y\": 140, \"x\": 320, "
       "\"height\": 800, \"width\": 1280}}"},
      {"white space everywhere", " \r\n\t{ \"main\" :\n{" + record_members() + "\t}\n}\r\n \t"},
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All the variants must read as the same record; nothing from an unknown member may leak into
    // a field, even when the member holds names such as "width".
    const RecordMap expected = {{"main", kValidRecord}};
    EXPECT_EQ(decode_records(c.text), expected) << c.text;
  }
}

// Unknown members are accepted but not remembered, so reading a text and writing it back loses
// them.
TEST(WindowRecordCodec, DropsUnknownMembersOnWrite) {
  const std::optional<RecordMap> read =
      decode_records(main_file("\"note\": \"kept?\", " + record_members() + ", \"v\": [2]"));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(encode_records(*read), encode_records({{"main", kValidRecord}}));
}

// The name is a string of its own because many names are put together at run time; the text is one
// because some cases contain NUL bytes.
struct RejectCase {
  std::string name;
  std::string text;
};

// Builds three groups: each field missing in turn, single fields with a bad value, and texts that
// are wrong as a whole.
std::vector<RejectCase> rejection_cases() {
  std::vector<RejectCase> cases;
  for (std::string_view field : kFieldNames) {
    cases.push_back({"missing " + std::string(field), main_file(record_members(field))});
  }
  const std::string valid = main_file(record_members());
  // The numbers sit just past a limit: 4294967296 is 2^32, which would narrow to a width of 0, and
  // 18446744073709551616 is 2^64, which fits no 64-bit integer either. Values such as 1.0 and 1e2
  // are whole but not written as integers, and are refused as well.
  const std::vector<std::pair<std::string_view, std::string_view>> bad_values = {
      {"width", "-1"},
      {"height", "-1"},
      {"width", "4294967296"},
      {"height", "4294967296"},
      {"width", "18446744073709551616"},
      {"x", "2147483648"},
      {"y", "2147483648"},
      {"prev_x", "2147483648"},
      {"prev_y", "-2147483649"},
      {"x", "-9223372036854775809"},
      {"width", "1.0"},
      {"x", "1e2"},
      {"width", "\"1280\""},
      {"width", "true"},
      {"width", "null"},
      {"width", "[1280]"},
      {"width", "{}"},
      {"maximized", "1"},
      {"maximized", "\"true\""},
      {"visible", "null"},
      {"decorated", "[]"},
      {"fullscreen", "{\"on\": true}"},
  };
  for (const auto& [field, value] : bad_values) {
    cases.push_back({std::string(field) + " = " + std::string(value), main_file(record_members(field, value))});
  }
  // The brackets balance, so depth is the one thing wrong with them. A reader that recursed
  // without a limit could run out of stack here.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  std::string deep_objects;
  for (int i = 0; i < 100000; ++i) deep_objects += "{\"a\":";
  // The innermost object needs a value to be well formed.
  deep_objects += "0" + std::string(100000, '}');
  // NUL bytes are added with a count or an explicit length, since a plain literal would end at the
  // first one.
  const std::vector<RejectCase> others = {
      {"repeated field", main_file(record_members() + ", \"width\": 1280")},
      {"repeated last field", main_file(record_members() + ", \"fullscreen\": false")},
      {"repeated record key", "{\"main\": {" + record_members() + "}, \"main\": {" + record_members() + "}}"},
      {"trailing text", valid + "x"},
      {"trailing object", valid + " {}"},
      {"trailing comma", valid + ","},
      {"trailing NUL", valid + std::string(1, '\0')},
      {"text after a NUL", valid + std::string(1, '\0') + "garbage"},
      {"truncated", valid.substr(0, valid.size() - 1)},
      {"comment", "/* saved */ " + valid},
      {"empty text", ""},
      {"only white space", " \n "},
      {"array", "[" + valid + "]"},
      {"null", "null"},
      {"number", "55"},
      {"string", "\"main\""},
      {"record is a number", "{\"main\": 1}"},
      {"record is an array", "{\"main\": []}"},
      {"record is null", "{\"main\": null}"},
      {"record is a string", "{\"main\": \"x\"}"},
      {"one good record, one bad", "{\"a\": {" + record_members() + "}, \"b\": 0}"},
      {"deeply nested arrays", deep},
      {"deeply nested unknown member", main_file(record_members() + ", \"deep\": " + deep)},
      {"deeply nested objects", main_file(record_members() + ", \"deep\": " + deep_objects)},
      {"binary garbage", std::string("\x00\xFF\xFE\x7F\x80{\"\x01", 8)},
      {"key not UTF-8", "{\"ma\xFFin\": {" + record_members() + "}}"},
  };
  cases.insert(cases.end(), others.begin(), others.end());
  return cases;
}

TEST(WindowRecordCodec, RejectsTheWholeFile) {
  // Shows first that the unchanged text is accepted; otherwise a reader that refused everything
  // would pass.
  ASSERT_TRUE(decode_records(main_file(record_members())).has_value());
  for (const RejectCase& c : rejection_cases()) {
    SCOPED_TRACE(c.name);
    // The nested cases run to hundreds of thousands of characters, so a failure prints just the
    // start.
    EXPECT_EQ(decode_records(c.text), std::nullopt) << c.text.substr(0, 200);
  }
}

// The limits themselves are valid, as the other side of the values refused one step beyond them. A
// height of 0 is allowed, and -0 reads as the integer 0.
TEST(WindowRecordCodec, AcceptsTheRangeLimits) {
  const std::string text = main_file(
      "\"width\": 4294967295, \"height\": 0, \"x\": -2147483648, \"y\": 2147483647, "
      "\"prev_x\": -0, \"prev_y\": -2147483648, \"maximized\": true, \"visible\": false, "
      "\"decorated\": false, \"fullscreen\": true");
  const RecordMap expected = {{"main", {4294967295u, 0, -2147483647 - 1, 2147483647, 0,
                                        -2147483647 - 1, true, false, false, true}}};
  EXPECT_EQ(decode_records(text), expected);
}

}  // namespace
}  // namespace oru::window_state
