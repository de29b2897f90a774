#pragma once
// Who asked for a download, from what the engine reports of the page's requests.
#include <optional>
#include <string_view>

#include "downloads/gate.h"

namespace oru::downloads {

// The download's address; the address of the document whose request for that address the
// engine reported (nothing when it reported none, as for a link to a data: address); the
// top-level document's address; whether the page has held a frame of another origin. A blob: address
// names its maker's origin itself.
Initiator initiator_of(std::string_view download_address, std::optional<std::string_view> requester,
                       std::string_view top_level_address, bool frames_of_other_origins);

// Whether a frame's load makes the page hold a frame of another origin: the frame's address, or
// the document that asked for it, is of another origin than the top-level document.
bool frame_of_other_origin(std::string_view frame_address, std::string_view requester, std::string_view top_level_address);

}  // namespace oru::downloads
