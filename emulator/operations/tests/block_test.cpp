// Block operations: byte order, transparency, what they cost by where they read and write, the
// beam seeing a long copy as it happens, and the faults for blocks outside memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emulator/board/tests/pc_fixture.h"
#include "machine/bios.h"
#include "machine/block.h"
#include "machine/memory.h"
#include "machine/ports.h"

namespace emulator::testing {
namespace {

enum class Op { copy, fill, transparent };

// One row of the cost table: expected_ns covers the block operation alone. A fill ignores source,
// so its rows leave that empty.
struct CostCase {
  const char* name;
  Op op;
  FarPtr destination;
  FarPtr source;
  uint16_t count;
  int64_t expected_ns;
};

// Expected costs are computed from these default timings, so they hold only while the test PC runs
// on the same ones.
const TimingModel kTiming;
// These are linear 0x20000 and 0x30000, the places the tests fill and inspect directly through
// memory().
constexpr FarPtr kMain1 = far_ptr(0x2000, 0x0000);
constexpr FarPtr kMain2 = far_ptr(0x3000, 0x0000);
constexpr FarPtr kGraphics2 = far_ptr(0xA000, 0x8000);

class BlockCost : public ::testing::TestWithParam<CostCase> {};

TEST_P(BlockCost, ChargesPerByteByWhereItReadsAndWrites) {
  const CostCase& c = GetParam();
  TestPc t;
  // A source of which one byte in four is not 0, for the transparent copy.
  for (uint32_t i = 0; i < c.count; ++i) t.pc.memory()[0x30000 + i] = (i % 4 == 0) ? 9 : 0;
  int64_t took = 0;
  const auto end = t.call([&] {
    set_video_mode(kMode13h);
    // The clock is read after the mode change, so the time of that change stays out of the
    // measurement.
    const int64_t before = t.pc.now_ns();
    switch (c.op) {
      case Op::copy:
        block_copy(c.destination, c.source, c.count);
        break;
      case Op::fill:
        block_fill(c.destination, 5, c.count);
        break;
      case Op::transparent:
        block_copy_transparent(c.destination, c.source, c.count);
        break;
    }
    took = t.pc.now_ns() - before;
  });
  // A run that ended early would leave took at 0, which the nothing_to_do row would accept, so
  // this is checked first.
  ASSERT_FALSE(end.has_value()) << end->message;
  EXPECT_EQ(took, c.expected_ns);
}

// A copy between main and video memory is charged for its video side only, while one within
// graphics memory pays for both the read and the write. The transparent row tests all 4000 bytes
// but writes only the 1000 whose index divides by four. The names become test names, which may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BlockCost,
    ::testing::Values(CostCase{"main_to_main", Op::copy, kMain1, kMain2, 4000,
                               4000 * kTiming.main_copy_ns_per_byte},
                      CostCase{"main_to_graphics", Op::copy, kGraphicsMemory, kMain2, 4000,
                               4000 * kTiming.vram_write_ns_per_byte},
                      CostCase{"graphics_to_main", Op::copy, kMain1, kGraphicsMemory, 4000,
                               4000 * kTiming.vram_read_ns_per_byte},
                      CostCase{
                          "graphics_to_graphics", Op::copy, kGraphics2, kGraphicsMemory, 4000,
                          4000 * (kTiming.vram_read_ns_per_byte + kTiming.vram_write_ns_per_byte)},
                      CostCase{"main_to_text", Op::copy, kTextMemory, kMain2, 4000,
                               4000 * kTiming.vram_write_ns_per_byte},
                      CostCase{"fill_main", Op::fill, kMain1, FarPtr{}, 4000,
                               4000 * kTiming.main_fill_ns_per_byte},
                      CostCase{"fill_graphics", Op::fill, kGraphicsMemory, FarPtr{}, 64000,
                               64000 * kTiming.vram_write_ns_per_byte},
                      CostCase{"transparent_writes_only_its_non_zero_bytes", Op::transparent,
                               kGraphicsMemory, kMain2, 4000,
                               4000 * kTiming.transparent_test_ns_per_byte +
                                   1000 * kTiming.vram_write_ns_per_byte},
                      CostCase{"nothing_to_do", Op::copy, kMain1, kMain2, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockCopy, GoesForwardByteByByteSoAnOverlapAheadRepeatsThePattern) {
  TestPc t;
  uint8_t* m = t.pc.memory() + 0x20000;
  const char start[] = "abcdefgh";
  std::memcpy(m, start, 8);
  // The destination starts two bytes ahead, so from the third byte on the copy reads what it has
  // just written. A copy that kept the source intact would give ababcdef instead.
  t.call([] { block_copy(far_ptr(0x2000, 2), far_ptr(0x2000, 0), 6); });
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m), 8), "abababab");

