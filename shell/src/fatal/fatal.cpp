/*
 * Joins message and error into one line, writes it, then ends through _Exit, which also skips
 * atexit handlers.
 */
#include "fatal/fatal.h"

#include <cstdlib>
#include <string>

#include "diagnostics/standard_error.h"

namespace oru {

void fatal_stop(std::string_view message, std::string_view error) {
  std::string line(message);
  if (!error.empty()) {
    line += ": ";
    line += error;
  }
  diagnostics::write_error_line(line);
  std::_Exit(kFatalStatus);
}

}  // namespace oru
