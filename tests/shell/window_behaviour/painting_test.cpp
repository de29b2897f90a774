#include "window_behaviour/painting.h"

#include <gtest/gtest.h>

#include <map>

namespace oru::window_behaviour {
namespace {

struct Case {
  const char* name;
  Display display;
  std::map<std::string, std::string, std::less<>> environment;
  Painting painting;
};

const Case kCases[] = {
    {"VirtualXServerWithoutDirectRendering", {"xcb", {"GLX", "RANDR", "XTEST"}}, {}, Painting::Software},
    {"XServerWithNoExtensionsAtAll", {"xcb", {}}, {}, Painting::Software},
    {"MesaDri3", {"xcb", {"GLX", "DRI3"}}, {}, Painting::EngineDefault},
    {"MesaDri2Only", {"xcb", {"DRI2"}}, {}, Painting::EngineDefault},
    {"NvidiaGlx", {"xcb", {"GLX", "NV-GLX"}}, {}, Painting::EngineDefault},
    {"ExtensionNamesAreExact", {"xcb", {"dri3", "DRI3X"}}, {}, Painting::Software},
    {"WaylandKeepsTheDefault", {"wayland", {}}, {}, Painting::EngineDefault},
    {"WindowsKeepsTheDefault", {"windows", {}}, {}, Painting::EngineDefault},
    {"UsersQuickBackendIsLeftToQt", {"xcb", {}}, {{"QT_QUICK_BACKEND", "rhi"}}, Painting::EngineDefault},
    {"UsersRhiBackendIsLeftToQt", {"xcb", {}}, {{"QSG_RHI_BACKEND", "opengl"}}, Painting::EngineDefault},
    {"AnEmptyChoiceIsNoChoice", {"xcb", {}}, {{"QT_QUICK_BACKEND", ""}}, Painting::Software},
};

class PaintingFor : public ::testing::TestWithParam<Case> {};

TEST_P(PaintingFor, SoftwareOnlyWhereNoGpuCanDrawForTheDisplay) {
  const Case& c = GetParam();
  auto environment = [&](std::string_view name) -> std::optional<std::string> {
    auto it = c.environment.find(name);
    if (it == c.environment.end()) return std::nullopt;
    return it->second;
  };
  EXPECT_EQ(painting_for(c.display, environment), c.painting);
}

INSTANTIATE_TEST_SUITE_P(Displays, PaintingFor, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oru::window_behaviour
