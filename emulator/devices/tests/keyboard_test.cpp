// The keyboard, its controller and the BIOS keyboard handler, seen through the trace and the
// BIOS keyboard buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "emulator/devices/keyboard.h"
#include "emulator/board/tests/pc_fixture.h"
#include "machine/bios.h"
#include "machine/interrupts.h"
#include "machine/ports.h"

namespace emulator::testing {
namespace {

constexpr int64_t kMs = 1'000'000;

// Lets virtual time pass with interrupts enabled, as a program polling a port does.
void pass_time_until(Pc& pc, int64_t t_ns) {
  while (pc.now_ns() < t_ns) in8(0x80);
}

// Lists the stored keys from oldest to newest without taking them. Head and tail are offsets from
// 400h into a ring of 16 words at 1Eh to 3Dh, and equal offsets mean an empty ring. A head at 3Ch
// therefore steps to 3Eh and goes back to 1Eh.
std::vector<uint16_t> buffer_words(Pc& pc) {
  const uint8_t* bda = pc.memory() + 0x400;
  std::vector<uint16_t> words;
  unsigned head = bda[0x1A] | bda[0x1B] << 8;
  const unsigned tail = bda[0x1C] | bda[0x1D] << 8;
  while (head != tail) {
    words.push_back(static_cast<uint16_t>(bda[head] | bda[head + 1] << 8));
    head += 2;
    if (head == 0x3E) head = 0x1E;
  }
  return words;
}

// One step of typing: press or release of a key, 10 ms apart.
struct Stroke {
  PcKey key;
  bool press;
};
Stroke down(PcKey k) {
  return {k, true};
}
Stroke up(PcKey k) {
  return {k, false};
}

// The number is the scan code sent on a press; the release sends it with bit 7 set, so kA gives
// 1Eh and then 9Eh. An extended key sends E0h before each of these. That prefix is all that tells
// kPadEnter from kEnter or kRCtrl from kCtrl, which share their codes.
const PcKey kA = key(0x1E), kC = key(0x2E), kX = key(0x2D), k1 = key(0x02), kEquals = key(0x0D);
const PcKey kLShift = key(0x2A), kRShift = key(0x36), kCtrl = key(0x1D), kAlt = key(0x38);
const PcKey kCaps = key(0x3A), kNumLock = key(0x45), kScrollLock = key(0x46);
const PcKey kEsc = key(0x01), kEnter = key(0x1C), kPadMinus = key(0x4A), kPadPlus = key(0x4E);
const PcKey kPad7 = key(0x47), kPad5 = key(0x4C), kF1 = key(0x3B), kF12 = key(0x58);
const PcKey kUp = extended_key(0x48), kPadEnter = extended_key(0x1C);
const PcKey kPadSlash = extended_key(0x35), kRCtrl = extended_key(0x1D);
const PcKey kF11 = key(0x57), kTab = key(0x0F), kGreyInsert = extended_key(0x52);

std::vector<Stroke> tap(PcKey k) {
  return {down(k), up(k)};
}
// The modifier goes down first and up last, so it is held for the whole of the key's press and
// release.
std::vector<Stroke> with(PcKey modifier, PcKey k) {
  return {down(modifier), down(k), up(k), up(modifier)};
}
std::vector<Stroke> join(std::vector<Stroke> a, const std::vector<Stroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The words are the whole buffer expected at the end, oldest first, with the scan code in the high
// byte and the character in the low byte. An empty list means that the strokes store nothing.
struct TranslationCase {
  const char* name;
  std::vector<Stroke> strokes;
  std::vector<uint16_t> words;
};

class Translation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(Translation, BiosStoresCharacterAndScanCode) {
  const TranslationCase& c = GetParam();
  TestPc t;
  int64_t at = 0;
  // The strokes are scheduled ahead in virtual time; nothing is typed until the call below lets
  // that time pass.
  for (const Stroke& s : c.strokes) {
    if (s.press) {
      t.pc.press_key(s.key, at);
    } else {
      t.pc.release_key(s.key, at);
    }
    at += 10 * kMs;
  }
  // The loop leaves at 10 ms past the last stroke, so this waits 20 ms after it, time enough for
  // the bytes of an extended key, which come one after the other.
  t.call([&] { pass_time_until(t.pc, at + 10 * kMs); });
  EXPECT_EQ(buffer_words(t.pc), c.words);
}

// NumLock is on at the start, so a keypad key gives its digit until NumLock is tapped or shift is
// held. A grey key is stored with E0h in one half of its word: the arrow as 48E0h, keypad enter as
// E00Dh. Alt with Esc has F0h as its low byte. The keyboard services later use these marks to give
// each key in the form asked for.
INSTANTIATE_TEST_SUITE_P(
    UsLayout, Translation,
    ::testing::Values(
        TranslationCase{"letter", tap(kA), {0x1E61}},
        TranslationCase{"shifted_letter", with(kLShift, kA), {0x1E41}},
        TranslationCase{"right_shift", with(kRShift, kA), {0x1E41}},
        TranslationCase{"caps_lock_letter", join(tap(kCaps), tap(kA)), {0x1E41}},
        TranslationCase{"caps_lock_and_shift", join(tap(kCaps), with(kLShift, kA)), {0x1E61}},
        TranslationCase{"caps_lock_leaves_digits", join(tap(kCaps), tap(k1)), {0x0231}},
        TranslationCase{"shifted_equals", with(kLShift, kEquals), {0x0D2B}},
        TranslationCase{"ctrl_letter", with(kCtrl, kC), {0x2E03}},
        TranslationCase{"right_ctrl_letter", with(kRCtrl, kC), {0x2E03}},
        TranslationCase{"alt_letter", with(kAlt, kX), {0x2D00}},
        TranslationCase{"alt_digit", with(kAlt, k1), {0x7800}},
        TranslationCase{"alt_tab", with(kAlt, kTab), {0xA500}},
        TranslationCase{"alt_esc_is_enhanced_only", with(kAlt, kEsc), {0x01F0}},
        TranslationCase{"esc", tap(kEsc), {0x011B}},
        TranslationCase{"enter", tap(kEnter), {0x1C0D}},
        TranslationCase{"keypad_enter", tap(kPadEnter), {0xE00D}},
        TranslationCase{"ctrl_keypad_enter", with(kCtrl, kPadEnter), {0xE00A}},
        TranslationCase{"keypad_slash", tap(kPadSlash), {0xE02F}},
        TranslationCase{"keypad_minus", tap(kPadMinus), {0x4A2D}},
        TranslationCase{"keypad_plus", tap(kPadPlus), {0x4E2B}},
        TranslationCase{"keypad_digit_num_lock_on", tap(kPad7), {0x4737}},
        TranslationCase{"keypad_num_lock_off", join(tap(kNumLock), tap(kPad7)), {0x4700}},
        TranslationCase{"keypad_shift_inverts_num_lock", with(kLShift, kPad7), {0x4700}},
        TranslationCase{"keypad_5_num_lock_off", join(tap(kNumLock), tap(kPad5)), {}},
        TranslationCase{"grey_arrow_ignores_num_lock", tap(kUp), {0x48E0}},
        TranslationCase{"ctrl_grey_arrow", with(kCtrl, kUp), {0x8DE0}},
        TranslationCase{"alt_grey_arrow", with(kAlt, kUp), {0x9800}},
        TranslationCase{
            "grey_insert_toggles_once", join(tap(kGreyInsert), tap(kGreyInsert)), {0x52E0, 0x52E0}},
        TranslationCase{"function_key", tap(kF1), {0x3B00}},
        TranslationCase{"shifted_function_key", with(kLShift, kF1), {0x5400}},
        TranslationCase{"f12", tap(kF12), {0x8600}},
        TranslationCase{"ctrl_break", with(kCtrl, kScrollLock), {0x0000}},
        TranslationCase{"modifiers_alone_store_nothing", join(tap(kLShift), tap(kCtrl)), {}},
        TranslationCase{"in_order", join(tap(kA), tap(kEsc)), {0x1E61, 0x011B}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShiftState, BytesFollowHeldModifiersAndStartWithNumLock) {
  TestPc t;
  // Points into the machine's memory, so each check below sees the shift flags as they are at that
  // moment.
  const uint8_t* flags = t.pc.memory() + 0x417;
  EXPECT_EQ(flags[0], 0x20) << "NumLock on at start";
  t.pc.press_key(kLShift, 0);
  t.pc.press_key(kCtrl, 10 * kMs);
  t.call([&] { pass_time_until(t.pc, 20 * kMs); });
  // Bit 5 is NumLock, bit 1 left shift and bit 2 ctrl. The first byte does not say which ctrl is
  // held; bit 0 of the second byte does, for the left one.
  EXPECT_EQ(flags[0], 0x20 | 0x02 | 0x04);
  EXPECT_EQ(flags[1] & 0x01, 0x01) << "left ctrl held";
  t.pc.release_key(kLShift, 30 * kMs);
  t.pc.release_key(kCtrl, 30 * kMs);
  t.call([&] { pass_time_until(t.pc, 40 * kMs); });
  EXPECT_EQ(flags[0], 0x20);
  EXPECT_EQ(flags[1], 0x00);
}

// The ring has 16 slots, but a full ring with head equal to tail would look empty, so one slot
// stays free and the sixteenth key finds no room.
TEST(KeyboardBuffer, HoldsFifteenKeysAndDropsTheSixteenth) {
  TestPc t;
  const uint8_t letters[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                             0x18, 0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23};
  int64_t at = 0;
  for (uint8_t make : letters) {
    t.pc.press_key(key(make), at);
    t.pc.release_key(key(make), at + 5 * kMs);
    at += 10 * kMs;
  }
  t.call([&] { pass_time_until(t.pc, at); });
  const std::vector<uint16_t> words = buffer_words(t.pc);
  ASSERT_EQ(words.size(), 15u);
  EXPECT_EQ(words.front(), 0x1071);  // q
  EXPECT_EQ(words.back(), 0x2267);   // g: the 15th; h was dropped
  // Taking one makes room again.
  t.call([&] { EXPECT_EQ(read_key(), 0x1071); });
  t.pc.press_key(key(0x24), at);
  t.call([&] { pass_time_until(t.pc, at + 10 * kMs); });
  EXPECT_EQ(buffer_words(t.pc).back(), 0x246A);  // j
}

TEST(Typematic, HeldKeyRepeatsAfterHalfASecondAtAboutElevenASecond) {
  TestPc t;
  t.pc.press_key(kA, 0);
  t.pc.release_key(kA, 1000 * kMs);
  t.call([&] { pass_time_until(t.pc, 1010 * kMs); });
  // Makes at 0, 500 ms, then every 91.7 ms: 591.7, 683.5, 775.2, 867.0, 958.7.
  const std::vector<TraceEvent> keys = t.trace.of(TraceKind::key);
  // Seven makes and one break. The next repeat would fall at about 1,050 ms, after the release at
  // 1,000 ms has stopped it.
  ASSERT_EQ(keys.size(), 8u);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(keys[i].scan, 0x1E) << i;
  EXPECT_EQ(keys[7].scan, 0x9E);
  EXPECT_EQ(keys[1].t_ns, 500 * kMs);
  EXPECT_EQ(keys[2].t_ns - keys[1].t_ns, Keyboard::kTypematicPeriodNs);
  // The break is traced but stores no word, which leaves one word for each of the seven makes.
  EXPECT_EQ(buffer_words(t.pc).size(), 7u);
}

TEST(Typematic, OnlyTheLastKeyPressedRepeats) {
  TestPc t;
  t.pc.press_key(kA, 0);
  t.pc.press_key(kX, 100 * kMs);
  t.pc.release_key(kA, 200 * kMs);  // releasing the first key does not stop the second
  // Stops between the first repeat of x at 600 ms and its second at about 692 ms, so exactly one
  // repeat is expected.
  t.call([&] { pass_time_until(t.pc, 650 * kMs); });
  // x repeats from 600 ms; a would have repeated from 500 ms.
  const std::vector<uint8_t> expected = {0x1E, 0x2D, 0x9E, 0x2D};
  EXPECT_EQ(t.trace.scans(), expected);
}

struct PrefixCase {
  const char* name;
  PcKey key;
  std::vector<uint8_t> scans;  // press, then release
};

class Prefixes : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(Prefixes, KeyboardSendsSetOneBytes) {
  TestPc t;
  t.pc.press_key(GetParam().key, 0);
  // The release comes well before the half second after which a held key repeats, so each code is
  // sent once.
  t.pc.release_key(GetParam().key, 50 * kMs);
  t.call([&] { pass_time_until(t.pc, 100 * kMs); });
  EXPECT_EQ(t.trace.scans(), GetParam().scans);
}

INSTANTIATE_TEST_SUITE_P(
    SetOne, Prefixes,
    ::testing::Values(PrefixCase{"plain", kEsc, {0x01, 0x81}},
                      PrefixCase{"keypad_minus_has_no_prefix", kPadMinus, {0x4A, 0xCA}},
                      PrefixCase{"extended", kUp, {0xE0, 0x48, 0xE0, 0xC8}},
                      PrefixCase{"pause", kPauseKey, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardController, SameByteWhenReadAgainAndNextOneMillisecondAfterTheRead) {
  TestPc t;
  int64_t read_ns = 0;
  t.call([&] {
    out8(0x21, 0xBA);  // IRQ 1 masked: this test is the only reader of port 60h
    // An extended key is used because its press alone puts two bytes in line, E0h and 48h, and the
    // second shows when the controller is free again.
    t.pc.press_key(kUp, t.pc.now_ns());
    pass_time_until(t.pc, 5 * kMs);
    EXPECT_EQ(in8(0x60), 0xE0);
    // Taken after the first read, since that read starts the wait for the next byte. The read that
    // follows must neither change the byte nor start the wait again.
    read_ns = t.pc.now_ns();
    EXPECT_EQ(in8(0x60), 0xE0) << "read again";
    pass_time_until(t.pc, 20 * kMs);
    EXPECT_EQ(in8(0x60), 0x48);
  });
  const std::vector<TraceEvent> keys = t.trace.of(TraceKind::key);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_LT(keys[0].t_ns, read_ns);
  EXPECT_GE(keys[1].t_ns, read_ns);
  // One millisecond after the read, with a margin of one microsecond.
  EXPECT_LE(keys[1].t_ns, read_ns + 1 * kMs + 1000);
  // With IRQ 1 masked the BIOS handler did not run, so nothing was stored.
  EXPECT_EQ(buffer_words(t.pc).size(), 0u);
}

TEST(KeyboardController, SystemControlAcknowledgeReleasesTheByteWithoutReadingIt) {
  TestPc t;
  t.call([&] {
    out8(0x21, 0xBA);
    t.pc.press_key(kUp, t.pc.now_ns());
    pass_time_until(t.pc, 5 * kMs);
    // The port is read first so that the writes below keep bits 0 to 3. Bit 7 reads as 0, so
    // setting it makes the rising edge that acknowledges the byte, and writing the old value back
    // lowers it for the next time.
    const uint8_t b = in8(0x61);
    out8(0x61, b | 0x80);
    out8(0x61, b);
    EXPECT_EQ(in8(0x61) & 0x0F, b & 0x0F) << "bits 0-3 read back as written";
    pass_time_until(t.pc, 10 * kMs);
    // E0h was never read from port 60h, so finding 48h here shows that the acknowledge alone let
    // the next byte in.
    EXPECT_EQ(in8(0x60), 0x48);
  });
}

TEST(KeyboardController, ByteWaitsWhileUntaken) {
  TestPc t;
  t.call([&] {
    out8(0x21, 0xBA);
    t.pc.press_key(kEsc, t.pc.now_ns());
    t.pc.release_key(kEsc, t.pc.now_ns() + 10 * kMs);
    pass_time_until(t.pc, 100 * kMs);
  });
  // The trace holds the bytes that reached the controller. Nobody reads port 60h, so 01h stays
  // there and 81h, due 90 ms before the end, does not get in.
  EXPECT_EQ(t.trace.scans(), std::vector<uint8_t>{0x01}) << "the release waits behind the press";
}

TEST(Pause, HoldsTheMachineInTheHandlerUntilTheNextKeyWhichIsUsedUp) {
  TestPc t;
  t.pc.press_key(kPauseKey, 0);
  t.pc.press_key(kA, 100 * kMs);
  t.pc.release_key(kA, 110 * kMs);
  t.pc.press_key(kX, 200 * kMs);
  int64_t returned_ns = 0;
  t.call([&] {
    pass_time_until(t.pc, 50 * kMs);  // the pause begins on the way and holds it up
    returned_ns = t.pc.now_ns();
    pass_time_until(t.pc, 300 * kMs);
  });
  // The wait asked for 50 ms but comes back after 100 ms, when the press of a ends the pause. The
  // upper bound shows that the press does it and not the release at 110 ms.
  EXPECT_GE(returned_ns, 100 * kMs);
  EXPECT_LT(returned_ns, 110 * kMs);
  // Only x is stored; the a that ended the pause is not.
  EXPECT_EQ(buffer_words(t.pc), std::vector<uint16_t>{0x2D78});
  // Bit 3 of the second shift flag byte is set while a pause lasts.
  EXPECT_EQ(t.pc.memory()[0x418] & 0x08, 0);
}

TEST(KeyboardBios, WaitLetsTimePassAndKeyWaitingLeavesTheKey) {
  TestPc t;
  t.pc.press_key(kEsc, 250 * kMs);
  t.call([&] {
    EXPECT_FALSE(key_waiting());
    Regs r;
    // Service 01h looks at the buffer without taking a key and sets the zero flag when none waits.
    r.set_ax(0x01, 0);
    int86(0x16, r);
    EXPECT_TRUE(r.zf);
    // Esc is not due until 250 ms, so the service has to let virtual time run on until the key
    // arrives, or it would never return.
    EXPECT_EQ(read_key(), 0x011B);
    EXPECT_GE(t.pc.now_ns(), 250 * kMs);
    EXPECT_FALSE(key_waiting());
  });
  t.pc.press_key(kA, 300 * kMs);
  t.call([&] {
    pass_time_until(t.pc, 310 * kMs);
    Regs r;
    r.set_ax(0x01, 0);
    int86(0x16, r);
    EXPECT_FALSE(r.zf);
    EXPECT_EQ(r.ax, 0x1E61);
    EXPECT_TRUE(key_waiting()) << "still there";
  });
}

// The services give each stored key in the older keyboard's form (AH=00h, 01h: grey keys as the
// keypad's codes, keys it lacked taken out unseen) or in the enhanced keyboard's (AH=10h, 11h).
TEST(KeyboardBios, OlderAndEnhancedServicesGiveTheirOwnForms) {
  struct Case {
    const char* name;
    std::vector<Stroke> strokes;
    uint16_t classic;   // what AH=00h returns first; the letter "a" after keys it drops
    uint16_t enhanced;  // what AH=10h returns first
  };
  constexpr uint16_t kLetterA = 0x1E61;
  const Case cases[] = {
      {"letter", tap(kA), kLetterA, kLetterA},
      {"grey arrow", tap(kUp), 0x4800, 0x48E0},
      {"keypad enter", tap(kPadEnter), 0x1C0D, 0xE00D},
      {"ctrl keypad enter", with(kCtrl, kPadEnter), 0x1C0A, 0xE00A},
      {"keypad slash", tap(kPadSlash), 0x352F, 0xE02F},
      {"f11", tap(kF11), kLetterA, 0x8500},
      {"f12", tap(kF12), kLetterA, 0x8600},
      {"shifted f12", with(kLShift, kF12), kLetterA, 0x8800},
      {"ctrl grey arrow", with(kCtrl, kUp), kLetterA, 0x8DE0},
      {"alt grey arrow", with(kAlt, kUp), kLetterA, 0x9800},
      {"alt esc", with(kAlt, kEsc), kLetterA, 0x0100},
      {"alt tab", with(kAlt, kTab), kLetterA, 0xA500},
      {"f1", tap(kF1), 0x3B00, 0x3B00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each form gets a machine of its own, because reading a key, or dropping one, changes the
    // buffer.
    for (const bool enhanced : {false, true}) {
      TestPc t;
      int64_t at = 0;
      // The added a gives the older service something to return once it has dropped a key it does
      // not know; otherwise its read would wait for a key that never comes.
      for (const Stroke& s : join(c.strokes, tap(kA))) {
        if (s.press) {
          t.pc.press_key(s.key, at);
        } else {
          t.pc.release_key(s.key, at);
        }
        at += 10 * kMs;
      }
      const uint8_t function = enhanced ? 0x10 : 0x00;
      static Regs status, read;
      t.call([&] {
        pass_time_until(t.pc, at + 10 * kMs);
        // The status service is one above the read service, 01h for 00h and 11h for 10h. It is
        // called first and has to show the same key the read then takes, so it must leave that key
        // in the buffer.
        status.set_ax(static_cast<uint8_t>(function + 1), 0);
        int86(0x16, status);
        read.set_ax(function, 0);
        int86(0x16, read);
      });
      const uint16_t expected = enhanced ? c.enhanced : c.classic;
      EXPECT_FALSE(status.zf) << "AH=" << int{function} + 1;
      EXPECT_EQ(status.ax, expected) << "AH=" << int{function} + 1;
      EXPECT_EQ(read.ax, expected) << "AH=" << int{function};
    }
  }
}

TEST(KeyboardBios, StatusOfTheOlderKindSaysNothingWaitsWhenOnlyEnhancedKeysDo) {
  TestPc t;
  t.pc.press_key(kF11, 0);
  t.pc.release_key(kF11, 10 * kMs);
  t.pc.press_key(kF12, 20 * kMs);
  t.pc.release_key(kF12, 30 * kMs);
  // Starts as true so that the check below passes only if the call has stored false.
  static bool waiting = true;
  t.call([&] {
    pass_time_until(t.pc, 40 * kMs);
    waiting = key_waiting();
  });
  EXPECT_FALSE(waiting);
  EXPECT_TRUE(buffer_words(t.pc).empty()) << "taken out unseen, as the BIOS does";
}

// No key is released, so all three are still held when the flags are read. Caps lock shows twice:
// its toggled state is bit 6 of AL, and the key being down is bit 6 of AH.
TEST(KeyboardBios, ExtendedShiftFlagsTellLeftFromRight) {
  TestPc t;
  t.pc.press_key(kRCtrl, 0);
  t.pc.press_key(kAlt, 10 * kMs);
  t.pc.press_key(kCaps, 20 * kMs);
  static Regs r;
  t.call([&] {
    pass_time_until(t.pc, 30 * kMs);
    r.set_ax(0x12, 0);
    int86(0x16, r);
  });
  // AL is the first shift flag byte, where either ctrl or alt key sets the same bit; the side can
  // be told from AH alone.
  EXPECT_EQ(r.al(), 0x20 | 0x40 | 0x04 | 0x08) << "num lock, caps lock, ctrl, alt";
  EXPECT_EQ(r.ah(), 0x04 | 0x02 | 0x40) << "right ctrl, left alt, caps lock held";
}

}  // namespace
}  // namespace emulator::testing
