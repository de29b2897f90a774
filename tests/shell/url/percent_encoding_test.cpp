/*
 * Checks percent-decoding, percent-encoding and the membership of the encode sets beneath it. The
 * first two tests compare whole strings, and the last asks in_encode_set about single characters,
 * so a wrong set shows up by character and set.
 */
#include <gtest/gtest.h>

#include "url/percent_encoding.h"
#include "../support/text_cases.h"

namespace oru::url {
namespace {

TEST(PercentDecode, DecodesOnlyPercentWithTwoHexDigits) {
  // A percent sign without two hex digits after it is kept and scanning goes on with the next
  // byte: in "%%41" the first stays and the second starts "%41", giving "%A". The expected value
  // with a NUL needs its explicit length, or it would end there.
  test_support::expect_each(percent_decode, {
    {"%25%s%1G", "%%s%1G"},
    {"\xE2\x80\xBD%25%2E", "\xE2\x80\xBD%."},
    {"%41%4a%4A", "AJJ"},
    {"%", "%"},
    {"%4", "%4"},
    {"a%", "a%"},
    {"%%41", "%A"},
    {"%00x", std::string_view("\0x", 2)},
    {"%ff%FE", "\xFF\xFE"},
    {"", ""},
  });
}

TEST(PercentEncode, EncodesUtf8BytesInTheSet) {
  EXPECT_EQ(percent_encode("Say what\xE2\x80\xBD", EncodeSet::Userinfo), "Say%20what%E2%80%BD");
  EXPECT_EQ(percent_encode("\xE2\x89\xA1", EncodeSet::C0Control), "%E2%89%A1");
  // The length of 4 keeps the leading NUL in the input. 7F is encoded although it lies above the
  // printable range, while its neighbour "~" (7E) is not.
  EXPECT_EQ(percent_encode(std::string_view("\0\x1F\x7F~", 4), EncodeSet::C0Control), "%00%1F%7F~");
}

// Each row: a character and whether each set, from C0Control to Component, encodes it.
TEST(EncodeSets, DifferWhereTheStandardSaysTheyDo) {
  // The flags are filled by position, so their order must match the columns of the rows. In these
  // rows whatever Path encodes Userinfo encodes too, and likewise Userinfo and Component. The
  // apostrophe is what tells SpecialQuery from Query.
  struct Row {
    char c;
    bool c0, fragment, query, special_query, path, userinfo, component;
  };
  const Row rows[] = {
      {' ', false, true, true, true, true, true, true},      {'"', false, true, true, true, true, true, true},
      {'#', false, false, true, true, true, true, true},     {'<', false, true, true, true, true, true, true},
      {'`', false, true, false, false, true, true, true},    {'\'', false, false, false, true, false, false, false},
      {'?', false, false, false, false, true, true, true},   {'^', false, false, false, false, true, true, true},
      {'{', false, false, false, false, true, true, true},   {'/', false, false, false, false, false, true, true},
      {'@', false, false, false, false, false, true, true},  {'\\', false, false, false, false, false, true, true},
      {'|', false, false, false, false, false, true, true},  {'$', false, false, false, false, false, false, true},
      {'%', false, false, false, false, false, false, true}, {'+', false, false, false, false, false, false, true},
      {'a', false, false, false, false, false, false, false}, {'~', false, false, false, false, false, false, false},
  };
  for (const Row& r : rows) {
    const auto b = static_cast<unsigned char>(r.c);
    // The checks below print only true or false, so the trace adds the character that failed.
    SCOPED_TRACE(std::string(1, r.c));
    EXPECT_EQ(in_encode_set(b, EncodeSet::C0Control), r.c0);
    EXPECT_EQ(in_encode_set(b, EncodeSet::Fragment), r.fragment);
    EXPECT_EQ(in_encode_set(b, EncodeSet::Query), r.query);
    EXPECT_EQ(in_encode_set(b, EncodeSet::SpecialQuery), r.special_query);
    EXPECT_EQ(in_encode_set(b, EncodeSet::Path), r.path);
    EXPECT_EQ(in_encode_set(b, EncodeSet::Userinfo), r.userinfo);
    EXPECT_EQ(in_encode_set(b, EncodeSet::Component), r.component);
  }
}

}  // namespace
}  // namespace oru::url
