#pragma once
// A report that one of the program's own scripts writes into a page's console: a mark that only
// the program's script worlds know, a space, then fields separated by single spaces. A page
// script cannot write one, as it does not know the mark.
#include <cstddef>
#include <string_view>
#include <vector>

namespace oru::text {

struct MarkedReport {
  bool ours = false;                     // the message begins with the mark and a space
  std::vector<std::string_view> fields;  // exactly the fields asked for; none when the rest is malformed
};

// Reads `count` fields after `mark`: each one not empty and without white space.
MarkedReport read_marked_report(std::string_view message, std::string_view mark, std::size_t count);

}  // namespace oru::text
