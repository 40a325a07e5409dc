/*
 * Draws a picture growing from the centre of its own rectangle on the graphics screen. For each
 * step, zoom_in clears the shared ZoomBuffer, gets the centred frame from zoom_geometry, lets
 * scale_picture sample the source into it, and copies the full rectangle to graphics memory after
 * a retrace wait.
 */
#include "zoomshow/zoom.h"

#include "machine/block.h"
#include "zoomshow/image.h"
#include "zoomshow/retrace.h"

namespace zoomshow {
namespace {

constexpr uint16_t kFirstZoomStep = 1000;  // a tenth of the size
constexpr uint16_t kLastZoomStep = 100;    // full size
constexpr uint16_t kZoomStepDecrease = 50;
constexpr int16_t kWholePixel = 100;

}  // namespace

ZoomGeometry zoom_geometry(uint16_t width, uint16_t height, uint16_t zoom_step) {
  ZoomGeometry g;
  // For a 320 x 200 picture at step 1000 this gives 32 x 20, starting at 90 * 320 + 144 = 28944.
  g.height = static_cast<uint16_t>(height * 100u / zoom_step);
  g.width = static_cast<uint16_t>(width * 100u / zoom_step);
  g.destination_start =
      static_cast<uint16_t>((height - g.height) / 2 * width + (width - g.width) / 2);
  return g;
}

void scale_picture(const uint8_t* picture, uint16_t width, uint16_t zoom_step,
                   const ZoomGeometry& geometry, uint8_t* buffer) {
  const auto step = static_cast<int16_t>(zoom_step);
  // Both remainders are set once per frame: a row starts with what the previous one left over,
  // so some odd rows sample one source column further right than the even rows.
  int16_t horizontal_remainder = 0;
  int16_t vertical_remainder = 0;
  uint16_t source_row_start = 0;
  uint16_t destination_row_start = geometry.destination_start;
  for (uint16_t row = 0; row < geometry.height; ++row) {
    uint16_t source = source_row_start;
    uint16_t destination = destination_row_start;
    for (uint16_t column = 0; column < geometry.width; ++column) {
      buffer[destination++] = picture[source];
      // At step 950 the first pixel advances the source by 9 and leaves 50; the next reaches 1000
      // and advances by 10.
      horizontal_remainder = static_cast<int16_t>(horizontal_remainder + step);
      // The body runs at least once, so the step must be 100 or more; at exactly 100 the source
      // moves one pixel.
      do {
        ++source;
        horizontal_remainder = static_cast<int16_t>(horizontal_remainder - kWholePixel);
      } while (horizontal_remainder >= kWholePixel);
    }
    destination_row_start = static_cast<uint16_t>(destination_row_start + width);
    vertical_remainder = static_cast<int16_t>(vertical_remainder + step);
    do {
      source_row_start = static_cast<uint16_t>(source_row_start + width);
      vertical_remainder = static_cast<int16_t>(vertical_remainder - kWholePixel);
    } while (vertical_remainder >= kWholePixel);
  }
}

void zoom_in(const uint8_t* picture, uint16_t width, uint16_t height, uint16_t screen_offset) {
  ZoomImage& img = image();
  const machine::FarPtr buffer = machine::far_address(img.ZoomBuffer);
  uint16_t zoom_step = kFirstZoomStep;
  do {
    // The whole buffer, whichever picture: the second one leaves its last 127 bytes at 0.
    machine::block_fill(buffer, 0, kZoomBufferBytes);
    const ZoomGeometry geometry = zoom_geometry(width, height, zoom_step);
    scale_picture(picture, width, zoom_step, geometry, img.ZoomBuffer);
    // Scaling is finished before the wait, so only the copy follows the retrace.
    wait_retrace();
    // Copying the zero margins too replaces whatever the rectangle showed before the first frame.
    for (uint16_t row = 0; row < height; ++row) {
      machine::block_copy(
          machine::kGraphicsMemory + static_cast<uint16_t>(screen_offset + row * kScreenWidth),
          buffer + static_cast<uint16_t>(row * width), width);
    }
    // After the full-size frame the step becomes 50, which ends the loop before the unsigned value
    // could wrap.
    zoom_step = static_cast<uint16_t>(zoom_step - kZoomStepDecrease);
  } while (zoom_step >= kLastZoomStep);
}

}  // namespace zoomshow
