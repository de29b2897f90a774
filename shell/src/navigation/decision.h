#pragma once
// What becomes of each address the web view reports: one pure decision over what the
// engine says, returned as an action that the window shell carries out.
#include <optional>

#include "url/url.h"

namespace oru::navigation {

enum class EngineEvent {
  Navigation,              // a frame is about to navigate
  NewWindow,               // a page asks for a new window
  CommittedAboutDocument,  // the top-level frame committed an about: document without asking first
};

struct EngineReport {
  EngineEvent event = EngineEvent::Navigation;
  std::optional<url::Url> address;  // none: the engine's address does not parse
  bool main_frame = true;           // navigations: the top-level frame, not a frame inside the page
  bool user_initiated = false;      // new-window requests: a click or key press of the user asked for it
};

enum class ActionKind {
  Allow,                  // let the navigation proceed
  Cancel,                 // stop it (a new window is never opened in any case)
  HandToOpener,           // stop it and hand `address` to the system's default handler
  LoadInMainWindow,       // stop it and load `address` in the main window instead
  LoadPreviousPageAgain,  // the committed document is refused: show again the page it replaced
};

struct Action {
  ActionKind kind = ActionKind::Cancel;
  url::Url address;  // HandToOpener and LoadInMainWindow only

  friend bool operator==(const Action&, const Action&) = default;
};

// The action for `report`, judged against the site address `site`. Pure: no state and no
// effect; callable from any thread.
Action decide_navigation(const EngineReport& report, const url::Url& site);

}  // namespace oru::navigation
