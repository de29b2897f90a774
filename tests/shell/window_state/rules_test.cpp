/*
 * Checks how a window's state is saved and restored, with a FakeWindow that logs operations and
 * can fail by name. The Keeper fixture joins a KeeperState, which holds records by window label,
 * with the fake and the WindowOps made from it. Applying goes from the record to the window, and
 * the tests compare the logged calls; the event handlers and refresh_state go from the window to
 * the record. KeeperState also carries knowledge from one event to the next, such as the last
 * normal place, so the order of events matters and table tests must reset what they share.
 */
#include "window_state/rules.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fake_window.h"

namespace oru::window_state {
namespace {

using testing::FakeWindow;
using testing::operation_error;
using testing::outcome_text;
using testing::query_error;
using Calls = std::vector<std::string>;

// A saved record on the fake's monitor whose previous place differs from its place.
const WindowRecord kSaved{1000, 700, 50, 60, 10, 20, false, true, true, false};

// The record is taken by value, so constants such as kSaved stay as they are. The change is a
// plain function pointer, which means that only lambdas without captures can be passed.
WindowRecord with(WindowRecord record, void (*change)(WindowRecord&)) {
  change(record);
  return record;
}

// The order of the members matters: ops is built from window and its functions hold a pointer to
// it, so window must be declared first. Most fields of the fake are read at each call, but
// position_known is copied when ops() runs, so a test that changes it must make ops again.
struct Keeper : ::testing::Test {
  KeeperState state;
  FakeWindow window;
  WindowOps ops = window.ops();

  // at() throws when the record is missing, where [] would quietly create a default one and hide
  // the loss.
  WindowRecord& record() { return state.record_map.at("main"); }

