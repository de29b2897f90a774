#include "window_state/rules.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "files/state_file.h"

namespace oru::window_state {
namespace {

// Marks one apply; the events it causes see `applying` while it lives.
struct Applying {
  explicit Applying(bool& flag) : applying(flag) { applying = true; }
  ~Applying() { applying = false; }
  Applying(const Applying&) = delete;
  Applying& operator=(const Applying&) = delete;

  bool& applying;
};

Error query_failed(std::string_view query) { return error("окно не ответило на запрос " + std::string(query)); }
Error operation_failed(std::string_view operation) {
  return error("операция с окном не удалась: " + std::string(operation));
}

// The query's answer, or an error naming the query when the window cannot answer.
template <typename T>
Result<T> ask(const std::function<std::optional<T>()>& query, std::string_view name) {
  std::optional<T> answer = query();
  if (!answer) return query_failed(name);
  return std::move(*answer);
}

// A yes-or-no query of the window and the record's field that keeps its answer.
struct FlagQuery {
  StateMask part;
  std::function<std::optional<bool>()> WindowOps::*query;
  std::string_view name;
  bool WindowRecord::*field;
};

constexpr FlagQuery kMaximizedQuery{StateMask::Maximized, &WindowOps::is_maximized, "is_maximized", &WindowRecord::maximized};
constexpr FlagQuery kVisibleQuery{StateMask::Visible, &WindowOps::is_visible, "is_visible", &WindowRecord::visible};
constexpr FlagQuery kDecoratedQuery{StateMask::Decorations, &WindowOps::is_decorated, "is_decorated", &WindowRecord::decorated};
constexpr FlagQuery kFullscreenQuery{StateMask::Fullscreen, &WindowOps::is_fullscreen, "is_fullscreen", &WindowRecord::fullscreen};

// Asks, in order, those of `queries` whose part is in `flags`, and keeps the answers in
// `record`; stops at the first the window cannot answer.
Status copy_flags(const WindowOps& window, StateMask flags, std::initializer_list<FlagQuery> queries,
                  WindowRecord& record) {
  for (const FlagQuery& flag : queries) {
    if (!has_any(flags, flag.part)) continue;
    const Result<bool> answer = ask(window.*flag.query, flag.name);
    if (!answer) return Error{answer.error()};
    record.*flag.field = *answer;
  }
  return success();
}

Status operate(bool succeeded, std::string_view name) { return succeeded ? success() : operation_failed(name); }

// In the event rules a window that cannot say whether it is minimised or maximised counts as
// neither.
bool answered_yes(const std::function<std::optional<bool>()>& query) {
  return query().value_or(false);
}

FormerState state_of(const WindowOps& window) {
  return {answered_yes(window.is_minimized), answered_yes(window.is_maximized), answered_yes(window.is_fullscreen)};
}

bool is_normal(FormerState state) { return !state.minimized && !state.maximized && !state.fullscreen; }

std::int32_t wrapping_add(std::int32_t start, std::uint32_t length) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + length);
}

// The saved size bounded by the window's minimum and its monitor's work area, and the place it
// will have there (the return place for a maximised window).
struct Bounded {
  const Monitor* monitor = nullptr;  // the first monitor the saved rectangle touches
  Placement placement;
};

Result<Bounded> bound_record(const WindowOps& window, const WindowRecord& record, StateMask flags) {
  const Result<std::vector<Monitor>> monitors = ask(window.monitors, "monitors");
  if (!monitors) return Error{monitors.error()};
  PhysicalSize minimum;
  if (has_any(flags, StateMask::Size)) {
    const Result<PhysicalSize> asked = ask(window.minimum_inner_size, "minimum_inner_size");
    if (!asked) return Error{asked.error()};
    minimum = *asked;
  }
  Bounded bounded;
  const PhysicalPosition corner{record.x, record.y};
  const PhysicalSize size{record.width, record.height};
  const auto touched = std::ranges::find_if(
      *monitors, [&](const Monitor& monitor) { return rect_touches_monitor(corner, size, monitor); });
  // A maximised window's own place is the one it returns to when un-maximised.
  const PhysicalPosition place = record.maximized ? PhysicalPosition{record.prev_x, record.prev_y} : corner;
  bounded.placement = {place.x, place.y, size};
  // Off every monitor the window keeps its configured place, on the first monitor.
  const Monitor* home = touched != monitors->end() ? &*touched : monitors->empty() ? nullptr : &monitors->front();
  if (has_any(flags, StateMask::Size) && home != nullptr) {
    // A monitor that does not say where its work area is lends all of itself.
    const Area& work_area = home->work_area.width > 0 && home->work_area.height > 0
                                ? home->work_area
                                : Area{home->position.x, home->position.y, home->size.width, home->size.height};
    bounded.placement = fit_on_work_area(bounded.placement, minimum, FrameMargins{}, work_area);
  }
  if (touched != monitors->end()) bounded.monitor = home;
  return bounded;
}

