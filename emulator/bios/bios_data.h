// Where the BIOS and DOS keep their state and code in the emulated PC: the BIOS data area at
// 0040h and the addresses of the native BIOS and DOS entry points the vector table holds.
#pragma once

#include <cstdint>

#include "emulator/core/machine_names.h"

namespace emulator {

constexpr uint16_t kBiosDataSegment = 0x0040;

// Offsets in the BIOS data area.
namespace bda {
constexpr uint16_t kShiftFlags = 0x17;   // shift, ctrl, alt held; lock states
constexpr uint16_t kShiftFlags2 = 0x18;  // left ctrl and alt, lock keys held, pause
constexpr uint16_t kBufferHead = 0x1A;
constexpr uint16_t kBufferTail = 0x1C;
constexpr uint16_t kBufferStart = 0x1E;  // 16 words: 15 keys, one slot always free
constexpr uint16_t kBufferEnd = 0x3E;
constexpr uint16_t kVideoMode = 0x49;
constexpr uint16_t kScreenColumns = 0x4A;
constexpr uint16_t kCursorPage0 = 0x50;  // column, then row
constexpr uint16_t kCrtcBase = 0x63;
constexpr uint16_t kTickCount = 0x6C;     // dword: timer ticks since midnight
constexpr uint16_t kMidnightFlag = 0x70;  // set when the count passes midnight
constexpr uint16_t kBreakFlag = 0x71;
constexpr uint16_t kBufferStartPointer = 0x80;
constexpr uint16_t kBufferEndPointer = 0x82;
constexpr uint16_t kScreenRowsLess1 = 0x84;
constexpr uint16_t kVideoControl = 0x87;    // bit 7: the last mode set kept video memory
constexpr uint16_t kKeyboardFlags3 = 0x96;  // E0/E1 prefix seen, right ctrl and alt
}  // namespace bda

// Bits of the shift flags.
namespace shift {
constexpr uint8_t kRightShift = 0x01;
constexpr uint8_t kLeftShift = 0x02;
constexpr uint8_t kCtrl = 0x04;
constexpr uint8_t kAlt = 0x08;
constexpr uint8_t kScrollLock = 0x10;
constexpr uint8_t kNumLock = 0x20;
constexpr uint8_t kCapsLock = 0x40;
constexpr uint8_t kInsert = 0x80;
// Second byte.
constexpr uint8_t kLeftCtrlHeld = 0x01;
constexpr uint8_t kLeftAltHeld = 0x02;
constexpr uint8_t kPaused = 0x08;
constexpr uint8_t kScrollLockHeld = 0x10;
constexpr uint8_t kNumLockHeld = 0x20;
constexpr uint8_t kCapsLockHeld = 0x40;
constexpr uint8_t kInsertHeld = 0x80;
// Third byte.
constexpr uint8_t kSawE1 = 0x01;
constexpr uint8_t kSawE0 = 0x02;
constexpr uint8_t kRightCtrlHeld = 0x04;
constexpr uint8_t kRightAltHeld = 0x08;
constexpr uint8_t kEnhancedKeyboard = 0x10;
}  // namespace shift

// The enhanced keyboard's marks in the buffer: E0h where the character goes for a grey key (as
// the scan code for keypad Enter and "/"), F0h for a key that the older keyboard had no code for.
constexpr uint8_t kGreyKeyFill = 0xE0;
constexpr uint8_t kEnhancedOnlyFill = 0xF0;

// Bytes and words of the BIOS data area, in the PC's memory.
inline uint8_t& bda_byte(uint8_t* memory, uint16_t offset) {
  return memory[uint32_t{kBiosDataSegment} * 16 + offset];
}
inline uint16_t bda_word(uint8_t* memory, uint16_t offset) {
  return static_cast<uint16_t>(bda_byte(memory, offset) | bda_byte(memory, offset + 1) << 8);
}
inline void set_bda_word(uint8_t* memory, uint16_t offset, uint16_t value) {
  bda_byte(memory, offset) = static_cast<uint8_t>(value & 0xFF);
  bda_byte(memory, offset + 1) = static_cast<uint8_t>(value >> 8);
}

inline uint32_t bda_dword(uint8_t* memory, uint16_t offset) {
  return bda_word(memory, offset) | uint32_t{bda_word(memory, offset + 2)} << 16;
}
inline void set_bda_dword(uint8_t* memory, uint16_t offset, uint32_t value) {
  set_bda_word(memory, offset, static_cast<uint16_t>(value & 0xFFFF));
  set_bda_word(memory, offset + 2, static_cast<uint16_t>(value >> 16));
}

// The native entry points, in the BIOS ROM segment and in DOS's own segment.
constexpr FarPtr kBiosKeyboardHandler = far_ptr(0xF000, 0x1000);
constexpr FarPtr kBiosIrqHandler = far_ptr(0xF000, 0x1100);     // ends the interrupt, nothing more
constexpr FarPtr kBiosReturnHandler = far_ptr(0xF000, 0x1200);  // an interrupt return alone
constexpr FarPtr kVideoBios = far_ptr(0xF000, 0x1300);
constexpr FarPtr kKeyboardBios = far_ptr(0xF000, 0x1400);
constexpr FarPtr kBiosTimerHandler = far_ptr(0xF000, 0x1500);
constexpr FarPtr kTimeOfDayBios = far_ptr(0xF000, 0x1600);
constexpr FarPtr kDosServices = far_ptr(0x0116, 0x0420);

}  // namespace emulator
