#pragma once
// URL records, the basic URL parser and the URL serializer of the WHATWG URL
// Standard. No Qt here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "result/result.h"
#include "url/host.h"
#include "url/parse_error.h"

namespace oru::url {

// A list of path segments, or an opaque path (for example "isbn:123" in "urn:isbn:123").
using Path = std::variant<std::vector<std::string>, std::string>;

// A URL record. Every text is ASCII: what is not is percent-encoded.
struct Url {
  std::string scheme;                  // lower case, without the ":"
  std::string username;
  std::string password;
  std::optional<Host> host;            // none for e.g. "mailto:x"; always set for special schemes
  std::optional<std::uint16_t> port;   // none when absent or the scheme's default
  Path path;
  std::optional<std::string> query;     // without the "?"
  std::optional<std::string> fragment;  // without the "#"

  friend bool operator==(const Url&, const Url&) = default;
};

// The URL, or the validation error that made the parser fail.
using ParseResult = Result<Url, ParseError>;

// The basic URL parser. `input` is any bytes: invalid UTF-8 is read as the
// WHATWG Encoding Standard's UTF-8 decoder does (each bad sequence one U+FFFD).
ParseResult parse(std::string_view input, const Url* base = nullptr);

bool is_special_scheme(std::string_view scheme);
// 80, 443 or 21 for the special schemes that have one.
std::optional<std::uint16_t> default_port(std::string_view scheme);
bool has_opaque_path(const Url& url);

// The URL serializer (the `href` of the URL API).
std::string href(const Url& url);

// The getters of the URL API, with the same results.
std::string protocol(const Url& url);  // scheme + ":"
std::string username(const Url& url);
std::string password(const Url& url);
std::string host(const Url& url);      // hostname, then ":" and the port if any
std::string hostname(const Url& url);
std::string port(const Url& url);      // "" when none
std::string pathname(const Url& url);
std::string search(const Url& url);    // "" or "?" + query
std::string hash(const Url& url);      // "" or "#" + fragment

// The serialised text that follows the host and port (with no host, the
// scheme's ":") up to the query or fragment. For "https://h:1/a/b?q" it is
// "/a/b"; for "blob:https://h/x" it is the inner address "https://h/x".
std::string path_text(const Url& url);

}  // namespace oru::url
