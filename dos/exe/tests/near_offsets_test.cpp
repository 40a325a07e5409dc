#include "dos/exe/near_offsets.h"

#include "scrollshow/show_image.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Lines as `objdump -d -C -M i8086 --no-show-raw-insn` prints them.
constexpr const char* kDisassembly = R"(
SCROLL.EXE.elf:     file format elf32-i386

Disassembly of section .text:

00000120 <scrollshow::advance_strip()>:
     120:	push   %ebp
     122:	mov    0x9000(%eax),%al
     126:	addr32 mov 0x11cc3(%eax,%edx,1),%cl
     12e:	lea    0x20000(%eax),%edx
     134:	mov    $0x12345,%eax
     13a:	call   14000 <machine::far_address(void const volatile*)>
     140:	mov    %fs:(%eax),%al
     144:	movb   $0x1,0xb000
     14a:	mov    -0x10(%ebp),%eax
     14e:	nopw   0x0(%eax,%eax,1)

00000160 <machine::peek8(machine::FarPtr)>:
     160:	mov    %fs:0x1fff0,%al
     166:	calll  *0xa000
     16c:	mov    0x8fff,%cx
)";

TEST(NearOffsets, FindsEveryPlainAccessPastTheNearPart) {
  const auto found = dos_tools::find_far_accesses(kDisassembly, 0x9000);
  struct Expected {
    const char* function;
    uint32_t offset;
  };
  const Expected expected[] = {
      {"scrollshow::advance_strip()", 0x9000},       // the first offset past the limit
      {"scrollshow::advance_strip()", 0x11CC3},      // with a prefix and an index
      {"scrollshow::advance_strip()", 0xB000},       // an absolute address written to
      {"machine::peek8(machine::FarPtr)", 0x1FFF0},  // another segment, but past 64 KB
      {"machine::peek8(machine::FarPtr)", 0xA000},   // a call through memory
  };
  ASSERT_EQ(found.size(), std::size(expected));
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(found[i].instruction);
    EXPECT_EQ(found[i].function, expected[i].function);
    EXPECT_EQ(found[i].offset, expected[i].offset);
  }
}

TEST(NearOffsets, AddressComputationsBranchesAndNegativeDisplacementsPass) {
  // lea, immediates, direct calls, stack slots and nops are no accesses; only the access through
  // another segment goes past that segment's 64 KB.
  const auto found = dos_tools::find_far_accesses(kDisassembly, 0x20000);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].offset, 0x1FFF0u);
}

std::string read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

uint32_t symbol(const std::string& symbols, const std::string& name) {
  std::istringstream lines(symbols);
  std::string value, kind, n;
  while (lines >> value >> kind >> n) {
    if (n == name) return static_cast<uint32_t>(std::stoul(value, nullptr, 16));
  }
  ADD_FAILURE() << "no symbol " << name;
  return 0;
}

// The check against the compiler's real output: the linked scrollshow passes, and the same code
// fails as soon as the show description is declared far, since the scroll engine reads the
// script in place.
TEST(NearOffsets, SeesTheRealProgramsAccesses) {
  const std::string base = std::string(DOS_BUILD_DIR) + "/programs/scrollshow/SCROLL.EXE.elf";
  const std::string disassembly = read(base + ".disassembly");
  const std::string symbols = read(base + ".symbols");
  if (disassembly.empty()) GTEST_SKIP() << "no DOS build in " << DOS_BUILD_DIR;
  const uint32_t image = symbol(symbols, "program_image_bytes");
  EXPECT_TRUE(dos_tools::find_far_accesses(disassembly, image + symbol(symbols, "image_far_offset"))
                  .empty());
  const auto found = dos_tools::find_far_accesses(
      disassembly, image + offsetof(scrollshow::ShowImage, description));
  bool script_reader = false;
  for (const auto& f : found) script_reader |= f.function.find("scrollshow::") == 0;
  EXPECT_TRUE(script_reader) << found.size() << " accesses found";
}

}  // namespace
