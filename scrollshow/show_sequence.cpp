/*
 * Chooses the startup, entry and exit effects by the codes in the show description and runs the
 * frame loop between them until a key waits. The loop works on the shared ShowImage, so its
 * palette, buffer, column count and speed are set before the first advance_strip.
 */
#include "scrollshow/show_sequence.h"

#include "machine/bios.h"
#include "machine/block.h"
#include "machine/dos.h"
#include "machine/far_ptr.h"
#include "machine/memory.h"
#include "scrollshow/colour_cycles.h"
#include "scrollshow/key_guard.h"
#include "scrollshow/scroll_text.h"
#include "scrollshow/show_image.h"
#include "scrollshow/transitions.h"

namespace scrollshow {

// Codes other than 2 leave the text screen as it is.
void run_startup_effect() {
  const uint8_t code = show_image().description.startup_effect;
  if (code == 1) return;
  if (code == 2) fade_text_palette();
}

void run_entry_effect() {
  const uint8_t code = show_image().description.entry_effect;
  if (code == 1) {
    show_at_once();
  } else if (code == 2) {
    fade_in();
  } else if (code == 3) {
    tile_reveal();
  } else if (code == 4) {
    slide_in();
  }
}

void run_exit_effect() {
  const uint8_t code = show_image().description.exit_effect;
  if (code == 1) return;
  if (code == 2) {
    fade_out();
  } else if (code == 3) {
    tile_erase();
  } else if (code == 4) {
    slide_out();
  }
}

void run_show() {
  ShowImage& image = show_image();
  run_startup_effect();
  machine::set_video_mode(machine::kMode13h);
  install_key_guard();
  // Cycles rotate this copy, so the picture's own palette stays intact for drop_cycle_restore and
  // copy_palette_range to read.
  machine::block_copy(machine::far_address(image.working_palette),
                      machine::far_address(image.picture.palette), kPaletteBytes);
  run_entry_effect();
  machine::block_fill(machine::far_address(image.scroll_buffer), 0, kScrollBufferBytes);
  // Starting at the full width makes the first frame fetch a glyph: a width of 16 gives 16 against
  // a threshold of 15.
  image.column_count = static_cast<uint8_t>(image.description.glyph_width);
  image.speed = image.description.initial_speed;
  do {
    advance_strip();
    // After advance_strip, so a range that the script has just added rotates in the same frame,
    // and before present_frame, which sends the result.
    step_cycles();
    present_frame();
  } while (!machine::key_waiting());
  // Takes the key that ended the loop out of the buffer, so that it is not left for the next
  // reader.
  machine::read_key();
  remove_key_guard();
  run_exit_effect();
  machine::set_video_mode(machine::kMode03h);
  // Text memory takes at most one screen: the end screen holds no more to copy.
  const uint16_t count = image.description.end_screen_count < kTextScreenBytes
                             ? image.description.end_screen_count
                             : kTextScreenBytes;
  machine::block_copy(machine::kTextMemory, machine::far_address(image.description.end_screen),
                      count);
  machine::print_dollar(machine::far_address(image.description.end_message));
  machine::exit_program(0);
}

}  // namespace scrollshow
