#pragma once
#include <string_view>

// The configuration documents, compiled in from shell/ at build time.
namespace oru::config::embedded {
extern const std::string_view kConfigDocument;
extern const std::string_view kCapabilityDocument;
extern const std::string_view kPermissionsDocument;
}  // namespace oru::config::embedded
