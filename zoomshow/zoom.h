// The zoom-in: a picture grows from a tenth of its size to full size in 19 frames, each built
// in ZoomBuffer by nearest-neighbour stepping in hundredths of a pixel and then copied whole.
#pragma once

#include <cstdint>

namespace zoomshow {

// Where the scaled image of one frame lies in the work area (row stride: the picture's width).
struct ZoomGeometry {
  uint16_t height = 0;
  uint16_t width = 0;
  uint16_t destination_start = 0;
};

// The frame geometry for zoom_step (hundredths of a source pixel per destination pixel).
ZoomGeometry zoom_geometry(uint16_t width, uint16_t height, uint16_t zoom_step);

// Scales picture (width bytes a row) into buffer by the stepped scaling of one frame.
void scale_picture(const uint8_t* picture, uint16_t width, uint16_t zoom_step,
                   const ZoomGeometry& geometry, uint8_t* buffer);

// All 19 frames, each after one wait_retrace, into the width x height rectangle of graphics
// memory at screen_offset.
void zoom_in(const uint8_t* picture, uint16_t width, uint16_t height, uint16_t screen_offset);

}  // namespace zoomshow
