// The store over a table built here at run time, with items whose bytes do not decompress
// and without "/index.html", so that look-ups and answers can fail.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "content/answer.h"
#include "content/packed_table.h"
#include "content/store.h"
#include "looked_up.h"

namespace oru::content {

namespace {

using testing::looked_up;

// The buffer starts at the encoder's worst-case size. The variable size goes in as that capacity
// and comes back as the number of bytes written, so the final resize drops the unused tail, which
// would otherwise count as extra bytes after the stream.
std::string compress(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                        bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// The span only points into the string, so the string must outlive it and stay unchanged; a
// temporary argument would leave it dangling.
std::span<const unsigned char> as_bytes(const std::string& bytes) {
  return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

const std::string kLongText(5000, 'z');

// Members are initialised in declaration order, and each group needs the one before: the items
// hold spans over the strings, the slots are computed from the items, and the table is built from
// both. Moving a string below items would take a span of a string not yet constructed.
struct FaultyContent {
  std::string not_brotli = "this is not a Brotli stream";
  std::string truncated = compress(kLongText).substr(0, 10);
  // A complete stream followed by three more bytes. It must count as corrupt, so reaching the end
  // of the stream is not enough; the input has to be used up as well.
  std::string trailing_garbage = compress("<p>garbage after the end</p>") + "xyz";
  std::string inner_page = compress("<p>inner</p>");
  std::string notes = compress("notes");
  std::array<PackedItem, 5> items{{
      {"/broken.html", as_bytes(not_brotli)},
      {"/broken/index.html", as_bytes(inner_page)},
      {"/truncated.css", as_bytes(truncated)},
      {"/trailing.html", as_bytes(trailing_garbage)},
      {"/notes.txt", as_bytes(notes)},
  }};
  // The 5 repeats the length of items, because the slot count is an array size fixed at compile
  // time. Change both numbers when adding an item.
  std::array<std::uint32_t, slot_count(5)> slots = build_slots(items);
  PackedTable table{items, slots, {}, {}};
};

const ContentPolicy kPolicy{"app://localhost", "default-src 'self'", {{"X-Extra", "1"}}};

}  // namespace

// This stands outside the unnamed namespace so that the store links against it. A program can hold
// only one definition, so this test cannot share one with another table. The static is built on
// the first call and lives until exit, which keeps the returned reference valid.
const PackedTable& packed_table() {
  static const FaultyContent content;
  return content.table;
}

namespace {

TEST(ContentFaults, ItemsThatDoNotDecompressAreCorruptAndOthersMissing) {
  EXPECT_EQ(looked_up(lookup("/broken.html")), "<corrupt>");
  EXPECT_EQ(looked_up(lookup("/truncated.css")), "<corrupt>");
  EXPECT_EQ(looked_up(lookup("/trailing.html")), "<corrupt>");
  EXPECT_EQ(looked_up(lookup("/index.html")), "<missing>");
  EXPECT_EQ(looked_up(lookup("/broken/index.html")), "<p>inner</p>");
  EXPECT_EQ(looked_up(lookup("/notes.txt")), "notes");
}

// There is no "/broken" key, and "/broken.html" exists but is corrupt. The body shows that
// "/broken/index.html" answers instead of the request failing.
TEST(ContentFaults, AnUndecodableItemFallsThroughToTheNextLookUp) {
  const LocalAnswer answer = answer_local_request("app://localhost/broken", kPolicy);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "<p>inner</p>");
  EXPECT_EQ(answer.headers, (HeaderList{{"X-Extra", "1"},
                                        {"Access-Control-Allow-Origin", "app://localhost"},
                                        {"Content-Type", "text/html"},
                                        {"Content-Security-Policy", "default-src 'self'"}}));
}

TEST(ContentFaults, NothingFoundAnswers500WithThePath) {
  struct FailureCase {
    std::string address;
    std::string path;
  };
  // The path column is what remains after the query and one trailing slash are dropped, percent
  // escapes are decoded and invalid UTF-8 is replaced: caf%E9 has one bad byte and gets one
  // U+FFFD. An empty path becomes index.html. The http address is not under the policy's origin,
  // so its path is not used, although "/notes.txt" is in the table.
  const FailureCase cases[] = {
      {"app://localhost/", "index.html"},
      {"app://localhost", "index.html"},
      {"http://app.localhost/notes.txt", "index.html"},
      {"app://localhost/nothing?x=1", "nothing"},
      {"app://localhost/a/b/", "a/b"},
      {"app://localhost/truncated.css", "truncated.css"},
      {"app://localhost/trailing", "trailing"},
      {"app://localhost/%FF%FE", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"app://localhost/caf%E9", "caf\xEF\xBF\xBD"},
      {"app://localhost/a%00b", std::string("a\0b", 3)},
      {"app://localhost/%2E%2E/x", "../x"},
      {"app://localhost//", ""},
      {"app://localhost/" + std::string(100000, 'a'), std::string(100000, 'a')},
  };
  for (const FailureCase& c : cases) {
    // The last address has over 100,000 characters, so the trace is cut.
    SCOPED_TRACE(c.address.substr(0, 80));
    const LocalAnswer answer = answer_local_request(c.address, kPolicy);
    EXPECT_EQ(answer.status, 500);
    // Unlike a found page, a failure is plain text and carries no Content-Security-Policy header.
    EXPECT_EQ(answer.headers, (HeaderList{{"X-Extra", "1"},
                                          {"Access-Control-Allow-Origin", "app://localhost"},
                                          {"Content-Type", "text/plain"}}));
    EXPECT_EQ(answer.body, "asset not found: " + c.path);
  }
}

TEST(ContentFaults, FoundItemsAreStillAnswered) {
  const LocalAnswer answer = answer_local_request("app://localhost/notes.txt", kPolicy);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "notes");
}

}  // namespace
}  // namespace oru::content
