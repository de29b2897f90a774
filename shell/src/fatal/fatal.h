#pragma once
#include <string_view>

namespace oru {

// A fatal stop: one line on standard error ("message" or "message: error"),
// then the process ends with status 101 without running destructors, so it is
// safe from any thread.
[[noreturn]] void fatal_stop(std::string_view message, std::string_view error = {});

inline constexpr int kFatalStatus = 101;

// The message of a fatal stop while the application is built or run (an extension's set-up
// among them); the error's own text follows.
inline constexpr std::string_view kApplicationFailed = "ошибка при работе программы";

}  // namespace oru