  // Applies `saved` for `flags`, which succeeds with `calls` made on the window and `kept` in the record.
  void expect_applied(const WindowRecord& saved, StateMask flags, const std::vector<std::string>& calls,
                      const WindowRecord& kept) {
    // The cases of a table share one window, so the log must be emptied or the calls of earlier
    // cases would be compared too.
    window.calls.clear();
    state.record_map = {{"main", saved}};
    EXPECT_EQ(outcome_text(apply_saved_state(state, ops, flags)), "ok");
    EXPECT_EQ(window.calls, calls);
    // The record is checked as well as the window because an apply may write a corrected size and
    // place back into it.
    EXPECT_EQ(record(), kept);
  }
};

// WindowRecord literals in these tables read width, height, x, y, prev_x, prev_y, and then the
// flags maximized, visible, decorated and fullscreen.
struct ApplyCase {
  const char* name;
  WindowRecord saved;
  StateMask flags;
  Calls calls;
};

// The steps run in a fixed order: decorations, position, size, maximising, full screen, then
// showing and focus. A maximised window is first put at prev_x, prev_y, here 10,20, the place it
// returns to, and not at x, y. Whether the position is applied at all is still decided by x, y
// lying on a monitor, so x = -9000 leaves out the move although 10,20 would be on one.
TEST_F(Keeper, AppliesSavedRecordInOrder) {
  const std::vector<ApplyCase> cases = {
      {"ordinary record", with(kSaved, [](WindowRecord& r) { r.decorated = false; }), kProgramStateFlags,
       {"set_decorations false", "set_outer_position 50,60", "set_inner_size 1000x700", "set_fullscreen false"}},
      {"maximised: placed at the previous place, sized, then maximised",
       with(kSaved, [](WindowRecord& r) { r.maximized = true; }), kProgramStateFlags,
       {"set_decorations true", "set_outer_position 10,20", "set_inner_size 1000x700", "maximize",
        "set_fullscreen false"}},
      {"full screen", with(kSaved, [](WindowRecord& r) { r.fullscreen = true; }), kProgramStateFlags,
       {"set_decorations true", "set_outer_position 50,60", "set_inner_size 1000x700", "set_fullscreen true"}},
      {"on no monitor: position unchanged, the rest applied",
       with(kSaved, [](WindowRecord& r) { r.x = 5000, r.y = 5000, r.maximized = true, r.fullscreen = true; }),
       kProgramStateFlags, {"set_decorations true", "set_inner_size 1000x700", "maximize", "set_fullscreen true"}},
      {"maximised: the monitor test uses x and y, not the previous place",
       with(kSaved, [](WindowRecord& r) { r.x = -9000, r.maximized = true; }), StateMask::Position, {}},
      {"hidden at exit, every flag: not shown", with(kSaved, [](WindowRecord& r) { r.visible = false; }),
       StateMask::All,
       {"set_decorations true", "set_outer_position 50,60", "set_inner_size 1000x700", "set_fullscreen false"}},
      {"visible, every flag: shown and focused", kSaved, StateMask::All,
       {"set_decorations true", "set_outer_position 50,60", "set_inner_size 1000x700", "set_fullscreen false",
        "show", "set_focus"}},
      {"size only", kSaved, StateMask::Size, {"set_inner_size 1000x700"}},
      {"maximised, maximised flag only", with(kSaved, [](WindowRecord& r) { r.maximized = true; }),
       StateMask::Maximized, {"maximize"}},
      {"no flags", kSaved, StateMask{0}, {}},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The saved record is also the expected one: these sizes fit the fake's monitor and its
    // minimum is 0 x 0, so nothing is corrected.
    expect_applied(c.saved, c.flags, c.calls, c.saved);
  }
}

struct BoundCase {
  const char* name;
  WindowRecord saved;
  StateMask flags;
  Calls calls;
  WindowRecord kept;  // the record after the apply
};

// A restored size is cut to the work area of the monitor that holds the saved place, or of the
// first monitor when none does. The place moves with it: a thousand million pixels at x = 2000
// become 1280 at 1920, the second monitor's whole width. No frame margins are subtracted here,
// hence 1920 x 1040 and not less. With the position flag alone the size is neither applied nor
// corrected.
TEST_F(Keeper, RestoredSizeIsBoundedByTheWorkAreaAndTheMinimum) {
  // A panel takes the primary monitor's top 40 pixels; a second monitor to its right.
  window.monitors = {{{0, 0}, {1920, 1080}, {0, 40, 1920, 1040}}, {{1920, 0}, {1280, 1024}, {1920, 0, 1280, 1024}}};
  window.minimum = {1024, 640};
  // The width is 1100 instead of kSaved's 1000 because this test's minimum is 1024, and a smaller
  // width would be raised.
  const WindowRecord fitting{1100, 700, 50, 60, 10, 20, false, true, true, false};
  const WindowRecord huge = with(fitting, [](WindowRecord& r) { r.width = 65536, r.height = 65536, r.x = 100, r.y = 100; });
  const std::vector<BoundCase> cases = {
      {"fits: as saved", fitting, kProgramStateFlags,
       {"set_decorations true", "set_outer_position 50,60", "set_inner_size 1100x700", "set_fullscreen false"},
       fitting},
      {"65536 x 65536: the work area, placed on it", huge, kProgramStateFlags,
       {"set_decorations true", "set_outer_position 0,40", "set_inner_size 1920x1040", "set_fullscreen false"},
       with(huge, [](WindowRecord& r) { r.width = 1920, r.height = 1040, r.x = 0, r.y = 40; })},
      {"a thousand million wide on the second monitor: its work area",
       with(fitting, [](WindowRecord& r) { r.width = 1000000000, r.x = 2000, r.y = 100; }), kProgramStateFlags,
       {"set_decorations true", "set_outer_position 1920,100", "set_inner_size 1280x700", "set_fullscreen false"},
       with(fitting, [](WindowRecord& r) { r.width = 1280, r.x = 1920, r.y = 100; })},
      {"maximised and huge: the return place moved onto the work area",
       with(huge, [](WindowRecord& r) { r.x = 0, r.y = 0, r.prev_x = 500, r.prev_y = 500, r.maximized = true; }),
       kProgramStateFlags,
       {"set_decorations true", "set_outer_position 0,40", "set_inner_size 1920x1040", "maximize",
        "set_fullscreen false"},
       with(huge, [](WindowRecord& r) {
         // Only the return place is corrected, from 500,500 to 0,40, because that is where a
         // maximised window is put before it is maximised. Its x and y stay at 0,0.
         r.width = 1920, r.height = 1040, r.x = 0, r.y = 0, r.prev_x = 0, r.prev_y = 40, r.maximized = true;
       })},
      {"huge on no monitor: the first monitor's work area, the place left as configured",
       with(huge, [](WindowRecord& r) { r.x = 5000, r.y = 5000; }), kProgramStateFlags,
       {"set_decorations true", "set_inner_size 1920x1040", "set_fullscreen false"},
       with(huge, [](WindowRecord& r) { r.width = 1920, r.height = 1040, r.x = 5000, r.y = 5000; })},
      {"below the minimum: raised to it", with(fitting, [](WindowRecord& r) { r.width = 300, r.height = 200; }),
       kProgramStateFlags,
       {"set_decorations true", "set_outer_position 50,60", "set_inner_size 1024x640", "set_fullscreen false"},
       with(fitting, [](WindowRecord& r) { r.width = 1024, r.height = 640; })},
      {"size only: bounded, the place left alone", huge, StateMask::Size, {"set_inner_size 1920x1040"},
       with(huge, [](WindowRecord& r) { r.width = 1920, r.height = 1040; })},
      {"position only: the saved place, nothing bounded", huge, StateMask::Position, {"set_outer_position 100,100"},
       huge},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The corrected geometry must end up in the record too, so that it holds what was asked of the
    // window and not the oversized values.
    expect_applied(c.saved, c.flags, c.calls, c.kept);
  }
}

// calls_made includes the failing operation, because the fake logs a call before it decides to
// fail. Queries are not logged: when the query for monitors fails, the one call counted is
// set_decorations, which came before it.
struct StopCase {
  const char* failing;
  std::string error;
  std::size_t calls_made;
};

TEST_F(Keeper, FailingStepStopsApply) {
  // Both flags are set so that the apply has to go through each step listed below, maximising and
  // full screen included.
  const WindowRecord saved = with(kSaved, [](WindowRecord& r) { r.maximized = true, r.fullscreen = true; });
  const Calls all_steps = {"set_decorations true", "set_outer_position 10,20", "set_inner_size 1000x700",
                           "maximize", "set_fullscreen true", "show", "set_focus"};
  const std::vector<StopCase> cases = {
      {"set_decorations", operation_error("set_decorations"), 1},
      {"monitors", query_error("monitors"), 1},
      {"minimum_inner_size", query_error("minimum_inner_size"), 1},
      {"set_outer_position", operation_error("set_outer_position"), 2},
      {"set_inner_size", operation_error("set_inner_size"), 3},
      {"maximize", operation_error("maximize"), 4},
      {"set_fullscreen", operation_error("set_fullscreen"), 5},
      {"show", operation_error("show"), 6},
      {"set_focus", operation_error("set_focus"), 7},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.failing);
    window.calls.clear();
    window.failing = {c.failing};
    state.record_map = {{"main", saved}};
    EXPECT_EQ(outcome_text(apply_saved_state(state, ops, StateMask::All)), c.error);
    // The log must be a prefix of the full list: nothing is skipped before the failure and nothing
    // is tried after it.
    EXPECT_EQ(window.calls, Calls(all_steps.begin(), all_steps.begin() + c.calls_made));
    // A failed apply leaves the saved record whole, although some steps have already changed the
    // window.
    EXPECT_EQ(record(), saved);
  }
}

struct TakeCase {
  const char* name;
  RecordMap before;
  StateMask flags;
  WindowRecord taken;
  Calls calls;
};

// Without a saved record, or with one that still equals the default, the apply turns round: the
// window's own state goes into the record and no geometry is set on the window. Parts outside the
// flags keep their defaults, which is why visible stays true in own_state although the window is
// hidden. With the visibility flag the hidden state is recorded as false, but the window is shown
// and focused all the same.
TEST_F(Keeper, WithoutSavedStateTakesTheWindowsOwn) {
  window.visible = false;
  window.decorated = false;
  window.fullscreen = true;
  const WindowRecord own_state{1280, 800, 320, 140, 0, 0, false, true, false, true};
  const std::vector<TakeCase> cases = {
      {"no record", {}, kProgramStateFlags, own_state, {}},
      {"fresh record", {{"main", WindowRecord{}}}, kProgramStateFlags, own_state, {}},
      {"every flag: visibility taken, then shown and focused", {}, StateMask::All,
       with(own_state, [](WindowRecord& r) { r.visible = false; }), {"show", "set_focus"}},
      {"size only", {}, StateMask::Size, WindowRecord{.width = 1280, .height = 800}, {}},
  };
  for (const TakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    window.calls.clear();
    state.record_map = c.before;
    EXPECT_EQ(outcome_text(apply_saved_state(state, ops, c.flags)), "ok");
    EXPECT_EQ(record(), c.taken);
    EXPECT_EQ(window.calls, c.calls);
  }
}

TEST_F(Keeper, WindowCreatedKeepsARecordEvenWhenItsStateCannotBeRead) {
  window.failing = {"outer_position"};
  EXPECT_EQ(outcome_text(apply_saved_state(state, ops, kProgramStateFlags)), query_error("outer_position"));
  // The failed apply adds no half-filled record to the map.
  EXPECT_TRUE(state.record_map.empty());

  // Creation fails to read the place as well, but it leaves a default record behind. Without a
  // record the later events of this window would be ignored, so its moves and resizes could never
  // be saved.
  on_window_created(state, ops);
  EXPECT_EQ(state.record_map, (RecordMap{{"main", WindowRecord{}}}));
}

TEST_F(Keeper, WindowCreatedRestoresSavedState) {
  // The second label shows that the window gets its own record and that the others are neither
  // used nor dropped.
  state.record_map = {{"main", kSaved}, {"other", WindowRecord{}}};
  on_window_created(state, ops);
  EXPECT_EQ(window.inner, (PhysicalSize{1000, 700}));
  EXPECT_EQ(window.outer, (PhysicalPosition{50, 60}));
  EXPECT_EQ(state.record_map.size(), 2u);
  EXPECT_EQ(record(), kSaved);
}

TEST_F(Keeper, MovesAndResizesCausedByApplyAreNotRecorded) {
  state.record_map = {{"main", kSaved}};
  // A window manager that answers each change with an event, delivered while the apply runs.
  window.after_operation = [&](std::string_view operation) {
    // This runs inside set_outer_position, while apply_saved_state is still at work. The offset of
    // 3 makes a recorded event visible: if it were taken, the record would hold 53,63 instead of
    // the saved 50,60.
    if (operation == "set_outer_position") on_moved(state, ops, {window.outer.x + 3, window.outer.y + 3});
    if (operation == "set_inner_size") on_resized(state, ops, {window.inner.width - 3, window.inner.height - 3});
  };
  EXPECT_EQ(outcome_text(apply_saved_state(state, ops, kProgramStateFlags)), "ok");
  EXPECT_EQ(record(), kSaved);

  window.after_operation = nullptr;
  // The suppression must end with the apply. This move is recorded again, and the old place 50,60
  // shifts to prev_x, prev_y, replacing 10,20.
  on_moved(state, ops, {70, 80});
  on_resized(state, ops, {900, 600});
  EXPECT_EQ(record(), (WindowRecord{900, 600, 70, 80, 50, 60, false, true, true, false}));
}

// The last two members have defaults, so most rows describe a window that is not full screen and
// can tell its place.
struct EventCase {
  const char* name;
  bool minimized;
  bool maximized;
  const char* failing_query;  // or empty
  StateMask flags;
  bool recorded;
  bool fullscreen = false;
  bool position_known = true;
};

// The saved record, no normal place known, and the window as the case has it.
struct EventRules : Keeper {
  void before_event(const EventCase& c) {
    state.record_map = {{"main", kSaved}};
    // The cases share one state, and a normal place remembered from an earlier case would change
    // what a move stores as the previous place.
    state.normal_places.clear();
    state.settings.flags = c.flags;
    window.minimized = c.minimized;
    window.maximized = c.maximized;
    window.fullscreen = c.fullscreen;
    window.position_known = c.position_known;
    // An empty name matches no query or operation of the fake, so "" means that nothing fails. The
    // assignment also drops the previous case's failure.
    window.failing = {c.failing_query};
    // Made again because position_known was copied into the old ops and would keep the previous
    // case's value.
    ops = window.ops();
  }
};

// A size is recorded only for a window in its normal state, so the record keeps the size to return
// to. A failing query for minimised or maximised counts as no: losing a real resize is avoided at
// the price of sometimes recording a doubtful one.
TEST_F(EventRules, ResizeRules) {
  const std::vector<EventCase> cases = {
      {"normal window", false, false, "", kProgramStateFlags, true},
      {"minimised", true, false, "", kProgramStateFlags, false},
      {"maximised", false, true, "", kProgramStateFlags, false},
      {"cannot tell minimised: counts as not", false, false, "is_minimized", kProgramStateFlags, true},
      {"cannot tell maximised: counts as not", false, false, "is_maximized", kProgramStateFlags, true},
      {"size not among the flags", false, false, "", StateMask::Position, false},
      {"full screen: the size it returns to is kept", false, false, "", kProgramStateFlags, false, true},
      {"a window that cannot tell its place still tells its size", false, false, "", kProgramStateFlags, true, false,
       false},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    before_event(c);
    on_resized(state, ops, {640, 480});
    const WindowRecord expected =
        c.recorded ? with(kSaved, [](WindowRecord& r) { r.width = 640, r.height = 480; }) : kSaved;
    EXPECT_EQ(record(), expected);
  }
}

// Moves differ from resizes in one rule: they are recorded while the window is maximised, and x, y
// then hold the maximised place while the earlier one goes to prev_x, prev_y. Full screen alone
// blocks a move, but full screen together with maximised counts as maximised. With no normal place
// known, prev_x, prev_y are simply the x, y from before the move, here 50,60.
TEST_F(EventRules, MoveRules) {
  const std::vector<EventCase> cases = {
      {"normal window", false, false, "", kProgramStateFlags, true},
      {"maximised, no normal place known yet: moves are kept", false, true, "", kProgramStateFlags, true},
      {"minimised", true, false, "", kProgramStateFlags, false},
      {"cannot tell minimised: counts as not", false, false, "is_minimized", kProgramStateFlags, true},
      {"position not among the flags", false, false, "", StateMask::Size, false},
      {"full screen: the place it returns to is kept", false, false, "", kProgramStateFlags, false, true},
      {"full screen and maximised: as maximised", false, true, "", kProgramStateFlags, true, true},
      {"a window that cannot tell its place (Wayland): the saved place is kept", false, false, "", kProgramStateFlags,
       false, false, false},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    before_event(c);
    on_moved(state, ops, {-300, 400});
    const WindowRecord expected =
        c.recorded ? with(kSaved, [](WindowRecord& r) { r.prev_x = 50, r.prev_y = 60, r.x = -300, r.y = 400; })
                   : kSaved;
    EXPECT_EQ(record(), expected);
  }
}

TEST_F(Keeper, AMaximisedWindowReturnsToItsLastNormalPlace) {
  window.outer = {100, 150};
  on_window_created(state, ops);
  on_moved(state, ops, {120, 160});
  // Maximising: first a place the window never had, then the maximised place.
  window.maximized = true;
  // If each move just shifted x, y into prev_x, prev_y, the move to 0,0 after this one would leave
  // 119,159 there, a place the window never had. The checks want 120,160, the last place reported
  // while the window was normal.
  on_moved(state, ops, {119, 159});
  on_moved(state, ops, {0, 0});
  EXPECT_EQ(record().x, 0);
  EXPECT_EQ(record().prev_x, 120);
  EXPECT_EQ(record().prev_y, 160);
  // Full screen is no normal place either.
  window.maximized = false;
  window.fullscreen = true;
  // Neither maximised nor minimised, the window could pass for a normal one here. If 0,0 were
  // taken as a normal place, the maximised move below would put it into prev_x, prev_y.
  on_moved(state, ops, {0, 0});
  window.fullscreen = false;
  window.maximized = true;
  on_moved(state, ops, {0, 0});
  EXPECT_EQ(record().prev_x, 120);
}

// The place handed over with a state change is taken when the window was normal before and is not
// normal now. A return to normal or a change between two other states takes nothing, since the
// place reported then need not be a normal one. FormerState literals read minimized, maximized,
// fullscreen, so {} is a normal window.
TEST_F(Keeper, LeavingTheNormalStateTakesThePlaceTheWindowReportsThen) {
  struct StateChangeCase {
    const char* name;
    FormerState before;
    bool minimized, maximized, fullscreen;  // the window's state after the change
    StateMask flags;
    bool taken;
  };
  const std::vector<StateChangeCase> cases = {
      {"normal to minimised", {}, true, false, false, kProgramStateFlags, true},
      {"normal to maximised", {}, false, true, false, kProgramStateFlags, true},
      {"normal to full screen", {}, false, false, true, kProgramStateFlags, true},
      {"maximised to minimised: not a normal place", {false, true, false}, true, true, false, kProgramStateFlags, false},
      {"full screen to maximised", {false, false, true}, false, true, false, kProgramStateFlags, false},
      {"minimised to normal", {true, false, false}, false, false, false, kProgramStateFlags, false},
      {"normal to normal (focus only)", {}, false, false, false, kProgramStateFlags, false},
      {"position not among the flags", {}, true, false, false, StateMask::Size, false},
  };
  for (const StateChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    state.record_map = {{"main", kSaved}};
    state.normal_places.clear();
    // What was seen of the window in one row must not influence the next, so the remembered states
    // are cleared along with the normal places.
    state.states_seen.clear();
    state.settings.flags = c.flags;
    window.minimized = c.minimized;
    window.maximized = c.maximized;
    window.fullscreen = c.fullscreen;
    on_state_changed(state, ops, c.before, {100, 150});
    // Unlike a move, this overwrites x, y and leaves prev_x, prev_y at 10,20: the place is a
    // correction of the current one and not a new one.
    EXPECT_EQ(record(), c.taken ? with(kSaved, [](WindowRecord& r) { r.x = 100, r.y = 150; }) : kSaved);
    // A place that is taken is also remembered as the normal place, which later moves of the
    // maximised window rely on.
    EXPECT_EQ(state.normal_places.contains("main"), c.taken);
  }
}

// Openbox, leaving maximised, moves the window before it gives the frame back, so that move is
// measured against the maximised window's thinner frame; minimised next, the window is never
// read again before exit.
TEST_F(Keeper, AMoveMeasuredAgainstAnOldFrameIsCorrectedWhenTheWindowIsMinimised) {
  window.outer = {100, 150};
  on_window_created(state, ops);
  window.maximized = true;
  on_state_changed(state, ops, {}, {100, 150});
  on_moved(state, ops, {0, 0});
  window.maximized = false;
  on_state_changed(state, ops, {false, true, false}, {0, 0});
  // One pixel off in each direction, but the window counts as normal, so for the moment 101,151 is
  // recorded. The state change that follows brings the right 100,150 and must replace it.
  on_moved(state, ops, {101, 151});
  window.minimized = true;
  on_state_changed(state, ops, {}, {100, 150});
  // Moves of a minimised window are ignored, and so is its geometry at close. That leaves the
  // place taken by the state change as the last word.
  on_moved(state, ops, {230, 545});  // the window manager's minimising
  on_close_requested(state, ops);
  EXPECT_EQ(record().x, 100);
  EXPECT_EQ(record().y, 150);
  EXPECT_FALSE(record().maximized);
}

// One event as the keeper gets it, with the window as the keeper sees it then (a full-screen
// window that returns to maximised counts as maximised). The glue reads the place again with
// each resize and hands it on as a move.
struct Step {
  enum class Event { Moved, Resized, StateChanged };
  Event event;
  PhysicalPosition place;
  bool maximized = false;
  bool fullscreen = false;
  FormerState before{};  // StateChanged: what Qt says the window was
};

Step moved(PhysicalPosition place, bool maximized = false, bool fullscreen = false) {
  return {Step::Event::Moved, place, maximized, fullscreen};
}
Step resized(PhysicalPosition place, bool maximized = false, bool fullscreen = false) {
  return {Step::Event::Resized, place, maximized, fullscreen};
}
// The state after the change has to be given for maximised, since a state change without it would
// say too little, while full screen defaults to no.
Step changed(FormerState before, PhysicalPosition place, bool maximized, bool fullscreen = false) {
  return {Step::Event::StateChanged, place, maximized, fullscreen, before};
}

// These are the former states as Qt reports them. They can disagree with what the keeper itself
// saw in the step before, and the sequences below depend on that.
constexpr FormerState kWasNormal{};
constexpr FormerState kWasMaximized{false, true, false};
constexpr FormerState kWasMaximizedFullScreen{false, true, true};

struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
  // The window at close, and the place the saved record returns it to (prev_x, prev_y for a
  // maximised one, x, y otherwise).
  bool maximized;
  bool fullscreen;
  PhysicalPosition returns_to;
};