  std::memcpy(m, start, 8);
  // Moving down reads each byte before it is overwritten, so cdefgh arrives whole and the old gh
  // remains behind it.
  t.call([] { block_copy(far_ptr(0x2000, 0), far_ptr(0x2000, 2), 6); });
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m), 8), "cdefghgh") << "moved down";
}

TEST(BlockCopy, LongOverlapAheadRepeatsAcrossItsPieces) {
  TestPc t;
  uint8_t* m = t.pc.memory() + 0x20000;
  m[0] = 1;
  m[1] = 2;
  m[2] = 3;
  // Three seed bytes and 60000 copied ones make 60003, all within one segment. A piece that read
  // its source before the previous piece was written would break the pattern where they meet.
  t.call([] { block_copy(far_ptr(0x2000, 3), far_ptr(0x2000, 0), 60000); });
  for (int i = 0; i < 60003; ++i) ASSERT_EQ(m[i], i % 3 + 1) << i;
}

TEST(BlockCopyTransparent, ZeroSourceBytesLeaveTheDestination) {
  TestPc t;
  uint8_t* m = t.pc.memory();
  const uint8_t source[] = {0, 7, 0, 8, 9, 0};
  std::memcpy(m + 0x30000, source, sizeof source);
  // The 0x55 background tells a skipped byte from a zero that was written.
  std::memset(m + 0x20000, 0x55, sizeof source);
  t.call([] { block_copy_transparent(kMain1, kMain2, 6); });
  const std::vector<uint8_t> got(m + 0x20000, m + 0x20006);
  EXPECT_EQ(got, (std::vector<uint8_t>{0x55, 7, 0x55, 8, 9, 0x55}));
}

// Overlapping or not, shown bytes in runs of every length and place: the copy makes what one
// byte after the other makes, and its time counts the bytes written.
TEST(BlockCopyTransparent, IsByteAfterByteAtAnyOverlap) {
  // The distance is destination minus source. With the source at 200, the writes stay between 191
  // and 499, inside the 512 bytes compared.
  for (const int distance : {-9, -8, -7, -3, -1, 0, 1, 3, 7, 8, 9, 40, 200}) {
    for (const uint16_t count :
         {uint16_t{1}, uint16_t{7}, uint16_t{8}, uint16_t{9}, uint16_t{37}, uint16_t{100}}) {
      SCOPED_TRACE(::testing::Message() << "distance " << distance << " count " << count);
      TestPc t;
      uint8_t* m = t.pc.memory() + 0x20000;
      for (int i = 0; i < 512; ++i) m[i] = (i * 37 + i / 5) % 3 == 0 ? 0 : uint8_t(i * 13 + 1);
      std::vector<uint8_t> expected(m, m + 512);
      const int source = 200;
      int written = 0;
      // The model reads from the array it is changing, so overlaps feed back into both the data
      // and the count. At distance 1, the bytes 5, 0, 0 copied with count 3 spread the 5 into
      // three places, and written becomes 3 rather than 1.
      for (int i = 0; i < count; ++i) {
        if (expected[source + i] != 0) {
          expected[source + distance + i] = expected[source + i];
          ++written;
        }
      }
      int64_t took = 0;
      t.call([&] {
        const int64_t before = t.pc.now_ns();
        block_copy_transparent(far_ptr(0x2000, uint16_t(source + distance)),
                               far_ptr(0x2000, uint16_t(source)), count);
        took = t.pc.now_ns() - before;
      });
      EXPECT_EQ(std::vector<uint8_t>(m, m + 512), expected);
      // Every source byte pays for its test, and only the non-zero ones pay for a write as well;
      // at distance 0 a byte written over itself still counts.
      EXPECT_EQ(took, count * kTiming.transparent_test_ns_per_byte +
                          written * kTiming.main_copy_ns_per_byte);
    }
  }
}

