#pragma once
// Hands an address to the desktop's default handler for it.
#include <cstddef>
#include <string>

#include "result/result.h"

namespace oru::navigation {

// The longest address, in bytes, that the system's default handler can be given.
extern const std::size_t kLongestHandOver;

// Blocks until the system has taken the address (or failed to); a failure carries the reason.
Status open_with_default_handler(const std::string& address);

}  // namespace oru::navigation
