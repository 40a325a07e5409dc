// The keyboard guard: which scan codes reach the BIOS while it is installed, and that every key
// does again once it is removed.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "emulator/pc.h"
#include "scrollshow/frame_wait.h"
#include "scrollshow/key_guard.h"
#include "scrollshow/tests/show_pc.h"

namespace scrollshow_test {
namespace {

using emulator::PcKey;

// Nanoseconds in a millisecond; the machine's clock counts in nanoseconds.
constexpr int64_t kMs = 1000000;

// Installs the guard, lets about 2.8 s of frames pass while keys arrive, then removes it.
void guarded_wait() {
  scrollshow::install_key_guard();
  for (int i = 0; i < 200; ++i) scrollshow::wait_frame();
  scrollshow::remove_key_guard();
}

void unguarded_wait() {
  // About 1.4 s of frames, enough for the two short presses of the removal test, which are over
  // after 260 ms.
  for (int i = 0; i < 100; ++i) scrollshow::wait_frame();
}

struct Press {
  PcKey key;
  int64_t held_ms;
};

// Each call starts a fresh machine and schedules all presses before the procedure runs. The first
// comes 100 ms in, when the guard is already installed.
std::vector<uint8_t> buffered_after(const std::vector<Press>& presses, void (*procedure)()) {
  ShowPc pc(*basic_show());
  int64_t at = pc.pc().now_ns() + 100 * kMs;
  for (const Press& p : presses) {
    pc.pc().press_key(p.key, at);
    pc.pc().release_key(p.key, at + p.held_ms * kMs);
    // The next press starts 60 ms after this release, so keys never overlap. Five presses of 50 ms
    // start at 100, 210, 320, 430 and 540 ms, well within the guarded time.
    at += p.held_ms * kMs + 60 * kMs;
  }
  pc.run(procedure);
  return buffered_scan_codes(pc.pc());
}

constexpr PcKey key(uint8_t make) {
  return PcKey{make, false, false};
}
constexpr PcKey extended(uint8_t make) {
  return PcKey{make, true, false};
}
// Pause has a flag of its own because the keyboard sends it as a sequence led by E1h, not as a
// single make code.
constexpr PcKey kPause{0x45, false, true};

TEST(KeyGuard, PassesOnlyThePressesOfTheThreeKeys) {
  // Every hold is shorter than the 500 ms before typematic repeat begins, so a press that passes
  // is stored exactly once.
  const struct {
    const char* name;
    std::vector<Press> presses;
    std::vector<uint8_t> buffered;
  } cases[] = {
      {"esc", {{key(0x01), 50}}, {0x01}},
      {"keypad minus", {{key(0x4A), 50}}, {0x4A}},
      {"keypad plus", {{key(0x4E), 50}}, {0x4E}},
      {"enter", {{key(0x1C), 50}}, {}},
      {"space", {{key(0x39), 50}}, {}},
      {"letter", {{key(0x1E), 50}}, {}},
      {"left shift", {{key(0x2A), 50}}, {}},
      {"keypad enter, after E0h", {{extended(0x1C), 50}}, {}},
      {"arrow up, after E0h", {{extended(0x48), 50}}, {}},
      {"keypad slash, after E0h", {{extended(0x35), 50}}, {}},
      {"pause", {{kPause, 50}}, {}},
      {"ctrl and alt with del", {{key(0x1D), 400}, {key(0x38), 300}, {extended(0x53), 50}}, {}},
      {"the three among others",
       {{key(0x1C), 50}, {key(0x01), 50}, {key(0x39), 50}, {key(0x4E), 50}, {key(0x4A), 50}},
       {0x01, 0x4E, 0x4A}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(buffered_after(c.presses, guarded_wait), c.buffered) << c.name;
  }
}

TEST(KeyGuard, HeldKeysRepeatAndEveryRepetitionIsStored) {
  const std::vector<uint8_t> codes = buffered_after({{key(0x4A), 1000}}, guarded_wait);
  // The press, then the typematic repeats while the key is held for 1000 ms: the first after
  // 500 ms, then 10.9 a second (at 500, 592, 683, 775, 867 and 959 ms).
  EXPECT_EQ(codes.size(), 7u);
  // Seven codes also fit the BIOS buffer, which holds 15 keys, so none is lost for lack of room.
  for (uint8_t code : codes) EXPECT_EQ(code, 0x4A);
}

TEST(KeyGuard, ShiftStateStaysAsItWasWhenInstalled) {
  ShowPc pc(*basic_show());
  // 0417h is the BIOS byte of shift and lock flags. A release within the run would clear the shift
  // bit again and hide a press that had got through, so none is scheduled.
  const uint8_t before = pc.pc().memory()[0x417];
  pc.pc().press_key(key(0x2A), pc.pc().now_ns() + 100 * kMs);  // held through the removal
  pc.run(guarded_wait);
  EXPECT_EQ(pc.pc().memory()[0x417], before);
}

TEST(KeyGuard, AfterRemovalEveryKeyReachesTheBios) {
  // The guard is gone again before the first press at 100 ms, so both keys arrive during the
  // unguarded frames. The lambda captures nothing and so converts to the plain function pointer
  // buffered_after takes.
  auto both = [] {
    scrollshow::install_key_guard();
    scrollshow::remove_key_guard();
    unguarded_wait();
  };
  EXPECT_EQ(buffered_after({{key(0x1C), 50}, {key(0x39), 50}}, both),
            (std::vector<uint8_t>{0x1C, 0x39}));
}

TEST(KeyGuard, RemovalPutsThePreviousVectorBack) {
  ShowPc pc(*basic_show());
  const uint8_t* vectors = pc.pc().memory();
  // Interrupt 9, the keyboard's, has its vector at 9 x 4 = 24h: two bytes of offset, then two of
  // segment, low byte first.
  const std::vector<uint8_t> before(vectors + 0x24, vectors + 0x28);
  pc.run(scrollshow::install_key_guard);
  const std::vector<uint8_t> installed(vectors + 0x24, vectors + 0x28);
  EXPECT_NE(installed, before);
  // Compared as linear addresses, segment x 16 + offset, since different segment and offset pairs
  // can name the same byte.
  const uint32_t target = (uint32_t{installed[2]} | (uint32_t{installed[3]} << 8)) * 16 +
                          (installed[0] | (installed[1] << 8));
  const uint32_t entry = (uint32_t{emulator::PcConfig{}.load_segment} << 4) +
                         static_cast<uint32_t>(offsetof(scrollshow::ShowImage, key_guard_entry));
  EXPECT_EQ(target, entry);
  // A second run on the same machine: what the installation saved must last from one run to the
  // next.
  pc.run(scrollshow::remove_key_guard);
  EXPECT_EQ(std::vector<uint8_t>(vectors + 0x24, vectors + 0x28), before);
}

}  // namespace
}  // namespace scrollshow_test
