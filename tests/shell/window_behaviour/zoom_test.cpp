/*
 * Checks the page zoom rules with tables: how a percentage steps, how the engine's factor becomes
 * a step, which addresses share a level, and how levels are kept, written and read back. The
 * ZoomMap ties these together: keep_zoom edits it, kept_zoom looks a level up, encode_zoom and
 * decode_zoom turn it into JSON and back, and load_zoom reads that JSON from a file. An origin at
 * normal size has no entry in the map, and both the lookup's default and the decoder's refusal of
 * 100 rest on that.
 */
#include "window_behaviour/zoom.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../support/temp_folder.h"

namespace oru::window_behaviour {
namespace {

using test_support::TempFolder;
using test_support::write_text;

TEST(Zoom, StepsAsChromiums) {
  const struct {
    int current, direction, next;
  } cases[] = {
      {100, 1, 110}, {110, 1, 125}, {125, 1, 150}, {100, -1, 90}, {90, -1, 80}, {67, -1, 50}, {33, -1, 25},
      {500, 1, 500},  // held at the ends
      {25, -1, 25},
      {105, 1, 110},  // between steps: the nearest step that way
      {105, -1, 100}, {1000, -1, 500}, {1, 1, 25},
  };
  for (const auto& c : cases) EXPECT_EQ(next_zoom(c.current, c.direction), c.next) << c.current << " " << c.direction;
}

TEST(Zoom, TheEnginesFactorAsAStep) {
  const struct {
    double factor;
    int percent;
  } cases[] = {{1.0, 100}, {0.333333, 33}, {0.6666, 67}, {1.25, 125}, {1.2499, 125}, {0.01, 25}, {10.0, 500}};
  // The factor need not hit a step exactly: 1.2499 is 124.99 percent and gives 125, and 0.6666
  // gives 67. Factors beyond the ends are held there, so 0.01 gives 25 and 10.0 gives 500.
  for (const auto& c : cases) EXPECT_EQ(zoom_percent(c.factor), c.percent) << c.factor;
}

TEST(Zoom, KeptPerSiteOriginNotForLocalPages) {
  EXPECT_EQ(zoom_key("http://127.0.0.1:8250/table/7?seat=2#chat"), "http://127.0.0.1:8250");
  // The host's capitals and the scheme's default port are dropped, so different spellings of one
  // origin share a level. Port 8250 above is not http's default and stays in the key.
  EXPECT_EQ(zoom_key("https://Ludora.example:443/"), "https://ludora.example");
  EXPECT_EQ(zoom_key("app://localhost/stopped.html"), std::nullopt);
  EXPECT_EQ(zoom_key("about:blank"), std::nullopt);
  EXPECT_EQ(zoom_key("not an address"), std::nullopt);
}

TEST(Zoom, EachOriginKeepsItsLevelAndThePagesOwnSizeIsNoEntry) {
  const std::string site = "https://ludora.example";
  const std::string other = "http://127.0.0.1:8250";
  const struct {
    const char* name;
    ZoomMap before;
    int percent;
    bool changed;
    ZoomMap after;
  } cases[] = {
      {"a first level", {}, 125, true, {{site, 125}}},
      {"another level", {{site, 125}}, 150, true, {{site, 150}}},
      {"the same level again", {{site, 125}}, 125, false, {{site, 125}}},
      {"back to the page's own size", {{site, 125}, {other, 67}}, 100, true, {{other, 67}}},
      {"the page's own size, already without entry", {{other, 67}}, 100, false, {{other, 67}}},
  };
  for (const auto& c : cases) {
    ZoomMap zoom = c.before;
    // The result tells whether the map now differs from before. Going back to 100 erases the
    // entry, yet kept_zoom below still answers 100, because a missing entry reads as kNormalZoom.
    EXPECT_EQ(keep_zoom(zoom, site, c.percent), c.changed) << c.name;
    EXPECT_EQ(zoom, c.after) << c.name;
    EXPECT_EQ(kept_zoom(zoom, site), c.percent) << c.name;
  }
  const ZoomMap kept{{site, 125}};
  EXPECT_EQ(kept_zoom(kept, other), kNormalZoom);
  EXPECT_EQ(kept_zoom(kept, std::nullopt), kNormalZoom);  // a local page
}

const char kTwoSitesText[] = R"({
  "version": 1,
  "origins": {
    "http://127.0.0.1:8250": 125,
    "https://ludora.example": 67
  }
}
)";
const ZoomMap kTwoSites{{"http://127.0.0.1:8250", 125}, {"https://ludora.example", 67}};

