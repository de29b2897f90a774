#pragma once
// The window-state keeper's rules over an abstract window: restore at creation, follow moves and
// resizes, refresh on close, save at exit. The window shell supplies the window as WindowOps.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "result/result.h"
#include "window_state/fit.h"
#include "window_state/record.h"

namespace oru::window_state {

// All geometry is in physical pixels of the screen.
using PhysicalPosition = Point;
using PhysicalSize = Extent;

struct Monitor {
  PhysicalPosition position;
  PhysicalSize size;
  Area work_area;  // the part that windows may cover (without panels and docks)
};

// Whether a corner of the rectangle lies on the monitor (left and top edges inside, right and
// bottom edges outside). Sums wrap around as 32-bit signed values do on the platforms whose
// files this program reads.
bool rect_touches_monitor(PhysicalPosition corner, PhysicalSize size, const Monitor& monitor);

// One window as the keeper sees it; every member must be set. Queries give std::nullopt when the
// window cannot answer; operations give false when they fail.
struct WindowOps {
  std::function<std::string()> label;
  std::function<std::optional<PhysicalSize>()> inner_size;
  std::function<std::optional<PhysicalSize>()> minimum_inner_size;
  std::function<std::optional<PhysicalPosition>()> outer_position;
  std::function<std::optional<bool>()> is_maximized;
  std::function<std::optional<bool>()> is_minimized;
  std::function<std::optional<bool>()> is_visible;
  std::function<std::optional<bool>()> is_decorated;
  std::function<std::optional<bool>()> is_fullscreen;
  std::function<std::optional<std::vector<Monitor>>()> monitors;
  std::function<bool(bool decorated)> set_decorations;
  std::function<bool(PhysicalPosition)> set_outer_position;
  std::function<bool(PhysicalSize)> set_inner_size;
  std::function<bool()> maximize;
  std::function<bool(bool fullscreen)> set_fullscreen;
  std::function<bool()> show;
  std::function<bool()> set_focus;
  // Whether the window learns where it is once shown. A Wayland window does not (its place is
  // the compositor's, and Qt reports 0,0): only its place before the first show, where the
  // restore or the configuration put it, is its own, and the record keeps that place.
  bool position_known = true;
};

struct KeeperSettings {
  std::string file_name = ".window-state.json";
  StateMask flags = kProgramStateFlags;
};

// Whether a window is minimised, maximised or full screen: what it was before a change of its
// state, or what the keeper last saw it as.
struct FormerState {
  bool minimized = false;
  bool maximized = false;
  bool fullscreen = false;
};

// The keeper's state, on the UI thread only (the window's events and the exit event come there).
struct KeeperState {
  RecordMap record_map;
  // Per record key, the last outer position the window had while neither maximised, minimised
  // nor full screen: where a maximised window returns to.
  std::map<std::string, PhysicalPosition, std::less<>> normal_places;
  // Per record key, the window as the keeper saw it after its last change of state.
  std::map<std::string, FormerState, std::less<>> states_seen;
  // True while saved state is applied to a window: the moves and resizes that applying causes
  // come back as events, and are not the user's.
  bool applying = false;
  KeeperSettings settings;
};

// A state file is a few hundred bytes; a larger one counts as malformed, so that a huge file
// cannot exhaust memory at start-up (it is replaced at exit anyway).
inline constexpr std::size_t kMaxStateFileBytes = 1024 * 1024;

// The map stored at `file`, or an empty map when the file is missing, unreadable, not a regular
// file (a FIFO is never waited on), larger than kMaxStateFileBytes or malformed.
RecordMap load_records(const std::filesystem::path& file);

// Applies the window's saved record (key = its label) for the parts in `flags`, stopping at the
// first failing step, whose error it gives; a missing or fresh record is replaced by the window's
// own state. A saved size is first bounded by the window's minimum size and by the work area of
// the monitor that the saved rectangle touches (else the first monitor), as fit_on_work_area
// says (the frame is not known yet); when it had to shrink, the place it is given is moved onto
// that work area too, and the record keeps the bounded size and place.
Status apply_saved_state(KeeperState& state, const WindowOps& window, StateMask flags);

// Copies the window's current state into `record` for the parts in `flags`; size and position
// only while the window is neither maximised, minimised nor full screen (what it returns to is
// kept), and the position only where the window knows it. Stops at the first failing query,
// keeping what was stored before it.
Status refresh_state(const WindowOps& window, WindowRecord& record, StateMask flags);

// Right after the window is created: applies the saved state (errors ignored) and makes sure the
// window has a record. The caller then routes the window's events to the three handlers below.
void on_window_created(KeeperState& state, const WindowOps& window);
// A move sets prev_x, prev_y to the place before it, except while the window is maximised:
// maximising moves a window more than once under some window managers (first to a place it
// never had), so a maximised window's prev_x, prev_y stay its last place outside maximised and
// full screen, however many moves arrive. The moves and resizes of a full-screen window that is
// not maximised are not recorded: its own place and size are those it returns to. A window that
// does not know its place records no move.
void on_resized(KeeperState& state, const WindowOps& window, PhysicalSize new_inner_size);
void on_moved(KeeperState& state, const WindowOps& window, PhysicalPosition new_outer_position);
void on_close_requested(KeeperState& state, const WindowOps& window);

// A window that has just left its normal state (to minimised, maximised or full screen) reports
// `place`, its outer position at that moment: its last normal place, which the next start
// returns to. A move reported before can be wrong, measured against the frame of the state
// before it (leaving maximised, the window manager moves the window before it gives the frame
// back), and a minimised window's place is not read again at exit. The window left its normal
// state only when the keeper, too, last saw it normal: on the way from maximised to full screen
// openbox un-maximises the window for a moment, and Qt reports a change from "normal" while the
// window stands in the maximised corner or at a place measured against the maximised frame.
void on_state_changed(KeeperState& state, const WindowOps& window, FormerState before, PhysicalPosition place);

// At exit: refreshes the records of the open windows, then writes every record to
// config_folder / settings.file_name (creating the folder with its parents) by writing a
// temporary file beside it, flushing it to disk and renaming it over the old file, so a failure
// at any point leaves the old file as it was. Nothing is written when a refresh fails.
Status save_all_records(KeeperState& state, std::span<const WindowOps> open_windows,
                        const std::filesystem::path& config_folder);

}  // namespace oru::window_state
