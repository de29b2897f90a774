#pragma once
// A page's notification texts made fit for the desktop's notification service: bounded in
// length, free of control characters and bidirectional overrides, and escaped where the service
// reads the body as markup.
#include <cstddef>
#include <string>
#include <string_view>

namespace oru::notifications {

// In code points; a longer text is cut and ends with "…".
inline constexpr std::size_t kMaxSummaryLength = 120;
inline constexpr std::size_t kMaxBodyLength = 1000;

struct DesktopText {
  std::string summary;  // one line, plain text
  std::string body;     // line breaks kept; escaped when `body_markup`
};

// `title` and `body` are any bytes (invalid UTF-8 becomes U+FFFD). Invisible marks
// (text/invisible_marks.h) go. In the summary every control character becomes a space; in the
// body line breaks stay and the other control characters become spaces. With `body_markup` (the service's "body-markup" capability) "&", "<", ">", '"'
// and "'" are written as character references, so that no markup of the page's is read.
DesktopText desktop_text(std::string_view title, std::string_view body, bool body_markup);

}  // namespace oru::notifications
