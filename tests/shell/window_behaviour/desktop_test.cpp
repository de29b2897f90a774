/*
 * Fixes how window start-up and activation depend on the name of the Qt platform plugin. The
 * functions under test take that name as a plain string and return values, so the answers for
 * Wayland, X11 and Windows are compared without opening a window. Both "wayland" and "wayland-egl"
 * are tried, because both must count as Wayland. The last test covers the message that ends an X11
 * startup sequence.
 */
#include "window_behaviour/desktop.h"

#include <gtest/gtest.h>

namespace oru::window_behaviour {
namespace {

// The id itself ends in ".desktop", so on Wayland the ending is doubled: after Qt cuts one,
// "com.oru.desktop" is left. The other platforms get the id unchanged.
TEST(DesktopFileName, NamesTheEntryOnWaylandWhereQtCutsTheEnding) {
  EXPECT_EQ(desktop_file_name_for("wayland", "com.oru.desktop"), "com.oru.desktop.desktop");
  EXPECT_EQ(desktop_file_name_for("wayland-egl", "com.oru.desktop"), "com.oru.desktop.desktop");
  EXPECT_EQ(desktop_file_name_for("xcb", "com.oru.desktop"), "com.oru.desktop");
  EXPECT_EQ(desktop_file_name_for("windows", "com.oru.desktop"), "com.oru.desktop");
}

TEST(WindowPositions, KnownEverywhereButOnWayland) {
  EXPECT_FALSE(window_positions_known("wayland"));
  EXPECT_FALSE(window_positions_known("wayland-egl"));
  EXPECT_TRUE(window_positions_known("xcb"));
  EXPECT_TRUE(window_positions_known("windows"));
}

struct Case {
  const char* name;
  const char* platform;
  const char* token;
  Activation::Kind kind;
  std::uint32_t user_time = 0;
};

// On X11 the number after the last "_TIME" becomes the user time, so "a_TIME1_TIME42" gives 42. It
// must be a whole decimal number that fits 32 bits: "12x" and 4294967296 both give 0 instead of a
// partial or wrapped value, while the token is still used as a startup id.
const Case kCases[] = {
    {"NoTokenOnWayland", "wayland", "", Activation::Kind::Plain},
    {"WaylandTokenGoesToTheCompositor", "wayland", "a1b2-c3", Activation::Kind::XdgActivation},
    {"WaylandEglIsWayland", "wayland-egl", "a1b2-c3", Activation::Kind::XdgActivation},
    {"NoTokenOnX11", "xcb", "", Activation::Kind::Plain},
    {"StartupIdWithItsTime", "xcb", "launcher-1234-host-ludora-0_TIME987654", Activation::Kind::StartupNotification, 987654},
    {"TheLastTimePartCounts", "xcb", "a_TIME1_TIME42", Activation::Kind::StartupNotification, 42},
    {"StartupIdWithoutTime", "xcb", "kwin-startup-7", Activation::Kind::StartupNotification, 0},
    {"TimeThatIsNoNumber", "xcb", "id_TIMEnow", Activation::Kind::StartupNotification, 0},
    {"TimeWithTrailingText", "xcb", "id_TIME12x", Activation::Kind::StartupNotification, 0},
    {"TimeBeyond32Bits", "xcb", "id_TIME4294967296", Activation::Kind::StartupNotification, 0},
    {"LargestTime", "xcb", "id_TIME4294967295", Activation::Kind::StartupNotification, 4294967295u},
    {"WindowsTakesNoToken", "windows", "token", Activation::Kind::Plain},
    {"OffscreenTakesNoToken", "offscreen", "token", Activation::Kind::Plain},
};

class ActivationFor : public ::testing::TestWithParam<Case> {};

TEST_P(ActivationFor, CarriesTheTokenTheWayThePlatformTakesIt) {
  const Case& c = GetParam();
  const Activation activation = activation_for(c.platform, c.token);
  EXPECT_EQ(activation.kind, c.kind);
  // A plain activation must drop the token, even where the row passes one, as the windows and
  // offscreen rows do.
  EXPECT_EQ(activation.token, c.kind == Activation::Kind::Plain ? "" : c.token);
  EXPECT_EQ(activation.user_time, c.user_time);
}

INSTANTIATE_TEST_SUITE_P(Tokens, ActivationFor, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartupRemoveMessage, QuotesTheIdAndEscapesQuotesAndBackslashes) {
  EXPECT_EQ(startup_remove_message("launcher-1_TIME5"), R"(remove: ID="launcher-1_TIME5")");
  EXPECT_EQ(startup_remove_message(R"(a b"c\d)"), R"(remove: ID="a b\"c\\d")");
}

}  // namespace
}  // namespace oru::window_behaviour
