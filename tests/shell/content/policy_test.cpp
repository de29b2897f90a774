#include "content/policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oru::content {
namespace {

struct ComposeCase {
  std::string_view configured;
  std::vector<std::string_view> global_hashes;
  std::vector<std::string_view> page_hashes;
  std::string_view expected;
};

TEST(ContentPolicy, ComposesTheConfiguredPolicyWithScriptHashes) {
  const ComposeCase cases[] = {
      // the start page of this program
      {"default-src 'self'; img-src 'self' data:",
       {"'sha256-Q86B='"},
       {},
       "default-src 'self'; img-src 'self' data:; script-src 'self' 'sha256-Q86B='"},
      // global sources first, then the page's own
      {"default-src 'self'",
       {"'sha256-G1='", "'sha256-G2='"},
       {"'sha256-P='"},
       "default-src 'self'; script-src 'self' 'sha256-G1=' 'sha256-G2=' 'sha256-P='"},
      {"default-src 'self'",
       {},
       {"'sha256-P='"},
       "default-src 'self'; script-src 'self' 'sha256-P='"},
      // an existing script-src keeps its place and sources; 'self' is added once
      {"script-src https://cdn.example; default-src 'none'",
       {"'sha256-G='"},
       {},
       "script-src https://cdn.example 'self' 'sha256-G='; default-src 'none'"},
      {"script-src 'self' 'unsafe-eval'",
       {"'sha256-G='"},
       {},
       "script-src 'self' 'unsafe-eval' 'sha256-G='"},
      // nothing to add: the configured directives only, no script-src
      {"default-src 'self'; img-src 'self' data:",
       {},
       {},
       "default-src 'self'; img-src 'self' data:"},
      // pieces are trimmed, empty pieces and repeated spaces are dropped
      {"  default-src  'self' ;; img-src 'self'\tdata: ;",
       {},
       {},
       "default-src 'self'; img-src 'self'\tdata:"},
      {"", {"'sha256-G='"}, {}, "script-src 'self' 'sha256-G='"},
      // a directive named twice keeps its first occurrence
      {"script-src 'none'; script-src https://a.example",
       {"'sha256-G='"},
       {},
       "script-src 'none' 'self' 'sha256-G='"},
  };
  for (const ComposeCase& c : cases) {
    SCOPED_TRACE(c.configured);
    EXPECT_EQ(compose_policy(c.configured, c.global_hashes, c.page_hashes), c.expected);
  }
}

constexpr std::string_view kMeta =
    R"(<meta http-equiv="Content-Security-Policy" content="default-src 'self'">)";

TEST(ContentPolicy, InsertsTheMetaElementAtTheStartOfHead) {
  struct InsertCase {
    std::string html;
    std::string expected;
  };
  const std::string m(kMeta);
  const InsertCase cases[] = {
      {"<!DOCTYPE html><html><head><title>t</title></head></html>",
       "<!DOCTYPE html><html><head>" + m + "<title>t</title></head></html>"},
      {"<HEAD>\n<title>t</title>", "<HEAD>" + m + "\n<title>t</title>"},
      {R"(<head data-x="a>b" lang='x>y'><title>t</title>)",
       R"(<head data-x="a>b" lang='x>y'>)" + m + "<title>t</title>"},
      {"<head><head>", "<head>" + m + "<head>"},
      // <header> is not <head>; without a head, after the doctype or first
      {"<!DOCTYPE html>\n<body><header>x</header>",
       "<!DOCTYPE html>" + m + "\n<body><header>x</header>"},
      {"  <!doctype html><p>x", "  <!doctype html>" + m + "<p>x"},
      {"<p>x</p>", m + "<p>x</p>"},
      {"", m},
      {"<!DOCTYPE html><head", "<!DOCTYPE html>" + m + "<head"},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(insert_policy_meta(c.html, "default-src 'self'"), c.expected);
  }
}

TEST(ContentPolicy, EscapesThePolicyAsAnAttributeValue) {
  EXPECT_EQ(
      insert_policy_meta("<head>", R"(a "b" & <c>)"),
      R"(<head><meta http-equiv="Content-Security-Policy" content="a &quot;b&quot; &amp; &lt;c&gt;">)");
}

}  // namespace
}  // namespace oru::content
