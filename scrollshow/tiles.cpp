// The tile effects: the picture drawn or cleared one 20 x 20 tile per frame.
#include "machine/block.h"
#include "machine/far_ptr.h"
#include "machine/memory.h"
#include "scrollshow/frame_wait.h"
#include "scrollshow/show_image.h"
#include "scrollshow/transitions.h"

namespace scrollshow {

namespace {

constexpr uint16_t kTileSize = 20;
constexpr uint8_t kTileRows = 10;

enum class TileMode : uint8_t { copy, clear };

void draw_tile(const ShowImage& image, uint8_t tile, TileMode mode) {
  const uint8_t row = tile >> 4;
  const uint8_t column = tile & 0x0F;
  // A row of 10 or more names a block below the screen image: nothing is drawn for it, and it
  // still takes its frame.
  if (row >= kTileRows) return;
  const uint16_t top_left =
      static_cast<uint16_t>(kTileSize * kScreenWidth * row + kTileSize * column);
  for (uint16_t y = 0; y < kTileSize; ++y) {
    const uint16_t offset = static_cast<uint16_t>(top_left + kScreenWidth * y);
    if (mode == TileMode::copy) {
      machine::block_copy(machine::kGraphicsMemory + offset,
                          machine::far_address(&image.picture.pixels[offset]), kTileSize);
    } else {
      machine::block_fill(machine::kGraphicsMemory + offset, 0, kTileSize);
    }
  }
}

void draw_tiles(const uint8_t* order, TileMode mode) {
  const ShowImage& image = show_image();
  for (uint16_t i = 0; i < kTileCount; ++i) {
    draw_tile(image, order[i], mode);
    wait_frame();
  }
}

}  // namespace

void tile_reveal() {
  set_picture_palette();
  draw_tiles(show_image().description.reveal_order, TileMode::copy);
}

void tile_erase() {
  draw_tiles(show_image().description.erase_order, TileMode::clear);
}

}  // namespace scrollshow
