#include "host/outputs/wav_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace host {
namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST(WavWriter, HeaderSizesArePatchedAtCloseAndSamplesAreLittleEndian) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("wav_writer_test_" + std::to_string(getpid()));
  std::vector<int16_t> samples;
  for (int i = 0; i < 5000; ++i) samples.push_back(static_cast<int16_t>(i * 13 - 32768));
  samples.push_back(-1);
  {
    WavWriter writer;
    ASSERT_TRUE(writer.open(path.string()));
    writer.write(samples.data(), 3000);  // in two calls, as the sound arrives
    writer.write(samples.data() + 3000, samples.size() - 3000);
    ASSERT_TRUE(writer.close());
  }
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  std::filesystem::remove(path);

  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  ASSERT_EQ(bytes.size(), 44 + data_bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(le32(bytes, 4), 36 + data_bytes);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le32(bytes, 16), 16u);     // fmt chunk size
  EXPECT_EQ(le16(bytes, 20), 1u);      // PCM
  EXPECT_EQ(le16(bytes, 22), 1u);      // mono
  EXPECT_EQ(le32(bytes, 24), 48000u);  // sample rate
  EXPECT_EQ(le32(bytes, 28), 96000u);  // byte rate
  EXPECT_EQ(le16(bytes, 32), 2u);      // block align
  EXPECT_EQ(le16(bytes, 34), 16u);     // bits per sample
  EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
  EXPECT_EQ(le32(bytes, 40), data_bytes);
  for (size_t i = 0; i < samples.size(); ++i) {
    ASSERT_EQ(static_cast<int16_t>(le16(bytes, 44 + 2 * i)), samples[i]) << i;
  }
}

TEST(WavWriter, EmptyStreamIsAValidFile) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("wav_writer_empty_" + std::to_string(getpid()));
  {
    WavWriter writer;
    ASSERT_TRUE(writer.open(path.string()));
  }  // closed by the destructor
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  std::filesystem::remove(path);
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(le32(bytes, 4), 36u);
  EXPECT_EQ(le32(bytes, 40), 0u);
}

TEST(WavWriter, FailuresNameTheFileAndTheSystemsReason) {
  WavWriter missing;
  EXPECT_FALSE(missing.open("/nonexistent-directory/a.wav"));
  EXPECT_EQ(missing.error(),
            "cannot create /nonexistent-directory/a.wav: No such file or directory");

  WavWriter full;
  ASSERT_TRUE(full.open("/dev/full"));  // the header waits in the buffer
  const std::vector<int16_t> samples(48000, 1);
  full.write(samples.data(), samples.size());
  full.write(samples.data(), samples.size());  // dropped after the first failure: same message
  EXPECT_FALSE(full.close());
  EXPECT_EQ(full.error(), "cannot write /dev/full: No space left on device");
}

// A stream longer than a WAV file can hold keeps what fits, a header that gives it, and says
// why the rest is missing; the run stops on it (status 6). Tried with a smaller bound than
// 32-bit sizes give, to need no gigabytes.
TEST(WavWriter, AStreamPastWhatAWavHoldsEndsItWithAReason) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("wav_writer_full_" + std::to_string(::getpid()) + ".wav");
  WavWriter writer(1000);
  ASSERT_TRUE(writer.open(path.string()));
  const std::vector<int16_t> samples(600, 7);
  EXPECT_TRUE(writer.write(samples.data(), samples.size()));
  EXPECT_FALSE(writer.write(samples.data(), samples.size()));
  EXPECT_FALSE(writer.write(samples.data(), samples.size()));
  EXPECT_FALSE(writer.close());
  EXPECT_EQ(writer.error(), "cannot write " + path.string() +
                                ": a WAV file holds at most 1000 samples (0.021 s; its sizes are "
                                "32 bits), which the sound has passed");
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  std::filesystem::remove(path);
  ASSERT_EQ(bytes.size(), 44u + 2000u);
  EXPECT_EQ(le32(bytes, 40), 2000u);
}

// What a second signal does before it ends the process (host/run/stop_signals.cpp): the open
// WAV's header gets the whole samples that reached the file, where it would say 0.
TEST(WavWriter, TheHeaderCanBeCompletedAtOnceFromASignal) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("wav_writer_signal_" + std::to_string(::getpid()) + ".wav");
  WavWriter writer;
  ASSERT_TRUE(writer.open(path.string()));
  const std::vector<int16_t> samples(48000, 3);  // more than a block: in the file
  ASSERT_TRUE(writer.write(samples.data(), samples.size()));
  complete_wav_header_now();
  std::vector<uint8_t> bytes;
  {
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), {});
  }
  ASSERT_GT(bytes.size(), 44u);
  EXPECT_EQ(le32(bytes, 40), bytes.size() - 44);
  EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
  EXPECT_TRUE(writer.close());
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace host
