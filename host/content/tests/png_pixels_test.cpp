// PNG files of several colour types, written by libpng's own writer, read back as the pixels a
// comparison or an import works on; and the files that cannot be read, refused with a reason.
#include "host/content/formats/png_pixels.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace content_tools {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 3;
constexpr int kHeight = 2;

// The process number in the name keeps two runs at the same time from writing over each other's
// file.
std::string temp_file(const std::string& name) {
  return (fs::path(testing::TempDir()) / (std::to_string(getpid()) + "_" + name)).string();
}

// Writes pixels of the given libpng format (colour map formats take the map's colours).
void write_png(const std::string& path, png_uint_32 format, const std::vector<uint8_t>& pixels,
               const std::vector<uint8_t>& colour_map = {}) {
  // The braces zero the whole struct, which libpng's simplified interface requires: its opaque
  // pointer must be null before the first call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = format;
  // Three bytes make a colour, so a map of 9 bytes has 3 entries. Without a map this is 0.
  image.colormap_entries = static_cast<png_uint_32>(colour_map.size() / 3);
  // The first 0 asks for no conversion to eight bits, and the second is the row stride, where 0
  // means rows packed without gaps. ASSERT needs a function returning void, so a failure ends this
  // helper and not the test that called it.
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0,
                                      colour_map.empty() ? nullptr : colour_map.data()))
      << image.message;
}

struct ReadCase {
  const char* name;
  png_uint_32 format;
  std::vector<uint8_t> stored;
  std::vector<uint8_t> colour_map;
  PixelLayout layout;
  std::vector<uint8_t> expected;
  // Tells what the file held, not what was asked for: the palette picture is read as RGB and still
  // counts as indexed.
  bool indexed;
};

TEST(PngPixels, EveryColourTypeIsReadAsItsColours) {
  const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255,  // top row
                                    10, 20, 30, 40, 50, 60, 1, 2, 3};
  const std::vector<uint8_t> grey = {0, 17, 34, 128, 200, 255};
  // Two pixels are not opaque, with alpha 128 and 7. Their colours must come back unchanged,
  // neither multiplied by alpha nor blended with a background.
  const std::vector<uint8_t> rgba = {255, 0,  0,  255, 0,  255, 0,  128, 0, 0, 255, 0,
                                     10,  20, 30, 255, 40, 50,  60, 255, 1, 2, 3,   7};
  std::vector<uint8_t> rgb_opaque;
  std::vector<uint8_t> grey_as_rgb;
  // RGB has no alpha, so each pixel read as RGBA is expected to be opaque, with 255 as its fourth
  // byte.
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb_opaque.insert(rgb_opaque.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
  }
  for (uint8_t g : grey) grey_as_rgb.insert(grey_as_rgb.end(), {g, g, g});
  const std::vector<uint8_t> map = {9, 8, 7, 200, 100, 50, 0, 0, 0};
  const std::vector<uint8_t> indices = {0, 1, 2, 2, 1, 0};
  std::vector<uint8_t> mapped;
  // The expected colours are looked up by hand: index 1 takes bytes 3 to 5 of the map, 200 100 50.
  for (uint8_t i : indices) {
    mapped.insert(mapped.end(), {map[3 * i], map[3 * i + 1], map[3 * i + 2]});
  }
  const ReadCase cases[] = {
      {"RGB as RGB", PNG_FORMAT_RGB, rgb, {}, PixelLayout::rgb, rgb, false},
      {"RGB as RGBA", PNG_FORMAT_RGB, rgb, {}, PixelLayout::rgba, rgb_opaque, false},
      {"RGBA as RGBA", PNG_FORMAT_RGBA, rgba, {}, PixelLayout::rgba, rgba, false},
      {"grey as RGB", PNG_FORMAT_GRAY, grey, {}, PixelLayout::rgb, grey_as_rgb, false},
      {"palette as RGB", PNG_FORMAT_RGB_COLORMAP, indices, map, PixelLayout::rgb, mapped, true},
  };
  const std::string path = temp_file("png_pixels.png");
  for (const ReadCase& c : cases) {
    // The cases share one path, and each write replaces the file of the case before.
    write_png(path, c.format, c.stored, c.colour_map);
    PngPixels picture;
    std::string fault;
    ASSERT_TRUE(read_png_pixels(path, c.layout, picture, fault)) << c.name << ": " << fault;
    EXPECT_EQ(picture.width, kWidth) << c.name;
    EXPECT_EQ(picture.height, kHeight) << c.name;
    EXPECT_EQ(picture.indexed, c.indexed) << c.name;
    EXPECT_EQ(picture.bytes, c.expected) << c.name;
  }
  fs::remove(path);
}

TEST(PngPixels, AFileThatIsNoWholePngIsRefusedWithTheReason) {
  const std::string path = temp_file("png_pixels_bad.png");
  write_png(path, PNG_FORMAT_RGB, std::vector<uint8_t>(kWidth * kHeight * 3, 99));
  std::string whole;
  {
    std::ifstream in(path, std::ios::binary);
    // An empty pair of braces is the end-of-stream iterator, so the file is taken whole, zero
    // bytes included.
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct BadCase {
    const char* name;
    std::string bytes;  // nothing is written for a missing file
  };
  // The last 20 bytes are IEND with 12, the CRC of the image data with 4, and the last 4 bytes of
  // that data. The cut file thus has a good start and fails near its end.
  const BadCase cases[] = {
      {"missing", ""},
      {"text", "these are not the bytes of a picture\n"},
      {"cut in its pixels", whole.substr(0, whole.size() - 20)},
  };
  for (const BadCase& c : cases) {
    // The whole PNG written above is still at this path when the loop starts. Without the removal,
    // the missing case would read it and succeed.
    fs::remove(path);
    if (!c.bytes.empty()) std::ofstream(path, std::ios::binary) << c.bytes;
    PngPixels picture;
    std::string fault;
    EXPECT_FALSE(read_png_pixels(path, PixelLayout::rgb, picture, fault)) << c.name;
    // A reason must be given, but its wording is left open.
    EXPECT_FALSE(fault.empty()) << c.name;
    // A refused file must leave no pixels behind, even when it breaks off after some could have
    // been read.
    EXPECT_TRUE(picture.bytes.empty()) << c.name;
  }
  fs::remove(path);
}

}  // namespace
}  // namespace content_tools
