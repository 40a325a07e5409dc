// Whichever decoder the test is linked with (libpng's, or the inflate decoder of builds without
// libpng) gives the pixels and palette that libpng wrote, for every depth a palette picture has,
// interlaced or not, with every row filter; and every shipped content picture reads as libpng's
// own simplified reader sees it.
#include <png.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "host/content/formats/png_file.h"
#include "host/content/formats/png_pixels.h"

namespace content_tools {
namespace {

// libpng calls this for each piece of output; the io pointer is the string that written_png passed
// to png_set_write_fn.
void append(png_structp png, png_bytep data, size_t count) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), count);
}

// A palette picture as libpng writes it: indices one a byte, packed to the depth.
std::string written_png(const IndexedPicture& picture, int depth, bool interlaced) {
  std::string out;
  // With no error handlers and no setjmp, a libpng error aborts the test program, so no
  // half-written picture is returned.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, append, nullptr);
  png_set_IHDR(png, info, picture.width, picture.height, depth, PNG_COLOR_TYPE_PALETTE,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette(picture.palette_rgb8.size() / 3);
  for (size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {picture.palette_rgb8[3 * i], picture.palette_rgb8[3 * i + 1],
                  picture.palette_rgb8[3 * i + 2]};
  }
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // Lets libpng choose among all filters for each row. Left alone, it writes palette pictures
  // unfiltered, and the decoder's filter code would go untested.
  png_set_filter(png, 0, PNG_ALL_FILTERS);
  png_write_info(png, info);
  // Tells libpng that the rows hold one pixel a byte. Without it, they would be read as already
  // packed: at depth 1, a row of 33 pixels is 33 bytes here and 5 in the file.
  if (depth < 8) png_set_packing(png);
  std::vector<png_bytep> rows;
  // libpng takes non-const row pointers, so they point into a copy, which must live until
  // png_write_image returns.
  std::vector<uint8_t> pixels = picture.pixels;
  for (int y = 0; y < picture.height; ++y) rows.push_back(pixels.data() + y * picture.width);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PngDecode, EveryDepthInterlacedOrNotGivesThePixelsWritten) {
  // The fixed seed makes the same pictures on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int depth : {1, 2, 4, 8}) {
    for (bool interlaced : {false, true}) {
      // At 1 x 1 most interlace passes are empty; widths 7 and 33 leave unused bits in a row's
      // last byte at depths below 8.
      for (auto [width, height] : {std::pair{1, 1}, {7, 5}, {33, 17}, {320, 9}}) {
        SCOPED_TRACE(std::to_string(depth) + " bits, " + std::to_string(width) + " x " +
                     std::to_string(height) + (interlaced ? ", interlaced" : ""));
        IndexedPicture want;
        want.width = width;
        want.height = height;
        // Fills the palette to the depth's limit, so every masked pixel value has an entry. The
        // first byte is the index itself, which keeps all entries different.
        for (int i = 0; i < (1 << depth); ++i) {
          want.palette_rgb8.insert(want.palette_rgb8.end(),
                                   {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
        }
        // Smooth runs and noise, so that the writer picks different filters row by row.
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            // Every third row is smooth and the others are noise. At depth 2, x = 10 and y = 3
            // give 3 + 3 = 6, masked to 2.
            const int value = y % 3 == 0 ? (x / 3 + y) : static_cast<int>(random());
            want.pixels.push_back(static_cast<uint8_t>(value & ((1 << depth) - 1)));
          }
        }
        const std::string bytes = written_png(want, depth, interlaced);
        PngFile png;
        ContentFault fault;
        ASSERT_TRUE(png.open(bytes, fault)) << fault.place << ": " << fault.fault;
        IndexedPicture got;
        ASSERT_TRUE(png.decode(got, fault)) << fault.place << ": " << fault.fault;
        EXPECT_EQ(got.width, width);
        EXPECT_EQ(got.height, height);
        EXPECT_EQ(got.pixels, want.pixels);
        // The palette must come back at its written length, neither trimmed nor padded to 256
        // entries.
        EXPECT_EQ(got.palette_rgb8, want.palette_rgb8);
      }
    }
  }
}

TEST(PngDecode, TheShippedPicturesReadAsLibpngSeesThem) {
  namespace fs = std::filesystem;
  int pictures = 0;
  for (const auto& entry : fs::recursive_directory_iterator(CONTENT_ROOT)) {
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PngPixels libpng;
    std::string libpng_fault;
    ASSERT_TRUE(read_png_pixels(entry.path().string(), PixelLayout::rgb, libpng, libpng_fault))
        << libpng_fault;
    const std::vector<uint8_t>& rgb = libpng.bytes;
    PngFile png;
    ContentFault fault;
    ASSERT_TRUE(png.open(bytes, fault)) << fault.place << ": " << fault.fault;
    IndexedPicture picture;
    ASSERT_TRUE(png.decode(picture, fault)) << fault.place << ": " << fault.fault;
    // One index stands against three colour bytes. This must hold before the loop, which indexes
    // rgb by 3 * i + c.
    ASSERT_EQ(picture.pixels.size() * 3, rgb.size());
    size_t differing = 0;
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
      // libpng's reader gives colours, not indices, so each index is looked up first: index 5 is
      // palette bytes 15 to 17.
      const size_t entry_at = picture.pixels[i] * 3u;
      ASSERT_LT(entry_at + 2, picture.palette_rgb8.size());
      // Differences are summed, so a badly decoded picture gives one failure with a count instead
      // of one for each byte.
      for (int c = 0; c < 3; ++c) differing += picture.palette_rgb8[entry_at + c] != rgb[3 * i + c];
    }
    EXPECT_EQ(differing, 0u);
    ++pictures;
  }
  // Keeps the test from passing when CONTENT_ROOT holds few or no pictures and the loop has
  // compared next to nothing.
  EXPECT_GE(pictures, 10);
}

}  // namespace
}  // namespace content_tools
