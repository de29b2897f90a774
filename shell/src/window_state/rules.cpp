#include "window_state/rules.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "window_state/atomic_write.h"

namespace oru::window_state {
namespace {

// Holds restore_lock for one apply; events test `applying` while it lives.
struct Applying {
  explicit Applying(RestoreLock& held) : lock(held), guard(held.mutex) { lock.applying = true; }
  ~Applying() { lock.applying = false; }
  Applying(const Applying&) = delete;
  Applying& operator=(const Applying&) = delete;

  RestoreLock& lock;
  std::lock_guard<std::mutex> guard;
};

// Stores the query's answer in `out`; false (and `out` untouched) when the window cannot answer.
template <typename T>
bool query_into(const std::function<std::optional<T>()>& query, T& out) {
  const std::optional<T> answer = query();
  if (!answer) return false;
  out = *answer;
  return true;
}

// In the event rules a window that cannot say whether it is minimised or maximised counts as
// neither.
bool answered_yes(const std::function<std::optional<bool>()>& query) {
  return query().value_or(false);
}

std::int32_t wrapping_add(std::int32_t start, std::uint32_t length) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + length);
}

WindowOutcome apply_record(const WindowOps& window, const WindowRecord& record, StateMask flags) {
  if (has_any(flags, StateMask::DECORATIONS) && !window.set_decorations(record.decorated)) {
    return WindowOutcome::operation_failed;
  }
  if (has_any(flags, StateMask::POSITION)) {
    const std::optional<std::vector<Monitor>> monitors = window.monitors();
    if (!monitors) return WindowOutcome::query_failed;
    const PhysicalPosition corner{record.x, record.y};
    const PhysicalSize size{record.width, record.height};
    const bool on_a_monitor = std::ranges::any_of(
        *monitors, [&](const Monitor& monitor) { return rect_touches_monitor(corner, size, monitor); });
    // A maximised window's own place is the one it returns to when un-maximised.
    const PhysicalPosition place =
        record.maximized ? PhysicalPosition{record.prev_x, record.prev_y} : corner;
    if (on_a_monitor && !window.set_outer_position(place)) return WindowOutcome::operation_failed;
  }
  if (has_any(flags, StateMask::SIZE) && !window.set_inner_size({record.width, record.height})) {
    return WindowOutcome::operation_failed;
  }
  if (has_any(flags, StateMask::MAXIMIZED) && record.maximized && !window.maximize()) {
    return WindowOutcome::operation_failed;
  }
  if (has_any(flags, StateMask::FULLSCREEN) && !window.set_fullscreen(record.fullscreen)) {
    return WindowOutcome::operation_failed;
  }
  if (has_any(flags, StateMask::VISIBLE) && record.visible &&
      !(window.show() && window.set_focus())) {
    return WindowOutcome::operation_failed;
  }
  return WindowOutcome::done;
}

std::optional<WindowRecord> current_state(const WindowOps& window, StateMask flags) {
  WindowRecord record;
  if (has_any(flags, StateMask::SIZE)) {
    PhysicalSize size;
    if (!query_into(window.inner_size, size)) return std::nullopt;
    record.width = size.width;
    record.height = size.height;
  }
  if (has_any(flags, StateMask::POSITION)) {
    PhysicalPosition position;
    if (!query_into(window.outer_position, position)) return std::nullopt;
    record.x = position.x;
    record.y = position.y;
  }
  if ((has_any(flags, StateMask::MAXIMIZED) && !query_into(window.is_maximized, record.maximized)) ||
      (has_any(flags, StateMask::VISIBLE) && !query_into(window.is_visible, record.visible)) ||
      (has_any(flags, StateMask::DECORATIONS) && !query_into(window.is_decorated, record.decorated)) ||
      (has_any(flags, StateMask::FULLSCREEN) && !query_into(window.is_fullscreen, record.fullscreen))) {
    return std::nullopt;
  }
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
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string text;
  std::array<char, 8192> buffer;
  while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
    text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
    if (text.size() > MAX_STATE_FILE_BYTES) return {};
  }
  if (in.bad()) return {};
  return decode_records(text).value_or(RecordMap{});
}

WindowOutcome apply_saved_state(KeeperState& state, const WindowOps& window, StateMask flags) {
  const Applying applying(state.restore_lock);
  const std::lock_guard map_lock(state.map_mutex);
  const std::string key = window.label();

  const auto saved = state.record_map.find(key);
  if (saved != state.record_map.end() && !is_fresh(saved->second)) {
    return apply_record(window, saved->second, flags);
  }

  const std::optional<WindowRecord> current = current_state(window, flags);
  if (!current) return WindowOutcome::query_failed;
  state.record_map.insert_or_assign(key, *current);
  if (has_any(flags, StateMask::VISIBLE) && !(window.show() && window.set_focus())) {
    return WindowOutcome::operation_failed;
  }
  return WindowOutcome::done;
}

