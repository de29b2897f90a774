#include "lib/main_window.h"

#include "fatal/fatal.h"
#include "navigation/handlers.h"

namespace oru {

shell::Status setup_main_window(const shell::AppHandle& app) {
  const config::WindowEntry* entry = config::find_window_entry(shell::app_config(app), "main");
  if (!entry) fatal_stop("в " + std::string(config::kConfigDocumentName) + " нет окна main");

  shell::AppHandle navigation_app = app;
  shell::AppHandle new_window_app = app;
  auto on_site = std::make_shared<std::atomic<bool>>(false);

  auto made = shell::window_builder(app, *entry);
  if (!made.builder) return shell::failure(made.error);
  shell::WindowBuilder& builder = *made.builder;
  builder.handlers.navigation = navigation::navigation_handler(std::move(navigation_app), on_site);
  builder.handlers.new_window = navigation::new_window_handler(std::move(new_window_app));
  builder.handlers.title_changed = apply_page_title;
  builder.handlers.permission = [on_site](const shell::WebViewRef&, shell::PermissionKind kind) {
    return decide_permission(kind, on_site->load(std::memory_order_relaxed));
  };

  auto created = shell::create_window(app, std::move(builder));
  if (!created.window) return shell::failure(created.error);
  return shell::success();
}

void apply_page_title(const shell::WebViewRef& webview, const std::string& title) {
  if (auto window = shell::window_of(webview)) shell::set_title(*window, title);
}

shell::PermissionAnswer decide_permission(shell::PermissionKind kind, bool on_site) {
  switch (kind) {
    case shell::PermissionKind::Microphone:
      return on_site ? shell::PermissionAnswer::Allow : shell::PermissionAnswer::Deny;
    case shell::PermissionKind::Camera:
    case shell::PermissionKind::MicrophoneAndCamera:  // includes the camera
      return shell::PermissionAnswer::Deny;
    default:
      return shell::PermissionAnswer::NoDecision;
  }
}

}  // namespace oru