// Sequences the program got from openbox under load, replayed from a window restored at
// 140,90 with 1150 x 720 and closed at the end.
TEST_F(Keeper, TheNormalPlaceSurvivesTheEventSequencesOfFullScreen) {
  // This is both the starting place and the expected return place of each sequence, so any other
  // place that slips into the record shows up at the end.
  const PhysicalPosition normal{140, 90};
  // Maximised by the window manager: Qt reports the state first, then the moves to the corner.
  const std::vector<Step> maximising = {moved(normal), resized(normal), changed(kWasNormal, normal, true),
                                        resized({141, 91}, true), moved({0, 0}, true)};
  // Puts the maximising steps in front, so that the rows for a window already maximised list only
  // what happens after F11. It copies them, which leaves the common beginning unchanged for the
  // next row.
  const auto then = [&](std::vector<Step> more) {
    std::vector<Step> steps = maximising;
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
  };
  // In several rows Qt names "normal" as the former state although the step before already showed
  // the keeper a maximised window. In the last row this comes with the place 141,91. Taking a
  // place on Qt's word alone would make 141,91 or 0,0 the return place, while the record must
  // still lead back to 140,90.
  const std::vector<SequenceCase> cases = {
      {"normal, F11", {moved(normal), changed(kWasNormal, normal, false, true), resized(normal, false, true),
        moved({139, 70}, false, true), moved({0, 0}, false, true)}, false, true, normal},
      {"maximised", maximising, true, false, normal},
      // F11 on a maximised window: openbox un-maximises it on the way, and Qt reports "normal"
      // then full screen. Here the window was back at its place in between.
      {"maximised, F11: the place comes back before full screen",
       then({changed(kWasMaximized, {0, 0}, true, true), changed(kWasMaximizedFullScreen, {0, 0}, true),
             resized({-1, -1}, true), moved(normal, true), changed(kWasNormal, normal, true, true),
             resized({141, 110}, true, true), moved({0, 0}, true, true)}),
       true, true, normal},
      {"maximised, F11: full screen from \"normal\" at the corner, then a resize",
       then({changed(kWasMaximized, {0, 0}, true, true), changed(kWasMaximizedFullScreen, {0, 0}, true),
             moved({0, 0}, true), changed(kWasNormal, {0, 0}, true), changed(kWasNormal, {0, 0}, true, true),
             resized({0, 0}, true, true)}),
       true, true, normal},
      {"maximised, F11: full screen from \"normal\" at the corner, a resize and a move",
       then({changed(kWasMaximized, {0, 0}, true, true), changed(kWasMaximizedFullScreen, {0, 0}, true),
             changed(kWasNormal, {0, 0}, true, true), resized({0, 19}, true, true), moved({0, 0}, true, true)}),
       true, true, normal},
      {"maximised, F11: back for a moment at a place measured against the maximised frame, then full screen",
       then({changed(kWasMaximized, {0, 0}, true, true), changed(kWasMaximizedFullScreen, {0, 0}, true),
             resized({0, 19}, true), moved({141, 110}, true), changed(kWasNormal, {141, 110}, true, true),
             resized({141, 110}, true, true), moved({0, 0}, true, true)}),
       true, true, normal},
      {"maximised, F11: \"normal\" to maximised at such a place, then full screen once more",
       then({changed(kWasMaximized, {0, 0}, true, true), changed(kWasMaximizedFullScreen, {0, 0}, true),
             moved({141, 91}, true), changed(kWasNormal, {141, 91}, true), moved({-1, -1}, true),
             changed(kWasMaximized, {-1, -1}, true, true), changed(kWasMaximizedFullScreen, {-1, -1}, true, true),
             resized({0, 19}, true, true), moved({0, 0}, true, true)}),
       true, true, normal},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each sequence depends on what the keeper remembers, so the whole state starts afresh and not
    // just the record.
    state = KeeperState{};
    state.record_map = {{"main", {1150, 720, normal.x, normal.y, normal.x, normal.y, false, true, true, false}}};
    // The assignment resets the fake in place. The object and its address stay the same, and ops
    // is made again below once the fields are set.
    window = FakeWindow{};
    window.outer = normal;
    window.inner = {1150, 720};
    ops = window.ops();
    on_window_created(state, ops);
    for (const Step& step : c.steps) {
      // The fake gets its new state before the handler runs, because the handlers ask the window
      // about itself while they handle the event.
      window.outer = step.place;
      window.maximized = step.maximized;
      window.fullscreen = step.fullscreen;
      // The larger size belongs to the maximised or full-screen window. The check at the end wants
      // 1150 x 720, so a resize that is recorded at the wrong moment is noticed.
      window.inner = step.maximized || step.fullscreen ? PhysicalSize{1920, 1061} : PhysicalSize{1150, 720};
      switch (step.event) {
        case Step::Event::Moved: on_moved(state, ops, step.place); break;
        case Step::Event::Resized:
          on_resized(state, ops, window.inner);
          on_moved(state, ops, step.place);
          break;
        case Step::Event::StateChanged: on_state_changed(state, ops, step.before, step.place); break;
      }
    }
    on_close_requested(state, ops);
    const WindowRecord& saved = record();
    EXPECT_EQ(saved.maximized, c.maximized);
    EXPECT_EQ(saved.fullscreen, c.fullscreen);
    // The place to return to is in different fields: prev_x, prev_y when the record says
    // maximised, where x, y hold the maximised place, and x, y otherwise.
    const std::array<std::int32_t, 2> returns_to =
        saved.maximized ? std::array{saved.prev_x, saved.prev_y} : std::array{saved.x, saved.y};
    EXPECT_EQ(returns_to, (std::array{c.returns_to.x, c.returns_to.y}));
    EXPECT_EQ((std::array{saved.width, saved.height}), (std::array<std::uint32_t, 2>{1150, 720}));
  }
}

