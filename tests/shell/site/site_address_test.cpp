#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "navigation/classify.h"
#include "site/site_address.h"
#include "site/site_url_text.h"

namespace oru::site {
namespace {

TEST(SiteAddress, IsTheBuildsValueParsed) {
  const url::ParseResult expected = url::parse(kSiteUrlText);
  ASSERT_TRUE(expected) << kSiteUrlText;
  EXPECT_EQ(site_address(), *expected.url);
  EXPECT_EQ(&site_address(), &site_address());
}

TEST(SiteAddress, AnHttpsRootGainsItsTrailingSlash) {
  EXPECT_EQ(url::href(site_address_from_text("https://ludora.example")), "https://ludora.example/");
}

TEST(SiteAddress, AValueWithAPathKeepsItAndClassifiesLikeTheRoot) {
  const url::Url with_path = site_address_from_text("https://ludora.example/games/lobby?room=1");
  EXPECT_EQ(url::href(with_path), "https://ludora.example/games/lobby?room=1");
  const url::Url root = site_address_from_text("https://ludora.example");
  for (const std::string_view address :
       {"https://ludora.example/", "https://ludora.example/other", "https://ludora.example/api/x", "http://ludora.example/"}) {
    const url::Url parsed = *url::parse(address).url;
    EXPECT_EQ(navigation::classify_link(parsed, with_path), navigation::classify_link(parsed, root)) << address;
  }
}

TEST(SiteAddressDeathTest, ABadValueStopsTheProgramWithTheErrorName) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct BadValue {
    std::string_view text, error;
  };
  const BadValue bad_values[] = {
      {"ludora.example", "missing-scheme-non-relative-URL"},
      {"https://", "host-missing"},
      {"https://ludora.example:65536/", "port-out-of-range"},
  };
  for (const BadValue& bad : bad_values) {
    const std::string message = "^ORU_SITE_URL — некорректный адрес: " + std::string(bad.error) + "\n$";
    EXPECT_EXIT(site_address_from_text(bad.text), testing::ExitedWithCode(101), message) << bad.text;
  }
}

TEST(OnceUrl, ConcurrentFirstUseBuildsOnce) {
  OnceUrl slot;
  std::atomic<int> builds{0};
  const auto build = [&] {
    ++builds;
    // Keep the first builder busy so that the others arrive while it works.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return site_address_from_text("https://ludora.example");
  };
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  std::vector<const url::Url*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      seen[i] = &get_or_build(slot, build);
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(builds.load(), 1);
  for (const url::Url* u : seen) {
    EXPECT_EQ(u, seen.front());
    EXPECT_EQ(url::href(*u), "https://ludora.example/");
  }
  EXPECT_EQ(&get_or_build(slot, build), seen.front());
  EXPECT_EQ(builds.load(), 1);
}

}  // namespace
}  // namespace oru::site
