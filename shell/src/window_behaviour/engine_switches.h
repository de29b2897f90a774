#pragma once
// The switches the program gives its web engine (QTWEBENGINE_CHROMIUM_FLAGS), from what the
// session set and what the window needs.
#include <optional>
#include <string>

#include "window_behaviour/painting.h"

namespace oru::window_behaviour {

struct EngineSwitchesFor {
  std::optional<std::string> session;  // QTWEBENGINE_CHROMIUM_FLAGS as the session set it
  bool background_throttling_disabled = false;
  Painting painting = Painting::EngineDefault;
};

std::string engine_switches(const EngineSwitchesFor& in);

}  // namespace oru::window_behaviour
