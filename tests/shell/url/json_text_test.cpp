/*
 * Checks the replacement of unpaired surrogate escapes in JSON source text.
 */
#include <gtest/gtest.h>

#include "url/json_text.h"
#include "../support/text_cases.h"

namespace oru::url {
namespace {

TEST(LoneSurrogateEscapes, BecomeReplacementCharacters) {
  test_support::expect_each(replace_lone_surrogate_escapes, {
    {R"(["\ud800"])", R"(["\ufffd"])"},
    {R"(["\uDC00x"])", R"(["\ufffdx"])"},
    {R"(["\uD83D\uDE00"])", R"(["\uD83D\uDE00"])"},
    {R"(["\ud800\u0041"])", R"(["\ufffd\u0041"])"},
    {R"(["\ud800\ud800\udc00"])", R"(["\ufffd\ud800\udc00"])"},
    {R"(["\\ud800"])", R"(["\\ud800"])"},
    {R"(["\"\u00e9\n"])", R"(["\"\u00e9\n"])"},
    {R"(["\ud80"])", R"(["\ud80"])"},
    {"\\", "\\"},
  });
}

}  // namespace
}  // namespace oru::url
