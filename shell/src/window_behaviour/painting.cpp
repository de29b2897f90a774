/*
 * Picks software painting only for an X11 display that lists none of the direct rendering
 * extensions; all else keeps the engine's default.
 */
#include "window_behaviour/painting.h"

#include <algorithm>

namespace oru::window_behaviour {

Painting painting_for(const Display& display, const char* quick_backend, const char* rhi_backend) {
  // An empty value counts as unset; a non-empty one in either settles it before the display is
  // looked at.
  for (const char* chosen : {quick_backend, rhi_backend})
    if (chosen && *chosen) return Painting::EngineDefault;
  if (display.platform != "xcb") return Painting::EngineDefault;
  const bool gpu_can_draw = std::ranges::any_of(display.x_extensions, [](const std::string& name) {
    return std::ranges::find(kDirectRenderingExtensions, name) != std::end(kDirectRenderingExtensions);
  });
  return gpu_can_draw ? Painting::EngineDefault : Painting::Software;
}

}  // namespace oru::window_behaviour
