// UTF-8 decoding and the code page 437 byte of each character.
#include "text/cp437_text.h"

#include <gtest/gtest.h>

#include <string>

namespace text {
namespace {

// E2 95 90 traces as 2h, then 95h, then 2550h, each continuation byte adding six bits. In the row
// with @ (40h), the top two bits are 01 instead of 10, so decoding stops there.
TEST(Cp437Text, DecodesUtf8AndRefusesMalformedSequences) {
  const struct {
    std::string text;
    bool valid;
    char32_t code_point;
    size_t length;
  } cases[] = {
      {"A", true, 0x41, 1},
      {"\xC3\xA9", true, 0xE9, 2},
      {"\xE2\x95\x90", true, 0x2550, 3},
      {"\xF0\x9F\x98\x80", true, 0x1F600, 4},
      {"\x80", false, 0, 0},              // a continuation byte alone
      {"\xE2\x95", false, 0, 0},          // cut short
      {"\xE2@\"", false, 0, 0},           // the continuation bytes missing
      {"\xC0\xA0", false, 0, 0},          // a space, overlong
      {"\xED\xA0\x80", false, 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", false, 0, 0},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    size_t at = 0;
    char32_t code_point = 0;
    EXPECT_EQ(next_code_point(c.text, at, code_point), c.valid) << code_point_name(c.code_point);
    // A refused sequence may leave part of a value in code_point, so nothing more is compared.
    if (!c.valid) continue;
    EXPECT_EQ(code_point, c.code_point);
    // Decoding began at 0, so the new position equals the sequence's length.
    EXPECT_EQ(at, c.length);
  }
}

TEST(Cp437Text, EveryByteButZeroHasItsCharacter) {
  const struct {
    char32_t code_point;
    // An int, so that -1 stays distinct from FFh, which is the valid byte of U+00A0.
    int byte;  // -1: none
  } cases[] = {
      {0x263A, 0x01}, {0x2022, 0x07}, {0x25BC, 0x1F}, {' ', 0x20},  {'~', 0x7E},
      {0x2302, 0x7F}, {0xC7, 0x80},   {0x2550, 0xCD}, {0xA0, 0xFF}, {0x0000, -1},
      {0x0009, -1},   {0x007F, -1},   {0x20AC, -1},
  };
  for (const auto& c : cases) {
    uint8_t byte = 0;
    EXPECT_EQ(cp437_byte_of(c.code_point, byte), c.byte >= 0) << code_point_name(c.code_point);
    // Without a match byte keeps its initial 0, which says nothing about the character.
    if (c.byte < 0) continue;
    EXPECT_EQ(byte, c.byte) << code_point_name(c.code_point);
  }
}

}  // namespace
}  // namespace text
