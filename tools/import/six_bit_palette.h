// Colours for the VGA's DAC, whose levels have 6 bits: a palette made for a picture with
// libimagequant, and pictures mapped onto a given palette, dithered or to the nearest colour.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/import/image_files.h"

namespace show_import {

// Palette entries from first to last, both included.
struct IndexRange {
  int first = 0;
  int last = 0;
};

// The 8-bit form of a 6-bit level as the content files store it, and the level nearest to an
// 8-bit value.
inline uint8_t dac_form(int level) { return static_cast<uint8_t>((level * 255 + 31) / 63); }
inline int dac_level(int value) { return (value * 63 + 127) / 255; }

// A 256-entry palette of 6-bit colours for an opaque picture, and the picture dithered onto it.
// Entries in keep_free are black and no pixel uses them; so are entries beyond the colours the
// picture needs. Throws ImportError when the ranges leave fewer than two entries.
IndexedImage quantise_picture(const RgbaImage& picture, const std::vector<IndexRange>& keep_free);

// An opaque picture mapped onto the given palette, using only the entries that usable marks
// (one flag an entry): with Floyd-Steinberg dithering of the given strength (0 to 1), or with 0
// each pixel to the nearest colour.
std::vector<uint8_t> remap_onto_palette(const RgbaImage& picture,
                                        const std::vector<uint8_t>& palette_rgb8,
                                        const std::vector<bool>& usable, float dithering);

// How far a mapped picture is from what it was made from: the root of the mean square
// difference of its red, green and blue, 0 to 255.
double rms_error(const RgbaImage& picture, const IndexedImage& mapped);

// The number of palette entries that some pixel uses.
int colours_used(const IndexedImage& image);

}  // namespace show_import
