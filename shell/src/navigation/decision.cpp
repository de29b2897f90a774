#include "navigation/decision.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "navigation/local_origin.h"
#include "navigation/classify.h"
#include "navigation/load_failure.h"
#include "navigation/stopped_page.h"

namespace oru::navigation {

namespace {

// What a frame inside a page may load: what the engine shows itself. Any other scheme
// would have the engine start another program, which only the top-level frame may ask for.
constexpr std::array<std::string_view, 6> kFrameSchemes = {"http", "https", navigation::kLocalScheme, "about", "data", "blob"};

// The stopped page's "load again" goes to the page it names: only to a site page. Any page may
// open the stopped page; one that names anything else shows it naming nothing (the start page).
std::optional<Action> stopped_page_off_site(const url::Url& address, const url::Url& site) {
  const std::string text = url::href(address);
  if (!is_stopped_page(text)) return std::nullopt;
  const std::string naming_nothing = stopped_page_address("");
  if (text == naming_nothing) return std::nullopt;
  if (const auto named = stopped_page_named_page(text)) {
    const url::ParseResult page = url::parse(*named);
    if (page && classify_link(*page, site) == LinkClass::Site) return std::nullopt;
  }
  return Action{ActionKind::LoadInMainWindow, *url::parse(naming_nothing)};
}

Action top_level_navigation(const url::Url& address, const url::Url& site) {
  switch (classify_link(address, site)) {
    case LinkClass::Local:
      if (auto instead = stopped_page_off_site(address, site)) return *instead;
      return {ActionKind::Allow};
    case LinkClass::Site: return {ActionKind::Allow};
    case LinkClass::External: return {ActionKind::HandToOpener, address};
    case LinkClass::Blocked: break;
  }
  return {ActionKind::Cancel};
}

Action frame_navigation(const url::Url& address) {
  const bool shown_by_engine = std::ranges::find(kFrameSchemes, address.scheme) != kFrameSchemes.end();
  return {shown_by_engine ? ActionKind::Allow : ActionKind::Cancel};
}

// Never a second window: a site page goes to the main window, an external address to the
// system. A site page's own document may ask by itself, as it may navigate by itself; anything
// else (a frame of another origin, a local page) only while the user asks.
Action new_window(const EngineReport& report, const url::Url& address, const url::Url& site) {
  const bool site_document =
      report.top_level_opener && classify_link(*report.top_level_opener, site) == LinkClass::Site;
  if (!report.user_initiated && !site_document) return {ActionKind::Cancel};
  switch (classify_link(address, site)) {
    case LinkClass::Site: return {ActionKind::LoadInMainWindow, address};
    case LinkClass::External: return {ActionKind::HandToOpener, address};
    case LinkClass::Local:
    case LinkClass::Blocked: break;
  }
  return {ActionKind::Cancel};
}

// A history entry is a navigation too: it goes only where the top level may go, and a refused
// entry is neither loaded nor handed to another program.
Action history_move(const url::Url& address, const url::Url& site) {
  return {top_level_navigation(address, site).kind == ActionKind::Allow ? ActionKind::Allow : ActionKind::Cancel};
}

// What the top-level frame shows is judged as a navigation after the fact (the engine shows
// about: documents without asking): an allowed one is the page to come back to, a refused one
// gives way to the page it replaced, and nothing is handed over once it is shown.
Action address_shown(const url::Url& address, const url::Url& site) {
  if (top_level_navigation(address, site).kind == ActionKind::Allow) return {ActionKind::KeepAsPreviousPage, address};
  return {ActionKind::LoadPreviousPageAgain};
}

}  // namespace

Action decide_navigation(const EngineReport& report, const url::Url& site) {
  if (report.event == EngineEvent::LoadFailed)
    return failed_load(report.address, report.main_frame, report.load_error, site);
  // An address our parser cannot read is judged by nobody: it must not slip past.
  if (!report.address) {
    return {report.event == EngineEvent::AddressShown ? ActionKind::LoadPreviousPageAgain : ActionKind::Cancel};
  }
  const url::Url& address = *report.address;
  switch (report.event) {
    case EngineEvent::Navigation:
      return report.main_frame ? top_level_navigation(address, site) : frame_navigation(address);
    case EngineEvent::NewWindow: return new_window(report, address, site);
    case EngineEvent::HistoryMove: return history_move(address, site);
    case EngineEvent::AddressShown: return address_shown(address, site);
    case EngineEvent::LoadFailed: break;  // judged above, whether the address parses or not
  }
  return {ActionKind::Cancel};
}

}  // namespace oru::navigation
