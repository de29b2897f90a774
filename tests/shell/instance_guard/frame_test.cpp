/*
 * Checks the byte frame that carries a start request: a fixed header with tag and lengths, then
 * the payload, then the activation token. encode_frame shortens what does not fit, and parse_frame
 * tells a frame still arriving from one that can no longer become valid, so a reader can stop
 * early. Some tests send frames through both; others use header() to build bytes independently of
 * the encoder.
 */
#include "instance_guard/frame.h"

#include <gtest/gtest.h>

#include <string>

namespace oru::instance_guard {
namespace {

using namespace std::string_literals;

// Builds the 20 header bytes by hand: "oru", version 1, the tag in eight bytes, then two lengths
// in four bytes each, lowest byte first. The tag bytes 07 06 read as 0x0607 = 1543. The s suffix
// keeps the zero bytes, at which a plain literal would end.
std::string header(std::uint32_t payload_bytes, std::uint32_t token_bytes) {
  std::string h = "oru\x01"s + "\x07\x06\0\0\0\0\0\0"s;  // tag 1543
  for (const std::uint32_t n : {payload_bytes, token_bytes}) {
    for (int i = 0; i < 4; ++i) h += static_cast<char>((n >> (8 * i)) & 0xFF);
  }
  return h;
}

TEST(Frame, RoundTripsAndNeedsMoreOnEveryPrefix) {
  const StartInfo start{kLegacyForwardTag, "/w\0prog\0Привет"s, "token-1"};
  const std::string frame = encode_frame(start);
  EXPECT_EQ(frame.size(), kFrameHeaderBytes + start.payload.size() + start.activation_token.size());
  for (std::size_t n = 0; n < frame.size(); ++n) {
    ASSERT_EQ(parse_frame(std::string_view(frame).substr(0, n)).status, FrameStatus::NeedMore) << n;
  }
  const FrameParse parse = parse_frame(frame + "trailing bytes");
  ASSERT_EQ(parse.status, FrameStatus::Complete);
  EXPECT_EQ(parse.frame.tag, start.tag);
  EXPECT_EQ(parse.frame.payload, start.payload);
  EXPECT_EQ(parse.frame.activation_token, start.activation_token);
}

TEST(Frame, HeaderIsLittleEndian) {
  EXPECT_EQ(encode_frame({kForwardTag, "ab", "t"}), header(2, 1) + "abt");
}

struct RejectCase {
  const char* name;
  std::string bytes;
};

class FrameRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(FrameRejects, AsSoonAsTheBytesCannotBeAFrame) {
  EXPECT_EQ(parse_frame(GetParam().bytes).status, FrameStatus::Invalid);
}

// The rows built with header() carry no body, yet must be Invalid and not NeedMore: the lengths
// alone decide. In the last row both lengths plus the 20 header bytes come to 18 in 32-bit
// arithmetic, so a wrapped sum would pass as tiny.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameRejects,
    testing::Values(RejectCase{"first_byte_wrong", "G"}, RejectCase{"http_request", "GET / HTTP/1.0\r\n\r\n"},
                    RejectCase{"other_version", "oru\x02"},
                    RejectCase{"payload_over_limit", header(kMaxFrameBytes - kFrameHeaderBytes + 1, 0)},
                    RejectCase{"payload_and_token_over_limit", header(kMaxFrameBytes - kFrameHeaderBytes - 10, 11)},
                    RejectCase{"token_over_limit", header(0, kMaxTokenBytes + 1)},
                    RejectCase{"length_wraps_around", header(0xFFFFFFFF, 0xFFFFFFFF)}),
    [](const testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

TEST(Frame, AcceptsAFrameOfExactlyTheLimit) {
  const std::string payload(kMaxFrameBytes - kFrameHeaderBytes - 3, 'x');
  const std::string frame = encode_frame({kForwardTag, payload, "tok"});
  EXPECT_EQ(frame.size(), kMaxFrameBytes);
  EXPECT_EQ(parse_frame(frame).status, FrameStatus::Complete);
}

TEST(Frame, LongCommandLineLosesWholeArgumentsFromTheEnd) {
  // One argument of 40000 bytes fits in a frame and two do not; the second is dropped whole rather
  // than cut, and the token survives.
  const std::string big(40000, 'a');
  const StartInfo start{kForwardTag, build_forward_payload("/w", {"prog", big, big}), "tok"};
  const FrameParse parse = parse_frame(encode_frame(start));
  ASSERT_EQ(parse.status, FrameStatus::Complete);
  EXPECT_EQ(parse.frame.payload, build_forward_payload("/w", {"prog", big}));
  EXPECT_EQ(parse.frame.activation_token, "tok");
}

TEST(Frame, DirectoryTooLongForAFrameGivesEmptyPayload) {
  // Without a separator to cut at, the whole payload goes instead of a shortened path.
  const FrameParse parse = parse_frame(encode_frame({kForwardTag, std::string(kMaxFrameBytes, '/'), ""}));
  ASSERT_EQ(parse.status, FrameStatus::Complete);
  EXPECT_EQ(parse.frame.payload, "");
}

TEST(Frame, OverlongTokenIsLeftOffAndTokenBytesAreSanitized) {
  EXPECT_EQ(parse_frame(encode_frame({kForwardTag, "/w", std::string(kMaxTokenBytes + 1, 't')})).frame.activation_token,
            "");
  EXPECT_EQ(parse_frame(encode_frame({kForwardTag, "/w", "a\xFF"})).frame.activation_token, "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace oru::instance_guard
