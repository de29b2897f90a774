/*
 * Checks how the address of the stopped page is built from the page that was shown, and how that
 * page is read back out of it. One table of pairs serves both directions: the first test goes from
 * the shown address to the stopped page's, the second reads the named page and builds the address
 * again, which must give the same text. A last test checks which addresses count as the stopped
 * page at all.
 */
#include "navigation/stopped_page.h"

#include <gtest/gtest.h>

namespace oru::navigation {
namespace {

struct AddressCase {
  const char* shown;
  // The colon and slashes of the value become %3A and %2F, and a percent sign already there
  // becomes %25, so "%20" turns into "%2520" and decodes back to "%20".
  const char* stopped;
};

const AddressCase kAddressCases[] = {
    {"http://127.0.0.1:8270/", "app://localhost/stopped.html?page=http%3A%2F%2F127.0.0.1%3A8270%2F"},
    // Query, fragment and the characters a query parameter's value must not carry as they are.
    {"https://ludora.example/game?id=7&seat=2#chat",
     "app://localhost/stopped.html?page=https%3A%2F%2Fludora.example%2Fgame%3Fid%3D7%26seat%3D2%23chat"},
    {"https://ludora.example/a+b%20c", "app://localhost/stopped.html?page=https%3A%2F%2Fludora.example%2Fa%2Bb%2520c"},
    // Named in its serialised form.
    {"HTTPS://Ludora.Example:443/a b", "app://localhost/stopped.html?page=https%3A%2F%2Fludora.example%2Fa%2520b"},
    // A local page, or an address that does not parse, is not named: "load again" loads the start page.
    {"app://localhost/", "app://localhost/stopped.html"},
    {"app://localhost/offline", "app://localhost/stopped.html"},
    {"", "app://localhost/stopped.html"},
    {"not an address", "app://localhost/stopped.html"},
};

TEST(StoppedPageAddress, CarriesTheShownPageInItsQuery) {
  for (const AddressCase& c : kAddressCases) {
    EXPECT_EQ(stopped_page_address(c.shown), c.stopped);
    EXPECT_TRUE(is_stopped_page(c.stopped));
  }
}

TEST(StoppedPageNamedPage, ReadsOnlyTheProgramsOwnForm) {
  for (const AddressCase& c : kAddressCases) {
    const auto named = stopped_page_named_page(c.stopped);
    // The view makes this a comparison of text; two plain const char pointers would be compared by
    // address.
    if (std::string_view(c.stopped) == "app://localhost/stopped.html") {
      EXPECT_EQ(named, std::nullopt);
    } else {
      ASSERT_TRUE(named) << c.stopped;
      // Built again rather than compared with `shown`, since the name read back is the serialised
      // form: the row with upper-case letters and port 443 names a lower-case address without the
      // port.
      EXPECT_EQ(stopped_page_address(*named), c.stopped);
    }
  }
  EXPECT_EQ(stopped_page_named_page("app://localhost/stopped.html?page=https%3A%2F%2Fludora.example%2F"),
            "https://ludora.example/");
  for (const char* other : {
           "app://localhost/stopped.html?page=https://ludora.example/",  // not encoded as the program encodes
           "app://localhost/stopped.html?page=https%3A%2F%2Fludora.example%2F&page=https%3A%2F%2Fother.example%2F",
           "app://localhost/stopped.html?page=https%3A%2F%2Fludora.example%2F#x",
           "app://localhost/stopped.html?page=https%3a%2f%2fludora.example%2f",  // lower-case escapes
           "app://localhost/stopped.html?page=https%3A%2F%2FLUDORA.example%2F",  // not serialised
           "app://localhost/stopped.html?page=app%3A%2F%2Flocalhost%2F",
           "app://localhost/stopped.html?x=1&page=https%3A%2F%2Fludora.example%2F",
           "app://localhost/stopped.html#https://ludora.example/",
           "https://ludora.example/stopped.html?page=https%3A%2F%2Fludora.example%2F",
       })
    EXPECT_EQ(stopped_page_named_page(other), std::nullopt) << other;
}

TEST(IsStoppedPage, KnowsOnlyTheStoppedPage) {
  EXPECT_TRUE(is_stopped_page("app://localhost/stopped.html"));
  EXPECT_TRUE(is_stopped_page("app://localhost/stopped.html#x"));
  EXPECT_FALSE(is_stopped_page("app://localhost/stopped.html.bak"));
  EXPECT_FALSE(is_stopped_page("app://localhost/"));
  EXPECT_FALSE(is_stopped_page("http://127.0.0.1:8270/stopped.html"));
}

}  // namespace
}  // namespace oru::navigation
