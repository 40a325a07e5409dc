/*
 * Round-trips synthetic frames through PNG files and checks size, pixels and whether the file came
 * out indexed. The fixture's pixel buffer backs the frame and later serves as the expected
 * picture, so make_frame must come before write, and expect_pixels compares against the frame made
 * last. The colour count given to make_frame steers the file between indexed and RGB. The last
 * test needs no fixture and checks the error for a path that cannot be written.
 */
#include "host/outputs/png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/content/formats/png_pixels.h"

namespace host {
namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  bool indexed = false;
};

// A failed read is recorded but does not end the test: the caller goes on with whatever the reader
// left in rgb.
Picture read_png(const std::string& path) {
  content_tools::PngPixels rgb;
  std::string fault;
  EXPECT_TRUE(content_tools::read_png_pixels(path, content_tools::PixelLayout::rgb, rgb, fault))
      << fault;
  return {rgb.width, rgb.height, rgb.bytes, rgb.indexed};
}

class PngRoundTrip : public ::testing::Test {
 protected:
  ~PngRoundTrip() override { std::filesystem::remove(path); }

  // A frame whose every scan line differs from its neighbour, so a wrong line choice shows.
  void make_frame(bool text_mode, int colours) {
    const int width = text_mode ? 720 : 320;
    pixels.resize(static_cast<size_t>(width) * 400);
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t n = static_cast<uint32_t>((x * 7 + y * 13) % colours);
        // Odd lines add 800000h, and the mask drops any carry past 24 bits. With 200 colours, x =
        // 1 and y = 1 give n = 20, so 14283Ch plus 800000h is 94283Ch. Even and odd lines share no
        // colour, so the whole frame holds twice the number asked for.
        pixels[y * width + x] =
            (n * 0x010203u + static_cast<uint32_t>(y & 1) * 0x800000u) & 0xFFFFFF;
      }
    }
    frame.text_mode = text_mode;
    frame.width = width;
    frame.height = 400;
    // Set after the resize, which may move the buffer.
    frame.rgb = pixels.data();
  }

  void expect_pixels(const Picture& picture, int line_step) {
    ASSERT_EQ(picture.width, frame.width);
    ASSERT_EQ(picture.height, 400 / line_step);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const uint32_t want = pixels[(y * line_step) * frame.width + x];
        const uint8_t* got = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
        const uint32_t got_rgb = (uint32_t{got[0]} << 16) | (got[1] << 8) | got[2];
        ASSERT_EQ(got_rgb, want) << "x " << x << " y " << y;
      }
    }
  }

  std::string path = (std::filesystem::temp_directory_path() /
                      ("png_writer_test_" + std::to_string(getpid()) + ".png"))
                         .string();
  std::vector<uint32_t> pixels;
  emulator::DisplayFrame frame;
};

TEST_F(PngRoundTrip, Mode13hFrameShowsEachRowByItsFirstScanLine) {
  // The rows kept are the even lines, which hold 200 colours and fit a palette; all 400 lines
  // together hold 400 and would not.
  make_frame(false, 200);
  PngWriter writer(PngPacking::small);
  ASSERT_TRUE(writer.write(path, frame, false)) << writer.error();
  const Picture picture = read_png(path);
  EXPECT_TRUE(picture.indexed);
  expect_pixels(picture, 2);
}

TEST_F(PngRoundTrip, ScanlinesKeepAllFourHundredLines) {
  make_frame(false, 100);
  PngWriter writer(PngPacking::fast);
  ASSERT_TRUE(writer.write(path, frame, true)) << writer.error();
  expect_pixels(read_png(path), 1);
}

TEST_F(PngRoundTrip, TextFrameIs720By400) {
  make_frame(true, 16);
  PngWriter writer(PngPacking::fast);
  ASSERT_TRUE(writer.write(path, frame, false)) << writer.error();
  expect_pixels(read_png(path), 1);
}

TEST_F(PngRoundTrip, ExactlyTwoHundredFiftySixColoursStayIndexed) {
  make_frame(false, 128);  // 128 values on even lines and 128 others on odd lines
  PngWriter writer(PngPacking::fast);
  ASSERT_TRUE(writer.write(path, frame, true)) << writer.error();
  const Picture picture = read_png(path);
  EXPECT_TRUE(picture.indexed);
  expect_pixels(picture, 1);
}

TEST_F(PngRoundTrip, MoreThanTwoHundredFiftySixColoursAreWrittenAsRgb) {
  make_frame(false, 300);
  PngWriter writer(PngPacking::fast);
  ASSERT_TRUE(writer.write(path, frame, true)) << writer.error();
  const Picture picture = read_png(path);
  EXPECT_FALSE(picture.indexed);
  expect_pixels(picture, 1);
}

TEST_F(PngRoundTrip, WriterIsReusableAcrossFrames) {
  PngWriter writer(PngPacking::fast);
  // The even lines alone hold 300 colours, too many for 256 palette entries. The 5-colour frame
  // then goes to the same path, and the picture read back must be wholly its own.
  make_frame(false, 300);
  ASSERT_TRUE(writer.write(path, frame, false));
  make_frame(false, 5);
  ASSERT_TRUE(writer.write(path, frame, false));
  expect_pixels(read_png(path), 2);
}

TEST(PngWriter, UnwritablePathIsAnError) {
  std::vector<uint32_t> pixels(320 * 400);
  emulator::DisplayFrame frame;
  frame.width = 320;
  frame.height = 400;
  frame.rgb = pixels.data();
  PngWriter writer(PngPacking::small);
  EXPECT_FALSE(writer.write("/nonexistent-directory/a.png", frame, false));
  EXPECT_NE(writer.error().find("/nonexistent-directory/a.png"), std::string::npos);
}

}  // namespace
}  // namespace host
