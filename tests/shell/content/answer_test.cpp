/*
 * Checks how a request for a local address becomes a status, a list of headers and a body. An
 * address is cut down to a path, the path is looked up in the content store with several
 * fall-backs, and the item found decides the content type and whether a policy header is added.
 * The main test runs a table of addresses through that path against one shared policy and compares
 * the whole answer with the fixture's bytes. The remaining tests vary the policy or look at how
 * bodies are treated. Unusable addresses are expected to give the start page with status 200, not
 * an error.
 */
#include "content/answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace oru::content {
namespace {

using testing::expected_splash_script_source;
using testing::fixture_bytes;

// The origin is what an address has to begin with and is also sent back as the allowed origin. The
// empty list means no additional headers.
const ContentPolicy kPolicy{"app://localhost", "default-src 'self'; img-src 'self' data:", {}};

// The header isn't the configured text alone: a script-src directive is appended, made of 'self'
// and the source that the fixture computes for the splash script.
std::string expected_page_policy() {
  return "default-src 'self'; img-src 'self' data:; script-src 'self' " +
         expected_splash_script_source();
}

struct AnswerCase {
  std::string address;
  std::string fixture_file;  // the file whose bytes are the body
  std::string type;
};

// Every one is answered with status 200; HTML pages carry the composed policy.
std::vector<AnswerCase> fixture_cases() {
  return {
      {"app://localhost", "index.html", "text/html"},
      {"app://localhost/", "index.html", "text/html"},
      {"app://localhost/index.html", "index.html", "text/html"},
      {"app://localhost/splash.css", "splash.css", "text/css"},
      {"app://localhost/splash.css?v=2", "splash.css", "text/css"},
      {"app://localhost/splash.css#x", "splash.css", "text/css"},
      {"app://localhost/splash.css?v=2#x", "splash.css", "text/css"},
      {"app://localhost/splash.css/", "splash.css", "text/css"},
      {"app://localhost/splash.js", "splash.js", "text/javascript"},
      {"app://localhost/lib/extra.js", "lib/extra.js", "text/javascript"},
      {"app://localhost/splash%2Ecss", "splash.css", "text/css"},
      {"app://localhost/%D1%84%D0%B0%D0%B9%D0%BB.txt", "файл.txt", "text/plain"},
      // keys are case-sensitive
      {"app://localhost/SPLASH.CSS", "index.html", "text/html"},
      // the fall-backs: + ".html", + "/index.html", then the start page
      {"app://localhost/index", "index.html", "text/html"},
      {"app://localhost/docs", "docs/index.html", "text/html"},
      {"app://localhost/docs/", "docs/index.html", "text/html"},
      {"app://localhost/missing", "index.html", "text/html"},
      {"app://localhost/a/b/c", "index.html", "text/html"},
      // only one trailing "/" is dropped
      {"app://localhost/splash.css//", "index.html", "text/html"},
      // the query is cut before the path is read
      {"app://localhost?/splash.css", "index.html", "text/html"},
      {"app://localhost#/splash.css", "index.html", "text/html"},
      // signatures decide before extensions, except for .svg
      {"app://localhost/image.css", "image.css", "image/png"},
      {"app://localhost/mark.svg", "mark.svg", "image/svg+xml"},
      // bad input reaches no file outside the store and never fails
      {"app://localhost/%FF%FE", "index.html", "text/html"},
      {"app://localhost/%C3%28", "index.html", "text/html"},
      {"app://localhost/%", "index.html", "text/html"},
      {"app://localhost/%zz", "index.html", "text/html"},
      {"app://localhost/%00", "index.html", "text/html"},
      {"app://localhost/splash.css%00", "index.html", "text/html"},
      {"app://localhost/../splash.css", "index.html", "text/html"},
      {"app://localhost/%2E%2E/%2E%2E/etc/passwd", "index.html", "text/html"},
      {"app://localhost/" + std::string(100000, 'a'), "index.html", "text/html"},
      {"app://localhost/" + std::string(5000, '%'), "index.html", "text/html"},
      // addresses that do not begin with the origin have the empty path
      {"", "index.html", "text/html"},
      {"http://app.localhost/splash.css", "index.html", "text/html"},
      {"APP://LOCALHOST/splash.css", "index.html", "text/html"},
      {"app://localhostsplash.css", "index.html", "text/html"},
      {"app://localhost.example/splash.css", "index.html", "text/html"},
  };
}

TEST(ContentAnswer, AnswersEachAddressFromTheStore) {
  for (const AnswerCase& c : fixture_cases()) {
    // One address in the table is over 100,000 characters long, so the trace shows just its
    // beginning.
    SCOPED_TRACE(c.address.substr(0, 80));
    const LocalAnswer answer = answer_local_request(c.address, kPolicy);
    // The order counts as well as the content: allowed origin, then type, then the policy for
    // pages.
    HeaderList expected_headers = {{"Access-Control-Allow-Origin", "app://localhost"},
                                   {"Content-Type", c.type}};
    // Judged by the file that is served, not by the address, because "/missing" ends at a page
    // too.
    if (c.fixture_file.ends_with(".html")) {
      expected_headers.emplace_back("Content-Security-Policy", expected_page_policy());
    }
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.headers, expected_headers);
    EXPECT_EQ(answer.body, fixture_bytes(c.fixture_file));
  }
}

// "legacy" has no extension and is found through the ".html" fall-back. The byte in it that isn't
// valid UTF-8 comes out as EF BF BD, the encoding of the replacement character U+FFFD. Doing the
// same to an image would corrupt it, hence the second check.
TEST(ContentAnswer, PagesAreUtf8TextOtherItemsKeepTheirBytes) {
  EXPECT_EQ(answer_local_request("app://localhost/legacy", kPolicy).body,
            "<!DOCTYPE html>\n<p>caf\xEF\xBF\xBD</p>\n");
  // image.css is not valid UTF-8 and is not a page
  EXPECT_EQ(answer_local_request("app://localhost/image.css", kPolicy).body,
            fixture_bytes("image.css"));
}

// Without a configured policy the splash script's source isn't sent on its own either: the header
// is absent altogether, and the body stays the same.
TEST(ContentAnswer, NoPolicyHeaderWithoutAConfiguredPolicy) {
  const ContentPolicy without_csp{"app://localhost", std::nullopt, {}};
  const LocalAnswer answer = answer_local_request("app://localhost/", without_csp);
  EXPECT_EQ(answer.headers, (HeaderList{{"Access-Control-Allow-Origin", "app://localhost"},
                                        {"Content-Type", "text/html"}}));
  EXPECT_EQ(answer.body, fixture_bytes("index.html"));
}

// The policy is left out and a style sheet is requested, so the list holds just the two configured
// headers and the two standard ones, and their order is plain to see.
TEST(ContentAnswer, ConfiguredHeadersComeFirstInTheirOrder) {
  const ContentPolicy with_headers{
      "app://localhost", std::nullopt, {{"X-One", "1"}, {"X-Two", "2"}}};
  EXPECT_EQ(answer_local_request("app://localhost/splash.css", with_headers).headers,
            (HeaderList{{"X-One", "1"},
                        {"X-Two", "2"},
                        {"Access-Control-Allow-Origin", "app://localhost"},
                        {"Content-Type", "text/css"}}));
}

}  // namespace
}  // namespace oru::content
