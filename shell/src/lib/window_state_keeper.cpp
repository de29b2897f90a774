#include "lib/window_state_keeper.h"

#include "config/folders.h"
#include "window_state/rules.h"
#include "files/state_file.h"
#include "window_behaviour/desktop.h"

namespace oru::window_state {

namespace {

struct Keeper {
  KeeperState state;
  std::optional<std::filesystem::path> folder;
};

// While a page shows an element full screen, the keeper sees the window as the user left it:
// a page's full screen is not the user's placement, and it is never saved.
template <typename T>
std::optional<T> as_the_user_left_it(const shell::AppHandle& app, std::optional<T> now, T shell::Placement::*field) {
  if (auto before = shell::placement_before_page_full_screen(app)) return (*before).*field;
  return now;
}

std::optional<PhysicalSize> physical(const std::optional<shell::Size>& s) {
  if (!s) return std::nullopt;
  return PhysicalSize{s->width, s->height};
}

std::optional<PhysicalPosition> physical(const std::optional<shell::Position>& p) {
  if (!p) return std::nullopt;
  return PhysicalPosition{p->x, p->y};
}

WindowOps window_ops(const shell::AppHandle& app) {
  WindowOps ops;
  ops.label = [] { return std::string(config::kMainWindowLabel); };
  ops.inner_size = [app] {
    return physical(as_the_user_left_it(app, shell::inner_size(app), &shell::Placement::inner_size));
  };
  ops.minimum_inner_size = [app] { return physical(shell::minimum_inner_size(app)); };
  ops.outer_position = [app] {
    return physical(as_the_user_left_it(app, shell::outer_position(app), &shell::Placement::outer_position));
  };
  // A full-screen window is as maximised as it will be when full screen ends: the window manager
  // may drop the state meanwhile.
  ops.is_maximized = [app]() -> std::optional<bool> {
    if (shell::full_screen_returns_to_maximized(app)) return true;
    return as_the_user_left_it(app, shell::is_maximized(app), &shell::Placement::maximized);
  };
  ops.is_minimized = [app] { return shell::is_minimized(app); };
  ops.is_visible = [app] { return shell::is_visible(app); };
  ops.is_decorated = [app] { return shell::is_decorated(app); };
  ops.is_fullscreen = [app] {
    return as_the_user_left_it(app, shell::is_fullscreen(app), &shell::Placement::fullscreen);
  };
  ops.monitors = [app]() -> std::optional<std::vector<Monitor>> {
    std::vector<Monitor> out;
    for (const auto& m : shell::monitors(app))
      out.push_back({{m.position.x, m.position.y},
                     {m.size.width, m.size.height},
                     {m.work_area.position.x, m.work_area.position.y, m.work_area.size.width, m.work_area.size.height}});
    return out;
  };
  ops.set_decorations = [app](bool on) { return shell::set_decorations(app, on); };
  ops.set_outer_position = [app](PhysicalPosition p) { return shell::set_outer_position(app, {p.x, p.y}); };
  ops.set_inner_size = [app](PhysicalSize s) { return shell::set_inner_size(app, {s.width, s.height}); };
  ops.maximize = [app] { return shell::maximize(app); };
  ops.set_fullscreen = [app](bool on) { return shell::set_fullscreen(app, on); };
  ops.show = [app] { return shell::show(app); };
  ops.set_focus = [app] { return shell::set_focus(app); };
  ops.position_known = window_behaviour::window_positions_known(shell::platform_name(app));
  return ops;
}

}  // namespace

KeeperOptions program_keeper_options() { return {kProgramStateFlags, ".window-state.json"}; }

shell::Extension keeper_extension(KeeperOptions options) {
  auto keeper = std::make_shared<Keeper>();
  shell::Extension ext;
  ext.name = "window-state";
  ext.setup = [options, keeper](const shell::AppHandle&, const config::AppConfig& config) {
    keeper->state.settings = {options.file_name, options.flags};
    keeper->folder = config::config_folder(config.identifier);
    if (keeper->folder) {
      // Only the first instance gets here (a later one has ended in the guard), so a temporary
      // file of ours in the folder is one that a killed run left behind.
      files::remove_leftover_temporaries(*keeper->folder, options.file_name);
      keeper->state.record_map = load_records(*keeper->folder / options.file_name);
    }
    return shell::success();
  };
  ext.window_created = [keeper](const shell::AppHandle& app) { on_window_created(keeper->state, window_ops(app)); };
  ext.window_event = [keeper](const shell::AppHandle& app, const shell::WindowEvent& ev) {
    // The moves and resizes of a page's full screen are not the user's.
    if (ev.kind != shell::WindowEvent::Kind::CloseRequested && shell::placement_before_page_full_screen(app)) return;
    switch (ev.kind) {
      case shell::WindowEvent::Kind::Resized: {
        const WindowOps ops = window_ops(app);
        on_resized(keeper->state, ops, {ev.width, ev.height});
        // Qt reports no move when only the frame changes (openbox puts its border back after
        // un-maximising, after a move that counted the border it had then): the place is
        // read again with each resize.
        if (const auto place = ops.outer_position()) on_moved(keeper->state, ops, *place);
        break;
      }
      case shell::WindowEvent::Kind::Moved:
        on_moved(keeper->state, window_ops(app), {ev.x, ev.y});
        break;
      case shell::WindowEvent::Kind::StateChanged:
        on_state_changed(keeper->state, window_ops(app), {ev.was_minimized, ev.was_maximized, ev.was_fullscreen},
                         {ev.x, ev.y});
        break;
      case shell::WindowEvent::Kind::CloseRequested:
        on_close_requested(keeper->state, window_ops(app));
        break;
    }
  };
  ext.exit = [keeper](const shell::AppHandle& app) {
    if (!keeper->folder) return;
    std::vector<WindowOps> open;
    if (shell::window_is_open(app)) open.push_back(window_ops(app));
    // A failed save is not reported: the next start reads the previous file.
    (void)save_all_records(keeper->state, open, *keeper->folder);
  };
  return ext;
}

}  // namespace oru::window_state