// Applies `record`, first writing back the bounded size and place, so that an unbounded size
// read from the file is not saved again (a maximised window's size is not refreshed at exit).
Status apply_record(const WindowOps& window, WindowRecord& record, StateMask flags) {
  if (has_any(flags, StateMask::Decorations)) {
    if (Status done = operate(window.set_decorations(record.decorated), "set_decorations"); !done) return done;
  }
  if (!has_any(flags, StateMask::Position | StateMask::Size)) {
    // Nothing of the geometry to apply.
  } else if (Result<Bounded> bounded = bound_record(window, record, flags); !bounded) {
    return Error{bounded.error()};
  } else {
    const Placement& placement = bounded->placement;
    if (has_any(flags, StateMask::Size)) {
      record.width = placement.inner.width;
      record.height = placement.inner.height;
    }
    if (has_any(flags, StateMask::Position) && bounded->monitor != nullptr) {
      (record.maximized ? record.prev_x : record.x) = placement.x;
      (record.maximized ? record.prev_y : record.y) = placement.y;
      const PhysicalPosition place{placement.x, placement.y};
      if (Status done = operate(window.set_outer_position(place), "set_outer_position"); !done) return done;
    }
    if (has_any(flags, StateMask::Size)) {
      if (Status done = operate(window.set_inner_size(placement.inner), "set_inner_size"); !done) return done;
    }
  }
  if (has_any(flags, StateMask::Maximized) && record.maximized) {
    if (Status done = operate(window.maximize(), "maximize"); !done) return done;
  }
  if (has_any(flags, StateMask::Fullscreen)) {
    if (Status done = operate(window.set_fullscreen(record.fullscreen), "set_fullscreen"); !done) return done;
  }
  if (has_any(flags, StateMask::Visible) && record.visible) {
    if (Status done = operate(window.show(), "show"); !done) return done;
    if (Status done = operate(window.set_focus(), "set_focus"); !done) return done;
  }
  return success();
}

// Copies the window's size and place into `record` for the parts in `flags`; a size without
// area (a window not laid out yet) leaves the record's size as it was.
Status copy_geometry(const WindowOps& window, StateMask flags, WindowRecord& record) {
  if (has_any(flags, StateMask::Size)) {
    const Result<PhysicalSize> size = ask(window.inner_size, "inner_size");
    if (!size) return Error{size.error()};
    if (size->width > 0 && size->height > 0) {
      record.width = size->width;
      record.height = size->height;
    }
  }
  if (has_any(flags, StateMask::Position) && window.position_known) {
    const Result<PhysicalPosition> position = ask(window.outer_position, "outer_position");
    if (!position) return Error{position.error()};
    record.x = position->x;
    record.y = position->y;
  }
  return success();
}

Result<WindowRecord> current_state(const WindowOps& window, StateMask flags) {
  WindowRecord record;
  // Not shown yet, every window stands where its configuration put it: also one that cannot
  // tell its place later.
  WindowOps before_show = window;
  before_show.position_known = true;
  Status asked = copy_geometry(before_show, flags, record);
  if (asked) asked = copy_flags(window, flags, {kMaximizedQuery, kVisibleQuery, kDecoratedQuery, kFullscreenQuery}, record);
  if (!asked) return Error{asked.error()};
  return record;
}

}  // namespace

bool rect_touches_monitor(PhysicalPosition corner, PhysicalSize size, const Monitor& monitor) {
  const std::int32_t left = monitor.position.x;
  const std::int32_t top = monitor.position.y;
  const std::int32_t right = wrapping_add(left, monitor.size.width);
  const std::int32_t bottom = wrapping_add(top, monitor.size.height);
  const auto inside_horizontally = [&](std::int32_t h) { return left <= h && h < right; };
  const auto inside_vertically = [&](std::int32_t v) { return top <= v && v < bottom; };

  const std::int32_t far_x = wrapping_add(corner.x, size.width);
  const std::int32_t far_y = wrapping_add(corner.y, size.height);
  const bool some_column = inside_horizontally(corner.x) || inside_horizontally(far_x);
  const bool some_row = inside_vertically(corner.y) || inside_vertically(far_y);
  return some_column && some_row;
}

RecordMap load_records(const std::filesystem::path& file) {
  const Result<std::string> text = files::read_state_file(file, kMaxStateFileBytes);
  if (!text) return {};
  return decode_records(*text).value_or(RecordMap{});
}

Status apply_saved_state(KeeperState& state, const WindowOps& window, StateMask flags) {
  const Applying applying(state.applying);
  const std::string key = window.label();

  const auto saved = state.record_map.find(key);
  if (saved != state.record_map.end() && !is_fresh(saved->second)) {
    return apply_record(window, saved->second, flags);
  }

  const Result<WindowRecord> current = current_state(window, flags);
  if (!current) return Error{current.error()};
  state.record_map.insert_or_assign(key, *current);
  if (has_any(flags, StateMask::Visible)) {
    if (Status done = operate(window.show(), "show"); !done) return done;
    return operate(window.set_focus(), "set_focus");
  }
  return success();
}

