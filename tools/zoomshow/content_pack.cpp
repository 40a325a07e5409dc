/*
 * Fills a ZoomImage from a directory of PNG pictures, a list of stamp places, a WAV sample and a
 * credits text. The palette is read first, because each later picture is compared with it before
 * its pixels are copied. The first fault ends the work with an exception, which leaves the image
 * partly filled.
 */
#include "tools/zoomshow/content_pack.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/content/file_fault.h"
#include "tools/zoomshow/content_error.h"
#include "tools/zoomshow/credits_text.h"
#include "tools/zoomshow/indexed_png.h"
#include "tools/zoomshow/wav_sample.h"

namespace zoomshow_tools {
namespace {

using zoomshow::ZoomImage;

constexpr uint32_t kSampleRateHz = 6500;
constexpr int kScreenHeight = 200;

// 8-bit colour to the DAC's 6 bits, rounded to the nearest level.
uint8_t to_dac(uint8_t value) {
  // Adding 127, half of 255, rounds to the nearest level: 2 gives 253 / 255 = 0, 3 gives 316 / 255
  // = 1, and 255 gives 63.
  return static_cast<uint8_t>((value * 63 + 127) / 255);
}

// The palette comes from palette.png; every picture must carry the same one.
struct SharedPalette {
  std::string source;
  IndexedPng png;
};

void expect_palette(const IndexedPng& png, const std::string& path, const SharedPalette& shared) {
  const std::vector<uint8_t>& here = png.palette_rgb8;
  const std::vector<uint8_t>& there = shared.png.palette_rgb8;
  if (here == there) return;
  // Stops at the end of the shorter palette, so if one is just longer, the entry named is the
  // first that the other lacks. Three bytes make an entry: a difference at byte 22 is in entry 7.
  const auto first_difference = std::mismatch(here.begin(), here.end(), there.begin(), there.end());
  const auto entry = (first_difference.first - here.begin()) / 3;
  throw ContentError(path, "palette entry " + std::to_string(entry),
                     "differs from the shared palette of " + shared.source);
}

IndexedPng read_picture(const std::string& path, int width, int height,
                        const SharedPalette& shared) {
  IndexedPng png = read_indexed_png(path, width, height);
  expect_palette(png, path, shared);
  return png;
}

void pack_palette(const SharedPalette& shared, ZoomImage& image) {
  const std::vector<uint8_t>& rgb8 = shared.png.palette_rgb8;
  // The size is tested first, so the three reads after it stay inside the vector.
  if (rgb8.size() < 3 || rgb8[0] != 0 || rgb8[1] != 0 || rgb8[2] != 0) {
    throw ContentError(shared.source, "palette entry 0", "colour 0 must be black (0, 0, 0)");
  }
  // A palette of fewer than 256 colours leaves the rest black.
  for (size_t i = 0; i < zoomshow::kPaletteBytes; ++i) {
    image.palette[i] = i < rgb8.size() ? to_dac(rgb8[i]) : 0;
  }
}

void pack_stamp_offsets(const std::string& path, ZoomImage& image) {
  std::ifstream in(path);
  if (!in) throw ContentError(path, "file", content_tools::cannot_open_fault());
  std::string line;
  int count = 0;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int x = -1;
    int y = -1;
    const std::string place = "line " + std::to_string(line_number);
    // A line holding only blanks is not empty and ends up here as a fault. Anything after the two
    // numbers is ignored.
    if (!(fields >> x >> y)) throw ContentError(path, place, "expected \"x y\"");
    // A stamp may touch the right or bottom edge: a sum equal to the screen's size passes.
    if (x < 0 || y < 0 || x + zoomshow::kStampWidth > zoomshow::kScreenWidth ||
        y + zoomshow::kStampHeight > kScreenHeight) {
      throw ContentError(
          path, place,
          "the stamp at (" + std::to_string(x) + ", " + std::to_string(y) + ") leaves the screen");
    }
    // Tested before the store, so a surplus place never writes past the offsets.
    if (count == zoomshow::kStampCount) throw ContentError(path, place, "more than five places");
    image.stamp.offsets[count++] = static_cast<uint16_t>(y * zoomshow::kScreenWidth + x);
  }
  // Only too few places can get here, as a surplus has already thrown.
  if (count != zoomshow::kStampCount) {
    throw ContentError(path, "places", std::to_string(count) + " places, expected five");
  }
}

}  // namespace

void pack(const std::string& dir, ZoomImage& image) {
  SharedPalette shared{dir + "/palette.png", {}};
  // Only its palette is used; a swatch larger than the screen is no swatch.
  shared.png =
      read_indexed_png(shared.source, zoomshow::kScreenWidth, kScreenHeight, SizeRule::at_most);
  pack_palette(shared, image);

  // Copies as many bytes as the picture has, so the size asked of read_picture must match the
  // array it goes into.
  auto copy = [](const IndexedPng& png, uint8_t* out) {
    std::memcpy(out, png.pixels.data(), png.pixels.size());
  };
  copy(read_picture(dir + "/stamp.png", zoomshow::kStampWidth, zoomshow::kStampHeight, shared),
       image.stamp.pixels);
  pack_stamp_offsets(dir + "/stamp-places.txt", image);
  copy(read_picture(dir + "/first-zoom.png", zoomshow::kFirstZoomWidth, zoomshow::kFirstZoomHeight,
                    shared),
       image.first_zoom_picture);
  copy(read_picture(dir + "/second-zoom.png", zoomshow::kSecondZoomWidth,
                    zoomshow::kSecondZoomHeight, shared),
       image.second_zoom_picture);
  copy(read_picture(dir + "/rising.png", zoomshow::kRiseWidth, zoomshow::kRiseHeight, shared),
       image.rising_picture);
  for (int f = 0; f < zoomshow::kFrameCount; ++f) {
    // File names count from 1 and the array from 0: frame1.png goes to animation_frames[0].
    const std::string path = dir + "/frame" + std::to_string(f + 1) + ".png";
    copy(read_picture(path, zoomshow::kFrameWidth, zoomshow::kFrameHeight, shared),
         image.animation_frames[f]);
  }

  const std::string sample_path = dir + "/sample.wav";
  const std::vector<uint8_t> sample = read_wav_sample(sample_path, kSampleRateHz);
  // An exact match is required, so the copy neither runs over the sample array nor leaves part of
  // it unset.
  if (sample.size() != zoomshow::kSampleBytes) {
    throw ContentError(sample_path, "chunk \"data\"",
                       std::to_string(sample.size()) + " samples, expected " +
                           std::to_string(zoomshow::kSampleBytes));
  }
  std::memcpy(image.sample, sample.data(), sample.size());

  const std::vector<uint8_t> credits = read_credits_text(dir + "/credits.txt");
  std::memcpy(image.CreditsText, credits.data(), credits.size());
}

}  // namespace zoomshow_tools
