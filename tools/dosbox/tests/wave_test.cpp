#include "tools/dosbox/wave.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace dosbox_compare {
namespace {

// Pseudo-random levels in -100..100, the same in every run.
std::vector<float> noise(size_t count, uint32_t seed) {
  std::vector<float> out;
  for (size_t i = 0; i < count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    out.push_back(static_cast<float>(seed >> 24) * 200.0f / 255.0f - 100.0f);
  }
  return out;
}

TEST(HeldAtRate, EachSampleLastsItsPeriod) {
  EXPECT_EQ(held_at_rate({1, 2, 3}, 250e6, 8), (std::vector<float>{1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(held_at_rate({1, 2}, 1e9, 3), (std::vector<float>{1, 1, 1, 2, 2, 2}));
}

TEST(FindTemplate, FindsEachWholeCopyAndNothingInUnrelatedSound) {
  const std::vector<float> templ = noise(500, 1);
  std::vector<float> capture = noise(5000, 2);
  for (size_t at : {1000u, 3000u})
    for (size_t i = 0; i < templ.size(); ++i) capture[at + i] = templ[i] * 0.5f + 3;

  const std::vector<Hearing> heard = find_template(capture, templ, 0.4);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].position, 1000u);
  EXPECT_EQ(heard[1].position, 3000u);
  EXPECT_NEAR(heard[0].correlation, 1.0, 1e-6);

  const std::vector<float> unrelated = noise(5000, 3);
  EXPECT_TRUE(find_template(unrelated, templ, 0.4).empty());
  EXPECT_LT(best_match(unrelated, templ).correlation, 0.4);
  EXPECT_EQ(best_match(std::vector<float>(5000, 0.0f), templ).correlation, 0.0);
}

// The template as a capture that plays it rate times slower holds it, sample by sample.
std::vector<float> played(const std::vector<float>& templ, double rate, size_t count) {
  std::vector<float> out;
  for (size_t i = 0; i < count && size_t(double(i) / rate + 0.5) < templ.size(); ++i)
    out.push_back(templ[size_t(double(i) / rate + 0.5)]);
  return out;
}

// Noise held 7 samples a value (as a capture at 44.1 kHz holds a sample at 6.5 kHz), 42,000
// samples long, played 0.05 % slow: by its end it has drifted 3 values against the template,
// which no longer correlates as a whole; its windows of 2,000 samples all do.
TEST(FindPlaybacks, FollowsAPlaybackThatDriftsAndNamesOneCutShort) {
  std::vector<float> templ;
  for (float v : noise(6000, 7)) templ.insert(templ.end(), 7, v);
  std::vector<float> capture = noise(150000, 8);
  for (float& v : capture) v *= 0.05f;
  const std::vector<float> slow = played(templ, 1.0005, 50000);
  std::copy(slow.begin(), slow.end(), capture.begin() + 5000);
  // A second playback cut short after 10,000 samples by a third.
  std::copy(slow.begin(), slow.begin() + 10000, capture.begin() + 60000);
  std::copy(slow.begin(), slow.end(), capture.begin() + 70000);

  EXPECT_LT(best_match(capture, templ).correlation, 0.4);
  const std::vector<Playback> heard = find_playbacks(capture, templ, 2000, 0.4);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_TRUE(heard[0].whole);
  EXPECT_NEAR(double(heard[0].position), 5000, 2);
  EXPECT_GT(heard[0].worst, 0.8);
  EXPECT_NEAR(heard[0].rate, 1.0005, 0.0001);
  EXPECT_FALSE(heard[1].whole);
  EXPECT_NEAR(double(heard[1].position), 60000, 2);
  EXPECT_TRUE(heard[2].whole);
  EXPECT_NEAR(double(heard[2].position), 70000, 2);

  EXPECT_TRUE(find_playbacks(noise(150000, 9), templ, 2000, 0.4).empty());
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A WAV header with one fmt and one data chunk.
std::vector<uint8_t> wav(uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<uint8_t>& data) {
  auto le = [](std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
  };
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  le(out, uint32_t(36 + data.size()), 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  le(out, 16, 4);
  le(out, 1, 2);
  le(out, channels, 2);
  le(out, rate, 4);
  le(out, rate * channels * bits / 8, 4);
  le(out, channels * bits / 8, 2);
  le(out, bits, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  le(out, uint32_t(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST(ReadWave, EightBitMonoAndSixteenBitStereo) {
  const std::string path = testing::TempDir() + "/dosbox_compare_wave_test.wav";
  write_file(path, wav(1, 6500, 8, {128, 0, 255}));
  Wave wave = read_wave(path);
  EXPECT_EQ(wave.rate_hz, 6500u);
  EXPECT_EQ(wave.samples, (std::vector<float>{0, -128, 127}));

  // Left 512, right -256: their mean, at the 8-bit scale.
  write_file(path, wav(2, 44100, 16, {0x00, 0x02, 0x00, 0xFF}));
  wave = read_wave(path);
  EXPECT_EQ(wave.rate_hz, 44100u);
  EXPECT_EQ(wave.samples, (std::vector<float>{0.5f}));

  write_file(path, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '});
  EXPECT_THROW(read_wave(path), std::runtime_error);

  // A capture cut short is named with its chunk (as the content reader names it), not read in
  // part.
  std::vector<uint8_t> cut = wav(1, 6500, 8, {128, 0, 255});
  cut.pop_back();
  write_file(path, cut);
  try {
    read_wave(path);
    ADD_FAILURE() << "a cut capture was read";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), path + ": chunk \"data\" at byte 36: truncated after byte " +
                                         std::to_string(cut.size()));
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace dosbox_compare
