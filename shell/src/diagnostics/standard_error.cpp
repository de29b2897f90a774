/*
 * Joins text and line break in one buffer, so a single fwrite carries both.
 */
#include "diagnostics/standard_error.h"

#include <cstdio>
#include <string>

namespace oru::diagnostics {

void write_error_line(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace oru::diagnostics
