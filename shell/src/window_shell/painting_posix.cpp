// How the window paints: on an X server that no GPU draws for, in software.
#include <QApplication>
#include <QQuickWindow>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <cstdlib>
#include <xcb/xcb.h>

#include "window_behaviour/painting.h"
#include "window_shell/page_scripts.h"
#include "window_shell/platform.h"

namespace oru::shell {

namespace {

// One round trip for all the names.
std::vector<std::string> direct_rendering_extensions(xcb_connection_t* connection) {
  std::vector<xcb_query_extension_cookie_t> asked;
  for (std::string_view name : window_behaviour::kDirectRenderingExtensions)
    asked.push_back(xcb_query_extension(connection, static_cast<std::uint16_t>(name.size()), name.data()));
  std::vector<std::string> present;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, asked[i], nullptr);
    if (reply && reply->present) present.emplace_back(window_behaviour::kDirectRenderingExtensions[i]);
    std::free(reply);
  }
  return present;
}

}  // namespace

window_behaviour::Painting choose_painting(QApplication& app) {
  window_behaviour::Display display{QGuiApplication::platformName().toStdString(), {}};
  // Other platforms may offer the X11 interface too (the offscreen one, without a connection).
  auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
  if (display.platform == "xcb" && x11 && x11->connection())
    display.x_extensions = direct_rendering_extensions(x11->connection());
  return window_behaviour::painting_for(display, std::getenv("QT_QUICK_BACKEND"), std::getenv("QSG_RHI_BACKEND"));
}

// After the engine's context: told of Qt's software renderer at its creation, the engine would
// turn its graphics thread off altogether, and a 2D canvas without it asks the browser for it
// again at every drawImage (a few hundred round trips a frame on a card game).
void paint_views(window_behaviour::Painting painting, QWebEngineProfile& profile) {
  if (painting != window_behaviour::Painting::Software) return;
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  // The software canvas draws a sprite of a sheet far slower than a whole image; every frame of
  // every page gets the script that hands it whole images (a GPU's canvas needs none).
  QWebEngineScript script;
  script.setName(QStringLiteral("ludora-canvas-sub-images"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(true);
  script.setSourceCode(page_script(page_scripts::File::CanvasSubImages));
  profile.scripts()->insert(script);
}

}  // namespace oru::shell
