#include "fatal/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace oru {

void fatal_stop(std::string_view message, std::string_view error) {
  std::string line(message);
  if (!error.empty()) {
    line += ": ";
    line += error;
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::_Exit(kFatalStatus);
}

}  // namespace oru
