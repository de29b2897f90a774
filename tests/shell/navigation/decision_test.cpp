#include "navigation/decision.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../support/parsed_url.h"

namespace oru::navigation {
namespace {

using test_support::parsed;

// Ways the engine reports an address.
enum class Report {
  TopLevel,        // a navigation of the top-level frame
  Frame,           // a navigation of a frame inside the page
  UserNewWindow,   // a new window that the user's click or key asked for
  ScriptNewWindow, // a new window that a script asked for by itself (a frame, or a link a script clicked)
  SitePageOpens,   // a new window that a site page's own document asked for by itself (window.open)
  LocalPageOpens,  // the same from a local page's document
  OtherPageOpens,  // the same from a top-level document of another origin (the site's host on http)
  HistoryMove,     // the user's move to a history entry
  Shown,           // the top-level frame shows the address
};

constexpr const char* kReportNames[] = {"top level", "frame", "user's new window", "script's new window",
                                        "site page's new window", "local page's new window",
                                        "other page's new window", "history move", "shown"};

struct Case {
  Report report;
  std::optional<std::string_view> address;  // none: the engine's address does not parse
  ActionKind action;
  std::string_view handed_over = {};  // the address of HandToOpener, LoadInMainWindow and KeepAsPreviousPage, serialised
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << kReportNames[static_cast<int>(c.report)] << " " << (c.address ? *c.address : "<unparseable>");
}

EngineReport engine_report(const Case& c) {
  EngineReport r;
  if (c.address) r.address = parsed(*c.address);
  switch (c.report) {
    case Report::TopLevel: break;
    case Report::Frame: r.main_frame = false; break;
    case Report::UserNewWindow:
      r.event = EngineEvent::NewWindow;
      r.user_initiated = true;
      break;
    case Report::ScriptNewWindow: r.event = EngineEvent::NewWindow; break;
    case Report::SitePageOpens:
      r.event = EngineEvent::NewWindow;
      r.top_level_opener = parsed("https://ludora.example");
      break;
    case Report::LocalPageOpens:
      r.event = EngineEvent::NewWindow;
      r.top_level_opener = parsed("app://localhost");
      break;
    case Report::OtherPageOpens:
      r.event = EngineEvent::NewWindow;
      r.top_level_opener = parsed("http://ludora.example");
      break;
    case Report::HistoryMove: r.event = EngineEvent::HistoryMove; break;
    case Report::Shown: r.event = EngineEvent::AddressShown; break;
  }
  return r;
}

using enum ActionKind;
using enum Report;

// Against a site address of the form https://host/.
const Case kCases[] = {
    // Top level: local content and the site are shown.
    {TopLevel, "app://localhost/", Allow},
    {TopLevel, "app://localhost/index.html?retry=1", Allow},
    {TopLevel, "https://ludora.example/games", Allow},
    {TopLevel, "https://LUDORA.example:443", Allow},
    {TopLevel, "blob:https://ludora.example/5d3c", Allow},
    // Elsewhere on the web, the site's interface, mail and telephone: the system's handler, normalised.
    {TopLevel, "https://ludora.example/api/login", HandToOpener, "https://ludora.example/api/login"},
    {TopLevel, "http://ludora.example", HandToOpener, "http://ludora.example/"},
    {TopLevel, "HTTP://Other.EXAMPLE:80/a b?q=1#top", HandToOpener, "http://other.example/a%20b?q=1#top"},
    {TopLevel, "https://ludora.example:8443/", HandToOpener, "https://ludora.example:8443/"},
    {TopLevel, "mailto:team@ludora.example", HandToOpener, "mailto:team@ludora.example"},
    {TopLevel, "tel:+10000000000", HandToOpener, "tel:+10000000000"},
    // Everything else, and other engines' form of the local origin, goes nowhere.
    {TopLevel, "http://app.localhost:8080/x", Cancel},
    {TopLevel, "https://app.localhost/", Cancel},
    {TopLevel, "app://other.host/", Cancel},
    {TopLevel, "about:blank", Cancel},
    {TopLevel, "data:text/html,<p>x</p>", Cancel},
    {TopLevel, "javascript:alert(1)", Cancel},
    {TopLevel, "file:///etc/passwd", Cancel},
    {TopLevel, "ftp://ludora.example/", Cancel},
    {TopLevel, "wss://ludora.example/", Cancel},
    {TopLevel, "sms:+10000000000", Cancel},
    {TopLevel, "intent://scan/#Intent;scheme=zxing;end", Cancel},
    {TopLevel, "blob:https://other.example/5d3c", Cancel},
    {TopLevel, std::nullopt, Cancel},

    // The stopped page's "load again" goes only to a site page: one naming anything else (or in
    // a form other than the program's, which the page might read otherwise) names nothing.
    {TopLevel, "app://localhost/stopped.html", Allow},
    {TopLevel, "app://localhost/stopped.html?page=https%3A%2F%2Fludora.example%2Fgame%3Fid%3D7", Allow},
    {TopLevel, "app://localhost/stopped.html?page=https%3A%2F%2Fother.example%2F", LoadInMainWindow,
     "app://localhost/stopped.html"},
    {TopLevel, "app://localhost/stopped.html?page=https%3A%2F%2Fludora.example%2Fapi%2Flogin", LoadInMainWindow,
     "app://localhost/stopped.html"},
    {TopLevel, "app://localhost/stopped.html?page=mailto%3Ateam%40ludora.example", LoadInMainWindow,
     "app://localhost/stopped.html"},
    {TopLevel, "app://localhost/stopped.html?page=app%3A%2F%2Flocalhost%2F", LoadInMainWindow,
     "app://localhost/stopped.html"},
    {TopLevel, "app://localhost/stopped.html?page=https://ludora.example/", LoadInMainWindow,
     "app://localhost/stopped.html"},
    {TopLevel, "app://localhost/stopped.html?page=https%3A%2F%2Fludora.example%2F&page=https%3A%2F%2Fother.example%2F",
     LoadInMainWindow, "app://localhost/stopped.html"},
    {TopLevel, "app://localhost/stopped.html?x=1&page=https%3A%2F%2Fludora.example%2F", LoadInMainWindow,
     "app://localhost/stopped.html"},
    {TopLevel, "app://localhost/stopped.html#https://other.example/", LoadInMainWindow, "app://localhost/stopped.html"},

    // Frames load what the engine shows itself, whatever its origin, and never start a program.
    {Frame, "https://other.example/inner", Allow},
    {Frame, "http://ludora.example/", Allow},
    {Frame, "app://localhost/", Allow},
    {Frame, "about:blank", Allow},
    {Frame, "about:srcdoc", Allow},
    {Frame, "data:text/html,<p>x</p>", Allow},
    {Frame, "blob:https://other.example/5d3c", Allow},
    {Frame, "mailto:frame@ludora.example", Cancel},
    {Frame, "tel:+10000000000", Cancel},
    {Frame, "sms:+10000000000", Cancel},
    {Frame, "file:///etc/passwd", Cancel},
    {Frame, "javascript:alert(1)", Cancel},
    {Frame, "ws://ludora.example/", Cancel},
    {Frame, "ftp://ludora.example/", Cancel},
    {Frame, std::nullopt, Cancel},

    // New windows never open: a site page loads in the main window, an external address goes to
    // the system's handler; the rest goes nowhere.
    {UserNewWindow, "https://ludora.example/games", LoadInMainWindow, "https://ludora.example/games"},
    {UserNewWindow, "https://LUDORA.example:443", LoadInMainWindow, "https://ludora.example/"},
    {UserNewWindow, "blob:https://ludora.example/5d3c", LoadInMainWindow, "blob:https://ludora.example/5d3c"},
    {UserNewWindow, "https://ludora.example/api/login", HandToOpener, "https://ludora.example/api/login"},
    {UserNewWindow, "https://other.example/", HandToOpener, "https://other.example/"},
    {UserNewWindow, "MAILTO:team@ludora.example", HandToOpener, "mailto:team@ludora.example"},
    {UserNewWindow, "tel:+10000000000", HandToOpener, "tel:+10000000000"},
    {UserNewWindow, "app://localhost/", Cancel},
    {UserNewWindow, "http://app.localhost/", Cancel},
    {UserNewWindow, "about:blank", Cancel},
    {UserNewWindow, "data:text/html,x", Cancel},
    {UserNewWindow, "file:///etc/hostname", Cancel},
    {UserNewWindow, "sms:+10000000000", Cancel},
    {UserNewWindow, std::nullopt, Cancel},
    // ... and only when the user asked: a script alone opens nothing.
    {ScriptNewWindow, "https://ludora.example/games", Cancel},
    {ScriptNewWindow, "https://other.example/", Cancel},
    {ScriptNewWindow, "mailto:team@ludora.example", Cancel},
    {ScriptNewWindow, "app://localhost/", Cancel},
    // A site page's own document needs no gesture: the same rule as for the user's request.
    {SitePageOpens, "https://ludora.example/games?table=7", LoadInMainWindow, "https://ludora.example/games?table=7"},
    {SitePageOpens, "https://ludora.example/api/login", HandToOpener, "https://ludora.example/api/login"},
    {SitePageOpens, "https://other.example/", HandToOpener, "https://other.example/"},
    {SitePageOpens, "mailto:team@ludora.example", HandToOpener, "mailto:team@ludora.example"},
    {SitePageOpens, "app://localhost/", Cancel},
    {SitePageOpens, "about:blank", Cancel},
    {SitePageOpens, "javascript:alert(1)", Cancel},
    {SitePageOpens, std::nullopt, Cancel},
    // Any other document: nothing without the user.
    {LocalPageOpens, "https://ludora.example/games", Cancel},
    {LocalPageOpens, "https://other.example/", Cancel},
    {OtherPageOpens, "https://ludora.example/games", Cancel},
    {OtherPageOpens, "https://other.example/", Cancel},

    // History entries go where the top level may go; the rest are neither loaded nor handed over.
    {HistoryMove, "app://localhost/index.html", Allow},
    {HistoryMove, "https://ludora.example/games#table", Allow},
    {HistoryMove, "https://other.example/", Cancel},
    {HistoryMove, "https://ludora.example/api/login", Cancel},
    {HistoryMove, "mailto:team@ludora.example", Cancel},
    {HistoryMove, "about:blank", Cancel},
    {HistoryMove, "data:text/html,x", Cancel},
    {HistoryMove, std::nullopt, Cancel},
    {HistoryMove, "app://localhost/stopped.html?page=https%3A%2F%2Fother.example%2F", Cancel},

    // What the top level shows: local pages and the site's are the pages to come back to; anything
    // else (about: documents commit without asking) is refused after the fact and the page it
    // replaced comes back, without handing anything over.
    {Shown, "app://localhost/", KeepAsPreviousPage, "app://localhost/"},
    {Shown, "https://LUDORA.example/games?table=3", KeepAsPreviousPage, "https://ludora.example/games?table=3"},
    {Shown, "about:blank", LoadPreviousPageAgain},
    {Shown, "app://localhost/stopped.html?page=https%3A%2F%2Fother.example%2F", LoadPreviousPageAgain},
    {Shown, "about:blank#x", LoadPreviousPageAgain},
    {Shown, "about:srcdoc", LoadPreviousPageAgain},
    {Shown, "https://other.example/", LoadPreviousPageAgain},
    {Shown, "https://ludora.example/api/login", LoadPreviousPageAgain},
    {Shown, "data:text/html,<p>x</p>", LoadPreviousPageAgain},
    {Shown, "http://app.localhost/", LoadPreviousPageAgain},
    {Shown, std::nullopt, LoadPreviousPageAgain},
};

class NavigationDecision : public ::testing::TestWithParam<Case> {};

TEST_P(NavigationDecision, GivesTheActionOfTheRule) {
  const Case& c = GetParam();
  const Action action = decide_navigation(engine_report(c), parsed("https://ludora.example/"));
  EXPECT_EQ(action.kind, c.action);
  if (c.action == HandToOpener || c.action == LoadInMainWindow || c.action == KeepAsPreviousPage)
    EXPECT_EQ(url::href(action.address), c.handed_over);
}

INSTANTIATE_TEST_SUITE_P(EveryRule, NavigationDecision, ::testing::ValuesIn(kCases));

// The site's own scheme decides: with a plain-http site, its https form is elsewhere on the web.
TEST(NavigationDecisionSiteScheme, PlainHttpSiteTreatsHttpsAsElsewhere) {
  const url::Url http_site = parsed("http://127.0.0.1:8157/");
  const auto top_level = [&](std::string_view address) {
    return decide_navigation({EngineEvent::Navigation, parsed(address)}, http_site).kind;
  };
  EXPECT_EQ(top_level("http://127.0.0.1:8157/lobby"), Allow);
  EXPECT_EQ(top_level("https://127.0.0.1:8157/"), HandToOpener);
  EXPECT_EQ(top_level("http://localhost:8157/"), HandToOpener);
}

}  // namespace
}  // namespace oru::navigation
