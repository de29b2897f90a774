/*
 * Checks how a content type is chosen from a path and the bytes stored under it. One table drives
 * content_type: a signature recognised in the bytes decides first, and the extension is used when
 * none is found, except that .svg goes by its extension at once. The second test calls
 * sniff_signature directly to pin how far into the bytes it looks.
 */
#include "content/content_type.h"

#include <gtest/gtest.h>

#include <string>

namespace oru::content {
namespace {

using namespace std::string_literals;

struct TypeCase {
  std::string path;
  // Rows with zero bytes inside need the s suffix, which keeps the literal's full length. Without
  // it the conversion stops at the first zero, so the icon row "\0\0\1\0\1\0" would arrive as an
  // empty string.
  std::string bytes;
  std::string_view type;
};

TEST(ContentType, SignatureFirstThenExtension) {
  // Used twice below: under a.css the signature wins, under a.svg the same bytes are ignored.
  const std::string png = "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s;
  const TypeCase cases[] = {
      // signatures win over the extension
      {"a.css", png, "image/png"},
      {"a.css", "GIF89a...", "image/gif"},
      {"a.js", "\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"a.txt", "RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"a.txt", "\0\0\1\0\1\0"s, "image/x-icon"},
      {"a.ico", "\0\0\1\0\1\0"s, "image/x-icon"},
      {"a.bin", "BMxxxx", "image/bmp"},
      {"a.bin", "ID3\x04", "audio/mpeg"},
      {"a.bin", "OggS\0\x02"s, "application/ogg"},
      {"a.bin", "RIFF\x24\0\0\0WAVEfmt "s, "audio/wave"},
      {"a.bin",
       "\0\0\0\x18"
       "ftypmp42\0\0\0\0isommp42"s,
       "video/mp4"},
      {"a.bin",
       "\0\0\0\x18"
       "ftypisom\0\0\0\0isommp41"s,
       "video/mp4"},
      {"a.bin", "wOF2\0\1"s, "font/woff2"},
      {"a.bin", "\0\1\0\0\0\x10"s, "font/ttf"},
      {"a.bin", std::string(34, 'x') + "LP", "application/vnd.ms-fontobject"},
      {"a.bin", "PK\3\4\x14\0"s, "application/zip"},
      {"a.bin", "\x1F\x8B\x08\0"s, "application/x-gzip"},
      {"a.json", "%PDF-1.7", "application/pdf"},
      {"a.txt", "%!PS-Adobe-3.0", "application/postscript"},
      {"a.css", " \n<?xml version=\"1.0\"?>", "text/xml"},
      {"a.js", "\t<!doctype HTML>", "text/html"},
      {"a.js", "<ScRiPt>", "text/html"},
      {"a.js", "<!-- x -->", "text/html"},
      {"a.js", "<p>", "text/html"},
      // near misses give no signature
      {"a.css", "<pre>", "text/css"},
      {"a.css", "<html", "text/css"},
      {"a.css", "\x89PNG\r\n", "text/css"},
      {"a.bin",
       "\0\0\0\x18"
       "ftypisom\0\0\0\0isomavc1"s,
       "application/octet-stream"},
      {"a.bin",
       "\0\0\0\x1C"
       "ftypmp42"s,
       "application/octet-stream"},  // box longer than the data
      {"a.css", "RIFF\x10\0\0\0WEBPxx"s, "text/css"},
      // a byte-order mark names text/plain, which never decides
      {"a.css",
       "\xEF\xBB\xBF"
       "body{}",
       "text/css"},
      // .svg skips signatures
      {"a.svg", "<?xml version=\"1.0\"?><svg/>", "image/svg+xml"},
      {"a.svg", png, "image/svg+xml"},
      // the extension table, exact and lower case
      {"a.less", "x", "text/css"},
      {"a.sass", "x", "text/css"},
      {"a.styl", "x", "text/css"},
      {"a.csv", "a,b", "text/csv"},
      {"a.html", "x", "text/html"},
      {"a.ico", "x", "image/vnd.microsoft.icon"},
      {"a.mjs", "x", "text/javascript"},
      {"a.json", "{}", "application/json"},
      {"a.jsonld", "{}", "application/ld+json"},
      {"a.mp4", "x", "video/mp4"},
      {"a.rtf", "x", "application/rtf"},
      {"a.txt", "x", "text/plain"},
      {"a.CSS", "x", "text/html"},
      {"a.png", "x", "text/html"},
      {"README", "x", "text/html"},
      {"css", "x", "text/css"},  // no ".": the whole path is the extension
      {"dir.css/page", "x", "text/html"},
      {"", "", "text/html"},
  };
  for (const TypeCase& c : cases) {
    // Many rows share a path such as a.bin, so the trace needs the bytes too; PrintToString
    // escapes those that cannot be printed.
    SCOPED_TRACE(c.path + " " + testing::PrintToString(c.bytes));
    EXPECT_EQ(content_type(c.path, c.bytes), c.type);
  }
}

TEST(ContentType, SniffsTheResourceHeaderOnly) {
  // White space before markup is skipped, but it counts towards the bytes examined. Here "<p>"
  // ends at byte 1443 and is still seen.
  EXPECT_EQ(sniff_signature(std::string(1440, ' ') + "<p>"),
            std::optional<std::string_view>("text/html"));
  // The tag now starts at offset 1445 and ends at byte 1448, past the cut-off, so there is no
  // signature at all rather than a default type.
  EXPECT_EQ(sniff_signature(std::string(1445, ' ') + "<p>"), std::nullopt);
}

}  // namespace
}  // namespace oru::content
