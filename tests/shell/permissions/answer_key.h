#pragma once
// An answer's key for test tables; an origin that does not parse fails the test.
#include <gtest/gtest.h>

#include <string_view>

#include "permissions/answers.h"

namespace oru::permissions::testing {

inline AnswerKey key(std::string_view origin, PermissionKind kind) {
  std::optional<Origin> parsed = Origin::parse(origin);
  EXPECT_TRUE(parsed) << origin;
  return {parsed ? *parsed : *Origin::parse("https://invalid.example"), kind};
}

}  // namespace oru::permissions::testing
