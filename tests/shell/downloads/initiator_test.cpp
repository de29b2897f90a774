/*
 * Checks whether a download or a frame counts as the site's own or as another origin's. Both tests
 * hand plain addresses to initiator_of and frame_of_other_origin together with a fixed top page on
 * games.example, so no browser engine takes part. Scheme, host and port all have to match for the
 * same origin.
 */
#include <gtest/gtest.h>

#include "downloads/initiator.h"

namespace oru::downloads {
namespace {

struct InitiatorCase {
  std::string what;
  std::string download;
  // Absent and empty are different inputs: std::nullopt passes no requester, "" passes one without
  // an address.
  std::optional<std::string> requester;
  // Decides where nothing else names an origin: "data:,x" without a requester is the site's when
  // false and the other origin's when true.
  bool frames_of_other_origins;
  Initiator expected;
};

class WhoAsked : public ::testing::TestWithParam<InitiatorCase> {};

TEST_P(WhoAsked, IsTheOriginOfTheRequester) {
  const InitiatorCase& c = GetParam();
  // Both branches of the conditional need one type, hence the explicit optional. The view points
  // into the test parameter, which outlives the call.
  const std::optional<std::string_view> requester = c.requester ? std::optional<std::string_view>(*c.requester) : std::nullopt;
  EXPECT_EQ(initiator_of(c.download, requester, "https://games.example/table/7", c.frames_of_other_origins), c.expected);
}

// A blob's address carries its creator's origin, and that outweighs the requester: a blob of
// ads.example stays the frame's even when games.example is named.
INSTANTIATE_TEST_SUITE_P(Table, WhoAsked, ::testing::Values(
    InitiatorCase{"a_link_of_the_site", "https://games.example/files/a", "https://games.example/", false, Initiator::Site},
    InitiatorCase{"a_link_of_the_site_to_elsewhere", "https://cdn.example/a", "https://games.example/", true, Initiator::Site},
    InitiatorCase{"a_frame_asking_for_the_sites_address", "https://games.example/files/a", "https://ads.example/", false, Initiator::OtherOrigin},
    InitiatorCase{"a_frame_of_another_port", "https://games.example/a", "https://games.example:8443/", false, Initiator::OtherOrigin},
    InitiatorCase{"a_frame_of_another_scheme", "http://games.example/a", "http://games.example/", false, Initiator::OtherOrigin},
    InitiatorCase{"a_frame_navigated_to_data", "data:application/octet-stream,x", "https://ads.example/", false, Initiator::OtherOrigin},
    InitiatorCase{"a_blob_of_the_site", "blob:https://games.example/0c2a", std::nullopt, true, Initiator::Site},
    InitiatorCase{"a_blob_of_a_frame", "blob:https://ads.example/0c2a", std::nullopt, false, Initiator::OtherOrigin},
    InitiatorCase{"a_blob_of_a_frame_whatever_the_requester", "blob:https://ads.example/0c2a", "https://games.example/", false, Initiator::OtherOrigin},
    InitiatorCase{"an_opaque_blob", "blob:null/0c2a", std::nullopt, false, Initiator::OtherOrigin},
    InitiatorCase{"a_data_link_without_frames_of_other_origins", "data:,x", std::nullopt, false, Initiator::Site},
    InitiatorCase{"a_data_link_beside_a_frame_of_another_origin", "data:,x", std::nullopt, true, Initiator::OtherOrigin},
    InitiatorCase{"no_requester_named", "https://games.example/a", "", true, Initiator::OtherOrigin},
    InitiatorCase{"a_requester_that_is_no_address", "https://games.example/a", "not an address", false, Initiator::OtherOrigin}),
    [](const auto& info) { return info.param.what; });

TEST(FrameOfOtherOrigin, IsTheFramesOriginOrItsRequesters) {
  const std::string top = "https://games.example/table/7";
  EXPECT_FALSE(frame_of_other_origin("https://games.example/rules", "https://games.example/", top));
  // An empty requester does not count against a frame whose own address is of the site.
  EXPECT_FALSE(frame_of_other_origin("https://games.example/rules", "", top));
  EXPECT_TRUE(frame_of_other_origin("https://ads.example/", "https://games.example/", top));
  // One differing origin is enough, whether it is the frame's or its requester's.
  EXPECT_TRUE(frame_of_other_origin("https://games.example/rules", "https://ads.example/", top));
  // A data: address has no origin equal to the page's, so the site as requester does not help.
  EXPECT_TRUE(frame_of_other_origin("data:text/html,x", "https://games.example/", top));
  EXPECT_TRUE(frame_of_other_origin("https://games.example:444/", "", top));
}

}  // namespace
}  // namespace oru::downloads
