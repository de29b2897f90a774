/*
 * Answers a request for local content from the store. The address becomes a decoded relative path,
 * the path is tried under several keys, and the first item found supplies the body, the type and,
 * for HTML, the script hashes of the policy. Only when every key fails is the answer a 500.
 */
#include "content/answer.h"

#include <array>

#include "content/content_type.h"
#include "content/policy.h"
#include "content/store.h"
#include "text/utf8.h"
#include "url/percent_encoding.h"

namespace oru::content {
namespace {

// The raw path after the origin, without query, fragment and one trailing "/". An address
// of another origin (including "app://localhost" followed by more host characters) gives
// the empty path.
std::string_view raw_request_path(std::string_view address) {
  // Cutting comes before percent-decoding, so an encoded "%3F" stays part of the name.
  address = address.substr(0, address.find_first_of("?#"));
  if (!address.starts_with(navigation::kLocalOrigin)) return {};
  std::string_view path = address.substr(navigation::kLocalOrigin.size());
  if (!path.empty() && path.front() != '/') return {};
  if (path.ends_with('/')) path.remove_suffix(1);
  return path;
}

std::string request_path(std::string_view address) {
  // Decoding can produce bytes that are not UTF-8, so the text is sanitized after it.
  std::string path = text::utf8_sanitize(url::percent_decode(raw_request_path(address)));
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

struct FoundItem {
  std::string key;
  std::string bytes;
};

std::optional<FoundItem> find_with_fallbacks(const std::string& path) {
  // For "docs" these are "/docs", "/docs.html", "/docs/index.html" and "/index.html"; the last
  // lets an unknown path open the root page with status 200.
  const std::array<std::string, 4> keys = {"/" + path, "/" + path + ".html",
                                           "/" + path + "/index.html", "/index.html"};
  // A corrupt item counts as absent, like a missing one: the next fall-back is tried.
  for (const std::string& key : keys) {
    if (auto bytes = lookup(key)) return FoundItem{key, std::move(bytes).value()};
  }
  return std::nullopt;
}

}  // namespace

LocalAnswer answer_local_request(std::string_view request_address, const ContentPolicy& policy) {
  const std::string path = request_path(request_address);
  LocalAnswer answer;
  answer.headers = policy.extra_headers;
  answer.headers.emplace_back("Access-Control-Allow-Origin", policy.window_origin);

  std::optional<FoundItem> found = find_with_fallbacks(path);
  if (!found) {
    answer.status = 500;
    answer.headers.emplace_back("Content-Type", "text/plain");
    answer.body = "asset not found: " + path;
    return answer;
  }

  answer.headers.emplace_back("Content-Type", std::string(content_type(path, found->bytes)));
  if (found->key.ends_with(".html")) {
    answer.body = text::utf8_sanitize(found->bytes);
    // The page hashes go by the found key, since several request paths can lead to one page.
    if (policy.csp) {
      answer.headers.emplace_back(
          "Content-Security-Policy",
          compose_policy(*policy.csp, global_script_hashes(), page_script_hashes(found->key)));
    }
  } else {
    // Moved only now, after content_type has read the bytes.
    answer.body = std::move(found->bytes);
  }
  return answer;
}

}  // namespace oru::content
