#pragma once
// The keyboard between the window's panes, as browsers cycle them with F6: the page, the
// permission bar and the download strip, and the keys on the permission bar's answers.

namespace oru::window_behaviour {

enum class Pane { Page, PromptBar, DownloadStrip };

struct PanesShown {
  bool prompt_bar = false;
  bool download_strip = false;
};

// F6 (forward) and Shift+F6 (backward): page → bar → strip → page, past the panes not shown.
// From a pane that went meanwhile the cycle goes on from where that pane stood.
Pane next_pane(Pane from, PanesShown shown, bool backward);

enum class BarKey { Tab, BackTab, Enter, Space, Escape, Other };

struct BarKeyAction {
  enum class Kind {
    PassOn,  // not the bar's key
    Focus,   // the answer `answer` gets the focus
    Choose,  // the answer `answer` is given
    NotNow,  // answered "not now"; the page gets the focus back
  };
  Kind kind = Kind::PassOn;
  int answer = 0;
  friend bool operator==(const BarKeyAction&, const BarKeyAction&) = default;
};

// A key on the bar while its answer `focused` (of `answers`, in the order shown) has the focus:
// Tab and Shift+Tab go round the answers, Enter and Space give the focused one, Escape is "not
// now".
BarKeyAction bar_key(BarKey key, int focused, int answers);

// How the bar takes a key that bar_key answered with `action`: whether the key is the bar's at
// all (Tab and Shift+Tab are, also while no answer has the focus, so that they never reach the
// page), and whether it acts when the key is let go rather than pressed (Space, as a button's).
struct BarKeyTaking {
  bool claimed = false;
  bool on_release = false;
  friend bool operator==(const BarKeyTaking&, const BarKeyTaking&) = default;
};
BarKeyTaking bar_key_taking(BarKey key, const BarKeyAction& action);

}  // namespace oru::window_behaviour
