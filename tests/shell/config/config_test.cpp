// The configuration compiled into the program, and the reading of version texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config.h"

namespace oru::config {
namespace {

// Checks the configuration compiled into the program and the code that reads such documents. The
// first tests compare fields of the built-in configuration with the expected values, so a change
// to the built-in values has to be repeated here. The others feed version texts to
// parse_semantic_version and whole documents to make_context, where bad input has to come back as
// a failed result with a message.
const AppConfig& builtin() {
  // Made once and shared by the tests, so the references and pointers they take into it stay
  // valid.
  static const Result<ConfigContext> result = make_builtin_context();
  EXPECT_TRUE(result) << result.error();
  return result.value().config;
}

// The version is kept both as text and as three numbers, and the two have to agree.
TEST(BuiltinConfig, Identity) {
  const AppConfig& c = builtin();
  EXPECT_EQ(c.product_name, "Ludora");
  EXPECT_EQ(c.identifier, "com.oru.desktop");
  EXPECT_EQ(c.version.text, "0.1.0");
  EXPECT_EQ(c.version.major, 0u);
  EXPECT_EQ(c.version.minor, 1u);
  EXPECT_EQ(c.version.patch, 0u);
}

TEST(BuiltinConfig, OneWindowEntryMain) {
  const AppConfig& c = builtin();
  // Fatal, because the next lines take the address of the first entry.
  ASSERT_EQ(c.windows.size(), 1u);
  const WindowEntry* w = find_window_entry(c, "main");
  // Compares addresses: the lookup has to return the entry inside the configuration, not a copy of
  // it.
  ASSERT_EQ(w, &c.windows[0]);
  EXPECT_FALSE(w->create);
  EXPECT_EQ(w->url, "index.html");
  EXPECT_EQ(w->title, "Ludora");
  EXPECT_EQ(w->width, 1280);
  EXPECT_EQ(w->height, 800);
  EXPECT_EQ(w->min_width, 1024);
  EXPECT_EQ(w->min_height, 640);
  EXPECT_TRUE(w->center);
  EXPECT_TRUE(w->resizable);
  EXPECT_TRUE(w->maximizable);
  EXPECT_TRUE(w->minimizable);
  EXPECT_TRUE(w->closable);
  EXPECT_FALSE(w->fullscreen);
  EXPECT_FALSE(w->maximized);
  EXPECT_TRUE(w->visible);
  EXPECT_TRUE(w->focus);
  EXPECT_TRUE(w->decorations);
  EXPECT_FALSE(w->transparent);
  EXPECT_TRUE(w->drag_drop_enabled);
  EXPECT_TRUE(w->zoom_hotkeys_enabled);
  EXPECT_FALSE(w->use_https_scheme);
  EXPECT_EQ(w->background_color, (std::array<std::uint8_t, 4>{18, 18, 18, 255}));
  EXPECT_EQ(w->background_throttling, "disabled");
  EXPECT_FALSE(w->javascript_disabled);
  EXPECT_FALSE(w->incognito);
  // These optional settings have to be absent, which is not the same as present and empty or
  // false.
  EXPECT_FALSE(w->data_directory);
  EXPECT_FALSE(w->user_agent);
  EXPECT_FALSE(w->devtools);
  // An unknown label gives a null pointer, so callers have to test the result before they use it.
  EXPECT_EQ(find_window_entry(c, "other"), nullptr);
}

TEST(BuiltinConfig, SecurityAndPageInterface) {
  const AppConfig& c = builtin();
  EXPECT_EQ(c.security.csp, "default-src 'self'; img-src 'self' data:");
  EXPECT_FALSE(c.security.dev_csp);
  EXPECT_FALSE(c.security.freeze_prototype);
  EXPECT_TRUE(c.security.headers.empty());
  EXPECT_TRUE(c.global_page_interface);
}

TEST(BuiltinConfig, BuildInputsAndPackage) {
  const AppConfig& c = builtin();
  EXPECT_EQ(c.build.content_dir, "../src");
  EXPECT_FALSE(c.build.dev_url);
  EXPECT_EQ(c.build.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                     "icons/icon.icns", "icons/icon.ico"}));
  // The Debian package's name and maintainer: one identity for the program and its package.
  EXPECT_EQ(c.package.package_name, "ludora");
  EXPECT_EQ(c.package.description, "Ludora — настольные и карточные игры онлайн");
  EXPECT_EQ(c.package.authors, std::vector<std::string>{"Ludora desktop developers"});
}

