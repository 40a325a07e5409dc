/*
 * Fades the palette to black in place; the counter's 64 steps outlast the highest level, 63.
 */
#include "zoomshow/fade.h"

#include "zoomshow/image.h"
#include "zoomshow/retrace.h"

namespace zoomshow {

bool fade_step() {
  ZoomImage& img = image();
  for (uint16_t i = 0; i < kPaletteBytes; ++i) {
    if (img.palette[i] != 0) --img.palette[i];
  }
  upload_palette();
  --img.fade_counter;
  return img.fade_counter == 0;
}

}  // namespace zoomshow