TEST_F(Keeper, StateChangesCausedByApplyAreNotRecorded) {
  state.record_map = {{"main", with(kSaved, [](WindowRecord& r) { r.maximized = true; })}};
  window.after_operation = [&](std::string_view operation) {
    // The window counts as normal before and is maximised now, so outside an apply this event
    // would put 7,8 into the record. Here it arrives while the apply is still running and must be
    // ignored.
    if (operation == "maximize") on_state_changed(state, ops, {}, {7, 8});
  };
  on_window_created(state, ops);
  EXPECT_EQ(record().x, kSaved.x);
  EXPECT_EQ(record().y, kSaved.y);
}

TEST_F(Keeper, EventsForAWindowWithoutRecordChangeNothing) {
  window.label = "untracked";
  state.record_map = {{"main", kSaved}};
  on_moved(state, ops, {1, 2});
  on_resized(state, ops, {3, 4});
  // Going from normal to minimised is a change that would be taken for a window with a record, so
  // the next call tests the missing record and not the rule about states.
  window.minimized = true;
  on_state_changed(state, ops, {}, {5, 6});
  on_close_requested(state, ops);
  // Comparing the whole map shows both that "main" is untouched and that no handler adds a record
  // for the unknown label.
  EXPECT_EQ(state.record_map, (RecordMap{{"main", kSaved}}));
}

