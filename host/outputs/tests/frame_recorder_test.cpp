#include "host/outputs/frame_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/content/formats/png_pixels.h"

namespace host {
namespace {

namespace fs = std::filesystem;

emulator::DisplayFrame frame_of(uint64_t number, const std::vector<uint32_t>& pixels) {
  emulator::DisplayFrame frame;
  frame.number = number;
  frame.width = 320;
  frame.height = 400;
  frame.rgb = pixels.data();
  return frame;
}

uint32_t colour_of(uint32_t frame, int scan_line) {
  return (frame * 0x030507u + static_cast<uint32_t>(scan_line) * 0x000103u) & 0xFFFFFF;
}

// The caller reuses its pixel buffer for the next frame at once, as the VGA does: every file
// must still hold the frame as it was handed over, each row from its own scan line (the first of
// each pair, or every line with scanlines: 400 colours, so written as RGB).
TEST(FrameRecorder, EachFileHoldsItsOwnFrame) {
  for (const bool scanlines : {false, true}) {
    const fs::path dir = fs::temp_directory_path() / ("frame_recorder_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<uint32_t> pixels(320 * 400);
    constexpr uint32_t kFrames = 40;
    {
      FrameRecorder recorder(dir.string(), scanlines);
      for (uint32_t n = 0; n < kFrames; ++n) {
        for (int y = 0; y < 400; ++y) {
          std::fill_n(pixels.begin() + y * 320, 320, colour_of(n, y));
        }
        recorder.add(frame_of(n, pixels));
      }
      ASSERT_TRUE(recorder.finish()) << recorder.error();
    }
    const int line_step = scanlines ? 1 : 2;
    for (uint32_t n = 0; n < kFrames; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "%06u.png", n);
      content_tools::PngPixels frame;
      std::string fault;
      ASSERT_TRUE(content_tools::read_png_pixels((dir / name).string(),
                                                 content_tools::PixelLayout::rgb, frame, fault))
          << name << ": " << fault;
      ASSERT_EQ(frame.width, 320);
      ASSERT_EQ(frame.height, 400 / line_step);
      const std::vector<uint8_t>& rgb = frame.bytes;
      for (size_t i = 0; i < rgb.size(); i += 3) {
        const int row = static_cast<int>(i / 3 / 320);
        ASSERT_EQ((uint32_t{rgb[i]} << 16) | (rgb[i + 1] << 8) | rgb[i + 2],
                  colour_of(n, row * line_step))
            << name << " row " << row << (scanlines ? " with scanlines" : "");
      }
    }
    fs::remove_all(dir);
  }
}

TEST(FrameRecorder, AFrameThatCannotBeWrittenIsReported) {
  std::vector<uint32_t> pixels(320 * 400);
  FrameRecorder recorder("/nonexistent-directory", false);
  recorder.add(frame_of(0, pixels));
  EXPECT_FALSE(recorder.finish());
  EXPECT_NE(recorder.error().find("/nonexistent-directory/000000.png"), std::string::npos)
      << recorder.error();
}

}  // namespace
}  // namespace host