TEST(BlockFill, WritesGraphicsMemoryThroughTheWindow) {
  TestPc t;
  t.call([] {
    set_video_mode(kMode13h);
    // This fills offsets 320 to 639, the second row of the 320-pixel mode. The peeks on either
    // side expect the 0 that the mode change left, so a fill one byte too long or too early shows.
    block_fill(far_ptr(0xA000, 320), 4, 320);
    EXPECT_EQ(peek8(far_ptr(0xA000, 319)), 0);
    EXPECT_EQ(peek8(far_ptr(0xA000, 320)), 4);
    EXPECT_EQ(peek8(far_ptr(0xA000, 639)), 4);
    EXPECT_EQ(peek8(far_ptr(0xA000, 640)), 0);
  });
}

// The message is compared whole, so a change to a fault's wording or number format has to be made
// here too.
struct FaultCase {
  const char* name;
  FarPtr destination;
  uint16_t count;
  const char* message;
};

class BlockFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(BlockFault, EndsTheRunNamingTheBlock) {
  TestPc t;
  const auto end = t.call([] { block_fill(GetParam().destination, 1, GetParam().count); });
  // The asserts stop the test here if no fault came, before end is dereferenced.
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->outcome, RunOutcome::fault);
  EXPECT_EQ(end->message, GetParam().message);
}

// Each row breaks one rule. A800:0000 plus 0x9000 bytes stays within its segment but reaches
// linear 0xB1000, past the graphics window's end at 0xB0000. A000:FF00 plus 0x200 needs offsets up
// to 0x100FF, more than 16 bits hold. 9FFF:0000 is linear 0x9FFF0, so its last 16 bytes fall into
// graphics memory.
INSTANTIATE_TEST_SUITE_P(
    Table, BlockFault,
    ::testing::Values(
        FaultCase{"graphics_beyond_64_kb", far_ptr(0xA800, 0x0000), 0x9000,
                  "block_fill: the destination A800:0000, 36864 bytes, runs beyond the 64 KB of "
                  "graphics memory"},
        FaultCase{"offset_past_the_segment", far_ptr(0xA000, 0xFF00), 0x200,
                  "block_fill: the destination A000:FF00, 512 bytes, runs past the end of its "
                  "segment"},
        FaultCase{"beyond_1_mib", far_ptr(0xFFFF, 0x0010), 16,
                  "block_fill: the destination FFFF:0010, 16 bytes, lies beyond the 1 MiB "
                  "address space"},
        FaultCase{"main_into_graphics", far_ptr(0x9FFF, 0x0000), 32,
                  "block_fill: the destination 9FFF:0000, 32 bytes, runs from one memory area "
                  "into another"},
        FaultCase{"no_memory_there", far_ptr(0xB000, 0x0000), 16,
                  "block_fill: the destination B000:0000, 16 bytes, touches no memory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockCopy, BeamDrawsALongCopyPartlyOldPartlyNew) {
  PcConfig config = test_config();
  config.timing.vram_write_ns_per_byte = 400;  // 128 us a pixel row: the beam overtakes it
  config.compose_frames = true;
  Pc pc(config);
  FirstColumns keeper;
  pc.set_observer(&keeper);
  PcSession session(pc);
  set_video_mode(kMode13h);
  // Writing through the host pointer takes no emulated time, so the source is ready without moving
  // the beam.
  std::memset(pc.memory() + 0x20000, 15, 64000);  // white
  // Each port read lets time pass, so this loop ends once vertical retrace is seen, which fixes
  // where the beam is when the copy starts.
  while (!(in8(0x3DA) & 0x08)) {
  }
  // The frame that ends during the copy will be stored at this index.
  const size_t first = keeper.frames.size();
  block_copy(kGraphicsMemory, kMain1, 64000);
  ASSERT_EQ(keeper.frames.size(), first + 1) << "one frame ends during the 25.6 ms copy";
  while (keeper.frames.size() < first + 2) in8(0x3DA);
  // The beam reaches row 0 about 1.2 ms after the copy began and overtakes the copy near row
  // 18; the next frame finds every row copied.
  const std::vector<uint32_t>& during = keeper.frames[first];
  // Rows 16 to 21 go unchecked, since the beam and the copy cross there. The index is row * 2
  // because mode 13h shows each of its 200 rows on two scan lines.
  for (int row = 0; row < 16; ++row) EXPECT_EQ(during[row * 2], 0xFFFFFFu) << "row " << row;
  for (int row = 22; row < 200; ++row) EXPECT_EQ(during[row * 2], 0x000000u) << "row " << row;
  for (int row = 0; row < 200; ++row) {
    EXPECT_EQ(keeper.frames[first + 1][row * 2], 0xFFFFFFu) << "row " << row;
  }
}

}  // namespace
}  // namespace emulator::testing
