#include "scrollshow/scroll_text.h"

#include "machine/block.h"
#include "machine/far_ptr.h"
#include "machine/memory.h"
#include "scrollshow/colour_cycles.h"
#include "scrollshow/frame_wait.h"
#include "scrollshow/show_image.h"

namespace scrollshow {

namespace {

uint32_t row_bytes(const ShowDescription& d) {
  return kScreenWidth + uint32_t{d.glyph_width};
}

// Rows of the strip that the ScrollBuffer holds: glyph_height, or as many as fit when the glyphs
// are too large for the buffer (the rows below are then neither appended, shifted nor drawn).
uint16_t strip_rows(const ShowDescription& d) {
  const uint32_t fitting = kScrollBufferBytes / row_bytes(d);
  return static_cast<uint16_t>(d.glyph_height < fitting ? d.glyph_height : fitting);
}

uint8_t next_script_byte(ShowImage& image) {
  image.script_pos += 1;
  // A script that does not reach OP_RESTART before its end goes on at byte 0, as if one stood
  // after its last byte.
  if (image.script_pos >= static_cast<int16_t>(kScriptBytes)) {
    image.script_pos = 0;
  }
  return image.description.script[image.script_pos];
}

void run_command(ShowImage& image, ScriptOp op) {
  switch (op) {
    case ScriptOp::OP_RESTART:
      image.script_pos = -1;
      break;
    case ScriptOp::OP_FASTER:
      image.speed += 1;
      break;
    case ScriptOp::OP_SLOWER:
      image.speed -= 1;
      break;
    case ScriptOp::OP_CYCLE_ADD: {
      const uint8_t first = next_script_byte(image);
      const uint8_t end = next_script_byte(image);
      const uint8_t delay = next_script_byte(image);
      add_cycle(first, end, delay);
      break;
    }
    case ScriptOp::OP_CYCLE_DROP_RESTORE:
      drop_cycle_restore();
      break;
    case ScriptOp::OP_CYCLE_DROP:
      drop_cycle();
      break;
    case ScriptOp::OP_PALETTE_COPY: {
      const uint8_t first = next_script_byte(image);
      const uint8_t end = next_script_byte(image);
      const uint8_t dest = next_script_byte(image);
      copy_palette_range(first, end, dest);
      break;
    }
  }
}

// Reads the script up to its next glyph code, carrying out the commands on the way. A script
// that loops through commands alone would never end the fetch: after one script's length of
// reads without a glyph code some position has come round again, so the fetch gives up there
// and reports that it met no glyph.
bool fetch_glyph(ShowImage& image, uint8_t& code) {
  for (uint16_t reads = 0; reads < kScriptBytes; ++reads) {
    const uint8_t byte = next_script_byte(image);
    if (!is_command(byte)) {
      code = byte;
      return true;
    }
    run_command(image, static_cast<ScriptOp>(byte));
  }
  return false;
}

void append_glyph(ShowImage& image, uint8_t code) {
  const ShowDescription& d = image.description;
  image.column_count = 0;
  const uint16_t rows = strip_rows(d);
  for (uint16_t r = 0; r < rows; ++r) {
    const uint32_t source = uint32_t{d.glyph_table[code]} + uint32_t{kScreenWidth} * r;
    uint8_t* target = &image.scroll_buffer[r * row_bytes(d) + kScreenWidth];
    // The part of a glyph that lies past the end of the sheet is appended as colour 0.
    uint16_t inside = 0;
    if (source < kScreenBytes) {
      inside = static_cast<uint16_t>(kScreenBytes - source < d.glyph_width ? kScreenBytes - source
                                                                           : d.glyph_width);
      machine::block_copy(machine::far_address(target),
                          machine::far_address(&image.font_sheet.pixels[source]), inside);
    }
    if (inside < d.glyph_width) {
      machine::block_fill(machine::far_address(target + inside), 0,
                          static_cast<uint16_t>(d.glyph_width - inside));
    }
  }
}

void shift_strip(ShowImage& image) {
  const uint32_t total = strip_rows(image.description) * row_bytes(image.description);
  // A speed of T or more leaves no byte to move: the strip stands, as the shift's own bounds say.
  if (image.speed >= total) return;
  machine::block_copy(machine::far_address(&image.scroll_buffer[0]),
                      machine::far_address(&image.scroll_buffer[image.speed]),
                      static_cast<uint16_t>(total - image.speed));
}

}  // namespace

void advance_strip() {
  ShowImage& image = show_image();
  const uint8_t threshold = static_cast<uint8_t>(image.description.glyph_width - 1);
  // The threshold is one less than the width: consecutive glyphs overlap by a column.
  if (image.speed == 0 || image.column_count >= threshold) {
    uint8_t code = 0;
    if (fetch_glyph(image, code)) append_glyph(image, code);
  }
  shift_strip(image);
  image.column_count = static_cast<uint8_t>(image.column_count + image.speed);
}

void present_frame() {
  wait_frame();
  ShowImage& image = show_image();
  const ShowDescription& d = image.description;
  const uint16_t rows = strip_rows(d);
  for (uint16_t r = 0; r < rows; ++r) {
    // A strip that reaches past the screen is drawn only as far as the screen goes.
    const uint32_t screen = uint32_t{d.strip_offset} + uint32_t{kScreenWidth} * r;
    if (screen >= kScreenBytes) break;
    const uint16_t count = static_cast<uint16_t>(
        kScreenBytes - screen < kScreenWidth ? kScreenBytes - screen : kScreenWidth);
    machine::block_copy(machine::kGraphicsMemory + static_cast<uint16_t>(screen),
                        machine::far_address(&image.scroll_buffer[r * row_bytes(d)]), count);
  }
  upload_cycles();
}

}  // namespace scrollshow
