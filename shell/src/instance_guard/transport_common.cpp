/*
 * Builds the later start's warning as a single line and hands it to the standard-error writer;
 * with an empty error text, only the number stands in the brackets.
 */
#include <string>

#include "diagnostics/standard_error.h"
#include "instance_guard/transport.h"

namespace oru::instance_guard {

void warn_forward_failed(long error_code, std::string_view error_text) {
  std::string line = "единственный экземпляр: не удалось передать запуск работающему экземпляру за " +
                     std::to_string(kForwardTimeoutMs) + " мс (ошибка " + std::to_string(error_code);
  if (!error_text.empty()) {
    line += ": ";
    line += error_text;
  }
  line += ")";
  diagnostics::write_error_line(line);
}

}  // namespace oru::instance_guard