TEST(Zoom, CtrlWithTheWheel) {
  const struct {
    bool ctrl;
    int delta;
    WheelZoomUse zoom;
  } rows[] = {
      {true, 120, {true, 1}}, {true, 15, {true, 1}},  {true, -120, {true, -1}},
      {true, 0, {true, 0}},   {false, 120, {}},       {false, -120, {}},
  };
  // Only the sign of the delta counts: 15 gives one step just as 120 does. Ctrl with a delta of 0
  // still differs from a wheel without Ctrl, which gives the default value.
  for (const auto& row : rows) EXPECT_EQ(wheel_zoom(row.ctrl, row.delta), row.zoom) << row.ctrl << " " << row.delta;
}

TEST(ZoomFile, ExactLayoutReadBack) {
  EXPECT_EQ(encode_zoom(kTwoSites), kTwoSitesText);
  EXPECT_EQ(encode_zoom({}), "{\n  \"version\": 1,\n  \"origins\": {}\n}\n");
  EXPECT_EQ(decode_zoom(kTwoSitesText), kTwoSites);
  EXPECT_EQ(decode_zoom(encode_zoom({})), ZoomMap{});
}

TEST(ZoomFile, RefusesEverythingElse) {
  const char* bad[] = {
      "",
      "[]",
      "\xEF\xBB\xBF{\"version\": 1, \"origins\": {}}",
      R"({"version": 2, "origins": {}})",
      R"({"version": 1})",
      R"({"version": 1, "origins": {}, "more": 1})",
      R"({"version": 1, "origins": {}, "version": 1})",
      R"({"version": "1", "origins": {}})",
      R"({"version": 1, "origins": []})",
      R"({"version": 1, "origins": {"http://a.example": 120}})",    // not a step
      R"({"version": 1, "origins": {"http://a.example": 100}})",    // never written
      R"({"version": 1, "origins": {"http://a.example": 1.25}})",   // percent, not a factor
      R"({"version": 1, "origins": {"http://a.example": -125}})",
      R"({"version": 1, "origins": {"http://a.example": "125"}})",
      R"({"version": 1, "origins": {"http://a.example/": 125}})",   // not the origin's form
      R"({"version": 1, "origins": {"HTTP://A.example": 125}})",
      R"({"version": 1, "origins": {"app://localhost": 125}})",
      R"({"version": 1, "origins": {"http://a.example": 125, "http://a.example": 150}})",
      R"({"version": 1, "origins": {}} x)",
  };
  // One bad entry refuses the whole text instead of being skipped. The result is nullopt, not an
  // empty map, which is what a valid text without origins gives.
  for (const char* text : bad) EXPECT_EQ(decode_zoom(text), std::nullopt) << text;
}

TEST(ZoomFile, AnUnreadableFileCountsAsNone) {
  TempFolder folder;
  const auto file = folder.path / std::string(kZoomFileName);
  EXPECT_TRUE(load_zoom(file).empty());
  write_text(file, kTwoSitesText);
  EXPECT_EQ(load_zoom(file), kTwoSites);
  write_text(file, "junk");
  EXPECT_TRUE(load_zoom(file).empty());
  std::string huge = kTwoSitesText;
  // JSON allows trailing spaces, so the text stays well formed and its size, one byte over the
  // limit, is the reason for the empty result.
  huge.resize(kMaxZoomFileBytes + 1, ' ');
  write_text(file, huge);
  EXPECT_TRUE(load_zoom(file).empty());
  std::filesystem::remove(file);
  // Opening a FIFO for reading normally blocks until a writer comes, so a plain open would hang
  // here. ASSERT is needed because without the FIFO the next check would pass merely for a missing
  // file.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_TRUE(load_zoom(file).empty());  // never waited on
  std::filesystem::remove(file);
  write_text(file, kTwoSitesText);
  // Loading also removes a sibling named like the file plus a suffix, as the folder's listing
  // below shows.
  write_text(folder.path / (std::string(kZoomFileName) + ".a1B2c3"), "half");
  EXPECT_EQ(load_zoom(file), kTwoSites);
  EXPECT_EQ(test_support::names_in(folder.path), (std::set<std::string>{std::string(kZoomFileName)}));
}

}  // namespace
}  // namespace oru::window_behaviour
