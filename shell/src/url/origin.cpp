/*
 * Derives an origin from a parsed URL, compares origins and writes them as text. Tuple origins
 * compare by value and opaque ones by an id from a process-wide counter.
 */
#include "url/origin.h"

#include <atomic>

namespace oru::url {
namespace {

Origin new_opaque_origin() {
  // Ids start at 1. Relaxed order is enough because only their uniqueness matters, not their order
  // relative to other memory.
  static std::atomic<std::uint64_t> last_id{0};
  return Origin{std::nullopt, last_id.fetch_add(1, std::memory_order_relaxed) + 1};
}

bool has_tuple_origin(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

}  // namespace

bool operator==(const Origin& a, const Origin& b) {
  if (a.tuple && b.tuple) return *a.tuple == *b.tuple;
  return !a.tuple && !b.tuple && a.opaque_id == b.opaque_id;
}

Origin origin(const Url& url) {
  if (url.scheme == "blob") {
    const ParseResult inner = parse(pathname(url));
    if (inner && (inner->scheme == "http" || inner->scheme == "https" || inner->scheme == "file")) {
      // The inner scheme is never blob here, so the recursion goes one level deep.
      return origin(*inner);
    }
    return new_opaque_origin();
  }
  if (has_tuple_origin(url.scheme) && url.host) {
    return Origin{TupleOrigin{url.scheme, *url.host, url.port.value_or(default_port(url.scheme).value_or(0))}, 0};
  }
  return new_opaque_origin();
}

std::string serialize_origin(const Origin& origin) {
  if (!origin.tuple) return "null";
  const TupleOrigin& t = *origin.tuple;
  std::string out = t.scheme + "://" + serialize_host(t.host);
  // The default port is left out: https with 443 gets no suffix, with 8443 it gets ":8443".
  if (default_port(t.scheme) != t.port) out += ':' + std::to_string(t.port);
  return out;
}

}  // namespace oru::url
