/*
 * Checks the header words that mz_header writes and the messages that layout_fault returns, each
 * from a table of layouts. The header is read back byte by byte, so the tests also pin its byte
 * order.
 */
#include "dos/exe/mz_exe.h"

#include <gtest/gtest.h>

namespace {

using dos_tools::ExeLayout;

// The low byte comes first: 0x00 followed by 0x02 reads as 0x200.
uint16_t word(const std::array<uint8_t, dos_tools::kHeaderBytes>& h, size_t at) {
  return static_cast<uint16_t>(h[at] | (h[at + 1] << 8));
}

TEST(MzHeader, DescribesTheLoadModuleTheTailAndTheStart) {
  struct Case {
    const char* name;
    ExeLayout layout;
    uint16_t last_page_bytes, pages, extra_paragraphs;
  };
  // In the second case 32 + 992 bytes fill exactly two pages, so the last-page field is 0. In the
  // third, 1000 and 1004 bytes both round up to 63 paragraphs, so nothing extra is asked for.
  const Case cases[] = {
      // 32 + 1000 bytes: three pages, 8 bytes in the last one. DOS loads whole paragraphs, so
      // the tail asks for what the module's last paragraph does not hold.
      {"a tail", {1000, 1000 + 33, 0x10, 0x200}, 1032 % 512, 3, 2},
      {"no tail", {992, 992, 0x10, 0x200}, 0, 2, 0},
      {"a tail within the last paragraph", {1000, 1004, 0x10, 0x200}, 1032 % 512, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto h = dos_tools::mz_header(c.layout);
    EXPECT_EQ(h[0], 'M');
    EXPECT_EQ(h[1], 'Z');
    EXPECT_EQ(word(h, 0x02), c.last_page_bytes);
    EXPECT_EQ(word(h, 0x04), c.pages);
    EXPECT_EQ(word(h, 0x06), 0) << "no relocations";
    EXPECT_EQ(word(h, 0x08), 2) << "header paragraphs";
    EXPECT_EQ(word(h, 0x0A), c.extra_paragraphs);
    EXPECT_EQ(word(h, 0x0C), c.extra_paragraphs);
    EXPECT_EQ(word(h, 0x0E), 0);
    // Stack top and entry differ in the layouts, so swapping the two fields would show here.
    EXPECT_EQ(word(h, 0x10), 0x200);
    EXPECT_EQ(word(h, 0x14), 0x10);
    EXPECT_EQ(word(h, 0x16), 0);
  }
}

TEST(MzHeader, RefusesLayoutsThatMakeNoCorrectProgram) {
  struct Case {
    const char* name;
    ExeLayout layout;
    const char* fault;  // a part of the message, or "" for none
  };
  // Each refused layout breaks a single rule, so the order of the checks in layout_fault does not
  // decide which message comes back.
  const Case cases[] = {
      {"a show", {150'000, 160'000, 0, 0x4000}, ""},
      {"too large for DOS", {150'000, 600'000, 0, 0x4000}, "KB of conventional memory"},
      {"the entry outside", {100, 100, 200, 0x40}, "entry"},
      {"an odd stack", {100, 100, 0, 0x41}, "stack"},
      {"no stack", {100, 100, 0, 0}, "stack"},
      {"memory before the module's end", {100, 50, 0, 0x40}, "ends before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fault = dos_tools::layout_fault(c.layout);
    // An empty text is found in any string, so the case without a fault needs an exact comparison.
    if (c.fault[0] == '\0') {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
  }
}

}  // namespace
