#pragma once
// Origins of URLs as the WHATWG URL Standard derives them.
#include <cstdint>
#include <optional>
#include <string>

#include "url/host.h"
#include "url/url.h"

namespace oru::url {

struct TupleOrigin {
  std::string scheme;
  Host host;
  std::uint16_t port = 0;  // the URL's port, or the scheme's default when it has none

  friend bool operator==(const TupleOrigin&, const TupleOrigin&) = default;
};

// A tuple origin, or an opaque origin. Each derivation of an opaque origin gets
// a new id, so it equals only itself and its copies.
struct Origin {
  std::optional<TupleOrigin> tuple;  // none for an opaque origin
  std::uint64_t opaque_id = 0;       // opaque origins only
};

// Same origin: two tuples with equal scheme, host and port, or the very same
// opaque origin.
bool operator==(const Origin& a, const Origin& b);

// http, https, ws, wss and ftp: a tuple. blob: the origin of the URL its path
// parses to when that is http, https or file, else opaque. Everything else
// (file included): a new opaque origin.
Origin origin(const Url& url);

// The ASCII serialization: "scheme://host[:port]", or "null" for an opaque origin.
std::string serialize_origin(const Origin& origin);

}  // namespace oru::url
