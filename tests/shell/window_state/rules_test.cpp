#include "window_state/rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_window.h"

namespace oru::window_state {
namespace {

using testing::FakeWindow;
using Calls = std::vector<std::string>;

// A saved record on the fake's monitor whose previous place differs from its place.
const WindowRecord SAVED{1000, 700, 50, 60, 10, 20, false, true, true, false};

WindowRecord with(WindowRecord record, void (*change)(WindowRecord&)) {
  change(record);
  return record;
}

struct Keeper : ::testing::Test {
  KeeperState state;
  FakeWindow window;
  WindowOps ops = window.ops();

  WindowRecord& record() { return state.record_map.at("main"); }
};

struct ApplyCase {
  const char* name;
  WindowRecord saved;
  StateMask flags;
  Calls calls;
};

TEST_F(Keeper, AppliesSavedRecordInOrder) {
  const std::vector<ApplyCase> cases = {
      {"ordinary record", with(SAVED, [](WindowRecord& r) { r.decorated = false; }), PROGRAM_STATE_FLAGS,
       {"set_decorations false", "set_outer_position 50,60", "set_inner_size 1000x700", "set_fullscreen false"}},
      {"maximised: placed at the previous place, sized, then maximised",
       with(SAVED, [](WindowRecord& r) { r.maximized = true; }), PROGRAM_STATE_FLAGS,
       {"set_decorations true", "set_outer_position 10,20", "set_inner_size 1000x700", "maximize",
        "set_fullscreen false"}},
      {"full screen", with(SAVED, [](WindowRecord& r) { r.fullscreen = true; }), PROGRAM_STATE_FLAGS,
       {"set_decorations true", "set_outer_position 50,60", "set_inner_size 1000x700", "set_fullscreen true"}},
      {"on no monitor: position unchanged, the rest applied",
       with(SAVED, [](WindowRecord& r) { r.x = 5000, r.y = 5000, r.maximized = true, r.fullscreen = true; }),
       PROGRAM_STATE_FLAGS, {"set_decorations true", "set_inner_size 1000x700", "maximize", "set_fullscreen true"}},
      {"maximised: the monitor test uses x and y, not the previous place",
       with(SAVED, [](WindowRecord& r) { r.x = -9000, r.maximized = true; }), StateMask::POSITION, {}},
      {"hidden at exit, every flag: not shown", with(SAVED, [](WindowRecord& r) { r.visible = false; }),
       StateMask::ALL,
       {"set_decorations true", "set_outer_position 50,60", "set_inner_size 1000x700", "set_fullscreen false"}},
      {"visible, every flag: shown and focused", SAVED, StateMask::ALL,
       {"set_decorations true", "set_outer_position 50,60", "set_inner_size 1000x700", "set_fullscreen false",
        "show", "set_focus"}},
      {"size only", SAVED, StateMask::SIZE, {"set_inner_size 1000x700"}},
      {"maximised, maximised flag only", with(SAVED, [](WindowRecord& r) { r.maximized = true; }),
       StateMask::MAXIMIZED, {"maximize"}},
      {"no flags", SAVED, StateMask{0}, {}},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    window.calls.clear();
    state.record_map = {{"main", c.saved}};
    EXPECT_EQ(apply_saved_state(state, ops, c.flags), WindowOutcome::done);
    EXPECT_EQ(window.calls, c.calls);
    EXPECT_EQ(record(), c.saved);
  }
}

struct StopCase {
  const char* failing;
  WindowOutcome outcome;
  std::size_t calls_made;
};

TEST_F(Keeper, FailingStepStopsApply) {
  const WindowRecord saved = with(SAVED, [](WindowRecord& r) { r.maximized = true, r.fullscreen = true; });
  const Calls all_steps = {"set_decorations true", "set_outer_position 10,20", "set_inner_size 1000x700",
                           "maximize", "set_fullscreen true", "show", "set_focus"};
  const std::vector<StopCase> cases = {
      {"set_decorations", WindowOutcome::operation_failed, 1},
      {"monitors", WindowOutcome::query_failed, 1},
      {"set_outer_position", WindowOutcome::operation_failed, 2},
      {"set_inner_size", WindowOutcome::operation_failed, 3},
      {"maximize", WindowOutcome::operation_failed, 4},
      {"set_fullscreen", WindowOutcome::operation_failed, 5},
      {"show", WindowOutcome::operation_failed, 6},
      {"set_focus", WindowOutcome::operation_failed, 7},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.failing);
    window.calls.clear();
    window.failing = {c.failing};
    state.record_map = {{"main", saved}};
    EXPECT_EQ(apply_saved_state(state, ops, StateMask::ALL), c.outcome);
    EXPECT_EQ(window.calls, Calls(all_steps.begin(), all_steps.begin() + c.calls_made));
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

TEST_F(Keeper, WithoutSavedStateTakesTheWindowsOwn) {
  window.visible = false;
  window.decorated = false;
  window.fullscreen = true;
  const WindowRecord own_state{1280, 800, 320, 140, 0, 0, false, true, false, true};
  const std::vector<TakeCase> cases = {
      {"no record", {}, PROGRAM_STATE_FLAGS, own_state, {}},
      {"fresh record", {{"main", WindowRecord{}}}, PROGRAM_STATE_FLAGS, own_state, {}},
      {"every flag: visibility taken, then shown and focused", {}, StateMask::ALL,
       with(own_state, [](WindowRecord& r) { r.visible = false; }), {"show", "set_focus"}},
      {"size only", {}, StateMask::SIZE, WindowRecord{.width = 1280, .height = 800}, {}},
  };
  for (const TakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    window.calls.clear();
    state.record_map = c.before;
    EXPECT_EQ(apply_saved_state(state, ops, c.flags), WindowOutcome::done);
    EXPECT_EQ(record(), c.taken);
    EXPECT_EQ(window.calls, c.calls);
  }
}

TEST_F(Keeper, WindowCreatedKeepsARecordEvenWhenItsStateCannotBeRead) {
  window.failing = {"outer_position"};
  EXPECT_EQ(apply_saved_state(state, ops, PROGRAM_STATE_FLAGS), WindowOutcome::query_failed);
  EXPECT_TRUE(state.record_map.empty());

  on_window_created(state, ops);
  EXPECT_EQ(state.record_map, (RecordMap{{"main", WindowRecord{}}}));
}

TEST_F(Keeper, WindowCreatedRestoresSavedState) {
  state.record_map = {{"main", SAVED}, {"other", WindowRecord{}}};
  on_window_created(state, ops);
  EXPECT_EQ(window.inner, (PhysicalSize{1000, 700}));
  EXPECT_EQ(window.outer, (PhysicalPosition{50, 60}));
  EXPECT_EQ(state.record_map.size(), 2u);
  EXPECT_EQ(record(), SAVED);
}

TEST_F(Keeper, MovesAndResizesCausedByApplyAreNotRecorded) {
  state.record_map = {{"main", SAVED}};
  // A window manager that answers each change with an event, delivered while the apply runs.
  window.after_operation = [&](std::string_view operation) {
    if (operation == "set_outer_position") on_moved(state, ops, {window.outer.x + 3, window.outer.y + 3});
    if (operation == "set_inner_size") on_resized(state, ops, {window.inner.width - 3, window.inner.height - 3});
  };
  EXPECT_EQ(apply_saved_state(state, ops, PROGRAM_STATE_FLAGS), WindowOutcome::done);
  EXPECT_EQ(record(), SAVED);

  window.after_operation = nullptr;
  on_moved(state, ops, {70, 80});
  on_resized(state, ops, {900, 600});
  EXPECT_EQ(record(), (WindowRecord{900, 600, 70, 80, 50, 60, false, true, true, false}));
}

struct EventCase {
  const char* name;
  bool minimized;
  bool maximized;
  const char* failing_query;  // or empty
  StateMask flags;
  bool recorded;
};

TEST_F(Keeper, ResizeRules) {
  const std::vector<EventCase> cases = {
      {"normal window", false, false, "", PROGRAM_STATE_FLAGS, true},
      {"minimised", true, false, "", PROGRAM_STATE_FLAGS, false},
      {"maximised", false, true, "", PROGRAM_STATE_FLAGS, false},
      {"cannot tell minimised: counts as not", false, false, "is_minimized", PROGRAM_STATE_FLAGS, true},
      {"cannot tell maximised: counts as not", false, false, "is_maximized", PROGRAM_STATE_FLAGS, true},
      {"size not among the flags", false, false, "", StateMask::POSITION, false},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    state.record_map = {{"main", SAVED}};
    state.settings.flags = c.flags;
    window.minimized = c.minimized;
    window.maximized = c.maximized;
    window.failing = {c.failing_query};
    on_resized(state, ops, {640, 480});
    const WindowRecord expected =
        c.recorded ? with(SAVED, [](WindowRecord& r) { r.width = 640, r.height = 480; }) : SAVED;
    EXPECT_EQ(record(), expected);
  }
}

TEST_F(Keeper, MoveRules) {
  const std::vector<EventCase> cases = {
      {"normal window", false, false, "", PROGRAM_STATE_FLAGS, true},
      {"maximised, no normal place known yet: moves are kept", false, true, "", PROGRAM_STATE_FLAGS, true},
      {"minimised", true, false, "", PROGRAM_STATE_FLAGS, false},
      {"cannot tell minimised: counts as not", false, false, "is_minimized", PROGRAM_STATE_FLAGS, true},
      {"position not among the flags", false, false, "", StateMask::SIZE, false},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    state.record_map = {{"main", SAVED}};
    state.normal_places.clear();
    state.settings.flags = c.flags;
    window.minimized = c.minimized;
    window.maximized = c.maximized;
    window.failing = {c.failing_query};
    on_moved(state, ops, {-300, 400});
    const WindowRecord expected =
        c.recorded ? with(SAVED, [](WindowRecord& r) { r.prev_x = 50, r.prev_y = 60, r.x = -300, r.y = 400; })
                   : SAVED;
    EXPECT_EQ(record(), expected);
  }
}

TEST_F(Keeper, AMaximisedWindowReturnsToItsLastNormalPlace) {
  window.outer = {100, 150};
  on_window_created(state, ops);
  on_moved(state, ops, {120, 160});
  // Maximising: first a place the window never had, then the maximised place.
  window.maximized = true;
  on_moved(state, ops, {119, 159});
  on_moved(state, ops, {0, 0});
  EXPECT_EQ(record().x, 0);
  EXPECT_EQ(record().prev_x, 120);
  EXPECT_EQ(record().prev_y, 160);
  // Full screen is no normal place either.
  window.maximized = false;
  window.fullscreen = true;
  on_moved(state, ops, {0, 0});
  window.fullscreen = false;
  window.maximized = true;
  on_moved(state, ops, {0, 0});
  EXPECT_EQ(record().prev_x, 120);
}

TEST_F(Keeper, EventsForAWindowWithoutRecordChangeNothing) {
  window.label = "untracked";
  state.record_map = {{"main", SAVED}};
  on_moved(state, ops, {1, 2});
  on_resized(state, ops, {3, 4});
  on_close_requested(state, ops);
  EXPECT_EQ(state.record_map, (RecordMap{{"main", SAVED}}));
}

struct CloseCase {
  const char* name;
  FakeWindow at_close;
  WindowRecord recorded;
};

FakeWindow window_state(PhysicalSize inner, PhysicalPosition outer, bool minimized, bool maximized) {
  FakeWindow w;
  w.inner = inner;
  w.outer = outer;
  w.minimized = minimized;
  w.maximized = maximized;
  return w;
}

TEST_F(Keeper, CloseRequestKeepsTheRestoredGeometry) {
  const std::vector<CloseCase> cases = {
      {"normal window: its geometry", window_state({1111, 777}, {-7, 9}, false, false),
       {1111, 777, -7, 9, 10, 20, false, true, true, false}},
      {"minimised: size and place from before", window_state({160, 28}, {-32000, -32000}, true, false), SAVED},
      {"maximised: flag set, size and place from before", window_state({1920, 1050}, {0, 0}, false, true),
       with(SAVED, [](WindowRecord& r) { r.maximized = true; })},
      {"zero-sized window: size kept, place taken", window_state({0, 500}, {5, 6}, false, false),
       with(SAVED, [](WindowRecord& r) { r.x = 5, r.y = 6; })},
  };
  for (CloseCase c : cases) {
    SCOPED_TRACE(c.name);
    const WindowOps closing = c.at_close.ops();
    state.record_map = {{"main", SAVED}};
    on_close_requested(state, closing);
    EXPECT_EQ(record(), c.recorded);
  }
}

struct RefreshCase {
  const char* name;
  StateMask flags;
  const char* failing_query;
  WindowOutcome outcome;
  WindowRecord refreshed;
};

TEST_F(Keeper, RefreshStopsAtTheFirstFailingQuery) {
  window.inner = {800, 600};
  window.outer = {1, 2};
  window.visible = false;
  window.decorated = false;
  window.fullscreen = true;
  const WindowRecord everything{800, 600, 1, 2, 10, 20, false, false, false, true};
  const WindowRecord before = with(SAVED, [](WindowRecord& r) { r.maximized = true; });
  const std::vector<RefreshCase> cases = {
      {"all parts", StateMask::ALL, "", WindowOutcome::done, everything},
      {"program flags leave visibility", PROGRAM_STATE_FLAGS, "", WindowOutcome::done,
       with(everything, [](WindowRecord& r) { r.visible = true; })},
      {"maximised query fails first", StateMask::ALL, "is_maximized", WindowOutcome::query_failed, before},
      {"minimised query fails before anything is stored", StateMask::ALL, "is_minimized",
       WindowOutcome::query_failed, before},
      {"decorations query fails: earlier parts kept", StateMask::ALL, "is_decorated",
       WindowOutcome::query_failed, with(before, [](WindowRecord& r) { r.maximized = false, r.fullscreen = true; })},
      {"position query fails: size kept", StateMask::ALL, "outer_position", WindowOutcome::query_failed,
       with(everything, [](WindowRecord& r) { r.x = 50, r.y = 60; })},
      {"full screen alone does not ask about maximised", StateMask::FULLSCREEN, "is_maximized",
       WindowOutcome::done, with(before, [](WindowRecord& r) { r.fullscreen = true; })},
      {"maximised alone does not ask about minimised", StateMask::MAXIMIZED, "is_minimized",
       WindowOutcome::done, with(before, [](WindowRecord& r) { r.maximized = false; })},
  };
  for (const RefreshCase& c : cases) {
    SCOPED_TRACE(c.name);
    window.failing = {c.failing_query};
    WindowRecord record = before;
    EXPECT_EQ(refresh_state(ops, record, c.flags), c.outcome);
    EXPECT_EQ(record, c.refreshed);
  }
}

}  // namespace
}  // namespace oru::window_state
