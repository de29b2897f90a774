// url-inspect: reads lines, each a JSON array [input] or [input, base], and
// writes one JSON object a line with the URL's components, or
// {"failure": "<validation error>"}. With --site ADDRESS each object also
// carries the address's link class against that site address.
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "navigation/classify.h"
#include "url/json_text.h"
#include "url/origin.h"
#include "url/url.h"

namespace {

using oru::url::Url;
using Json = nlohmann::ordered_json;

constexpr std::string_view kUsage = "usage: url-inspect [--site ADDRESS] < lines of [input] or [input, base]";

// ordered_json keeps insertion order, so the keys print as listed here, with a class, if there is
// one, after them.
Json components(const Url& u) {
  namespace url = oru::url;
  return Json{{"href", url::href(u)},         {"origin", url::serialize_origin(url::origin(u))},
              {"protocol", url::protocol(u)}, {"username", url::username(u)},
              {"password", url::password(u)}, {"host", url::host(u)},
              {"hostname", url::hostname(u)}, {"port", url::port(u)},
              {"pathname", url::pathname(u)}, {"search", url::search(u)},
              {"hash", url::hash(u)}};
}

Json inspect_line(const std::string& line, const std::optional<Url>& site) {
  // With exceptions switched off, invalid JSON gives a discarded value, which is_array() below
  // turns down. Lone surrogates have to be replaced first, or the reader would reject the whole
  // line.
  const Json request = Json::parse(oru::url::replace_lone_surrogate_escapes(line), nullptr, false);
  // The size is tested before the elements are read, as indexing a const array past its end is
  // undefined. A null base counts as none: ["x", null] is handled like ["x"].
  const bool well_formed = request.is_array() && (request.size() == 1 || request.size() == 2) &&
                           request[0].is_string() && (request.size() == 1 || request[1].is_string() || request[1].is_null());
  if (!well_formed) return Json{{"error", "expected a JSON array [input] or [input, base]"}};

  std::optional<Url> base;
  if (request.size() == 2 && request[1].is_string()) {
    oru::url::ParseResult parsed_base = oru::url::parse(request[1].get_ref<const std::string&>());
    // A bad base ends the line under the same key as a bad input, before the input is parsed.
    if (!parsed_base) return Json{{"failure", oru::url::error_name(parsed_base.error())}};
    base = std::move(parsed_base).value();
  }
  const oru::url::ParseResult parsed = oru::url::parse(request[0].get_ref<const std::string&>(), base ? &*base : nullptr);
  if (!parsed) return Json{{"failure", oru::url::error_name(parsed.error())}};
  Json out = components(*parsed);
  if (site) out["class"] = oru::navigation::to_string(oru::navigation::classify_link(*parsed, *site));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Url> site;
  // The site is parsed once, before any input is read, so a bad one ends the program with status 2
  // and no output.
  if (argc == 3 && std::string_view(argv[1]) == "--site") {
    oru::url::ParseResult parsed = oru::url::parse(argv[2]);
    if (!parsed) {
      std::cerr << "url-inspect: --site: " << oru::url::error_name(parsed.error()) << '\n';
      return 2;
    }
    site = std::move(parsed).value();
  } else if (argc != 1) {
    std::cerr << kUsage << '\n';
    return 2;
  }
  std::string line;
  // Each line read gives one line of output, even a blank one (an error object), so output line n
  // answers input line n. Bad lines leave the exit status at 0.
  while (std::getline(std::cin, line)) {
    std::cout << inspect_line(line, site).dump() << '\n';
  }
  return 0;
}