// 18446744073709551615 is the largest value of 64 unsigned bits and still has to be read exactly;
// one more is refused in the next test.
TEST(SemanticVersion, ReadsMajorMinorPatch) {
  struct Case {
    const char* text;
    std::uint64_t major, minor, patch;
  };
  const Case cases[] = {{"0.1.0", 0, 1, 0}, {"10.20.30", 10, 20, 30}, {"0.0.0", 0, 0, 0},
                        {"18446744073709551615.0.1", 18446744073709551615u, 0, 1}};
  for (const Case& c : cases) {
    const auto v = parse_semantic_version(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->major, c.major) << c.text;
    EXPECT_EQ(v->minor, c.minor) << c.text;
    EXPECT_EQ(v->patch, c.patch) << c.text;
    EXPECT_EQ(v->text, c.text);
  }
}

// Besides a wrong count of parts, this covers leading zeros ("01.0.0", though a single 0 is fine),
// signs, spaces, a trailing line break and a number one past the 64-bit limit, which must be
// refused and not wrap around to 0.
TEST(SemanticVersion, RefusesTextsThatAreNotThreeNumbers) {
  for (const char* text : {"", "0", "0.1", "0.1.", ".1.0", "0..0", "0.1.0.0", "01.0.0", "0.01.0", "0.1.00", "a.b.c",
                           "0.1.x", "-1.0.0", "+1.0.0", " 0.1.0", "0.1.0 ", "0.1.0\n", "18446744073709551616.0.0"})
    EXPECT_FALSE(parse_semantic_version(text)) << '"' << text << '"';
}

// The percent sign marks where config_with_version puts the version text; the other fields are
// just enough for make_context to succeed.
constexpr const char* kMinimalConfig =
    R"({"productName":"P","version":"%","identifier":"x.y","app":{"windows":[]},
        "build":{"contentDir":"c"},"package":{"packageName":"p","description":"d"}})";
// Grants nothing, so together with the empty catalogue below it leaves the configuration as the
// only document that can fail.
constexpr const char* kCapability = R"({"local":true,"windows":["main"],"permissions":[]})";
constexpr const char* kCatalogue = R"({"sets":{},"permissions":{}})";

std::string config_with_version(const std::string& version) {
  std::string doc = kMinimalConfig;
  // Replaces the first percent sign only. The text goes into the JSON unescaped, so a version with
  // a quote or backslash would break the document itself and not just the version.
  doc.replace(doc.find('%'), 1, version);
  return doc;
}

// The second half uses the same documents with a good version, which shows that the version alone
// made the first one fail.
TEST(MakeContext, ABadVersionTextFailsTheContext) {
  const Result<ConfigContext> bad = make_context(config_with_version("0.1"), kCapability, kCatalogue);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "неверная версия \"0.1\"");
  const Result<ConfigContext> good = make_context(config_with_version("2.3.4"), kCapability, kCatalogue);
  ASSERT_TRUE(good) << good.error();
  EXPECT_EQ(good->config.version.minor, 3u);
}

TEST(MakeContext, BrokenDocumentsGiveAnErrorNotACrash) {
  const std::string config = config_with_version("1.0.0");
  // Each row spoils one document and keeps the other two good. The configuration is empty, cut
  // off, or has a number as its name; the capability is an array, or asks for a permission that
  // the catalogue lacks. In the last row the set "s" lists itself while no permission has that
  // name, and this has to end in an error and not in endless expansion.
  const struct {
    std::string config, capability, catalogue;
  } cases[] = {
      {"", kCapability, kCatalogue},
      {"{", kCapability, kCatalogue},
      {R"({"productName":1})", kCapability, kCatalogue},
      {config, "[]", kCatalogue},
      {config, R"({"local":true,"windows":["main"],"permissions":["missing"]})", kCatalogue},
      {config, R"({"local":true,"windows":["main"],"permissions":["s"]})", R"({"sets":{"s":["s"]},"permissions":{}})"},
  };
  for (const auto& c : cases) {
    const Result<ConfigContext> r = make_context(c.config, c.capability, c.catalogue);
    // Fatal, because the next line reads the error, which only a failed result has.
    ASSERT_FALSE(r) << c.config << " / " << c.capability << " / " << c.catalogue;
    EXPECT_FALSE(r.error().empty());
  }
}

}  // namespace
}  // namespace oru::config
