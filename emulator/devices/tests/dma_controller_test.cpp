/*
 * Drives the DMA controller through its ports as a program would, then plays the part of the
 * device by asking for bytes one at a time or as a run. Each test programs a channel on a fresh
 * rig, takes bytes until the channel gives none or a limit is reached, and compares them with the
 * patterned memory and with the registers read back. Address and count pass through 8-bit ports in
 * two halves, so the order of the port accesses matters throughout.
 */
#include "emulator/devices/dma_controller.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "emulator/devices/tests/sound_rig.h"

namespace emulator {
namespace {

using testing::SoundRig;

// Without a card, the transfers are the ones the tests ask for themselves, so the counts and
// addresses they read back are exact.
SoundBlasterConfig no_card() {
  SoundBlasterConfig c;
  c.present = false;
  return c;
}

// Fills memory with a pattern that differs from page to page, so a read from the wrong page shows.
void fill_pattern(std::vector<uint8_t>& memory) {
  for (uint32_t a = 0; a < memory.size(); ++a) {
    // The product's low byte repeats every 256 bytes and is the same in every page; the second
    // term tells the pages apart. Address 20010h gives 70h ^ 6Ah = 1Ah, and 30010h gives 70h ^ 9Fh
    // = EFh.
    memory[a] = static_cast<uint8_t>((a * 7) ^ (a >> 16) * 0x35);
  }
}

std::vector<uint8_t> drain(DmaController& dma, uint8_t channel) {
  std::vector<uint8_t> bytes;
  while (std::optional<uint8_t> b = dma.transfer_to_device(channel)) {
    bytes.push_back(*b);
    // A 16-bit count allows at most 65,536 transfers, so a correct single-cycle block ends before
    // this limit.
    if (bytes.size() > 70000) break;  // a channel that never reaches terminal count
  }
  return bytes;
}

TEST(DmaChannel1, TransfersCountPlusOneBytesInPlaceThenStops) {
  struct Case {
    uint32_t address;
    uint32_t count;
  };
  // The counts here are numbers of bytes, one more than the count register holds. The first block
  // ends on the last byte of its page, 1FFFFh, just short of a wrap.
  const Case cases[] = {{0x1F000, 4096}, {0x30000, 25538}, {0x2ABCD, 1}, {0x12345, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << std::hex << "address " << c.address << " count " << std::dec << c.count);
    SoundRig rig(no_card());
    fill_pattern(rig.memory);
    rig.program_dma(c.address, c.count);
    const std::vector<uint8_t> bytes = drain(rig.dma, 1);
    ASSERT_EQ(bytes.size(), c.count);
    for (uint32_t i = 0; i < c.count; ++i) {
      ASSERT_EQ(bytes[i], rig.memory[c.address + i]) << "byte " << i;
    }
    // Terminal count: the status bit of channel 1 once, the channel masked, the count at FFFFh.
    EXPECT_EQ(rig.in(0x08), 0x02);
    EXPECT_EQ(rig.in(0x08), 0x00) << "reading the status clears it";
    EXPECT_EQ(rig.dma_count(), 0xFFFF);
    // Bits 0 and 1 name the channel and bit 2 is its new mask, so 01h unmasks channel 1.
    rig.out(0x0A, 0x01);
    EXPECT_TRUE(rig.dma.transfer_to_device(1).has_value()) << "unmasking lets it run again";
  }
}

TEST(DmaChannel1, AddressWrapsWithinItsPageAndNeverCarriesIntoThePage) {
  SoundRig rig(no_card());
  fill_pattern(rig.memory);
  rig.program_dma(0x3FFFE, 4);
  const std::vector<uint8_t> bytes = drain(rig.dma, 1);
  const std::vector<uint8_t> expected = {rig.memory[0x3FFFE], rig.memory[0x3FFFF],
                                         rig.memory[0x30000], rig.memory[0x30001]};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(rig.in(0x83), 0x03) << "page register unchanged";
  rig.out(0x0C, 0);
  // The low byte is read in a statement of its own because C++ does not fix the order in which the
  // operands of | are evaluated, and the flip-flop gives the low byte first.
  const uint8_t lo = rig.in(0x02);
  EXPECT_EQ(lo | (rig.in(0x02) << 8), 0x0002) << "current address";
}

TEST(DmaChannel1, ModeSelectsDirectionAndAutoInitialise) {
  struct Case {
    const char* name;
    uint8_t mode;
    std::vector<uint32_t> addresses;  // of the transfers, until the channel stops or 6 are done
  };
  const Case cases[] = {
      {"increment, single cycle", 0x49, {0x20010, 0x20011, 0x20012}},
      {"decrement", 0x69, {0x20010, 0x2000F, 0x2000E}},
      {"auto-initialise", 0x59, {0x20010, 0x20011, 0x20012, 0x20010, 0x20011, 0x20012}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundRig rig(no_card());
    fill_pattern(rig.memory);
    rig.program_dma(0x20010, 3);
    // Written after program_dma so that this mode is the one in force: bit 5 counts the address
    // down, bit 4 reloads address and count at the end of the block.
    rig.out(0x0B, c.mode);
    std::vector<uint8_t> bytes;
    while (bytes.size() < 6) {
      const std::optional<uint8_t> b = rig.dma.transfer_to_device(1);
      if (!b) break;
      bytes.push_back(*b);
    }
    std::vector<uint8_t> expected;
    for (uint32_t a : c.addresses) expected.push_back(rig.memory[a]);
    EXPECT_EQ(bytes, expected);
  }
}

TEST(DmaChannel1, FlipFlopOrdersTheBytesOfEachRegister) {
  SoundRig rig(no_card());
  rig.out(0x0C, 0);
  rig.out(0x02, 0x34);
  rig.out(0x02, 0x12);
  rig.out(0x03, 0x78);  // the flip-flop is shared: this is the count's low byte
  rig.out(0x03, 0x56);
  rig.out(0x02, 0xCD);  // starts a new pair, low byte first
  rig.out(0x0C, 0);     // a clear in the middle makes the next byte a low byte again
  // Without the clear this would be taken as the high byte after CDh, and the address would end as
  // EFABh instead of ABEFh.
  rig.out(0x02, 0xEF);
  rig.out(0x02, 0xAB);
  rig.out(0x0C, 0);
  const uint8_t address_lo = rig.in(0x02);
  const uint8_t address_hi = rig.in(0x02);
  EXPECT_EQ(address_lo | (address_hi << 8), 0xABEF);
  EXPECT_EQ(rig.dma_count(), 0x5678);
}

TEST(DmaChannel1, MaskRegistersGateTransfers) {
  struct Case {
    const char* name;
    uint16_t port;
    uint8_t value;
    bool runs;
  };
  // Port 0Ah changes one channel, with bit 2 as the mask, while port 0Fh replaces all four masks,
  // one bit each: 0Dh masks channels 0, 2 and 3 and leaves 1 running.
  const Case cases[] = {
      {"single mask set, channel 1", 0x0A, 0x05, false},
      {"single mask clear, channel 1", 0x0A, 0x01, true},
      {"single mask set, channel 2 only", 0x0A, 0x06, true},
      {"write all masks, bit 1", 0x0F, 0x02, false},
      {"write all masks, others", 0x0F, 0x0D, true},
      {"clear mask register", 0x0E, 0x00, true},
      {"master clear", 0x0D, 0x00, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundRig rig(no_card());
    rig.program_dma(0x10000, 100);  // leaves channel 1 unmasked
    rig.out(c.port, c.value);
    EXPECT_EQ(rig.dma.transfer_to_device(1).has_value(), c.runs);
  }
}

// What a program can read of channel 1: address, count, status (which reading clears), and
// whether it still transfers (which makes one more transfer).
struct ChannelState {
  uint16_t address = 0;
  uint16_t count = 0;
  uint8_t status = 0;
  std::optional<uint8_t> next;
  bool operator==(const ChannelState&) const = default;
};

ChannelState channel_state(SoundRig& rig) {
  ChannelState s;
  rig.out(0x0C, 0);
  const uint8_t lo = rig.in(0x02);
  s.address = static_cast<uint16_t>(lo | (rig.in(0x02) << 8));
  s.count = rig.dma_count();
  s.status = rig.in(0x08);
  // Has to come last, since a transfer moves the address and the count and can set the status bit
  // read above.
  s.next = rig.dma.transfer_to_device(1);
  return s;
}

TEST(DmaChannel1, ARunOfTransfersIsThatManySingleTransfers) {
  struct Case {
    const char* name;
    uint32_t address;
    uint32_t count;
    uint8_t mode;
    uint32_t run;
  };
  const Case cases[] = {
      {"within the block", 0x20010, 100, 0x49, 40},
      {"to terminal count exactly", 0x20010, 100, 0x49, 100},
      {"past terminal count: masked", 0x20010, 100, 0x49, 250},
      {"auto-initialise, several times round", 0x20010, 7, 0x59, 30},
      {"decrement across the page's start", 0x30003, 10, 0x69, 8},
      {"increment across the page's end", 0x3FFFC, 10, 0x49, 9},
      {"above 1 MiB: open bus", 0xF10000, 5, 0x49, 5},
      {"none", 0x20010, 5, 0x49, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundRig singles(no_card());
    SoundRig run(no_card());
    for (SoundRig* rig : {&singles, &run}) {
      fill_pattern(rig->memory);
      rig->program_dma(c.address & 0xFFFFF, c.count);
      // Supplies the address bits above the 20 passed to program_dma: for F10000h the page becomes
      // F1h.
      rig->out(0x83, static_cast<uint8_t>(c.address >> 16));
      rig->out(0x0B, c.mode);
    }
    uint32_t made = 0;
    std::optional<uint8_t> last;
    for (uint32_t i = 0; i < c.run; ++i) {
      const std::optional<uint8_t> b = singles.dma.transfer_to_device(1);
      if (!b) break;
      last = b;
      ++made;
    }
    // A marker that shows whether the run stored a byte: a run of 0 has to leave it as it is.
    uint8_t run_last = 0x5A;
    EXPECT_EQ(run.dma.transfer_run_to_device(1, c.run, &run_last), made);
    EXPECT_EQ(run_last, last.value_or(0x5A));
    EXPECT_TRUE(channel_state(singles) == channel_state(run));
  }
}

TEST(DmaChannels, EachChannelKeepsItsOwnRegisters) {
  SoundRig rig(no_card());
  fill_pattern(rig.memory);
  const uint16_t page_port[4] = {0x87, 0x83, 0x81, 0x82};
  rig.out(0x0C, 0);
  // All four channels are set up before one of them transfers, so a register shared by mistake
  // would be overwritten. Channel 2, for example, gets page 6, address 0020h and count 2, which is
  // three bytes from 60020h. The four halves written per channel leave the flip-flop at the low
  // byte, so one clear before the loop is enough.
  for (uint8_t c = 0; c < 4; ++c) {
    rig.out(page_port[c], static_cast<uint8_t>(c + 4));
    rig.out(c * 2, static_cast<uint8_t>(0x10 * c));  // address low, high
    rig.out(c * 2, 0x00);
    rig.out(c * 2 + 1, c);  // count low, high
    rig.out(c * 2 + 1, 0x00);
    rig.out(0x0B, static_cast<uint8_t>(0x48 | c));
  }
  rig.out(0x0E, 0);
  for (uint8_t c = 0; c < 4; ++c) {
    SCOPED_TRACE(::testing::Message() << "channel " << int{c});
    EXPECT_EQ(rig.in(page_port[c]), c + 4);
    const std::vector<uint8_t> bytes = drain(rig.dma, c);
    ASSERT_EQ(bytes.size(), c + 1u);
    EXPECT_EQ(bytes[0], rig.memory[((c + 4u) << 16) + 0x10 * c]);
  }
}

}  // namespace
}  // namespace emulator
