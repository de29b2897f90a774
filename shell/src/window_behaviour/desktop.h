#pragma once
// How the window names itself to the desktop and asks to be brought forward: the desktop entry
// it belongs to, and the token of the action that asks for it (a later start, a click on a
// notification), which Wayland compositors require and X11 window managers date requests by.
#include <cstdint>
#include <string>
#include <string_view>

namespace oru::window_behaviour {

// What to give Qt as the desktop file name so that the window's app id (Wayland) names the
// desktop entry `identifier`: Qt 6.4's Wayland platform cuts a ".desktop" ending off the name
// before it uses it, and this program's identifier ends in ".desktop" itself.
std::string desktop_file_name_for(std::string_view platform, std::string_view identifier);

// Whether a window learns its place on the screen: not on Wayland, where the compositor places
// windows and tells them nothing of it.
bool window_positions_known(std::string_view platform);

struct Activation {
  enum class Kind {
    Plain,                // no token, or a platform that takes none: the window asks by itself
    XdgActivation,        // Wayland: the token goes to the compositor (xdg-activation-v1)
    StartupNotification,  // X11: the token is a startup-notification id
  };
  Kind kind = Kind::Plain;
  std::string token;
  // StartupNotification: the time of the user's action, from the id's "_TIME" part, for
  // _NET_ACTIVE_WINDOW; 0 when the id has none (the window manager then uses its own time).
  std::uint32_t user_time = 0;
};

// `platform` is Qt's platform name ("xcb", "wayland", "wayland-egl", "windows", …).
Activation activation_for(std::string_view platform, std::string_view token);

// The startup-notification message that ends the launch feedback of the start with `id`
// (freedesktop startup-notification protocol: "remove: ID=…", the value quoted and its
// quotes and backslashes escaped).
std::string startup_remove_message(std::string_view id);

}  // namespace oru::window_behaviour
