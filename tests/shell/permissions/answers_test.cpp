/*
 * Pins down the answer file's format from both sides: encode_answers must give exact texts, and
 * decode_answers must take those and refuse anything malformed. The same maps and texts serve as
 * input and as expected result, so a change of format has to be made in both. The load tests then
 * put real files, folders, links and a FIFO at the answer file's path and check that load_answers
 * gives an empty map where it cannot use what it finds.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../support/temp_folder.h"
#include "answer_key.h"
#include "permissions/answers.h"

namespace oru::permissions {
namespace {

using testing::key;

using test_support::TempFolder;
using test_support::write_text;

constexpr const char* kSite = "https://ludora.example";
constexpr const char* kLocalSite = "http://127.0.0.1:8280";

// Two kinds under one origin and one under another, so that the encoder has to group answers by
// origin.
const AnswerMap kTwoOrigins = {
    {key(kLocalSite, PermissionKind::Notifications), Answer::Allow},
    {key(kSite, PermissionKind::Notifications), Answer::Block},
    {key(kSite, PermissionKind::Geolocation), Answer::Allow},
};

// The layout counts to the byte: two-space indents, no space before a colon, and a newline at the
// end.
constexpr const char* kTwoOriginsText =
    "{\n"
    "  \"version\": 1,\n"
    "  \"origins\": {\n"
    "    \"http://127.0.0.1:8280\": {\n"
    "      \"notifications\": \"allow\"\n"
    "    },\n"
    "    \"https://ludora.example\": {\n"
    "      \"notifications\": \"block\",\n"
    "      \"geolocation\": \"allow\"\n"
    "    }\n"
    "  }\n"
    "}\n";

// With a clipboard answer the file needs version 2; every kind of an origin in its fixed order.
const AnswerMap kWithClipboard = {
    {key(kLocalSite, PermissionKind::ClipboardRead), Answer::Block},
    {key(kSite, PermissionKind::ClipboardRead), Answer::Allow},
    {key(kSite, PermissionKind::Notifications), Answer::Block},
    {key(kSite, PermissionKind::Geolocation), Answer::Allow},
};

// The map above lists the site's clipboard answer first, yet here it comes last: the order written
// does not follow the order of the initialiser.
constexpr const char* kWithClipboardText =
    "{\n"
    "  \"version\": 2,\n"
    "  \"origins\": {\n"
    "    \"http://127.0.0.1:8280\": {\n"
    "      \"clipboard-read\": \"block\"\n"
    "    },\n"
    "    \"https://ludora.example\": {\n"
    "      \"notifications\": \"block\",\n"
    "      \"geolocation\": \"allow\",\n"
    "      \"clipboard-read\": \"allow\"\n"
    "    }\n"
    "  }\n"
    "}\n";

TEST(AnswerFile, ExactLayout) {
  // An empty map is still a full document, with the empty object kept on one line.
  EXPECT_EQ(encode_answers({}), "{\n  \"version\": 1,\n  \"origins\": {}\n}\n");
  // Without clipboard answers the file stays at version 1, which a program that knows no more reads.
  EXPECT_EQ(encode_answers(kTwoOrigins), kTwoOriginsText);
  // A single clipboard answer raises the version of the whole file, older kinds included.
  EXPECT_EQ(encode_answers(kWithClipboard), kWithClipboardText);
}

TEST(AnswerFile, ReadsBothVersions) {
  // The result is an optional, so a refused text fails this comparison too.
  EXPECT_EQ(decode_answers(kTwoOriginsText), kTwoOrigins);
  EXPECT_EQ(decode_answers(kWithClipboardText), kWithClipboard);
  // Version 2 holds the older kinds alone as well.
  const auto older_kinds =
      decode_answers(R"({"version": 2, "origins": {"https://ludora.example": {"notifications": "allow"}}})");
  ASSERT_TRUE(older_kinds);
  EXPECT_EQ(remembered(*older_kinds, key(kSite, PermissionKind::Notifications)), Remembered::Allow);
  const auto empty = decode_answers(R"({"version": 2, "origins": {}})");
  ASSERT_TRUE(empty);
  // A document without origins decodes to an empty map, which differs from the empty optional
  // given for a refused one.
  EXPECT_TRUE(empty->empty());
}

TEST(AnswerFile, ReadsWhatItWrites) {
  // Covers version 1 without and with origins, and version 2.
  for (const AnswerMap& answers : {AnswerMap{}, kTwoOrigins, kWithClipboard}) {
    const auto decoded = decode_answers(encode_answers(answers));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, answers);
  }
  // White space is free; the order of members is not fixed.
  const auto compact = decode_answers(
      R"({"origins":{"https://ludora.example":{"geolocation":"allow","notifications":"block"}},"version":1})"
      " \n\t");
  ASSERT_TRUE(compact);
  EXPECT_EQ(compact->size(), 2u);
  EXPECT_EQ(remembered(*compact, key(kSite, PermissionKind::Notifications)), Remembered::Block);
  EXPECT_EQ(remembered(*compact, key(kSite, PermissionKind::Geolocation)), Remembered::Allow);
  // An origin absent from the file gives Nothing, which callers can tell from Block.
  EXPECT_EQ(remembered(*compact, key(kLocalSite, PermissionKind::Geolocation)), Remembered::Nothing);
}

TEST(AnswerFile, RefusesEverythingElse) {
  // Decoding takes the whole document or nothing, so one bad entry refuses the file. Numbers are
  // judged by how they are written: 2.0 is refused although it equals 2. A repeated member is
  // refused even when both values agree. An origin must stand in its serialised form, so a
  // trailing slash, a capital in the host or the default port 443 refuses it. An origin without
  // any answer is refused, while an empty "origins" is taken.
  const char* const junk[] = {
      "",
      "   ",
      "null",
      "[]",
      "{}",
      "\xEF\xBB\xBF{\"version\": 1, \"origins\": {}}",  // a byte-order mark is no white space
      R"({"version": 1})",
      R"({"origins": {}})",
      R"({"version": 3, "origins": {}})",
      R"({"version": 0, "origins": {}})",
      R"({"version": 2.0, "origins": {}})",
      // Version 1 knows no clipboard answers.
      R"({"version": 1, "origins": {"https://a.example": {"clipboard-read": "allow"}}})",
      R"({"version": 2, "origins": {"https://a.example": {"clipboard": "allow"}}})",
      R"({"version": 2, "origins": {"https://a.example": {"clipboard-read": "ask"}}})",
      R"({"version": 2, "origins": {"https://a.example": {"clipboard-read": "allow", "clipboard-read": "allow"}}})",
      R"({"version": 1.0, "origins": {}})",
      R"({"version": "1", "origins": {}})",
      R"({"version": -1, "origins": {}})",
      R"({"version": 1, "origins": []})",
      R"({"version": 1, "origins": {}, "extra": 0})",
      R"({"version": 1, "version": 1, "origins": {}})",
      R"({"version": 1, "origins": {}} x)",
      R"({"version": 1, "origins": {}}{})",
      R"({"version": 1, "origins": {"https://a.example": {}}})",
      R"({"version": 1, "origins": {"https://a.example": {"camera": "allow"}}})",
      R"({"version": 1, "origins": {"https://a.example": {"notifications": "ask"}}})",
      R"({"version": 1, "origins": {"https://a.example": {"notifications": true}}})",
      R"({"version": 1, "origins": {"https://a.example": {"notifications": "allow", "notifications": "block"}}})",
      R"({"version": 1, "origins": {"https://a.example": {"notifications": "allow"}, "https://a.example": {"geolocation": "allow"}}})",
      R"({"version": 1, "origins": {"https://a.example/": {"notifications": "allow"}}})",
      R"({"version": 1, "origins": {"https://A.example": {"notifications": "allow"}}})",
      R"({"version": 1, "origins": {"https://a.example:443": {"notifications": "allow"}}})",
      R"({"version": 1, "origins": {"app://localhost": {"notifications": "allow"}}})",
      R"({"version": 1, "origins": {"null": {"notifications": "allow"}}})",
      R"({"version": 1, "origins": {"ftp://a.example": {"notifications": "allow"}}})",
      R"({"version": 1, "origins": {"https://a.example": {"notifications": "allow"}})",
  };
  for (const char* text : junk) EXPECT_FALSE(decode_answers(text)) << text;
}

// The cases share one path, so each must clear away what the one before left there.
TEST(AnswerFile, LoadTreatsBadFilesAsEmpty) {
  TempFolder folder;
  const auto file = folder.path / std::string(kAnswerFileName);
  EXPECT_TRUE(load_answers(file).empty());  // missing

  write_text(file, kTwoOriginsText);
  EXPECT_EQ(load_answers(file), kTwoOrigins);

  write_text(file, "\x01\x02 junk \xFF");
  EXPECT_TRUE(load_answers(file).empty());

  // A valid document padded past the limit with white space is still refused, unread.
  std::string huge = kTwoOriginsText;
  // One byte over the limit. The text loaded just above and trailing white space is accepted by
  // the decoder, so only the size can cause the refusal.
  huge.resize(kMaxAnswerFileBytes + 1, ' ');
  write_text(file, huge);
  EXPECT_TRUE(load_answers(file).empty());

  std::filesystem::remove(file);
  // A folder at the file's path exists but has no text to read; it must count as empty as well.
  std::filesystem::create_directory(file);
  EXPECT_TRUE(load_answers(file).empty());
  std::filesystem::remove(file);

  // A link is followed: to a good file it gives its answers, to a bad one none.
  write_text(folder.path / "elsewhere", kTwoOriginsText);
  // The link stays in place while its target is rewritten, so the second load shows that the
  // target is read anew.
  std::filesystem::create_symlink(folder.path / "elsewhere", file);
  EXPECT_EQ(load_answers(file), kTwoOrigins);
  write_text(folder.path / "elsewhere", "junk");
  EXPECT_TRUE(load_answers(file).empty());
  // Removes the link itself, not its target; mkfifo needs the path to be free.
  std::filesystem::remove(file);

  // A FIFO is never waited on.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer comes, so a load that waited would
  // hang the test here.
  EXPECT_TRUE(load_answers(file).empty());
}

TEST(AnswerFile, LoadRemovesWhatAKilledSaveLeftBeside) {
  TempFolder folder;
  const auto file = folder.path / std::string(kAnswerFileName);
  write_text(file, kTwoOriginsText);
  // Carries the answer file's name plus a suffix. Loading deletes it but must leave "Cookies", an
  // unrelated file in the same folder.
  write_text(folder.path / (std::string(kAnswerFileName) + ".a1B2c3"), "half");
  write_text(folder.path / "Cookies", "the engine's");
  // The load has to come before the names are listed, since the removal is its side effect.
  EXPECT_EQ(load_answers(file), kTwoOrigins);
  EXPECT_EQ(test_support::names_in(folder.path), (std::set<std::string>{std::string(kAnswerFileName), "Cookies"}));
}

}  // namespace
}  // namespace oru::permissions
