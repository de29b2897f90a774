#pragma once
// How the window paints its pages. Where no GPU can draw for the display (a virtual machine, a
// remote desktop, a virtual X server), OpenGL is a rasterizer on the processor, and drawing the
// page through it costs more than painting it in software: the engine then composites in
// software and Qt paints the view without OpenGL, as Chromium does on such displays.
#include <string>
#include <string_view>
#include <vector>

namespace oru::window_behaviour {

enum class Painting { EngineDefault, Software };

// X extensions through which a GPU draws for an X client: DRI3 and DRI2 (Mesa's drivers) and
// NVIDIA's own GLX.
inline constexpr std::string_view kDirectRenderingExtensions[] = {"DRI3", "DRI2", "NV-GLX"};

struct Display {
  std::string platform;                  // Qt's platform: "xcb", "wayland", "windows", …
  std::vector<std::string> x_extensions;  // extensions the X server has
};

// `quick_backend`, `rhi_backend`: QT_QUICK_BACKEND and QSG_RHI_BACKEND, null when unset; a
// user's own choice of Qt's renderer is left to Qt.
Painting painting_for(const Display& display, const char* quick_backend, const char* rhi_backend);

}  // namespace oru::window_behaviour