Status refresh_state(const WindowOps& window, WindowRecord& record, StateMask flags) {
  const StateMask geometry = StateMask::Size | StateMask::Position;
  bool maximized = false;
  bool minimized = false;
  if (has_any(flags, geometry | StateMask::Maximized)) {
    const Result<bool> asked = ask(window.is_maximized, "is_maximized");
    if (!asked) return Error{asked.error()};
    maximized = *asked;
  }
  if (has_any(flags, geometry)) {
    const Result<bool> asked = ask(window.is_minimized, "is_minimized");
    if (!asked) return Error{asked.error()};
    minimized = *asked;
  }
  if (has_any(flags, StateMask::Maximized)) record.maximized = maximized;
  if (Status asked = copy_flags(window, flags, {kFullscreenQuery, kDecoratedQuery, kVisibleQuery}, record); !asked)
    return asked;

  // A maximised, minimised or full-screen window's geometry is not the one it returns to.
  if (maximized || minimized) return success();
  if (has_any(flags, geometry)) {
    const Result<bool> fullscreen = ask(window.is_fullscreen, "is_fullscreen");
    if (!fullscreen) return Error{fullscreen.error()};
    if (*fullscreen) return success();
  }
  return copy_geometry(window, flags, record);
}

void on_window_created(KeeperState& state, const WindowOps& window) {
  // A restore that fails keeps the steps before the failing one, and the window opens as they
  // leave it: the rule ignores the failure, and nothing is reported.
  (void)apply_saved_state(state, window, state.settings.flags);
  const auto place = window.outer_position();
  state.record_map.try_emplace(window.label());
  // Not shown yet, the window stands where the restore (or its configuration) put it, even
  // when it is to open maximised.
  if (place) state.normal_places.insert_or_assign(window.label(), *place);
  state.states_seen.insert_or_assign(window.label(), state_of(window));
}

void on_resized(KeeperState& state, const WindowOps& window, PhysicalSize new_inner_size) {
  if (!has_any(state.settings.flags, StateMask::Size) || state.applying) return;
  if (answered_yes(window.is_minimized) || answered_yes(window.is_maximized) || answered_yes(window.is_fullscreen))
    return;
  const std::string key = window.label();
  if (const auto found = state.record_map.find(key); found != state.record_map.end()) {
    found->second.width = new_inner_size.width;
    found->second.height = new_inner_size.height;
  }
}

void on_moved(KeeperState& state, const WindowOps& window, PhysicalPosition new_outer_position) {
  if (!has_any(state.settings.flags, StateMask::Position) || state.applying) return;
  if (!window.position_known || answered_yes(window.is_minimized)) return;
  const bool maximized = answered_yes(window.is_maximized);
  const bool fullscreen = answered_yes(window.is_fullscreen);
  if (fullscreen && !maximized) return;
  const std::string key = window.label();
  const auto found = state.record_map.find(key);
  if (found == state.record_map.end()) return;
  WindowRecord& record = found->second;
  record.prev_x = record.x;
  record.prev_y = record.y;
  record.x = new_outer_position.x;
  record.y = new_outer_position.y;
  if (!maximized) {
    state.normal_places.insert_or_assign(key, new_outer_position);
  } else if (const auto place = state.normal_places.find(key); place != state.normal_places.end()) {
    record.prev_x = place->second.x;
    record.prev_y = place->second.y;
  }
}

void on_state_changed(KeeperState& state, const WindowOps& window, FormerState before, PhysicalPosition place) {
  const std::string key = window.label();
  const FormerState now = state_of(window);
  const FormerState seen = std::exchange(state.states_seen[key], now);
  if (!has_any(state.settings.flags, StateMask::Position) || state.applying) return;
  if (!window.position_known) return;
  if (!is_normal(before) || !is_normal(seen) || is_normal(now)) return;
  const auto found = state.record_map.find(key);
  if (found == state.record_map.end()) return;
  found->second.x = place.x;
  found->second.y = place.y;
  state.normal_places.insert_or_assign(key, place);
}

void on_close_requested(KeeperState& state, const WindowOps& window) {
  const std::string key = window.label();
  // A refresh that fails keeps what the record had from the failing query on; the rule ignores it.
  if (const auto found = state.record_map.find(key); found != state.record_map.end()) {
    (void)refresh_state(window, found->second, state.settings.flags);
  }
}

Status save_all_records(KeeperState& state, std::span<const WindowOps> open_windows,
                        const std::filesystem::path& config_folder) {
  for (const WindowOps& window : open_windows) {
    const auto found = state.record_map.find(window.label());
    if (found == state.record_map.end()) continue;
    if (Status refreshed = refresh_state(window, found->second, state.settings.flags); !refreshed) return refreshed;
  }
  std::error_code error_code;
  std::filesystem::create_directories(config_folder, error_code);
  if (error_code) return error("не удалось создать папку " + files::path_text(config_folder) + ": " + error_code.message());
  return files::replace_file(config_folder / state.settings.file_name, encode_records(state.record_map));
}

}  // namespace oru::window_state