WindowOutcome refresh_state(const WindowOps& window, WindowRecord& record, StateMask flags) {
  bool maximized = false;
  bool minimized = false;
  if (has_any(flags, StateMask::SIZE | StateMask::POSITION | StateMask::MAXIMIZED) &&
      !query_into(window.is_maximized, maximized)) {
    return WindowOutcome::query_failed;
  }
  if (has_any(flags, StateMask::SIZE | StateMask::POSITION) &&
      !query_into(window.is_minimized, minimized)) {
    return WindowOutcome::query_failed;
  }
  if (has_any(flags, StateMask::MAXIMIZED)) record.maximized = maximized;
  if ((has_any(flags, StateMask::FULLSCREEN) && !query_into(window.is_fullscreen, record.fullscreen)) ||
      (has_any(flags, StateMask::DECORATIONS) && !query_into(window.is_decorated, record.decorated)) ||
      (has_any(flags, StateMask::VISIBLE) && !query_into(window.is_visible, record.visible))) {
    return WindowOutcome::query_failed;
  }

  // A maximised or minimised window's geometry is not the one it returns to.
  if (maximized || minimized) return WindowOutcome::done;
  if (has_any(flags, StateMask::SIZE)) {
    PhysicalSize size;
    if (!query_into(window.inner_size, size)) return WindowOutcome::query_failed;
    if (size.width > 0 && size.height > 0) {
      record.width = size.width;
      record.height = size.height;
    }
  }
  if (has_any(flags, StateMask::POSITION)) {
    PhysicalPosition position;
    if (!query_into(window.outer_position, position)) return WindowOutcome::query_failed;
    record.x = position.x;
    record.y = position.y;
  }
  return WindowOutcome::done;
}

void on_window_created(KeeperState& state, const WindowOps& window) {
  // A failed restore leaves the window as configured; nothing to report.
  (void)apply_saved_state(state, window, state.settings.flags);
  const auto place = window.outer_position();
  const std::lock_guard map_lock(state.map_mutex);
  state.record_map.try_emplace(window.label());
  // Not shown yet, the window stands where the restore (or its configuration) put it, even
  // when it is to open maximised.
  if (place) state.normal_places.insert_or_assign(window.label(), *place);
}

void on_resized(KeeperState& state, const WindowOps& window, PhysicalSize new_inner_size) {
  if (!has_any(state.settings.flags, StateMask::SIZE) || state.restore_lock.applying) return;
  if (answered_yes(window.is_minimized) || answered_yes(window.is_maximized)) return;
  const std::string key = window.label();
  const std::lock_guard map_lock(state.map_mutex);
  if (const auto found = state.record_map.find(key); found != state.record_map.end()) {
    found->second.width = new_inner_size.width;
    found->second.height = new_inner_size.height;
  }
}

void on_moved(KeeperState& state, const WindowOps& window, PhysicalPosition new_outer_position) {
  if (!has_any(state.settings.flags, StateMask::POSITION) || state.restore_lock.applying) return;
  if (answered_yes(window.is_minimized)) return;
  const bool maximized = answered_yes(window.is_maximized);
  const bool fullscreen = answered_yes(window.is_fullscreen);
  const std::string key = window.label();
  const std::lock_guard map_lock(state.map_mutex);
  const auto found = state.record_map.find(key);
  if (found == state.record_map.end()) return;
  WindowRecord& record = found->second;
  record.prev_x = record.x;
  record.prev_y = record.y;
  record.x = new_outer_position.x;
  record.y = new_outer_position.y;
  if (!maximized) {
    if (!fullscreen) state.normal_places.insert_or_assign(key, new_outer_position);
  } else if (const auto place = state.normal_places.find(key); place != state.normal_places.end()) {
    record.prev_x = place->second.x;
    record.prev_y = place->second.y;
  }
}

void on_close_requested(KeeperState& state, const WindowOps& window) {
  const std::string key = window.label();
  const std::lock_guard map_lock(state.map_mutex);
  if (const auto found = state.record_map.find(key); found != state.record_map.end()) {
    (void)refresh_state(window, found->second, state.settings.flags);
  }
}

SaveOutcome save_all_records(KeeperState& state, std::span<const WindowOps> open_windows,
                             const std::filesystem::path& config_folder) {
  const std::lock_guard map_lock(state.map_mutex);
  for (const WindowOps& window : open_windows) {
    const auto found = state.record_map.find(window.label());
    if (found != state.record_map.end() &&
        refresh_state(window, found->second, state.settings.flags) != WindowOutcome::done) {
      return SaveOutcome::query_failed;
    }
  }
  std::error_code error;
  std::filesystem::create_directories(config_folder, error);
  if (error) return SaveOutcome::folder_not_created;
  if (write_file_atomically(config_folder / state.settings.file_name,
                            encode_records(state.record_map))) {
    return SaveOutcome::write_failed;
  }
  return SaveOutcome::saved;
}

}  // namespace oru::window_state
