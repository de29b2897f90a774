#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace oru {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Runs `work` on a new thread with a stack of `stack_bytes` and waits for it.
// Returns false, with the system's error text, when the thread cannot be created.
bool run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work, std::string& error);

}  // namespace oru
