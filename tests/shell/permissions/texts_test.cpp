/*
 * Checks the wording shown to people when a site asks for a permission. One test covers how an
 * origin is written out, the other the message and button labels for a language, a permission kind
 * and a site. Both turn literal addresses into url::Url through one helper, then compare whole
 * strings, so a change of wording has to be made here as well.
 */
#include <gtest/gtest.h>

#include "permissions/texts.h"
#include "../support/text_cases.h"

namespace oru::permissions {
namespace {

// Takes the parse result without checking it, so the text must be an address that parses.
url::Url address(std::string_view text) { return *url::parse(text); }

// The xn-- row decodes both labels and puts the ASCII host in parentheses without its scheme;
// numeric hosts keep their form and port, with nothing added.
TEST(OriginForPeople, UnicodeHostWithItsAsciiFormWhereTheyDiffer) {
  test_support::expect_each([](std::string_view origin) { return origin_for_people(address(origin)); }, {
    {"https://ludora.example", "https://ludora.example"},
    {"http://127.0.0.1:8280", "http://127.0.0.1:8280"},
    {"https://xn--80ahunkp.xn--p1ai", "https://лудора.рф (xn--80ahunkp.xn--p1ai)"},
    {"https://[::1]:8443", "https://[::1]:8443"},
  });
}

TEST(BarTexts, EachKindInBothLanguages) {
  const url::Url site = address("https://ludora.example");
  const struct {
    Language language;
    PermissionKind kind;
    // Filled by position: message, allow, block, not_now.
    BarTexts texts;
  } cases[] = {
      {Language::Russian, PermissionKind::Notifications,
       {"https://ludora.example хочет показывать уведомления", "Разрешить", "Блокировать", "Не сейчас"}},
      {Language::Russian, PermissionKind::Geolocation,
       {"https://ludora.example хочет знать, где вы находитесь", "Разрешить", "Блокировать", "Не сейчас"}},
      {Language::English, PermissionKind::Notifications,
       {"https://ludora.example wants to show notifications", "Allow", "Block", "Not now"}},
      {Language::English, PermissionKind::Geolocation,
       {"https://ludora.example wants to know your location", "Allow", "Block", "Not now"}},
      {Language::Russian, PermissionKind::ClipboardRead,
       {"https://ludora.example хочет читать ваш буфер обмена", "Разрешить", "Блокировать", "Не сейчас"}},
      {Language::English, PermissionKind::ClipboardRead,
       {"https://ludora.example wants to read your clipboard", "Allow", "Block", "Not now"}},
  };
  for (const auto& c : cases) {
    const BarTexts texts = bar_texts(c.language, c.kind, site);
    EXPECT_EQ(texts.message, c.texts.message);
    EXPECT_EQ(texts.allow, c.texts.allow);
    EXPECT_EQ(texts.block, c.texts.block);
    EXPECT_EQ(texts.not_now, c.texts.not_now);
  }
  // Outside the table because this label depends on the language alone.
  EXPECT_EQ(notification_action_label(Language::Russian), "Открыть");
  EXPECT_EQ(notification_action_label(Language::English), "Open");
}

}  // namespace
}  // namespace oru::permissions
