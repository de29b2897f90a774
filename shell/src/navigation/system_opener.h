#pragma once
// Hands an address to the desktop's default handler for it.
#include <optional>
#include <string>

namespace oru::navigation {

// Blocks until the system has taken the address (or failed to). Returns the
// reason on failure, nothing on success.
std::optional<std::string> open_with_default_handler(const std::string& address);

}  // namespace oru::navigation
