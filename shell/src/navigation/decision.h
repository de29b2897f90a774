#pragma once
// What becomes of each address the web view reports: one pure decision over what the
// engine says, returned as an action that the window shell carries out.
#include <optional>

#include "url/url.h"

namespace oru::navigation {

enum class EngineEvent {
  Navigation,    // a frame is about to navigate
  NewWindow,     // a page asks for a new window
  HistoryMove,   // the user asks the top-level frame to go to the history entry at `address`
  AddressShown,  // the top-level frame shows `address`: a document committed there (about:
                 // documents commit without asking first), or a load the program started
  LoadFailed,    // a load of `address` failed for the reason in `load_error`
};

// Why the engine says a load failed.
struct LoadError {
  enum class Kind {
    Network,     // `code` is the engine's network error number (Chromium's net error list)
    HttpStatus,  // the server answered; `code` is the answer's HTTP status
  };
  Kind kind = Kind::Network;
  int code = 0;
};

struct EngineReport {
  EngineEvent event = EngineEvent::Navigation;
  std::optional<url::Url> address;  // none: the engine's address does not parse
  bool main_frame = true;           // navigations and failed loads: the top-level frame, not a frame inside the page
  bool user_initiated = false;      // new-window requests: a click or key press of the user asked for it
  // New-window requests that the top-level document made itself (window.open): its origin. The
  // engine's own requests come from frames and from links, whose origin it does not say.
  std::optional<url::Url> top_level_opener;
  LoadError load_error;             // failed loads only
};

enum class ActionKind {
  Allow,                  // let the navigation proceed
  Cancel,                 // stop it (a new window is never opened in any case)
  HandToOpener,           // stop it and hand `address` to the system's default handler
  LoadInMainWindow,       // stop it and load `address` in the main window instead
  KeepAsPreviousPage,     // the shown document stands; LoadPreviousPageAgain comes back to `address`
  LoadPreviousPageAgain,  // the shown document is refused: show again the page it replaced
  ShowOfflinePage,        // the offline page takes the error document's place and leads back to `address`
};

// Failed loads: Allow lets the engine's own answer show.
struct Action {
  ActionKind kind = ActionKind::Cancel;
  url::Url address;  // HandToOpener, LoadInMainWindow, KeepAsPreviousPage and ShowOfflinePage only

  friend bool operator==(const Action&, const Action&) = default;
};

// The action for `report`, judged against the site address `site`. Pure: no state and no
// effect; callable from any thread.
Action decide_navigation(const EngineReport& report, const url::Url& site);

}  // namespace oru::navigation
