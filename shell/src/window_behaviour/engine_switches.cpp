#include "window_behaviour/engine_switches.h"

namespace oru::window_behaviour {

std::string engine_switches(const EngineSwitchesFor& in) {
  // A spare renderer is kept warm for the next move to another site; the window moves once, at
  // the hand-over, and the spare started after it would idle beside the site's. Ahead of the
  // session's switches, so that a list of disabled features there still holds.
  std::string switches = "--disable-features=SpareRendererForSitePerProcess";
  if (in.session && !in.session->empty()) switches += ' ' + *in.session;
  switches += " --log-level=3";  // the engine's own log: fatal errors only
  // Each site gets a renderer of its own, as in Chromium's and WebView2's defaults: the local
  // pages that hold the bridge never share a process with the site, and the splash page's
  // renderer ends at the hand-over instead of leaving its scripts for the site's collector.
  switches += " --site-per-process";
  // Chromium slows timers and rendering of hidden or covered windows unless told not to.
  if (in.background_throttling_disabled)
    switches += " --disable-background-timer-throttling --disable-renderer-backgrounding "
                "--disable-backgrounding-occluded-windows";
  // Painting in software, the engine still keeps its graphics thread (on the processor's
  // OpenGL) but composites and rasterizes without it: a renderer then opens its channel to that
  // thread once, where without one a 2D canvas asks for it again, a round trip to the browser's
  // UI thread, at every drawImage.
  if (in.painting == Painting::Software) switches += " --disable-gpu-compositing";
  return switches;
}

}  // namespace oru::window_behaviour
