/*
 * Swaps the interrupt table's entry for vector 9 with key_guard and later puts back the entry
 * saved in the ShowImage. Install must run once before remove: a second install would save the
 * guard itself as the previous handler, and the guard would then chain to itself.
 */
#include "scrollshow/key_guard.h"

#include <cstdint>

#include "machine/cpu.h"
#include "machine/far_ptr.h"
#include "machine/interrupts.h"
#include "machine/memory.h"
#include "machine/ports.h"
#include "scrollshow/show_image.h"

namespace scrollshow {

namespace {

constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kKeyboardControl = 0x61;
constexpr uint8_t kKeyboardAcknowledge = 0x80;  // port 61h bit 7
constexpr uint16_t kPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;

// Vector 9 lies at 9 * 4 = 24h, its offset word first and its segment word after it.
constexpr machine::FarPtr kVector9Offset = machine::far_ptr(0x0000, 0x0024);
constexpr machine::FarPtr kVector9Segment = machine::far_ptr(0x0000, 0x0026);

enum class PassedScanCode : uint8_t { esc = 0x01, keypad_minus = 0x4A, keypad_plus = 0x4E };

// A key's release code is its press code with bit 7 set, 81h for Esc, so releases do not pass.
bool passes(uint8_t scan) {
  switch (static_cast<PassedScanCode>(scan)) {
    case PassedScanCode::esc:
    case PassedScanCode::keypad_minus:
    case PassedScanCode::keypad_plus:
      return true;
  }
  return false;
}

}  // namespace

void install_key_guard() {
  ShowImage& image = show_image();
  const machine::FarPtr guard = machine::far_address(&image.key_guard_entry);
  machine::register_handler(guard, key_guard);
  // A key interrupt between the two writes would jump to the new offset in the old segment.
  machine::cli();
  image.previous_key_handler.offset = machine::peek16(kVector9Offset);
  image.previous_key_handler.segment = machine::peek16(kVector9Segment);
  machine::poke16(kVector9Offset, guard.offset);
  machine::poke16(kVector9Segment, guard.segment);
  machine::sti();
}

void remove_key_guard() {
  const ShowImage& image = show_image();
  machine::cli();
  machine::poke16(kVector9Offset, image.previous_key_handler.offset);
  machine::poke16(kVector9Segment, image.previous_key_handler.segment);
  machine::sti();
}

void key_guard() {
  const uint8_t scan = machine::in8(kKeyboardData);
  if (passes(scan)) {
    // The previous handler reads port 60h again, stores the key and ends the interrupt itself.
    machine::chain_to(show_image().previous_key_handler);
    return;
  }
  // A swallowed key must still be finished here: bit 7 is pulsed high and put back to acknowledge
  // the keyboard, and without the end of interrupt the controller would hold back further keys.
  const uint8_t control = machine::in8(kKeyboardControl);
  machine::out8(kKeyboardControl, control | kKeyboardAcknowledge);
  machine::out8(kKeyboardControl, control);
  machine::out8(kPicCommand, kEndOfInterrupt);
}

}  // namespace scrollshow
