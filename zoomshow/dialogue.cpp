#include "zoomshow/dialogue.h"

#include "machine/bios.h"
#include "machine/dos.h"
#include "zoomshow/image.h"

namespace zoomshow {
namespace {

// Waits until a key waits, then takes it; only its character counts, never its scan code.
uint8_t take_key() {
  while (!machine::key_waiting()) {
  }
  return static_cast<uint8_t>(machine::read_key() & 0xFF);
}

}  // namespace

void ask_sound_card() {
  ZoomImage& img = image();

  machine::print_dollar(machine::far_address(img.question_prompt.bytes));
  const uint8_t answer = take_key();
  if (answer != 'y' && answer != 'Y') return;
  img.sound_enabled = 1;

  // Once the question is answered yes there is no way back: only a port and an IRQ end it.
  machine::print_dollar(machine::far_address(img.port_prompt.bytes));
  uint8_t digit = 0;
  do {
    digit = take_key();
  } while (digit < '1' || digit > '6');
  img.sb_port = static_cast<uint16_t>(0x210 + 0x10 * (digit - '1'));

  machine::print_dollar(machine::far_address(img.irq_prompt.bytes));
  do {
    digit = take_key();
  } while (digit != '3' && digit != '5' && digit != '7');
  img.sb_irq = static_cast<uint8_t>(digit - '0');
}

}  // namespace zoomshow
