// The configuration thread on Windows: another thread, with an 8 MiB stack.
#include <windows.h>

#include <gtest/gtest.h>

#include "lib/big_stack.h"

namespace oru {
namespace {

TEST(WindowsContextThread, RunsOnAnotherThreadWithAnEightMebibyteStack) {
  ULONG_PTR low = 0, high = 0;
  DWORD caller = GetCurrentThreadId(), worker = 0;
  const oru::Status ran = run_on_thread_with_stack(kContextThreadStack, [&] {
    worker = GetCurrentThreadId();
    GetCurrentThreadStackLimits(&low, &high);
  });
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_NE(worker, caller);
  EXPECT_GE(high - low, kContextThreadStack);
}

}  // namespace
}  // namespace oru
