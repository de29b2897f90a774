#pragma once
// What both probes print, one line at a time, for the scripts and tests that drive them.
#include <cstdio>
#include <string>
#include <string_view>

#include "instance_guard/transport.h"

namespace oru::instance_guard {

inline void say(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

inline const char* role_name(GuardRole role) {
  switch (role) {
    case GuardRole::First: return "first";
    case GuardRole::Forwarded: return "forwarded";
    case GuardRole::Unguarded: return "unguarded";
  }
  return "?";
}

// The role, or "failed: " and the error's text.
inline std::string outcome_name(const Result<GuardOutcome>& started) {
  return started ? role_name(started->role) : "failed: " + started.error();
}

}  // namespace oru::instance_guard
