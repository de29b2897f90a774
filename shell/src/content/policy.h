#pragma once
// Content security policy of local HTML pages.
#include <span>
#include <string>
#include <string_view>

namespace oru::content {

// The policy for one page: the configured policy (directives separated by ";", sources by
// spaces) with "'self'" and the script hash sources (global first, then the page's own)
// added to "script-src" when there is any source to add. Directives keep their configured
// order, a created "script-src" comes last; directives are joined by "; ".
std::string compose_policy(std::string_view configured_policy,
                           std::span<const std::string_view> global_script_hashes,
                           std::span<const std::string_view> page_script_hashes);

// `html` with <meta http-equiv="Content-Security-Policy" content="{policy}"> at the start
// of its <head> element; without a <head> start tag, after a leading doctype, or first.
// For engines that cannot send response headers.
std::string insert_policy_meta(std::string html, std::string_view policy);

}  // namespace oru::content
