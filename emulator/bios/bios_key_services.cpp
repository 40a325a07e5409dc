// INT 16h, the keyboard services: the keys the handler on vector 9 stored, taken out of the
// buffer in the older keyboard's forms (AH=00h, 01h) or the enhanced keyboard's (AH=10h, 11h).
#include "emulator/bios/bios_data.h"
#include "emulator/bios/services.h"
#include "emulator/board/pc_impl.h"

namespace emulator {
namespace {

constexpr uint8_t kLastClassicScan = 0x84;  // Ctrl+PgUp; F11 (85h) and after are enhanced only
constexpr uint8_t kEnter = 0x1C;
constexpr uint8_t kPadSlash = 0x35;
constexpr uint16_t kDropped = 0xFFFF;

bool buffer_empty(uint8_t* memory) {
  return bda_word(memory, bda::kBufferHead) == bda_word(memory, bda::kBufferTail);
}

uint16_t buffer_front(uint8_t* memory) {
  return bda_word(memory, bda_word(memory, bda::kBufferHead));
}

void drop_front(uint8_t* memory) {
  uint16_t next = static_cast<uint16_t>(bda_word(memory, bda::kBufferHead) + 2);
  if (next == bda::kBufferEnd) next = bda::kBufferStart;
  set_bda_word(memory, bda::kBufferHead, next);
}

uint16_t key_word(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}

// What the older keyboard's services give for a stored key, or kDropped for a key it never had.
uint16_t classic_form(uint16_t word) {
  const auto scan = static_cast<uint8_t>(word >> 8);
  const auto character = static_cast<uint8_t>(word & 0xFF);
  if (scan == kGreyKeyFill) {  // keypad Enter and "/"
    return key_word(character == '/' ? kPadSlash : kEnter, character);
  }
  if (scan > kLastClassicScan) return kDropped;
  if (scan != 0 && character == kEnhancedOnlyFill) return kDropped;
  if (scan != 0 && character == kGreyKeyFill) return key_word(scan, 0);
  return word;
}

uint16_t enhanced_form(uint16_t word) {
  const auto scan = static_cast<uint8_t>(word >> 8);
  if (scan != 0 && (word & 0xFF) == kEnhancedOnlyFill) return key_word(scan, 0);
  return word;
}

// The first key in the buffer in the form asked for; keys the older form lacks are taken out
// unseen. kDropped when the buffer holds none.
uint16_t front_key(uint8_t* memory, bool enhanced) {
  while (!buffer_empty(memory)) {
    const uint16_t word = buffer_front(memory);
    const uint16_t key = enhanced ? enhanced_form(word) : classic_form(word);
    if (key != kDropped) return key;
    drop_front(memory);
  }
  return kDropped;
}

// AH=12h: the shift flags, and in AH which ctrl and alt are held and which lock keys are down.
uint8_t extended_shift_flags(uint8_t* memory) {
  const uint8_t flags2 = bda_byte(memory, bda::kShiftFlags2);
  const uint8_t flags3 = bda_byte(memory, bda::kKeyboardFlags3);
  return static_cast<uint8_t>(
      (flags2 & (shift::kLeftCtrlHeld | shift::kLeftAltHeld | shift::kScrollLockHeld |
                 shift::kNumLockHeld | shift::kCapsLockHeld)) |
      (flags3 & (shift::kRightCtrlHeld | shift::kRightAltHeld)));
}

}  // namespace

void keyboard_bios(PcImpl& pc, Regs& regs) {
  uint8_t* memory = pc.memory();
  const bool enhanced = regs.ah() >= 0x10;
  switch (regs.ah()) {
    case 0x00:
    case 0x10: {
      // The BIOS waits with interrupts enabled, so the keyboard's interrupts can fill the buffer.
      const bool interrupts = pc.interrupts_enabled();
      pc.set_interrupts_enabled(true);
      uint16_t key = kDropped;
      for (;;) {
        pc.end_operation();
        key = front_key(memory, enhanced);
        if (key != kDropped) break;
        pc.idle_until_next_event();
      }
      pc.set_interrupts_enabled(interrupts);
      drop_front(memory);
      regs.ax = key;
      break;
    }
    case 0x01:
    case 0x11: {
      const uint16_t key = front_key(memory, enhanced);
      regs.zf = key == kDropped;
      if (!regs.zf) regs.ax = key;
      break;
    }
    case 0x02:
      regs.set_ax(regs.ah(), bda_byte(memory, bda::kShiftFlags));
      break;
    case 0x12:
      regs.set_ax(extended_shift_flags(memory), bda_byte(memory, bda::kShiftFlags));
      break;
    default:
      break;
  }
}

}  // namespace emulator
