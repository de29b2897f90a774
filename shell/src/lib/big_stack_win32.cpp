/*
 * Runs a callable on a new thread with a chosen stack size while the caller blocks until it ends.
 */
#include <windows.h>

#include <process.h>

#include "lib/big_stack.h"

namespace oru {

namespace {
unsigned __stdcall run_work(void* arg) {
  (*static_cast<const std::function<void()>*>(arg))();
  return 0;
}
}  // namespace

Status run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  // The flag makes stack_bytes the reserved address space; without it, that size would be the
  // initial commit.
  const auto handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), run_work,
                                                              const_cast<std::function<void()>*>(&work),
                                                              STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!handle) return error("системная ошибка " + std::to_string(GetLastError()));
  // The thread uses the caller's `work` through a bare pointer, so returning earlier could leave
  // it dangling.
  WaitForSingleObject(handle, INFINITE);
  CloseHandle(handle);
  return success();
}

}  // namespace oru
