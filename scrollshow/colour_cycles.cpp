#include "scrollshow/colour_cycles.h"

#include "machine/block.h"
#include "machine/memory.h"
#include "machine/ports.h"
#include "scrollshow/show_image.h"
#include "scrollshow/vga_ports.h"

namespace scrollshow {

void send_colours(uint8_t colour, uint16_t n, uint16_t start) {
  ShowImage& image = show_image();
  machine::out8(kDacWriteIndex, colour);
  for (uint16_t i = 0; i < n; ++i) {
    machine::out8(kDacData, image.working_palette[start + i]);
  }
}

void add_cycle(uint8_t first, uint8_t end, uint8_t delay) {
  ShowImage& image = show_image();
  // A 21st row would lie past the table, and a range that does not end above its first colour
  // has no colours to rotate: such a command is dropped, its operands already read.
  if (image.last_cycle >= kCycleRows - 1 || end <= first) return;
  image.last_cycle += 1;
  CycleEntry& row = image.cycle_table[image.last_cycle];
  row.first_colour = first;
  row.first_byte = static_cast<uint16_t>(3 * first);
  row.end_byte = static_cast<uint16_t>(3 * end);
  row.byte_count = static_cast<uint16_t>(row.end_byte - row.first_byte);
  row.delay = delay;
  row.countdown = 0;
}

void drop_cycle_restore() {
  ShowImage& image = show_image();
  if (image.last_cycle < 0) return;  // nothing cycles: nothing to drop
  const CycleEntry& row = image.cycle_table[image.last_cycle];
  machine::block_copy(machine::far_address(&image.working_palette[row.first_byte]),
                      machine::far_address(&image.picture.palette[row.first_byte]), row.byte_count);
  send_colours(static_cast<uint8_t>(row.first_colour), row.byte_count, row.first_byte);
  image.last_cycle -= 1;
}

void drop_cycle() {
  ShowImage& image = show_image();
  if (image.last_cycle < 0) return;  // nothing cycles: nothing to drop
  image.last_cycle -= 1;
}

void copy_palette_range(uint8_t first, uint8_t end, uint8_t dest) {
  // An empty or reversed range copies nothing; a range that would run past colour 255 from dest
  // is cut at colour 255.
  if (end <= first) return;
  uint16_t colours = static_cast<uint16_t>(end - first);
  if (dest + colours > 256) colours = static_cast<uint16_t>(256 - dest);
  const uint16_t n = static_cast<uint16_t>(3 * colours);
  ShowImage& image = show_image();
  machine::block_copy(machine::far_address(&image.working_palette[3 * dest]),
                      machine::far_address(&image.picture.palette[3 * first]), n);
  send_colours(dest, n, static_cast<uint16_t>(3 * dest));
}

namespace {

// Moves the range's colours one place towards its start; its first colour becomes its last.
void rotate(uint8_t* palette, const CycleEntry& row) {
  uint8_t saved[3] = {palette[row.first_byte], palette[row.first_byte + 1],
                      palette[row.first_byte + 2]};
  for (uint16_t i = row.first_byte; i + 3 < row.end_byte; ++i) {
    palette[i] = palette[i + 3];
  }
  palette[row.end_byte - 3] = saved[0];
  palette[row.end_byte - 2] = saved[1];
  palette[row.end_byte - 1] = saved[2];
}

}  // namespace

void step_cycles() {
  ShowImage& image = show_image();
  for (int16_t i = 0; i <= image.last_cycle; ++i) {
    CycleEntry& row = image.cycle_table[i];
    if (row.delay != 0 && row.countdown != 0) {
      row.countdown -= 1;
      continue;
    }
    row.countdown = row.delay;
    rotate(image.working_palette, row);
  }
}

void upload_cycles() {
  ShowImage& image = show_image();
  for (int16_t i = 0; i <= image.last_cycle; ++i) {
    const CycleEntry& row = image.cycle_table[i];
    send_colours(static_cast<uint8_t>(row.first_colour), row.byte_count, row.first_byte);
  }
}

}  // namespace scrollshow
