#include <gtest/gtest.h>

#include "url/inspect/json_text.h"

namespace oru::url {
namespace {

TEST(LoneSurrogateEscapes, BecomeReplacementCharacters) {
  struct Case {
    std::string_view input, expected;
  };
  const Case cases[] = {
      {R"(["\ud800"])", R"(["\ufffd"])"},
      {R"(["\uDC00x"])", R"(["\ufffdx"])"},
      {R"(["\uD83D\uDE00"])", R"(["\uD83D\uDE00"])"},
      {R"(["\ud800\u0041"])", R"(["\ufffd\u0041"])"},
      {R"(["\ud800\ud800\udc00"])", R"(["\ufffd\ud800\udc00"])"},
      {R"(["\\ud800"])", R"(["\\ud800"])"},
      {R"(["\"\u00e9\n"])", R"(["\"\u00e9\n"])"},
      {R"(["\ud80"])", R"(["\ud80"])"},
      {"\\", "\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(replace_lone_surrogate_escapes(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace oru::url
