#pragma once
// A window for the keeper's tests: plain state, failures chosen by call name, and a log of the
// operations made on it.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "print_record.h"
#include "window_state/rules.h"

namespace oru::window_state::testing {

// "ok", or the error's text: what the keeper's operations give, in a form tests can compare.
inline std::string outcome_text(const Status& status) { return status ? "ok" : status.error(); }

// The errors of a window that does not answer a query or fails an operation.
inline std::string query_error(std::string_view query) { return "окно не ответило на запрос " + std::string(query); }
inline std::string operation_error(std::string_view operation) {
  return "операция с окном не удалась: " + std::string(operation);
}

struct FakeWindow {
  std::string label = "main";
  PhysicalSize inner{1280, 800};
  PhysicalSize minimum{0, 0};
  PhysicalPosition outer{320, 140};
  bool maximized = false;
  bool minimized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
  bool position_known = true;
  std::vector<Monitor> monitors{{{0, 0}, {1920, 1080}, {0, 0, 1920, 1080}}};

  // Queries and operations whose name is here fail.
  std::set<std::string, std::less<>> failing;
  // Every operation attempted, in order, with its arguments ("set_inner_size 800x600").
  std::vector<std::string> calls;
  // Runs after each successful operation, to deliver the events a real window would send.
  std::function<void(std::string_view operation)> after_operation;

  template <typename T>
  std::optional<T> answer(std::string_view query, const T& value) const {
    if (failing.contains(query)) return std::nullopt;
    return value;
  }

  bool operate(std::string_view name, const std::string& arguments,
               const std::function<void()>& effect) {
    calls.push_back(arguments.empty() ? std::string(name) : std::string(name) + " " + arguments);
    if (failing.contains(name)) return false;
    effect();
    if (after_operation) after_operation(name);
    return true;
  }

  // The window as the keeper sees it; the fake must outlive the result.
  WindowOps ops() {
    const auto text = [](bool value) { return std::string(value ? "true" : "false"); };
    return WindowOps{
        .label = [this] { return label; },
        .inner_size = [this] { return answer("inner_size", inner); },
        .minimum_inner_size = [this] { return answer("minimum_inner_size", minimum); },
        .outer_position = [this] { return answer("outer_position", outer); },
        .is_maximized = [this] { return answer("is_maximized", maximized); },
        .is_minimized = [this] { return answer("is_minimized", minimized); },
        .is_visible = [this] { return answer("is_visible", visible); },
        .is_decorated = [this] { return answer("is_decorated", decorated); },
        .is_fullscreen = [this] { return answer("is_fullscreen", fullscreen); },
        .monitors = [this] { return answer("monitors", monitors); },
        .set_decorations =
            [this, text](bool value) {
              return operate("set_decorations", text(value), [&] { decorated = value; });
            },
        .set_outer_position =
            [this](PhysicalPosition value) {
              return operate("set_outer_position",
                             std::to_string(value.x) + "," + std::to_string(value.y),
                             [&] { outer = value; });
            },
        .set_inner_size =
            [this](PhysicalSize value) {
              return operate("set_inner_size",
                             std::to_string(value.width) + "x" + std::to_string(value.height),
                             [&] { inner = value; });
            },
        .maximize = [this] { return operate("maximize", "", [&] { maximized = true; }); },
        .set_fullscreen =
            [this, text](bool value) {
              return operate("set_fullscreen", text(value), [&] { fullscreen = value; });
            },
        .show = [this] { return operate("show", "", [&] { visible = true; }); },
        .set_focus = [this] { return operate("set_focus", "", [] {}); },
        .position_known = position_known,
    };
  }
};

}  // namespace oru::window_state::testing
