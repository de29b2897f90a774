#pragma once
// The window shell: the program's one window with its embedded web view, the event loop,
// extensions, page commands and the task runtime. Qt lives behind this header; the program
// talks to the shell through plain records, closures and the free functions below.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/reply.h"
#include "config/config.h"
#include "navigation/decision.h"
#include "permissions/kind.h"
#include "result/result.h"
#include "url/url.h"

namespace oru::shell {

struct AppState;

// Reference-counted handle to the running application; copies may be used from any thread.
struct AppHandle {
  std::shared_ptr<AppState> state;
};

using oru::Status;
using oru::success;

struct WindowEvent {
  enum class Kind { Resized, Moved, StateChanged, CloseRequested };
  Kind kind;
  // Moved: the new outer position; StateChanged: the outer position as the change is reported,
  // before the window manager has moved the window for its new state. Physical pixels.
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;  // Resized: new inner size, physical pixels
  // StateChanged: what the window was before.
  bool was_minimized = false, was_maximized = false, was_fullscreen = false;
};

// An extension: set up in registration order while the application is built.
struct Extension {
  std::string name;
  std::function<Status(const AppHandle&, const config::AppConfig&)> setup;
  // The window is made, before it is first shown and loads its first page.
  std::function<void(const AppHandle&)> window_created;
  std::function<void(const AppHandle&, const WindowEvent&)> window_event;
  std::function<void(const AppHandle&)> exit;
};

// Page commands: the page's invoke(name, args) reaches the handler after the
// shell's access check; the handler answers through the responder (commands/reply.h).
using commands::CommandReply;
using commands::Responder;
struct CommandRequest {
  std::string name;
  std::string args_json;
};
// Returns false when the command is not the handler's: the shell then answers "not found".
using CommandHandler = std::function<bool(const AppHandle&, const CommandRequest&, Responder)>;

// Runs `handler` for `request` and gives whether the command was the handler's. A handler
// that throws has taken the command: it is answered with commands::thrown_text() (unless it answered first).
bool run_command_handler(const CommandHandler& handler, const AppHandle& app, const CommandRequest& request,
                         const Responder& respond);

using SetupStep = std::function<Status(const AppHandle&)>;

// The pages' notifications go to the desktop's notification service (Linux: freedesktop
// Notifications over D-Bus, under the application's name and desktop entry).
struct NotificationSettings {
  // The name of the action that clicking a notification runs.
  std::function<std::string(const AppHandle&)> default_action_label;
  // A person clicked a notification, with the activation token the service gave for the click
  // (empty when it gave none); the page's click event follows.
  std::function<void(const AppHandle&, const std::string& activation_token)> clicked;
  // The desktop's notification service came or went (desktop_notifications_available changed).
  std::function<void(const AppHandle&)> availability_changed;
};

// Whether the desktop can show notifications now: its notification service has answered (Linux),
// or it has a notification area (Windows). The one source of it for the permission decision.
bool desktop_notifications_available(const AppHandle& app);

// Answers that the first document of a window gets as data when the window is made, in place of
// a round trip through the bridge (later documents ask the bridge): a JSON object of command name → {"value", "validUntil"
// (milliseconds since the epoch)}; each is taken once per document, up to its time.
using LocalDocumentAnswers = std::function<std::string(const AppHandle&)>;

struct Builder {
  std::vector<Extension> extensions;
  CommandHandler command_handler;
  LocalDocumentAnswers local_document_answers;
  SetupStep setup_step;
  std::optional<NotificationSettings> notifications;  // none: pages' notifications are not shown
};

// What the process was started with; the single-instance guard forwards it.
struct ProcessInfo {
  int argc = 0;
  char** argv = nullptr;
};

// --- Web-view handlers of the window ---------------------------------------------------

// The site's remembered answers as the context menu lists them: a submenu titled `title`, an
// entry per answer that resets it, or `none` when there is nothing to reset.
struct SitePermissions {
  struct Entry {
    std::string label;
    std::function<void()> reset;
  };
  std::string title;
  std::string none;
  std::vector<Entry> entries;
};

using permissions::PermissionKind;

// What the engine tells pages about one origin's permission, until the process ends. Setting
// it settles every request of that origin and kind that waits for an answer. DeniedThisTime
// denies those and leaves the next request to be decided again. A clipboard read is the
// exception: the state settles the waiting reads alone, and each new document's first refused
// read is decided again.
enum class PermissionState { Granted, Denied, DeniedThisTime };

// The program's part in what a web view does. The window shell reports what the engine
// says and carries out the answers; the decisions themselves are the program's.
struct WebViewHandlers {
  // Every navigation, new-window request and committed about: document, with the parsed address.
  std::function<navigation::Action(const navigation::EngineReport&)> navigation;
  // The hand-overs that a navigation action asks for; both return at once.
  std::function<void(const url::Url&)> open_in_browser;
  std::function<void(const url::Url&)> open_in_main_window;
  std::function<void(const std::string&)> title_changed;
  // A permission asked for by a frame of origin `requester` while the top-level frame shows
  // `top_level` (none where the engine's address does not parse): the state the engine is told
  // at once, or none where the program asks the person and answers with set_permission_state.
  std::function<std::optional<PermissionState>(PermissionKind kind, const std::optional<url::Url>& requester,
                                               const std::optional<url::Url>& top_level)>
      permission;
  // The state such a request gets now without asking anyone (an answer still to ask is a denial).
  std::function<PermissionState(PermissionKind kind, const std::optional<url::Url>& requester,
                                const std::optional<url::Url>& top_level)>
      permission_now;
  // Shows a folder (a UTF-8 path) in the desktop's file manager: the download strip's action.
  std::function<void(const std::string&)> open_folder;
  // What the page's context menu offers about the permissions of the page shown (`top_level`):
  // none where the page is not the site's. Optional.
  std::function<std::optional<SitePermissions>(const std::optional<url::Url>& top_level)> site_permissions;
};

struct WindowBuilder {
  config::WindowEntry entry;
  std::string start_address;  // serialized absolute address the web view opens first
  WebViewHandlers handlers;
};

// --- Permission prompts (UI thread) ---------------------------------------------------

bool set_permission_state(const AppHandle& app, const url::Url& origin, PermissionKind kind,
                          PermissionState state);

struct PromptBar {
  std::string message;
  std::string allow;
  std::string block;
  std::string not_now;  // the close button's name
  std::string waiting;  // how many more questions wait after this one; empty when none
  bool same_question = false;  // the bar shown now asks this, still unanswered: keep its answers as they are
};
enum class PromptChoice {
  Allow,
  Block,
  NotNow,    // the bar was closed
  PageGone,  // the page went away (a navigation of the top-level frame)
};
// Shows `bar` inside the window, over the top of the page (which neither moves nor resizes),
// without taking the keyboard focus from the page (F6 gives it to the bar); replaces a bar
// already shown, whose `chosen` is not called. `chosen` runs once.
bool show_prompt_bar(const AppHandle& app, PromptBar bar, std::function<void(PromptChoice)> chosen);

// The web view's preferred languages, as it sends them (Accept-Language, the first the one pages
// see first); text::language_of makes the program's language of them.
std::string preferred_language(const AppHandle& app);

// --- Building and running -------------------------------------------------------------

// Creates the event loop and sets up the extensions in order, stopping at the first
// failure. An extension may also end the process itself (a later instance does).
Result<AppHandle> build_application(Builder builder, config::ConfigContext context, ProcessInfo process);

// Runs the event loop; runs the set-up step once when the loop is ready; returns the
// process exit status after the exit event reached every extension.
int run_application(const AppHandle& app);

const config::AppConfig& app_config(const AppHandle& app);
const ProcessInfo& process_info(const AppHandle& app);

// --- Threads --------------------------------------------------------------------------

void post_to_ui(const AppHandle& app, std::function<void()> work);
// Runs `job` on a thread of the pool for blocking work (name resolution, connections, files,
// the system's handlers).
void spawn_blocking(const AppHandle& app, std::function<void()> job);

// --- The window (UI thread) -------------------------------------------------------------
// The program has one window. The operations below act on it and report failure (false, none)
// before it is created and once it is closed.

Result<WindowBuilder> window_builder(const AppHandle& app, const config::WindowEntry& entry);
// Creates the window, once; every handler of the builder must be set.
Status create_window(const AppHandle& app, WindowBuilder builder);
// Whether the window has been created and not closed yet.
bool window_is_open(const AppHandle& app);

struct Size {
  std::uint32_t width = 0, height = 0;
};
struct Position {
  std::int32_t x = 0, y = 0;
};
struct Rect {
  Position position;
  Size size;
};
struct Monitor {
  Position position;
  Size size;
  Rect work_area;  // the part that windows may cover: without panels and docks
};

bool set_title(const AppHandle& app, std::string_view title);
bool load_address(const AppHandle& app, std::string_view address);
bool unminimize(const AppHandle& app);
bool show(const AppHandle& app);
// Raises the window and gives it the keyboard focus. `activation_token` is what the desktop gave
// the action that asks for it (a later start's XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID, a
// notification click's token): on Wayland the compositor lets a window take the focus only with
// one (xdg-activation), on X11 its time stamp dates the request (startup notification).
bool set_focus(const AppHandle& app, std::string_view activation_token = {});

// Geometry in physical pixels.
std::optional<Size> inner_size(const AppHandle& app);
std::optional<Size> minimum_inner_size(const AppHandle& app);
std::optional<Position> outer_position(const AppHandle& app);
bool set_inner_size(const AppHandle& app, Size size);
bool set_outer_position(const AppHandle& app, Position position);
std::vector<Monitor> monitors(const AppHandle& app);
// Qt's platform ("xcb", "wayland", "windows", …), once the application object exists.
std::string platform_name(const AppHandle& app);

std::optional<bool> is_maximized(const AppHandle& app);
std::optional<bool> is_minimized(const AppHandle& app);
std::optional<bool> is_visible(const AppHandle& app);
std::optional<bool> is_decorated(const AppHandle& app);
std::optional<bool> is_fullscreen(const AppHandle& app);
// While a page shows an element full screen: the window's placement from before, which is
// what the user chose and what the window returns to (a page's full screen is the page's own,
// not the window's placement); std::nullopt otherwise.
struct Placement {
  Size inner_size;
  Position outer_position;
  bool maximized = false;
  bool fullscreen = false;
};
std::optional<Placement> placement_before_page_full_screen(const AppHandle& app);
// While the window is full screen: whether it returns to maximised when full screen ends.
bool full_screen_returns_to_maximized(const AppHandle& app);

bool maximize(const AppHandle& app);
bool set_fullscreen(const AppHandle& app, bool on);
bool set_decorations(const AppHandle& app, bool on);

}  // namespace oru::shell
