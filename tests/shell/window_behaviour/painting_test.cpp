/*
 * Checks when painting falls back to software, from the display platform, the X server's
 * extensions and the user's Qt settings.
 */
#include "window_behaviour/painting.h"

#include <gtest/gtest.h>

namespace oru::window_behaviour {
namespace {

struct Case {
  const char* name;
  Display display;
  Painting painting;
  // Null stands for an unset variable, so rows name a backend only where it matters; an empty
  // string counts as unset too.
  const char* quick_backend = nullptr;  // QT_QUICK_BACKEND
  const char* rhi_backend = nullptr;    // QSG_RHI_BACKEND
};

// On xcb, DRI2, DRI3 or NV-GLX keeps the default, while GLX alone does not. Names must match in
// full and in case. Other platforms keep the default even with no extensions listed.
const Case kCases[] = {
    {"VirtualXServerWithoutDirectRendering", {"xcb", {"GLX", "RANDR", "XTEST"}}, Painting::Software},
    {"XServerWithNoExtensionsAtAll", {"xcb", {}}, Painting::Software},
    {"MesaDri3", {"xcb", {"GLX", "DRI3"}}, Painting::EngineDefault},
    {"MesaDri2Only", {"xcb", {"DRI2"}}, Painting::EngineDefault},
    {"NvidiaGlx", {"xcb", {"GLX", "NV-GLX"}}, Painting::EngineDefault},
    {"ExtensionNamesAreExact", {"xcb", {"dri3", "DRI3X"}}, Painting::Software},
    {"WaylandKeepsTheDefault", {"wayland", {}}, Painting::EngineDefault},
    {"WindowsKeepsTheDefault", {"windows", {}}, Painting::EngineDefault},
    {"UsersQuickBackendIsLeftToQt", {"xcb", {}}, Painting::EngineDefault, "rhi"},
    {"UsersRhiBackendIsLeftToQt", {"xcb", {}}, Painting::EngineDefault, nullptr, "opengl"},
    {"AnEmptyChoiceIsNoChoice", {"xcb", {}}, Painting::Software, ""},
};

class PaintingFor : public ::testing::TestWithParam<Case> {};

TEST_P(PaintingFor, SoftwareOnlyWhereNoGpuCanDrawForTheDisplay) {
  const Case& c = GetParam();
  // Either backend setting, if not empty, overrides the check of extensions.
  EXPECT_EQ(painting_for(c.display, c.quick_backend, c.rhi_backend), c.painting);
}

INSTANTIATE_TEST_SUITE_P(Displays, PaintingFor, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oru::window_behaviour
