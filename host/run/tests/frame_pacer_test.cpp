#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/run/frame_pacer.h"

namespace host {
namespace {

// 25.175 MHz / (800 x 449): the frame period of both VGA modes, in ns.
constexpr int64_t kFrameNs = 14'268'123;
constexpr int64_t kSampleRate = 48'000;

TEST(FramePacer, WithoutSoundEveryFrameIsDueAtItsVirtualTimeWithoutDrift) {
  FramePacer pacer;
  const int64_t wall_start_ns = 5'000'000'000;
  const int64_t first_frame_ns = 123'456;
  int64_t wall_now_ns = wall_start_ns;
  // An hour of frames, the host always a little early (it slept until the deadline).
  for (int64_t n = 0; n < 70 * 3600; ++n) {
    const int64_t frame_ns = first_frame_ns + n * kFrameNs;
    const int64_t deadline = pacer.deadline_ns(frame_ns, wall_now_ns, std::nullopt);
    ASSERT_EQ(deadline, wall_start_ns + frame_ns - first_frame_ns) << "frame " << n;
    wall_now_ns = deadline + 3'000'000;  // presenting and emulating the next frame
  }
  EXPECT_EQ(pacer.restarts(), 0);
}

TEST(FramePacer, ALateFrameRestartsThePacingFromNow) {
  FramePacer pacer;
  EXPECT_EQ(pacer.deadline_ns(0, 1'000'000'000, std::nullopt), 1'000'000'000);
  // A little late: kept on schedule, so the next frames catch up.
  EXPECT_EQ(pacer.deadline_ns(kFrameNs, 1'000'000'000 + kFrameNs + 50'000'000, std::nullopt),
            1'000'000'000 + kFrameNs);
  // Stalled for a second: the backlog is dropped, the frames after it are a frame apart.
  const int64_t stalled_now_ns = 2'000'000'000 + 2 * kFrameNs;
  EXPECT_EQ(pacer.deadline_ns(2 * kFrameNs, stalled_now_ns, std::nullopt), stalled_now_ns);
  EXPECT_EQ(pacer.deadline_ns(3 * kFrameNs, stalled_now_ns, std::nullopt),
            stalled_now_ns + kFrameNs);
  EXPECT_EQ(pacer.restarts(), 1);
}

TEST(FramePacer, ARestartMakesTheNextFrameDueAtOnceWithoutCatchingUp) {
  FramePacer pacer;
  EXPECT_EQ(pacer.deadline_ns(0, 1'000'000'000, std::nullopt), 1'000'000'000);
  // 30 ms late: on its own kept on schedule; restarted, due now and the next a frame later.
  const int64_t late_now_ns = 1'000'000'000 + kFrameNs + 30'000'000;
  pacer.restart();
  EXPECT_EQ(pacer.deadline_ns(kFrameNs, late_now_ns, std::nullopt), late_now_ns);
  EXPECT_EQ(pacer.deadline_ns(2 * kFrameNs, late_now_ns, std::nullopt), late_now_ns + kFrameNs);
  EXPECT_EQ(pacer.restarts(), 1);
}

// A run with sound, simulated: the emulation queues each frame's samples, then waits for the
// frame's deadline; the audio device takes 480-sample blocks on its own clock, which runs
// device_speed times as fast as the host's.
struct SoundRun {
  int64_t max_queued_samples = 0;
  // How far the sound lags the picture: what waits in the queue and in the device's block when
  // a frame is shown.
  int64_t max_lag_samples = 0;
  int64_t underruns = 0;
  int restarts = 0;
};

SoundRun simulate_sound_run(double device_speed, int64_t seconds, PacerSettings settings = {}) {
  constexpr int64_t kBlockSamples = 480;
  const auto block_ns = static_cast<int64_t>(kBlockSamples * 1e9 / kSampleRate / device_speed);
  FramePacer pacer(settings);
  SoundRun run;
  // The sound starts with the target queued as silence, as the audio output does.
  int64_t queued_samples = settings.audio_target_ns * kSampleRate / 1'000'000'000;
  int64_t produced_samples = 0;
  int64_t wall_now_ns = 0;
  int64_t next_pull_ns = 0;
  uint32_t jitter = 12345;
  // The device drains the queue up to a wall time.
  auto drain_until = [&](int64_t until_ns) {
    while (next_pull_ns <= until_ns) {
      if (queued_samples < kBlockSamples) ++run.underruns;
      queued_samples = std::max<int64_t>(0, queued_samples - kBlockSamples);
      next_pull_ns += block_ns;
    }
  };
  const int64_t frames = seconds * 70;
  for (int64_t n = 1; n <= frames; ++n) {
    const int64_t frame_ns = n * kFrameNs;
    // The emulation of the frame: 1 to 4 ms of host time, its sound queued as it goes.
    jitter = jitter * 1103515245u + 12345u;
    wall_now_ns += 1'000'000 + (jitter >> 8) % 3'000'000;
    drain_until(wall_now_ns);
    const int64_t due_samples = frame_ns * kSampleRate / 1'000'000'000;
    queued_samples += due_samples - produced_samples;
    produced_samples = due_samples;
    run.max_queued_samples = std::max(run.max_queued_samples, queued_samples);
    const int64_t queued_ns = queued_samples * 1'000'000'000 / kSampleRate;
    const int64_t deadline = pacer.deadline_ns(frame_ns, wall_now_ns, queued_ns);
    // Sleeping wakes up to half a millisecond late.
    wall_now_ns = std::max(wall_now_ns, deadline) + (jitter >> 4) % 500'000;
    drain_until(wall_now_ns);
    run.max_lag_samples = std::max(run.max_lag_samples, queued_samples + kBlockSamples);
  }
  run.restarts = pacer.restarts();
  return run;
}

TEST(FramePacer, SoundNeitherRunsDryNorPilesUpWhateverTheDeviceClock) {
  // Sound cards and sound servers are off by well under a percent; a device that SDL drives by
  // a timer of its own (the dummy device, some remote sessions) takes its blocks late under
  // load, and so plays up to a tenth slower: the window's firm pacing follows that too.
  struct Case {
    const char* name;
    PacerSettings settings;
    std::vector<double> device_speeds;
  };
  const Case cases[] = {
      {"default", PacerSettings{}, {1.0, 0.99, 1.01, 0.995, 1.005, 0.97, 1.03}},
      {"firm", kFirmPacing, {1.0, 0.99, 1.01, 0.995, 1.005, 0.97, 1.03, 0.9, 1.05}},
  };
  for (const Case& c : cases) {
    for (double device_speed : c.device_speeds) {
      const SoundRun run = simulate_sound_run(device_speed, 20 * 60, c.settings);
      const std::string name =
          std::string(c.name) + ", device clock x" + std::to_string(device_speed);
      EXPECT_EQ(run.underruns, 0) << name;
      EXPECT_EQ(run.restarts, 0) << name;
      EXPECT_LE(run.max_lag_samples * 1000 / kSampleRate, 50) << name;
    }
  }
}

TEST(FramePacer, DefaultPacingCannotFollowADeviceATenthSlow) {
  const SoundRun run = simulate_sound_run(0.9, 60);
  EXPECT_GT(run.max_queued_samples * 1000 / kSampleRate, 50);
}

TEST(FramePacer, WithoutTheTrimADeviceClockOffByOnePercentRunsDryOrPilesUp) {
  PacerSettings untrimmed;
  untrimmed.max_trim_ns_per_frame = 0;
  const SoundRun fast = simulate_sound_run(1.01, 60, untrimmed);
  EXPECT_GT(fast.underruns, 0);
  const SoundRun slow = simulate_sound_run(0.99, 60, untrimmed);
  EXPECT_GT(slow.max_queued_samples * 1000 / kSampleRate, 50);
}


// The slowing done to follow the sound queue is counted, so that a measure of speed can leave
// it out: a queue too full slows every frame by the most a frame is trimmed.
TEST(FramePacer, CountsTheSlowingThatFollowsTheSoundQueue) {
  FramePacer pacer(PacerSettings{.audio_target_ns = 30'000'000});
  int64_t wall_now_ns = 1'000'000'000;
  int64_t deadline = 0;
  for (int n = 0; n < 100; ++n) {
    deadline = pacer.deadline_ns(n * kFrameNs, wall_now_ns, 200'000'000);
    wall_now_ns = deadline;
  }
  EXPECT_EQ(pacer.slowed_ns(), 100 * PacerSettings{}.max_trim_ns_per_frame);
  EXPECT_EQ(deadline, 1'000'000'000 + 99 * kFrameNs + pacer.slowed_ns());
  EXPECT_EQ(pacer.restarts(), 0);
}

}  // namespace
}  // namespace host
