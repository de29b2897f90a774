/*
 * Checks how origins are derived from parsed URLs, compared and serialised. The equality and
 * serialisation tests go through origin_of, while the opaque test keeps its ParseResult so that it
 * can derive twice from one URL.
 */
#include <gtest/gtest.h>

#include "url/origin.h"
#include "../support/text_cases.h"

namespace oru::url {
namespace {

// EXPECT is used because ASSERT needs a function returning void; after a failed parse the default
// Origin lets the caller go on.
Origin origin_of(std::string_view input) {
  const ParseResult result = parse(input);
  EXPECT_TRUE(result) << input;
  return result ? origin(*result) : Origin{};
}

TEST(Origin, TuplesAreEqualWhenSchemeHostAndPortAre) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  // Default ports and credentials do not count, and hosts compare after normalising, so 0x7f.0.0.1
  // equals 127.0.0.1. A blob URL takes the origin of the URL inside it.
  const Case cases[] = {
      {"https://ludora.example/", "https://LUDORA.example:443/x?y#z", true},
      {"https://ludora.example/", "https://user:pw@ludora.example/", true},
      {"https://ludora.example/", "http://ludora.example/", false},
      {"https://ludora.example/", "https://ludora.example:8443/", false},
      {"https://ludora.example/", "https://www.ludora.example/", false},
      {"https://ludora.example/", "wss://ludora.example/", false},
      {"http://127.0.0.1/", "http://0x7f.0.0.1/", true},
      {"http://[::1]/", "http://[0:0::1]:80/", true},
      {"ftp://h/", "ftp://h:21/", true},
      {"blob:https://ludora.example/uuid", "https://ludora.example/", true},
  };
  for (const Case& c : cases) EXPECT_EQ(origin_of(c.a) == origin_of(c.b), c.same) << c.a << " vs " << c.b;
}

TEST(Origin, OpaqueOriginsEqualOnlyThemselves) {
  for (const std::string_view input : {"data:text/plain,x", "file:///x", "sc://h/", "about:blank", "blob:ws://h/",
                                       "blob:ftp://h/", "blob:not-a-url", "mailto:a@b"}) {
    const ParseResult result = parse(input);
    ASSERT_TRUE(result) << input;
    const Origin first = origin(*result);
    EXPECT_FALSE(first.tuple) << input;
    // Two derivations from one URL differ, yet a copy of an origin stays equal to it, so callers
    // must keep the Origin rather than derive it again.
    EXPECT_FALSE(first == origin(*result)) << input << ": a second derivation must be a new origin";
    const Origin copy = first;
    EXPECT_TRUE(copy == first) << input;
  }
}

TEST(Origin, SerializesAsTheStandardSays) {
  // Port 80 is left out for ws, where it is the default, but kept for wss.
  test_support::expect_each([](std::string_view input) { return serialize_origin(origin_of(input)); }, {
    {"https://ludora.example:443/x", "https://ludora.example"},
    {"http://h:8080/", "http://h:8080"},
    {"ws://h:80/", "ws://h"},
    {"wss://h:80/", "wss://h:80"},
    {"ftp://u:p@h/", "ftp://h"},
    {"http://[::1]:81/", "http://[::1]:81"},
    {"blob:http://h:88/uuid", "http://h:88"},
    {"blob:blob:https://h/", "null"},
    {"file:///x", "null"},
    {"app://localhost/", "null"},
  });
}

}  // namespace
}  // namespace oru::url
