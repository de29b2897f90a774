#pragma once
// Answers to requests for the local origin, engine-independent: data in, answer out.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "navigation/local_origin.h"

namespace oru::content {

using HeaderList = std::vector<std::pair<std::string, std::string>>;  // name, value; in order

struct ContentPolicy {
  std::string window_origin;       // sent as Access-Control-Allow-Origin
  std::optional<std::string> csp;  // the configured policy text; nothing when none is configured
  HeaderList extra_headers;        // configured headers, sent first with every answer
};

struct LocalAnswer {
  int status = 200;    // 200, or 500 when nothing in the store answers
  HeaderList headers;  // extra headers, Access-Control-Allow-Origin, Content-Type,
                       // and Content-Security-Policy for HTML pages when a policy is configured
  std::string body;
};

// Answers one request: the path of `request_address` (cut at "?" or "#", after the local
// origin) is percent-decoded and looked up as itself, + ".html", + "/index.html", and
// finally "index.html"; the root is "index.html".
LocalAnswer answer_local_request(std::string_view request_address, const ContentPolicy& policy);

}  // namespace oru::content
