/*
 * Adapts the window's dealings with the desktop to the platform name it is given: the desktop file
 * name, whether positions are known, and how an activation token is passed on. The functions keep
 * no state and share one test for Wayland. An empty token, or a platform that is neither Wayland
 * nor xcb, leaves the activation plain.
 */
#include "window_behaviour/desktop.h"

#include <charconv>

namespace oru::window_behaviour {

namespace {
bool is_wayland(std::string_view platform) { return platform == "wayland" || platform.starts_with("wayland-"); }
}  // namespace

std::string desktop_file_name_for(std::string_view platform, std::string_view identifier) {
  std::string name(identifier);
  if (is_wayland(platform)) name += ".desktop";
  return name;
}

bool window_positions_known(std::string_view platform) { return !is_wayland(platform); }

Activation activation_for(std::string_view platform, std::string_view token) {
  Activation activation;
  if (token.empty()) return activation;
  if (is_wayland(platform)) {
    activation.kind = Activation::Kind::XdgActivation;
    activation.token = token;
  } else if (platform == "xcb") {
    activation.kind = Activation::Kind::StartupNotification;
    activation.token = token;
    // Launchers end the id with "_TIME" and the X server time of the click that started it.
    if (const std::size_t at = token.rfind("_TIME"); at != std::string_view::npos) {
      const std::string_view digits = token.substr(at + 5);
      std::uint32_t time = 0;
      const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
      // The number counts only if it fits 32 bits and runs to the end of the token: "a_TIME4200"
      // gives 4200, while "a_TIME42x" and "a_TIME" leave 0.
      if (failure == std::errc() && end == digits.data() + digits.size()) activation.user_time = time;
    }
  }
  return activation;
}

std::string startup_remove_message(std::string_view id) {
  std::string message = "remove: ID=\"";
  for (const char c : id) {
    if (c == '"' || c == '\\') message += '\\';
    message += c;
  }
  message += '"';
  return message;
}

}  // namespace oru::window_behaviour
