// The domain parser of the WHATWG URL Standard (domain to ASCII, beStrict false).
#include "url/ascii.h"
#include "url/host.h"
#include "url/idna.h"

namespace oru::url {
namespace {

bool is_forbidden_domain_code_point(unsigned char c) {
  switch (c) {
    case ' ': case '#': case '/': case ':': case '<': case '>': case '?': case '@':
    case '[': case '\\': case ']': case '^': case '|': case '%': case 0x7F:
      return true;
    default:
      return c < 0x20;
  }
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  // ASCII input is only lower-cased, whatever UTS #46 would say of it, for
  // compatibility with existing hosts (for example invalid "xn--" labels).
  std::optional<std::string> result = is_ascii(domain) ? ascii_lowercase(domain) : uts46_to_ascii(domain);
  // A domain is ASCII; ICU leaves a label in Unicode only with an error, but
  // some of its errors are ignored.
  if (!result || result->empty() || !is_ascii(*result)) return std::nullopt;
  for (const char c : *result) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return result;
}

}  // namespace oru::url
