/*
 * Checks how a message is recognised by its leading mark and split into fields. Two answers are
 * compared in each row: whether the message is ours, and the fields, which stay empty when their
 * number or spacing is wrong.
 */
#include "text/marked_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oru::text {
namespace {

TEST(MarkedReport, OnlyTheMarksFieldsAreRead) {
  const std::string mark = "ludora-window-open-5e";
  const struct {
    std::string message;
    // True once the mark and a space begin the message, even if the rest is malformed; the mark
    // alone or followed by "x" is not ours.
    bool ours;
    std::vector<std::string_view> fields;
  } cases[] = {
      {mark + " https://games.example https://games.example/rules", true, {"https://games.example", "https://games.example/rules"}},
      {mark + " null about:blank", true, {"null", "about:blank"}},
      {"a page's own message", false, {}},
      {mark, false, {}},
      {mark + "x https://a https://b", false, {}},
      {"x" + mark + " https://a https://b", false, {}},
      {mark + " https://a", true, {}},
      {mark + " https://a https://b https://c", true, {}},
      {mark + " https://a  https://b", true, {}},
      {mark + " https://a https://b ", true, {}},
      {mark + "  https://a https://b", true, {}},
      {mark + " https://a https://b\n", true, {}},
      {mark + " https://a\thttps://b x", true, {}},
      {mark + " ", true, {}},
      {mark + " https://a ", true, {}},
      {mark + "  https://b", true, {}},
  };
  for (const auto& c : cases) {
    const MarkedReport report = read_marked_report(c.message, mark, 2);
    EXPECT_EQ(report.ours, c.ours) << c.message;
    EXPECT_EQ(report.fields, c.fields) << c.message;
  }
}

}  // namespace
}  // namespace oru::text
