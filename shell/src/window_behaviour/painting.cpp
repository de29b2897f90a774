#include "window_behaviour/painting.h"

#include <algorithm>

namespace oru::window_behaviour {

Painting painting_for(const Display& display,
                      const std::function<std::optional<std::string>(std::string_view)>& environment) {
  for (std::string_view chosen : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND"}) {
    const auto value = environment(chosen);
    if (value && !value->empty()) return Painting::EngineDefault;
  }
  if (display.platform != "xcb") return Painting::EngineDefault;
  const bool gpu_can_draw = std::ranges::any_of(display.x_extensions, [](const std::string& name) {
    return std::ranges::find(kDirectRenderingExtensions, name) != std::end(kDirectRenderingExtensions);
  });
  return gpu_can_draw ? Painting::EngineDefault : Painting::Software;
}

}  // namespace oru::window_behaviour
