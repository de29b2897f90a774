// URL serialisation and the URL API's getters.
#include "url/url.h"

namespace oru::url {

// The switch has no default, so compilers can warn about an enumerator without a name. The final
// return is reached only by a value outside the enumeration.
std::string_view error_name(ParseError error) {
  switch (error) {
    case ParseError::DomainToAscii: return "domain-to-ASCII";
    case ParseError::HostInvalidCodePoint: return "host-invalid-code-point";
    case ParseError::IPv4TooManyParts: return "IPv4-too-many-parts";
    case ParseError::IPv4NonNumericPart: return "IPv4-non-numeric-part";
    case ParseError::IPv4OutOfRangePart: return "IPv4-out-of-range-part";
    case ParseError::IPv6Unclosed: return "IPv6-unclosed";
    case ParseError::IPv6InvalidCompression: return "IPv6-invalid-compression";
    case ParseError::IPv6TooManyPieces: return "IPv6-too-many-pieces";
    case ParseError::IPv6MultipleCompression: return "IPv6-multiple-compression";
    case ParseError::IPv6InvalidCodePoint: return "IPv6-invalid-code-point";
    case ParseError::IPv6TooFewPieces: return "IPv6-too-few-pieces";
    case ParseError::IPv4InIPv6TooManyPieces: return "IPv4-in-IPv6-too-many-pieces";
    case ParseError::IPv4InIPv6InvalidCodePoint: return "IPv4-in-IPv6-invalid-code-point";
    case ParseError::IPv4InIPv6OutOfRangePart: return "IPv4-in-IPv6-out-of-range-part";
    case ParseError::IPv4InIPv6TooFewParts: return "IPv4-in-IPv6-too-few-parts";
    case ParseError::MissingSchemeNonRelativeUrl: return "missing-scheme-non-relative-URL";
    case ParseError::HostMissing: return "host-missing";
    case ParseError::PortOutOfRange: return "port-out-of-range";
    case ParseError::PortInvalid: return "port-invalid";
  }
  return "unknown";
}

bool is_special_scheme(std::string_view s) {
  return s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp" || s == "file";
}

// Gives nothing for "file", although it is special, and for every scheme that is not. The parser
// uses this to drop a port that equals the default.
std::optional<std::uint16_t> default_port(std::string_view s) {
  if (s == "http" || s == "ws") return 80;
  if (s == "https" || s == "wss") return 443;
  if (s == "ftp") return 21;
  return std::nullopt;
}

bool has_opaque_path(const Url& url) { return std::holds_alternative<std::string>(url.path); }

// Each segment is written with a slash before it, so the list "a", "" gives "/a/" and an empty
// list gives an empty string. An opaque path is returned as it is.
std::string pathname(const Url& url) {
  if (const auto* opaque = std::get_if<std::string>(&url.path)) return *opaque;
  std::string out;
  for (const std::string& segment : std::get<std::vector<std::string>>(url.path)) {
    out += '/';
    out += segment;
  }
  return out;
}

std::string path_text(const Url& url) {
  // Without a host, a path that begins with an empty segment is written after
  // "/." so that it cannot be read back as a host.
  const auto* segments = std::get_if<std::vector<std::string>>(&url.path);
  if (!url.host && segments != nullptr && segments->size() > 1 && segments->front().empty()) {
    return "/." + pathname(url);
  }
  return pathname(url);
}

std::string href(const Url& url) {
  std::string out = url.scheme + ':';
  // An empty host still writes "//"; without a host, credentials and port are not written at all.
  if (url.host) {
    out += "//";
    if (!url.username.empty() || !url.password.empty()) {
      out += url.username;
      // A password without a user name is written as ":p@".
      if (!url.password.empty()) out += ':' + url.password;
      out += '@';
    }
    out += serialize_host(*url.host);
    if (url.port) out += ':' + std::to_string(*url.port);
  }
  out += path_text(url);
  // Tests presence, not content, so a URL that ends in a bare "?" keeps it. search() gives an
  // empty string for the same URL, and hash() treats a bare "#" likewise.
  if (url.query) out += '?' + *url.query;
  if (url.fragment) out += '#' + *url.fragment;
  return out;
}

std::string protocol(const Url& url) { return url.scheme + ':'; }
std::string username(const Url& url) { return url.username; }
std::string password(const Url& url) { return url.password; }

std::string hostname(const Url& url) { return url.host ? serialize_host(*url.host) : std::string(); }

// Unlike hostname(), this includes the port, which is set only when it differs from the scheme's
// default in a URL built by the parser.
std::string host(const Url& url) {
  if (!url.host) return {};
  return url.port ? hostname(url) + ':' + std::to_string(*url.port) : hostname(url);
}

std::string port(const Url& url) { return url.port ? std::to_string(*url.port) : std::string(); }

std::string search(const Url& url) {
  // The "?" appears only with a query that has text, so a caller cannot tell an empty query from
  // an absent one.
  return url.query && !url.query->empty() ? '?' + *url.query : std::string();
}

std::string hash(const Url& url) {
  return url.fragment && !url.fragment->empty() ? '#' + *url.fragment : std::string();
}

}  // namespace oru::url
