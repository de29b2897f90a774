#pragma once
// A table of texts and what a function makes of each, checked row by row.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

namespace oru::test_support {

struct TextCase {
  std::string_view input;
  std::string_view expected;
};

// Expects `function(input)` to equal `expected` in every row; a failure names the input.
template <typename Function>
void expect_each(const Function& function, std::initializer_list<TextCase> cases) {
  for (const TextCase& c : cases) EXPECT_EQ(function(c.input), c.expected) << c.input;
}

}  // namespace oru::test_support
