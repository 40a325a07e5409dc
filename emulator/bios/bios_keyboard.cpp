// The keyboard BIOS's handler on vector 9: turns scan codes into keys in the buffer with the US
// layout, in the enhanced keyboard's forms (bios_key_services.cpp takes them out).
#include "emulator/bios/bios_data.h"
#include "emulator/bios/services.h"
#include "emulator/board/pc_impl.h"

namespace emulator {
namespace {

constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kSystemControlPort = 0x61;
constexpr uint8_t kKeyboardAcknowledge = 0x80;
constexpr uint16_t kPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kPausePrefix = 0xE1;
constexpr uint8_t kBreakBit = 0x80;

// Set-1 make codes the handler treats specially.
constexpr uint8_t kEsc = 0x01;
constexpr uint8_t kBackspace = 0x0E;
constexpr uint8_t kTab = 0x0F;
constexpr uint8_t kEnter = 0x1C;
constexpr uint8_t kCtrlKey = 0x1D;
constexpr uint8_t kLeftShiftKey = 0x2A;
constexpr uint8_t kRightShiftKey = 0x36;
constexpr uint8_t kAltKey = 0x38;
constexpr uint8_t kSpace = 0x39;
constexpr uint8_t kCapsLockKey = 0x3A;
constexpr uint8_t kF1 = 0x3B;
constexpr uint8_t kF10 = 0x44;
constexpr uint8_t kNumLockKey = 0x45;
constexpr uint8_t kScrollLockKey = 0x46;
constexpr uint8_t kPadFirst = 0x47;  // keypad 7 (Home)
constexpr uint8_t kPadMinus = 0x4A;
constexpr uint8_t kPad5 = 0x4C;
constexpr uint8_t kPadPlus = 0x4E;
constexpr uint8_t kPadInsert = 0x52;
constexpr uint8_t kPadLast = 0x53;   // keypad . (Delete)
constexpr uint8_t kPadSlash = 0x35;  // after E0
constexpr uint8_t kF11 = 0x57;
constexpr uint8_t kF12 = 0x58;
constexpr uint8_t kHyphenKey = 0x0C;
constexpr uint8_t kDigit2Key = 0x03;
constexpr uint8_t kDigit6Key = 0x07;

// Characters of the main block (scan codes 00h to 39h), without and with shift.
constexpr char kPlain[] =
    "\0\x1b"
    "1234567890-=\b\t"
    "qwertyuiop[]\r\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./\0*\0 ";
constexpr char kShifted[] =
    "\0\x1b"
    "!@#$%^&*()_+\b\0"
    "QWERTYUIOP{}\r\0"
    "ASDFGHJKL:\"~\0|"
    "ZXCVBNM<>?\0*\0 ";
constexpr uint8_t kMainKeys = 0x3A;
static_assert(sizeof kPlain == kMainKeys + 1 && sizeof kShifted == kMainKeys + 1);

// The keypad from 47h to 53h as digits, and with Ctrl held.
constexpr char kPadDigits[] = "789-456+1230.";
constexpr uint8_t kPadCtrlScan[] = {0x77, 0x8D, 0x84, 0x8E, 0x73, 0x8F, 0x74,
                                    0x90, 0x75, 0x91, 0x76, 0x92, 0x93};

uint16_t key_word(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}

constexpr uint16_t kNoKey = 0xFFFF;

bool is_letter(uint8_t make) {
  return make < kMainKeys && kPlain[make] >= 'a' && kPlain[make] <= 'z';
}

// The key word of a main-block key, or kNoKey where the combination gives none.
uint16_t main_key(uint8_t make, uint8_t flags) {
  const char plain = kPlain[make];
  if (flags & shift::kAlt) {
    if (make == kSpace) return key_word(make, ' ');
    if (make >= 0x02 && make <= 0x0D) return key_word(static_cast<uint8_t>(make + 0x76), 0);
    if (is_letter(make)) return key_word(make, 0);
    if (make == kTab) return key_word(0xA5, 0);
    // The other Alt keys came with the enhanced keyboard: marked for its services only.
    return key_word(make, kEnhancedOnlyFill);
  }
  if (flags & shift::kCtrl) {
    if (is_letter(make)) return key_word(make, static_cast<uint8_t>(plain - 0x60));
    switch (make) {
      case kEsc:
        return key_word(make, 0x1B);
      case kDigit2Key:
        return key_word(make, 0x00);
      case kDigit6Key:
        return key_word(make, 0x1E);
      case kHyphenKey:
        return key_word(make, 0x1F);
      case kBackspace:
        return key_word(make, 0x7F);
      case kTab:
        return key_word(0x94, 0);
      case 0x1A:
        return key_word(make, 0x1B);  // [
      case 0x1B:
        return key_word(make, 0x1D);  // ]
      case kEnter:
        return key_word(make, 0x0A);
      case 0x2B:
        return key_word(make, 0x1C);  // backslash
      case kSpace:
        return key_word(make, ' ');
      default:
        return kNoKey;
    }
  }
  bool shifted = (flags & (shift::kLeftShift | shift::kRightShift)) != 0;
  if (is_letter(make) && (flags & shift::kCapsLock)) shifted = !shifted;
  return key_word(make, static_cast<uint8_t>(shifted ? kShifted[make] : plain));
}

uint16_t function_key(uint8_t make, uint8_t flags) {
  const bool f11_or_f12 = make == kF11 || make == kF12;
  const uint8_t base = f11_or_f12 ? static_cast<uint8_t>(0x85 + (make - kF11)) : make;
  // F1-F10 and F11-F12 each keep their four variants in ranges of their own.
  const uint8_t step_shift = f11_or_f12 ? 2 : 0x19;
  const uint8_t step_ctrl = f11_or_f12 ? 4 : 0x23;
  const uint8_t step_alt = f11_or_f12 ? 6 : 0x2D;
  if (flags & shift::kAlt) return key_word(static_cast<uint8_t>(base + step_alt), 0);
  if (flags & shift::kCtrl) return key_word(static_cast<uint8_t>(base + step_ctrl), 0);
  if (flags & (shift::kLeftShift | shift::kRightShift)) {
    return key_word(static_cast<uint8_t>(base + step_shift), 0);
  }
  return key_word(base, 0);
}

// The keypad and the grey cursor keys (extended: never digits).
uint16_t pad_key(uint8_t make, uint8_t flags, bool extended) {
  const unsigned i = make - kPadFirst;
  if (make == kPadMinus || make == kPadPlus) {
    return (flags & shift::kAlt) ? kNoKey : key_word(make, static_cast<uint8_t>(kPadDigits[i]));
  }
  if (flags & shift::kAlt) {
    return extended ? key_word(static_cast<uint8_t>(make + 0x50), 0) : kNoKey;
  }
  const uint8_t fill = extended ? kGreyKeyFill : 0;
  if (flags & shift::kCtrl) return key_word(kPadCtrlScan[i], fill);
  const bool shifted = (flags & (shift::kLeftShift | shift::kRightShift)) != 0;
  const bool digits = !extended && (((flags & shift::kNumLock) != 0) != shifted);
  if (digits) return key_word(make, static_cast<uint8_t>(kPadDigits[i]));
  if (make == kPad5) return kNoKey;
  return key_word(make, fill);
}

bool store_key(uint8_t* memory, uint16_t word) {
  const uint16_t tail = bda_word(memory, bda::kBufferTail);
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next == bda::kBufferEnd) next = bda::kBufferStart;
  // A full buffer drops the key (the real BIOS also beeps).
  if (next == bda_word(memory, bda::kBufferHead)) return false;
  set_bda_word(memory, tail, word);
  set_bda_word(memory, bda::kBufferTail, next);
  return true;
}

// A lock key toggles its state once per press, not on every typematic repeat.
void lock_key(uint8_t* memory, bool release, uint8_t state_bit, uint8_t held_bit) {
  uint8_t& flags = bda_byte(memory, bda::kShiftFlags);
  uint8_t& held = bda_byte(memory, bda::kShiftFlags2);
  if (release) {
    held &= static_cast<uint8_t>(~held_bit);
  } else if (!(held & held_bit)) {
    held |= held_bit;
    flags ^= state_bit;
  }
}

void set_bit(uint8_t& byte, uint8_t bit, bool on) {
  byte = static_cast<uint8_t>(on ? (byte | bit) : (byte & ~bit));
}

// The byte after E1h: E1h 1Dh 45h is Pause; E1h 9Dh C5h follows it and means nothing. Returns
// true when it started the pause.
bool take_pause_sequence(uint8_t* memory, uint8_t scan) {
  uint8_t& flags2 = bda_byte(memory, bda::kShiftFlags2);
  uint8_t& flags3 = bda_byte(memory, bda::kKeyboardFlags3);
  if ((scan & static_cast<uint8_t>(~kBreakBit)) == kCtrlKey) return false;
  flags3 &= static_cast<uint8_t>(~shift::kSawE1);
  if (scan == kNumLockKey) {
    flags2 |= shift::kPaused;
    return true;
  }
  return false;
}

// The shift, Ctrl, Alt and lock keys change the state bytes and store nothing. Returns false
// for any other key.
bool take_shift_key(uint8_t* memory, uint8_t make, bool extended, bool release) {
  uint8_t& flags = bda_byte(memory, bda::kShiftFlags);
  uint8_t& flags2 = bda_byte(memory, bda::kShiftFlags2);
  uint8_t& flags3 = bda_byte(memory, bda::kKeyboardFlags3);
  switch (make) {
    case kLeftShiftKey:
    case kRightShiftKey:
      if (!extended) {  // E0 2Ah and E0 36h are the keyboard's own shift fakes: ignored
        set_bit(flags, make == kLeftShiftKey ? shift::kLeftShift : shift::kRightShift, !release);
      }
      return true;
    case kCtrlKey:
      set_bit(extended ? flags3 : flags2, extended ? shift::kRightCtrlHeld : shift::kLeftCtrlHeld,
              !release);
      set_bit(flags, shift::kCtrl,
              (flags3 & shift::kRightCtrlHeld) || (flags2 & shift::kLeftCtrlHeld));
      return true;
    case kAltKey:
      set_bit(extended ? flags3 : flags2, extended ? shift::kRightAltHeld : shift::kLeftAltHeld,
              !release);
      set_bit(flags, shift::kAlt,
              (flags3 & shift::kRightAltHeld) || (flags2 & shift::kLeftAltHeld));
      return true;
    case kCapsLockKey:
      lock_key(memory, release, shift::kCapsLock, shift::kCapsLockHeld);
      return true;
    case kNumLockKey:
      lock_key(memory, release, shift::kNumLock, shift::kNumLockHeld);
      return true;
    case kScrollLockKey:
      if (!release && (flags & shift::kCtrl)) {
        // Ctrl+Break empties the buffer and leaves a 0000h word in it.
        set_bda_word(memory, bda::kBufferHead, bda::kBufferStart);
        set_bda_word(memory, bda::kBufferTail, bda::kBufferStart);
        bda_byte(memory, bda::kBreakFlag) |= 0x80;
        store_key(memory, 0x0000);
        return true;
      }
      lock_key(memory, release, shift::kScrollLock, shift::kScrollLockHeld);
      return true;
    default:
      return false;
  }
}

// The key word of a pressed key that is not a shift or lock key, or kNoKey.
uint16_t pressed_key_word(uint8_t make, uint8_t flags, bool extended) {
  if (extended) {
    if (make == kEnter) {
      return (flags & shift::kAlt)    ? key_word(0xA6, 0)
             : (flags & shift::kCtrl) ? key_word(kGreyKeyFill, '\n')
                                      : key_word(kGreyKeyFill, '\r');
    }
    if (make == kPadSlash) {
      return (flags & shift::kAlt)    ? key_word(0xA4, 0)
             : (flags & shift::kCtrl) ? key_word(0x95, 0)
                                      : key_word(kGreyKeyFill, '/');
    }
    if (make >= kPadFirst && make <= kPadLast && make != kPadMinus && make != kPadPlus &&
        make != kPad5) {
      return pad_key(make, flags, true);
    }
    return kNoKey;
  }
  if (make >= kPadFirst && make <= kPadLast) return pad_key(make, flags, false);
  if ((make >= kF1 && make <= kF10) || make == kF11 || make == kF12) {
    return function_key(make, flags);
  }
  if (make < kMainKeys) return main_key(make, flags);
  return kNoKey;
}

// Stores the key word of a press; Insert toggles once per press, and its repeats are neither
// counted nor stored.
void store_pressed_key(uint8_t* memory, uint16_t word) {
  uint8_t& flags = bda_byte(memory, bda::kShiftFlags);
  uint8_t& flags2 = bda_byte(memory, bda::kShiftFlags2);
  if (word == key_word(kPadInsert, 0) || word == key_word(kPadInsert, kGreyKeyFill)) {
    if (flags2 & shift::kInsertHeld) return;
    flags2 |= shift::kInsertHeld;
    flags ^= shift::kInsert;
  }
  store_key(memory, word);
}

// Takes one scan code byte. Returns true when it started the pause.
bool take_scan_code(uint8_t* memory, uint8_t scan) {
  uint8_t& flags2 = bda_byte(memory, bda::kShiftFlags2);
  uint8_t& flags3 = bda_byte(memory, bda::kKeyboardFlags3);
  if (scan == kExtendedPrefix) {
    flags3 |= shift::kSawE0;
    return false;
  }
  if (scan == kPausePrefix) {
    flags3 |= shift::kSawE1;
    return false;
  }
  const bool extended = flags3 & shift::kSawE0;
  flags3 &= static_cast<uint8_t>(~shift::kSawE0);
  if (flags3 & shift::kSawE1) return take_pause_sequence(memory, scan);
  const bool release = scan & kBreakBit;
  if (flags2 & shift::kPaused) {
    // The key that ends the pause is used up.
    if (!release) flags2 &= static_cast<uint8_t>(~shift::kPaused);
    return false;
  }
  const uint8_t make = scan & static_cast<uint8_t>(~kBreakBit);
  if (take_shift_key(memory, make, extended, release)) return false;
  if (release) {
    if (make == kPadInsert) flags2 &= static_cast<uint8_t>(~shift::kInsertHeld);
    return false;
  }
  const uint16_t word = pressed_key_word(make, bda_byte(memory, bda::kShiftFlags), extended);
  if (word != kNoKey) store_pressed_key(memory, word);
  return false;
}

}  // namespace

void bios_keyboard_interrupt() {
  PcImpl& pc = current_pc();
  uint8_t* memory = pc.memory();
  const uint8_t scan = pc.bios_in(kKeyboardData);
  const bool paused = take_scan_code(memory, scan);
  const uint8_t system_control = pc.bios_in(kSystemControlPort);
  pc.bios_out(kSystemControlPort, system_control | kKeyboardAcknowledge);
  pc.bios_out(kSystemControlPort, system_control);
  pc.bios_out(kPicCommand, kEndOfInterrupt);
  if (!paused) return;
  // Pause holds the whole PC inside this handler, interrupts enabled, until a key is pressed.
  const bool interrupts = pc.interrupts_enabled();
  pc.set_interrupts_enabled(true);
  while (bda_byte(memory, bda::kShiftFlags2) & shift::kPaused) pc.idle_until_next_event();
  pc.set_interrupts_enabled(interrupts);
}

void bios_irq_interrupt() {
  current_pc().bios_out(kPicCommand, kEndOfInterrupt);
}

}  // namespace emulator
