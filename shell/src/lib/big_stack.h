#pragma once
#include <cstddef>
#include <functional>

#include "result/result.h"

namespace oru {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Runs `work` on a new thread with a stack of `stack_bytes` and waits for it. Fails with
// the system's error text when the thread cannot be created.
Status run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace oru
