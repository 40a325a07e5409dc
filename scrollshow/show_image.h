// The program image of scrollshow: the run-time state and work areas, the show description, then
// the font sheet and the picture. The machine loads it at its load segment and every procedure
// works on it in place; the layout is the stored one, byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "machine/far_ptr.h"
#include "machine/interrupts.h"
#include "machine/memory.h"

namespace scrollshow {

constexpr uint16_t kPaletteBytes = 768;
constexpr uint16_t kScreenBytes = 64000;
constexpr uint16_t kScreenWidth = 320;
constexpr uint16_t kScriptBytes = 4000;
constexpr uint16_t kTextScreenBytes = 4000;
constexpr uint16_t kEndMessageBytes = 50;
constexpr uint16_t kTileCount = 160;
constexpr uint16_t kScrollBufferBytes = 18500;
constexpr uint16_t kCycleRows = 20;
constexpr uint8_t kFadeSteps = 64;

#pragma pack(push, 1)

struct ShowDescription {
  uint8_t end_message[kEndMessageBytes] = {};
  uint8_t reveal_order[kTileCount] = {};
  uint8_t erase_order[kTileCount] = {};
  uint8_t startup_effect = 0;
  uint8_t entry_effect = 0;
  uint8_t exit_effect = 0;
  uint16_t slide_in_step = 0;
  uint16_t slide_out_step = 0;
  uint16_t glyph_height = 0;
  uint16_t glyph_width = 0;
  uint16_t glyph_table[256] = {};
  uint16_t strip_offset = 0;
  uint16_t initial_speed = 0;
  uint8_t script[kScriptBytes] = {};
  uint16_t end_screen_count = 0;
  uint8_t end_screen[kTextScreenBytes] = {};
};

struct FontSheet {
  uint8_t pixels[kScreenBytes] = {};
};

struct Picture {
  uint8_t palette[kPaletteBytes] = {};
  uint8_t pixels[kScreenBytes] = {};
};

struct CycleEntry {
  uint16_t first_colour = 0;
  uint16_t first_byte = 0;
  uint16_t end_byte = 0;
  uint16_t byte_count = 0;
  uint16_t delay = 0;
  uint16_t countdown = 0;
};

struct ShowImage {
  // Everything the code reaches by plain reference comes first: in real mode it lies within
  // the data segment's first 64 KB.

  // Run-time state whose starting values are part of the image.
  int16_t script_pos = -1;
  int16_t last_cycle = -1;
  uint8_t darken_steps = kFadeSteps;   // fade_text_palette and fade_out
  uint8_t fade_in_steps = kFadeSteps;  // fade_in

  // Work areas, set by their owners before use; they start as zero.
  uint8_t working_palette[kPaletteBytes] = {};
  CycleEntry cycle_table[kCycleRows] = {};
  uint8_t scroll_buffer[kScrollBufferBytes] = {};
  uint8_t fade_palette[kPaletteBytes] = {};
  uint8_t fade_target[kPaletteBytes] = {};
  uint8_t column_count = 0;
  uint16_t speed = 0;
  int16_t split_position = 0;
  machine::FarPtr previous_key_handler = {};
  // The place at which key_guard is registered, with the room a back-end needs there.
  uint8_t key_guard_entry[machine::kHandlerEntryBytes] = {};

  // Content, read-only while the show runs. The description is read in place.
  ShowDescription description = {};

  // The large records, reached only by far address.
  FontSheet font_sheet = {};
  Picture picture = {};
};

#pragma pack(pop)

static_assert(std::is_standard_layout_v<ShowImage>);
static_assert(offsetof(ShowDescription, reveal_order) == 50);
static_assert(offsetof(ShowDescription, erase_order) == 210);
static_assert(offsetof(ShowDescription, startup_effect) == 370);
static_assert(offsetof(ShowDescription, slide_in_step) == 373);
static_assert(offsetof(ShowDescription, glyph_width) == 379);
static_assert(offsetof(ShowDescription, glyph_table) == 381);
static_assert(offsetof(ShowDescription, strip_offset) == 893);
static_assert(offsetof(ShowDescription, script) == 897);
static_assert(offsetof(ShowDescription, end_screen_count) == 4897);
static_assert(sizeof(ShowDescription) == 8899);
static_assert(sizeof(Picture) == 64768);
static_assert(sizeof(CycleEntry) == 12);
static_assert(offsetof(ShowImage, working_palette) == 6);
static_assert(offsetof(ShowImage, scroll_buffer) == 6 + 768 + 240);
static_assert(offsetof(ShowImage, description) ==
              6 + 768 + 240 + 18500 + 768 + 768 + 1 + 2 + 2 + 4 + machine::kHandlerEntryBytes);
static_assert(offsetof(ShowImage, font_sheet) == offsetof(ShowImage, description) + 8899);
static_assert(sizeof(ShowImage) == offsetof(ShowImage, font_sheet) + 64000 + 64768);

// Where the records reached only by far address begin.
constexpr size_t kFarRecordsOffset = offsetof(ShowImage, font_sheet);

// The loader fills the whole image from the content: the zero work areas lie between content
// and state.
constexpr size_t kInitialisedBytes = sizeof(ShowImage);

inline ShowImage& show_image() {
  return *static_cast<ShowImage*>(machine::program_image());
}

}  // namespace scrollshow