struct CloseCase {
  const char* name;
  FakeWindow at_close;
  WindowRecord recorded;
};

FakeWindow window_state(PhysicalSize inner, PhysicalPosition outer, bool minimized, bool maximized,
                        bool fullscreen = false, bool position_known = true) {
  FakeWindow w;
  w.inner = inner;
  w.outer = outer;
  w.minimized = minimized;
  w.maximized = maximized;
  w.fullscreen = fullscreen;
  w.position_known = position_known;
  return w;
}

// At close the flags come from the window as it is, but size and place are taken only from a
// window in its normal state. A size with a zero side counts as no size: 0 x 500 keeps the saved
// 1000 x 700, while the place 5,6 is still taken. The new place does not shift the old one into
// prev_x, prev_y, which stay at 10,20.
TEST_F(Keeper, CloseRequestKeepsTheRestoredGeometry) {
  const std::vector<CloseCase> cases = {
      {"normal window: its geometry", window_state({1111, 777}, {-7, 9}, false, false),
       {1111, 777, -7, 9, 10, 20, false, true, true, false}},
      {"minimised: size and place from before", window_state({160, 28}, {-32000, -32000}, true, false), kSaved},
      {"maximised: flag set, size and place from before", window_state({1920, 1050}, {0, 0}, false, true),
       with(kSaved, [](WindowRecord& r) { r.maximized = true; })},
      {"zero-sized window: size kept, place taken", window_state({0, 500}, {5, 6}, false, false),
       with(kSaved, [](WindowRecord& r) { r.x = 5, r.y = 6; })},
      {"full screen: flag set, size and place from before", window_state({1920, 1080}, {0, 0}, false, false, true),
       with(kSaved, [](WindowRecord& r) { r.fullscreen = true; })},
      {"full screen from maximised: both flags, size and place from before",
       window_state({1920, 1080}, {0, 0}, false, true, true),
       with(kSaved, [](WindowRecord& r) { r.maximized = true, r.fullscreen = true; })},
      {"a window that cannot tell its place (Wayland): its size, the saved place",
       window_state({1111, 777}, {0, 0}, false, false, false, false),
       with(kSaved, [](WindowRecord& r) { r.width = 1111, r.height = 777; })},
  };
  // The case is copied because ops() is not const, and because the functions it returns point into
  // this copy, which must live until the checks are done.
  for (CloseCase c : cases) {
    SCOPED_TRACE(c.name);
    const WindowOps closing = c.at_close.ops();
    state.record_map = {{"main", kSaved}};
    on_close_requested(state, closing);
    EXPECT_EQ(record(), c.recorded);
  }
}

