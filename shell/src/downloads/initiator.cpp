/*
 * Compares origins to tell the site's own downloads from those of others. The origin inside a
 * blob: address decides first, then the reported requester, and only without either does it matter
 * whether the page has held a frame of another origin. An address that does not parse matches
 * nothing, not even another such address, so it counts as another origin.
 */
#include "downloads/initiator.h"

#include "url/origin.h"
#include "url/url.h"

namespace oru::downloads {

namespace {
std::optional<url::Origin> origin_of(std::string_view address) {
  auto parsed = url::parse(address);
  if (!parsed.ok()) return std::nullopt;
  return url::origin(parsed.value());
}
}  // namespace

Initiator initiator_of(std::string_view download_address, std::optional<std::string_view> requester,
                       std::string_view top_level_address, bool frames_of_other_origins) {
  const std::optional<url::Origin> top = origin_of(top_level_address);
  const auto same_as_top = [&](const std::optional<url::Origin>& origin) {
    return top && origin && *origin == *top ? Initiator::Site : Initiator::OtherOrigin;
  };
  if (download_address.starts_with("blob:")) return same_as_top(origin_of(download_address));
  if (requester && !requester->empty()) return same_as_top(origin_of(*requester));
  return frames_of_other_origins ? Initiator::OtherOrigin : Initiator::Site;
}

bool frame_of_other_origin(std::string_view frame_address, std::string_view requester, std::string_view top_level_address) {
  const std::optional<url::Origin> top = origin_of(top_level_address);
  const auto other = [&](std::string_view address) {
    const std::optional<url::Origin> origin = origin_of(address);
    return !top || !origin || !(*origin == *top);
  };
  // Without a requester the frame's own address decides alone.
  return other(frame_address) || (!requester.empty() && other(requester));
}

}  // namespace oru::downloads
