/*
 * Turns a page's title and body into text for the desktop: both go through one routine that cuts,
 * drops invisible marks, replaces control characters and, for a markup body, escapes.
 */
#include "notifications/desktop_text.h"

#include "text/invisible_marks.h"
#include "text/utf8.h"

namespace oru::notifications {
namespace {

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029; }

void append_escaped(std::string& out, char32_t c) {
  switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&apos;"; return;
    default: text::append_utf8(out, c);
  }
}

std::string shaped(std::string_view bytes, std::size_t max_length, bool keep_line_breaks, bool escape) {
  // Four bytes is the longest UTF-8 code point, so a limit of 120 takes 484 bytes, room for 121
  // such code points: one past the limit.
  const std::string valid = text::utf8_sanitize(bytes.substr(0, max_length * 4 + 4));
  std::string out;
  std::size_t pos = 0;
  std::size_t length = 0;
  while (pos < valid.size()) {
    char32_t c = text::next_code_point(valid, pos);
    if (text::is_invisible_mark(c) || (c == '\r' && keep_line_breaks)) continue;  // "\r\n" is one break
    // Counted before escaping, so "&amp;" is one and no reference is cut apart.
    if (length++ == max_length) {
      out += "…";
      break;
    }
    if (is_control(c) && !(c == '\n' && keep_line_breaks)) c = ' ';
    if (escape) append_escaped(out, c);
    else text::append_utf8(out, c);
  }
  return out;
}

}  // namespace

DesktopText desktop_text(std::string_view title, std::string_view body, bool body_markup) {
  return {shaped(title, kMaxSummaryLength, false, false), shaped(body, kMaxBodyLength, true, body_markup)};
}

}  // namespace oru::notifications
