#include "host/outputs/frame_recorder.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/content/formats/png_pixels.h"
#include "host/outputs/png_writer.h"
#include "host/outputs/tests/first_core.h"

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

// A frame whose name is taken by a directory cannot be written: the frames before it stay, in
// place and whole, and none after it is left, though the packers had written later ones ahead.
TEST(FrameRecorder, AFrameThatCannotBeWrittenStopsTheRecordingThereAndLeavesNoLaterFrame) {
  const fs::path dir =
      fs::temp_directory_path() / ("frame_recorder_stop_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "000003.png");
  std::vector<uint32_t> pixels(320 * 400);
  {
    FrameRecorder recorder(dir.string(), false);
    bool accepted = true;
    for (uint32_t n = 0; n < 40 && accepted; ++n) {
      for (int line = 0; line < 400; ++line) {
        std::fill_n(pixels.begin() + line * 320, 320, colour_of(n, line));
      }
      accepted = recorder.add(frame_of(n, pixels));
    }
    EXPECT_FALSE(accepted) << "the recording went on past the frame that failed";
    EXPECT_FALSE(recorder.finish());
    EXPECT_NE(recorder.error().find((dir / "000003.png").string() + ": Is a directory"),
              std::string::npos)
        << recorder.error();
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"000000.png", "000001.png", "000002.png",
                                             "000003.png"}));
  for (uint32_t n = 0; n < 3; ++n) {
    content_tools::PngPixels rgb;
    std::string fault;
    const std::string name = (dir / ("00000" + std::to_string(n) + ".png")).string();
    ASSERT_TRUE(content_tools::read_png_pixels(name, content_tools::PixelLayout::rgb, rgb, fault))
        << fault;
    EXPECT_EQ((uint32_t{rgb.bytes[0]} << 16) | (rgb.bytes[1] << 8) | rgb.bytes[2],
              colour_of(n, 0))
        << name;
  }
  fs::remove_all(dir);
}

// What a directory holds, name and size of each file, in order.
std::string listing_of(const fs::path& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files.push_back(entry.path().filename().string() + " " +
                    std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
  }
  std::sort(files.begin(), files.end());
  std::string listing;
  for (const std::string& file : files) listing += file + "\n";
  return listing;
}

// Frame n of a recording that fills a disk: every fourth is noise, which does not pack
// (375 KiB), the others one colour.
void fill_frame(uint32_t n, std::vector<uint32_t>& pixels) {
  uint32_t noise = 12345 + n;
  for (uint32_t& pixel : pixels) {
    noise = noise * 1103515245u + 12345u;
    pixel = n % 4 == 0 ? noise >> 8 : colour_of(n, 0);
  }
}

// A disk that fills up while large frames, slow to pack, alternate with small ones, which
// packers on other threads finish and write before the large one: the recording must stop where
// frames written one after another stop, with the same frames in place and none after. The disk
// holds frames 0 to 9 with no page to spare, so that frame 8 (noise) fits only while the small
// frames after it are not yet written.
TEST(FrameRecorder, OnAFullDiskPackersAheadStopAtTheFrameWhereOneAfterAnotherStops) {
  std::vector<uint32_t> pixels(320 * 400);
  size_t pages = 0;
  {
    PngWriter writer(PngPacking::fast);
    for (uint32_t n = 0; n <= 9; ++n) {
      fill_frame(n, pixels);
      pages += (writer.pack_rows(pixels.data(), 320, 400).size() + 4095) / 4096;
    }
  }
  const fs::path disk =
      fs::temp_directory_path() / ("frame_recorder_disk_" + std::to_string(getpid()));
  fs::create_directories(disk);
  const std::string size = "size=" + std::to_string(pages * 4) + "k";
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, size.c_str()) != 0) {
    const int error = errno;
    fs::remove_all(disk);
    GTEST_SKIP() << "cannot mount a small tmpfs (mounting needs root, as in CI): "
                 << std::strerror(error);
  }
  cpu_set_t all_cores;
  ASSERT_EQ(sched_getaffinity(0, sizeof all_cores, &all_cores), 0);
  const cpu_set_t one_core = first_core_of(all_cores);
  // The recorder takes as many packers as the calling thread may use cores.
  const auto record = [&](const cpu_set_t& cores, std::string& error) {
    EXPECT_EQ(sched_setaffinity(0, sizeof cores, &cores), 0);
    fs::create_directories(disk / "frames");
    {
      FrameRecorder recorder((disk / "frames").string(), true);
      for (uint32_t n = 0; n < 64; ++n) {
        fill_frame(n, pixels);
        if (!recorder.add(frame_of(n, pixels))) break;
      }
      EXPECT_FALSE(recorder.finish()) << "the disk did not fill up";
      error = recorder.error();
    }
    EXPECT_EQ(sched_setaffinity(0, sizeof all_cores, &all_cores), 0);
    const std::string listing = listing_of(disk / "frames");
    fs::remove_all(disk / "frames");
    return listing;
  };
  std::string one_error, all_error;
  const std::string one_after_another = record(one_core, one_error);
  EXPECT_NE(one_error.find("/frames/000010.png: No space left on device"), std::string::npos)
      << one_error;
  for (int run = 0; run < 5; ++run) {
    EXPECT_EQ(record(all_cores, all_error), one_after_another) << "run " << run;
    EXPECT_EQ(all_error, one_error);
  }
  ::umount2(disk.c_str(), MNT_DETACH);
  fs::remove_all(disk);
}

}  // namespace
}  // namespace host
