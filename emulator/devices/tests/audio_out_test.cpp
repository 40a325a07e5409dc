/*
 * Checks how the audio output turns levels set at arbitrary times into 48,000 Hz samples, and how
 * it delivers them. The tests set levels at given nanoseconds, run the output to a later time and
 * compare what the sink received with values worked out from the times alone. Levels go in by
 * rising time, run_until makes the samples that are due, and flush then hands over the rest. The
 * last test does without flush, so it sees the chunks exactly as they fall due.
 */
#include "emulator/devices/audio_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace emulator {
namespace {

struct Capture {
  explicit Capture(AudioOut& audio) {
    // The lambda holds this object's address, so a Capture has to stay where it was built for as
    // long as the output may call the sink.
    audio.set_sink([this](const int16_t* s, size_t n) {
      chunks.push_back(n);
      samples.insert(samples.end(), s, s + n);
    });
  }
  std::vector<size_t> chunks;
  std::vector<int16_t> samples;
};

TEST(AudioOut, IdleOutputIsSilenceOfTheRunsLength) {
  for (int64_t run_ns : {int64_t{1000000000}, int64_t{3907314000}, int64_t{20833}}) {
    SCOPED_TRACE(::testing::Message() << "run " << run_ns << " ns");
    AudioOut audio;
    Capture out(audio);
    audio.run_until(run_ns);
    audio.flush();
    // Every output sample that starts within the run: ceil(run * 48,000 / 1e9).
    EXPECT_EQ(out.samples.size(), static_cast<size_t>((run_ns * 48000 + 999999999) / 1000000000));
    EXPECT_EQ(std::count(out.samples.begin(), out.samples.end(), 0),
              static_cast<std::ptrdiff_t>(out.samples.size()));
  }
}

// A ramp played at 1,000,000 / 153 Hz, the show's rate: each output sample is the level in force
// at its own time, so every input sample is held for its whole period.
TEST(AudioOut, HoldsEachLevelForItsPeriod) {
  constexpr int64_t kStartNs = 1234567;
  constexpr int64_t kPeriodNs = 153000;
  // 600 samples take the ramp through its 256 values twice and into a third pass, with a jump from
  // 32,512 to -32,768 at each wrap.
  constexpr int kSamples = 600;
  AudioOut audio;
  Capture out(audio);
  for (int k = 0; k < kSamples; ++k) {
    audio.set_level(kStartNs + k * kPeriodNs, static_cast<int16_t>(((k % 256) - 128) * 256));
  }
  const int64_t end_ns = kStartNs + kSamples * kPeriodNs;
  audio.set_level(end_ns, 0);
  audio.run_until(end_ns + 5000000);
  audio.flush();

  ASSERT_GT(out.samples.size(), 4000u);
  for (size_t j = 0; j < out.samples.size(); ++j) {
    const int64_t t_ns = static_cast<int64_t>(j) * 1000000000 / 48000;
    int16_t expected = 0;
    if (t_ns >= kStartNs && t_ns < end_ns) {
      const int64_t k = (t_ns - kStartNs) / kPeriodNs;
      expected = static_cast<int16_t>(((k % 256) - 128) * 256);
    }
    ASSERT_EQ(out.samples[j], expected) << "output sample " << j << " at " << t_ns << " ns";
  }
}

TEST(AudioOut, ALevelSetAtAnOutputSamplesTimeIsThatSamplesValue) {
  struct Case {
    int64_t at_ns;
    size_t first_sample_with_level;
  };
  // Output sample 3 starts at 62,500 ns; sample 1 at 20,833 ns (20,833.3 rounded down).
  const Case cases[] = {{62500, 3}, {62499, 3}, {62501, 4}, {20833, 1}, {20834, 2}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level from " << c.at_ns << " ns");
    AudioOut audio;
    Capture out(audio);
    audio.set_level(c.at_ns, 1000);
    // Ten samples start before 200,000 ns, numbers 0 to 9, so each case has samples with the
    // level.
    audio.run_until(200000);
    audio.flush();
    for (size_t j = 0; j < out.samples.size(); ++j) {
      ASSERT_EQ(out.samples[j], j < c.first_sample_with_level ? 0 : 1000) << "sample " << j;
    }
  }
}

TEST(AudioOut, HandsOverWholeChunksWhenTheyAreDue) {
  AudioOut audio;
  Capture out(audio);
  for (int chunk = 1; chunk <= 3; ++chunk) {
    // A chunk is due 1 ns after its last sample starts, because a run covers the times before its
    // end and not the end itself.
    const int64_t due_ns = audio.next_event_ns();
    audio.run_until(due_ns - 1);
    EXPECT_EQ(out.chunks.size(), static_cast<size_t>(chunk - 1)) << "just before chunk " << chunk;
    audio.run_until(due_ns);
    EXPECT_EQ(out.chunks.size(), static_cast<size_t>(chunk)) << "chunk " << chunk;
  }
  EXPECT_EQ(out.chunks, std::vector<size_t>(3, AudioOut::kChunkSamples));
  EXPECT_EQ(audio.next_event_ns(), AudioOut::sample_time_ns(4 * AudioOut::kChunkSamples - 1) + 1);
}

}  // namespace
}  // namespace emulator
