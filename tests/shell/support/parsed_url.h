#pragma once
// A parsed address for test tables; a text that does not parse fails the test.
#include <gtest/gtest.h>

#include <string_view>

#include "url/url.h"

namespace oru::test_support {

inline url::Url parsed(std::string_view text) {
  url::ParseResult result = url::parse(text);
  EXPECT_TRUE(result) << text << ": " << url::error_name(result.error());
  return result ? std::move(result).value() : url::Url{};
}

}  // namespace oru::test_support
