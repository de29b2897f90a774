/*
 * Feeds titles and bodies to desktop_text and compares the summary and body it returns, for both
 * values of the markup flag. One test walks a table of short texts; the other gives texts over the
 * limits and a title exactly at its limit.
 */
#include <gtest/gtest.h>

#include "notifications/desktop_text.h"

namespace oru::notifications {
namespace {

TEST(DesktopText, Table) {
  // Markup escapes the body, while the title keeps its tags. A control character becomes one
  // space, so the bell, delete and U+0085 before "end" give three, but a carriage return with its
  // newline gives just the newline.
  const struct {
    const char* title;
    const char* body;
    bool markup;
    DesktopText out;
  } cases[] = {
      {"Ваш ход", "Стол 7", true, {"Ваш ход", "Стол 7"}},
      {"<b>x</b> & 'y'", "<a href=\"h\">link</a> & 'q'", true,
       {"<b>x</b> & 'y'", "&lt;a href=&quot;h&quot;&gt;link&lt;/a&gt; &amp; &apos;q&apos;"}},
      {"plain", "<b>kept</b>", false, {"plain", "<b>kept</b>"}},
      {"two\nlines\tand\x1b[31m", "line 1\r\nline 2\n\x07\x7f\u0085end\u2028", true,
       {"two lines and [31m", "line 1\nline 2\n   end "}},
      {"bad \xFF\xFE bytes", "\xC3", false, {"bad \uFFFD\uFFFD bytes", "\uFFFD"}},
      // Bidirectional marks, embeddings, overrides and isolates, zero-width spaces and byte-order
      // marks go.
      {"\u202Eanna\u202C", "\u2067x\u2069 \u200Fy\u200E\u061C \u200Bz\uFEFF\u202A\u202B\u202D\u2066\u2068", true,
       {"anna", "x y z"}},
      {"", "", true, {"", ""}},
  };
  for (const auto& c : cases) {
    const DesktopText text = desktop_text(c.title, c.body, c.markup);
    EXPECT_EQ(text.summary, c.out.summary) << c.title;
    EXPECT_EQ(text.body, c.out.body) << c.body;
  }
}

TEST(DesktopText, LongTextsAreCutByCodePoints) {
  std::string title;
  for (int i = 0; i < 200; ++i) title += "ж";
  const std::string body(10 * 1024 * 1024, '<');  // a 10 MB body
  const DesktopText text = desktop_text(title, body, true);
  std::string expected_title;
  for (std::size_t i = 0; i < kMaxSummaryLength; ++i) expected_title += "ж";
  EXPECT_EQ(text.summary, expected_title + "…");
  std::string expected_body;
  // The limit counts characters before escaping: kMaxBodyLength input characters come out as that
  // many whole entities, each four characters long, so the cut splits none.
  for (std::size_t i = 0; i < kMaxBodyLength; ++i) expected_body += "&lt;";
  EXPECT_EQ(text.body, expected_body + "…");
  // Exactly at the limit: nothing is cut.
  EXPECT_EQ(desktop_text(expected_title, "", false).summary, expected_title);
}

}  // namespace
}  // namespace oru::notifications
