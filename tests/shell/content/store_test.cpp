/*
 * Compares the packed table with the fixture directory it stands for: each regular file must be
 * found under its key with the same bytes, and the table may hold no further items. Other tests
 * pin exact key matching and the script hashes. The file count and page names are written out
 * here, so they must follow changes to the fixture.
 */
#include "content/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/packed_table.h"
#include "fixture.h"
#include "looked_up.h"

namespace oru::content {
namespace {

using testing::expected_splash_script_source;
using testing::fixture_bytes;
using testing::fixture_dir;
using testing::looked_up;

// Keys use forward slashes on every platform: docs/index.html becomes "/docs/index.html". The
// UTF-8 bytes are copied one by one because u8string holds char8_t.
std::string fixture_key(const std::filesystem::path& file) {
  const std::u8string relative = file.lexically_relative(fixture_dir()).generic_u8string();
  return "/" + std::string(relative.begin(), relative.end());
}

TEST(ContentStore, HoldsEveryFileOfTheDirectoryUnderItsKey) {
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(fixture_dir())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string key = fixture_key(entry.path());
    SCOPED_TRACE(key);
    EXPECT_EQ(looked_up(lookup(key)), fixture_bytes(entry.path().lexically_relative(fixture_dir())));
  }
  // Without a fixed count, an empty directory would pass with nothing compared.
  EXPECT_EQ(files, 9u);
  EXPECT_EQ(packed_table().items.size(), files);
}

TEST(ContentStore, LooksUpExactKeysOnly) {
  for (const std::string_view key :
       {"", "/", "index.html", "/SPLASH.CSS", "/splash.css/", "/splash.css ", "/splash", "/docs",
        "/docs/", "//index.html", "/lib/../splash.css"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(looked_up(lookup(key)), "<missing>");
  }
  // Shows that the near misses above fail because of their spelling, not because the item is
  // absent.
  EXPECT_EQ(looked_up(lookup("/splash.css")), fixture_bytes("splash.css"));
}

TEST(ContentStore, GlobalScriptHashesHoldTheTopLevelScriptDigest) {
  const auto hashes = global_script_hashes();
  EXPECT_EQ(std::vector<std::string>(hashes.begin(), hashes.end()),
            std::vector<std::string>{expected_splash_script_source()});
}

TEST(ContentStore, EveryPageHasAnEntryWithoutSourcesOfItsOwn) {
  std::vector<std::string> pages;
  for (const PageScriptHashes& page : packed_table().page_script_hashes) {
    pages.emplace_back(page.key);
    EXPECT_TRUE(page.sources.empty()) << page.key;
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"/docs/index.html", "/index.html", "/legacy.html"}));
  EXPECT_TRUE(page_script_hashes("/index.html").empty());
  // A key that is not a page gives an empty result too, so emptiness alone does not tell the two
  // cases apart.
  EXPECT_TRUE(page_script_hashes("/splash.css").empty());
}

}  // namespace
}  // namespace oru::content