struct RefreshCase {
  const char* name;
  StateMask flags;
  const char* failing_query;
  bool fails;  // with the error of failing_query
  WindowRecord refreshed;
};

// The expected records show the order of the work. Minimised and maximised are both asked before
// the maximised flag is stored; the decorations and the visibility are stored after the
// full-screen query has succeeded, then the size, and the place last. What was stored before a
// failure stays. Queries the flags do not need are not made, so their failure does no harm.
TEST_F(Keeper, RefreshStopsAtTheFirstFailingQuery) {
  window.inner = {800, 600};
  window.outer = {1, 2};
  window.visible = false;
  window.decorated = false;
  const WindowRecord everything{800, 600, 1, 2, 10, 20, false, false, false, false};
  // The flag starts as true while the fake is not maximised, so a stored false shows that the
  // refresh got past that step.
  const WindowRecord before = with(kSaved, [](WindowRecord& r) { r.maximized = true; });
  const std::vector<RefreshCase> cases = {
      {"all parts", StateMask::All, "", false, everything},
      {"program flags leave visibility", kProgramStateFlags, "", false,
       with(everything, [](WindowRecord& r) { r.visible = true; })},
      {"maximised query fails first", StateMask::All, "is_maximized", true, before},
      {"minimised query fails before anything is stored", StateMask::All, "is_minimized", true, before},
      {"decorations query fails: earlier parts kept", StateMask::All, "is_decorated", true,
       with(before, [](WindowRecord& r) { r.maximized = false; })},
      {"position query fails: size kept", StateMask::All, "outer_position", true,
       with(everything, [](WindowRecord& r) { r.x = 50, r.y = 60; })},
      {"full screen alone does not ask about maximised", StateMask::Fullscreen, "is_maximized", false, before},
      {"full screen query fails: the flags kept, no geometry", StateMask::All, "is_fullscreen", true,
       with(before, [](WindowRecord& r) { r.maximized = false; })},
      {"maximised alone does not ask about minimised", StateMask::Maximized, "is_minimized", false,
       with(before, [](WindowRecord& r) { r.maximized = false; })},
  };
  for (const RefreshCase& c : cases) {
    SCOPED_TRACE(c.name);
    window.failing = {c.failing_query};
    WindowRecord record = before;
    EXPECT_EQ(outcome_text(refresh_state(ops, record, c.flags)), c.fails ? query_error(c.failing_query) : "ok");
    // Compared after failures too, since the record may then be partly refreshed, and how far it
    // got is part of what is checked.
    EXPECT_EQ(record, c.refreshed);
  }
}

}  // namespace
}  // namespace oru::window_state
