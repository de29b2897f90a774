/*
 * Runs a callable on a POSIX thread with a chosen stack size and blocks until it ends.
 */
#include <pthread.h>

#include <cstring>

#include "lib/big_stack.h"

namespace oru {

namespace {
void* run_work(void* arg) {
  (*static_cast<const std::function<void()>*>(arg))();
  return nullptr;
}
}  // namespace

Status run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  pthread_attr_t attr;
  int rc = pthread_attr_init(&attr);
  if (rc == 0) rc = pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread;
  // The thread receives only a pointer to work, which stays valid because the join below waits for
  // it.
  if (rc == 0) rc = pthread_create(&thread, &attr, run_work, const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attr);
  if (rc != 0) return error(std::strerror(rc));
  pthread_join(thread, nullptr);
  return success();
}

}  // namespace oru
