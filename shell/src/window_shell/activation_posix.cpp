// Bringing the window forward with the token of the action that asks for it: on Wayland through
// xdg-activation, on X11 with the startup-notification id of a later start.
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include "xdg-activation-v1-client.h"

#include "window_behaviour/desktop.h"
#include "window_shell/platform.h"

namespace oru::shell {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t found = reply ? reply->atom : XCB_ATOM_NONE;
  std::free(reply);
  return found;
}

xcb_client_message_event_t client_message(xcb_window_t window, xcb_atom_t type, std::uint8_t format) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = format;
  event.window = window;
  event.type = type;
  return event;
}

// EWMH: the window names the start it answers (_NET_STARTUP_ID) and asks to be activated as an
// application (source 1) at the time of the user's action; the freedesktop startup-notification
// protocol's "remove" message ends the launcher's busy feedback, which the later start,
// having shown no window, never ended.
void activate_on_x11(QWindow& window, const window_behaviour::Activation& activation) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_STARTUP_ID"),
                      atom(connection, "UTF8_STRING"), 8, static_cast<std::uint32_t>(activation.token.size()),
                      activation.token.data());

  xcb_client_message_event_t activate = client_message(id, atom(connection, "_NET_ACTIVE_WINDOW"), 32);
  activate.data.data32[0] = 1;
  activate.data.data32[1] = activation.user_time;
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&activate));

  // The message with its terminating NUL, in pieces of 20 bytes: the first of the "begin" type.
  const std::string message = window_behaviour::startup_remove_message(activation.token);
  const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
  for (std::size_t at = 0; at <= message.size(); at += 20) {
    xcb_client_message_event_t piece = client_message(id, at == 0 ? begin : more, 8);
    const std::size_t length = std::min<std::size_t>(20, message.size() + 1 - at);
    std::copy_n(message.c_str() + at, length, piece.data.data8);
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&piece));
  }
  xcb_flush(connection);
}

// xdg-activation-v1 on Qt's own connection: Qt 6.4 hands a token to the compositor only from
// XDG_ACTIVATION_TOKEN in the process environment, which other threads read while the program runs.
// The requests go through a queue of this function's own, so Qt's queue and its objects are
// untouched; the roundtrip makes sure the compositor has the request before the objects go.
void activate_on_wayland(QWindow& window, const std::string& token) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (!native) return;
  auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
  auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", &window));
  if (!display || !surface) return;

  wl_event_queue* queue = wl_display_create_queue(display);
  auto* display_on_queue = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display_on_queue), queue);
  wl_registry* registry = wl_display_get_registry(display_on_queue);
  xdg_activation_v1* activation = nullptr;
  const wl_registry_listener listener{
      .global = [](void* data, wl_registry* from, std::uint32_t name, const char* interface, std::uint32_t) {
        auto** found = static_cast<xdg_activation_v1**>(data);
        if (!*found && std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
          *found = static_cast<xdg_activation_v1*>(wl_registry_bind(from, name, &xdg_activation_v1_interface, 1));
      },
      .global_remove = [](void*, wl_registry*, std::uint32_t) {},
  };
  wl_registry_add_listener(registry, &listener, &activation);
  wl_display_roundtrip_queue(display, queue);
  if (activation) {
    xdg_activation_v1_activate(activation, token.c_str(), surface);
    wl_display_roundtrip_queue(display, queue);
    xdg_activation_v1_destroy(activation);
  }
  wl_registry_destroy(registry);
  wl_proxy_wrapper_destroy(display_on_queue);
  wl_display_flush(display);
  wl_event_queue_destroy(queue);
}

}  // namespace

void request_activation(QWindow& window, std::string_view activation_token) {
  const window_behaviour::Activation activation =
      window_behaviour::activation_for(QGuiApplication::platformName().toStdString(), activation_token);
  switch (activation.kind) {
    case window_behaviour::Activation::Kind::Plain:
      window.requestActivate();
      return;
    case window_behaviour::Activation::Kind::XdgActivation:
      activate_on_wayland(window, activation.token);
      return;
    case window_behaviour::Activation::Kind::StartupNotification:
      window.requestActivate();
      activate_on_x11(window, activation);
      return;
  }
}

}  // namespace oru::shell
