/*
 * Chooses 6-bit palettes and maps pictures onto palettes, with libimagequant doing the colour
 * work. quantise_picture lets the library find colours, rounds them to DAC levels, lays them into
 * the permitted entries and then calls remap_onto_palette, which does the final dithering against
 * the rounded colours. remap_onto_palette also serves callers that bring their own palette; it
 * translates the library's indices back into theirs. Library failures become ImportError, and
 * small owner structs release the library's objects when one is thrown. The two measuring
 * functions at the end only read finished results.
 */
#include "tools/import/six_bit_palette.h"

#include <libimagequant.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "tools/import/import_error.h"

namespace show_import {
namespace {

constexpr int kEntries = 256;
// libimagequant then makes colours whose low two bits carry nothing: 6 bits a channel.
constexpr int kDacPosterizationBits = 2;

// These three structs own one library object each. Declared in the order attributes, image,
// result, they are destroyed in reverse, also when check() throws halfway.
struct LiqAttr {
  liq_attr* p = liq_attr_create();
  ~LiqAttr() { liq_attr_destroy(p); }
};
struct LiqImage {
  liq_image* p = nullptr;
  ~LiqImage() {
    if (p) liq_image_destroy(p);
  }
};
struct LiqResult {
  liq_result* p = nullptr;
  ~LiqResult() {
    if (p) liq_result_destroy(p);
  }
};

void check(liq_error error, const char* step) {
  if (error != LIQ_OK) {
    throw ImportError(std::string("libimagequant: ") + step + " failed (error " +
                      std::to_string(static_cast<int>(error)) + ")");
  }
}

// Packs a colour into one number for use as a map key: {1, 2, 3} becomes 66051. remap_onto_palette
// unpacks it with the same shifts.
uint32_t rgb_key(const uint8_t* rgb) {
  return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

// Squared distance over the three channels, at most 195,075, so an int holds it. Returns -1 if
// nothing is usable, which remap_onto_palette rules out beforehand.
int nearest_entry(const uint8_t* rgb, const std::vector<uint8_t>& palette_rgb8,
                  const std::vector<bool>& usable) {
  int best = -1;
  int best_distance = std::numeric_limits<int>::max();
  for (size_t i = 0; i < usable.size(); ++i) {
    if (!usable[i]) continue;
    int distance = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = int{rgb[c]} - palette_rgb8[3 * i + static_cast<size_t>(c)];
      distance += d * d;
    }
    // Strictly less, so among equal colours the lowest entry wins, the same one that entry_of
    // keeps.
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace

std::vector<uint8_t> remap_onto_palette(const RgbaImage& picture,
                                        const std::vector<uint8_t>& palette_rgb8,
                                        const std::vector<bool>& usable, float dithering) {
  // The distinct usable colours, each standing for the first entry that holds it.
  std::map<uint32_t, int> entry_of;
  for (size_t i = 0; i < usable.size() && 3 * i + 2 < palette_rgb8.size(); ++i) {
    // emplace leaves an existing key alone, which is what makes the first entry stand for a
    // repeated colour.
    if (usable[i]) entry_of.emplace(rgb_key(&palette_rgb8[3 * i]), static_cast<int>(i));
  }
  if (entry_of.empty()) throw ImportError("the palette leaves no colour to use");
  const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
  std::vector<uint8_t> indices(pixels, static_cast<uint8_t>(entry_of.begin()->second));
  // libimagequant wants at least 2 colours, so a single one is answered directly: indices is
  // already filled with its entry.
  if (entry_of.size() == 1) return indices;

  // libimagequant with every colour fixed and no room for others does only the mapping.
  LiqAttr attr;
  check(liq_set_max_colors(attr.p, static_cast<int>(entry_of.size())), "setting the colours");
  LiqImage image;
  // The library reads the pixels from the caller's buffer, so picture must outlive image. The
  // final 0 selects its default gamma.
  image.p = liq_image_create_rgba(attr.p, picture.rgba.data(), picture.width, picture.height, 0);
  if (!image.p) throw ImportError("libimagequant: the picture was refused");
  for (const auto& [key, entry] : entry_of) {
    const liq_color colour{static_cast<unsigned char>(key >> 16),
                           static_cast<unsigned char>(key >> 8), static_cast<unsigned char>(key),
                           255};
    check(liq_image_add_fixed_color(image.p, colour), "fixing a colour");
  }
  LiqResult result;
  check(liq_image_quantize(image.p, attr.p, &result.p), "mapping");
  check(liq_set_dithering_level(result.p, dithering), "setting the dithering");
  std::vector<uint8_t> mapped(pixels);
  check(liq_write_remapped_image(result.p, image.p, mapped.data(), mapped.size()), "remapping");

  // Its palette holds the fixed colours in an order of its own, each maybe a step off after
  // its conversions: each is taken back to the nearest usable entry.
  const liq_palette* own = liq_get_palette(result.p);
  std::vector<uint8_t> entry_for(own->count);
  for (unsigned i = 0; i < own->count; ++i) {
    const uint8_t rgb[3] = {own->entries[i].r, own->entries[i].g, own->entries[i].b};
    // Worked out once per library colour, not per pixel; the loop below then only looks indices
    // up.
    entry_for[i] = static_cast<uint8_t>(nearest_entry(rgb, palette_rgb8, usable));
  }
  for (size_t i = 0; i < pixels; ++i) indices[i] = entry_for[mapped[i]];
  return indices;
}

// The result always has 256 entries, whatever number of colours the picture needs.
IndexedImage quantise_picture(const RgbaImage& picture, const std::vector<IndexRange>& keep_free) {
  std::vector<bool> usable(kEntries, true);
  for (const IndexRange& range : keep_free) {
    for (int i = range.first; i <= range.last; ++i) usable[static_cast<size_t>(i)] = false;
  }
  // Counted from the flags rather than from the ranges, so overlapping ranges are not counted
  // twice.
  int slots = 0;
  for (bool u : usable) slots += u;
  if (slots < 2) {
    throw ImportError("--keep-free leaves " + std::to_string(slots) +
                      " palette entries for the picture; it needs at least 2");
  }

  LiqAttr attr;
  check(liq_set_max_colors(attr.p, slots), "setting the colours");
  check(liq_set_min_posterization(attr.p, kDacPosterizationBits), "setting 6-bit colours");
  LiqImage image;
  image.p = liq_image_create_rgba(attr.p, picture.rgba.data(), picture.width, picture.height, 0);
  if (!image.p) throw ImportError("libimagequant: the picture was refused");
  // Colour 0 shows wherever the show has not drawn the picture (tiles still to come, the lines
  // a slide leaves): black, one of the colours the quantiser plans with.
  const bool black_at_zero = usable[0];
  if (black_at_zero) check(liq_image_add_fixed_color(image.p, liq_color{0, 0, 0, 255}), "fixing black");
  LiqResult result;
  check(liq_image_quantize(image.p, attr.p, &result.p), "quantising");
  const liq_palette* found = liq_get_palette(result.p);
  // The count serves as "none": if entry 0 is kept free the loop does not run, and no colour is
  // skipped below. Otherwise the darkest colour found is taken as the black, even if it came back
  // slightly off zero.
  unsigned black = found->count;
  for (unsigned i = 0; black_at_zero && i < found->count; ++i) {
    const liq_color& c = found->entries[i];
    if (black == found->count || c.r + c.g + c.b < found->entries[black].r +
                                                      found->entries[black].g +
                                                      found->entries[black].b) {
      black = i;
    }
  }

  // Its colours as exact DAC forms, laid into the entries that are not kept free.
  IndexedImage out;
  out.width = picture.width;
  out.height = picture.height;
  out.palette_rgb8.assign(3 * kEntries, 0);
  std::vector<bool> filled(kEntries, false);
  // Entry 0 keeps the zeros from assign() and is usable as exact black; if it is kept free, it
  // stays unfilled.
  filled[0] = black_at_zero;
  size_t entry = black_at_zero ? 1 : 0;
  for (unsigned i = 0; i < found->count; ++i) {
    // Skipped because entry 0 already stands for it; the search for entries then starts at 1.
    if (i == black) continue;
    while (!usable[entry]) ++entry;
    // The library returns at most as many colours as there are slots, and black has its own, so a
    // free entry is left for each. A channel of 200 becomes level 49 and is stored as 198.
    const liq_color& c = found->entries[i];
    out.palette_rgb8[3 * entry] = dac_form(dac_level(c.r));
    out.palette_rgb8[3 * entry + 1] = dac_form(dac_level(c.g));
    out.palette_rgb8[3 * entry + 2] = dac_form(dac_level(c.b));
    filled[entry] = true;
    ++entry;
  }
  // Dithered again onto the colours exactly as the DAC shows them.
  out.pixels = remap_onto_palette(picture, out.palette_rgb8, filled, 1.0f);
  return out;
}

// Both pictures must have the same size. Alpha is ignored; if every channel is off by 3, the
// result is 3.
double rms_error(const RgbaImage& picture, const IndexedImage& mapped) {
  double sum = 0;
  const size_t pixels = mapped.pixels.size();
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* shown = &mapped.palette_rgb8[3 * size_t{mapped.pixels[i]}];
    for (int c = 0; c < 3; ++c) {
      const double d = static_cast<double>(picture.rgba[4 * i + static_cast<size_t>(c)]) - shown[c];
      sum += d * d;
    }
  }
  // Three squared differences were added per pixel, hence the 3; an empty picture gives 0 instead
  // of a division by zero.
  return pixels ? std::sqrt(sum / (3.0 * pixels)) : 0;
}

// Counts entries, not colours: two entries holding the same black count as two if pixels use both.
int colours_used(const IndexedImage& image) {
  std::vector<bool> used(kEntries, false);
  for (uint8_t p : image.pixels) used[p] = true;
  int count = 0;
  for (bool u : used) count += u;
  return count;
}

}  // namespace show_import
