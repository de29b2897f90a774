/*
 * Captures standard error to check that write_error_line adds exactly one line break, whether the
 * text is non-ASCII, empty or contains a zero byte.
 */
#include "diagnostics/standard_error.h"

#include <gtest/gtest.h>

#include <string>

namespace oru::diagnostics {
namespace {

TEST(StandardError, EachLineEndsWithOneLineBreak) {
  ::testing::internal::CaptureStderr();
  write_error_line("не открыть адрес в браузере: причина");
  write_error_line("");
  write_error_line(std::string("a\0b", 3));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "не открыть адрес в браузере: причина\n\n" + std::string("a\0b\n", 4));
}

}  // namespace
}  // namespace oru::diagnostics
