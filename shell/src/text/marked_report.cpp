/*
 * Splits a marked console message into fields that are views into the message, so its text must
 * outlive the report.
 */
#include "text/marked_report.h"

#include <algorithm>

namespace oru::text {

MarkedReport read_marked_report(std::string_view message, std::string_view mark, std::size_t count) {
  // The size check comes first, so that message[mark.size()] is within bounds.
  if (message.size() <= mark.size() || !message.starts_with(mark) || message[mark.size()] != ' ') return {};
  MarkedReport report{true, {}};
  std::string_view rest = message.substr(mark.size() + 1);
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t space = rest.find(' ');
    fields.push_back(rest.substr(0, space));
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  const auto well_formed = [](std::string_view field) {
    return !field.empty() && std::none_of(field.begin(), field.end(), [](char c) {
      return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    });
  };
  // Two spaces in a row make an empty field, which fails here. The report then stays ours but
  // carries no fields.
  if (fields.size() == count && std::all_of(fields.begin(), fields.end(), well_formed)) report.fields = std::move(fields);
  return report;
}

}  // namespace oru::text
