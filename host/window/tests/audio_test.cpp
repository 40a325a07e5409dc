#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/window/sdl_audio.h"

namespace host {
namespace {

TEST(WindowAudio, WithoutADeviceTheRunGoesOnInSilenceAfterOneWarning) {
  // No such driver, and ALSA on a configuration of this test's that names no device at all (no
  // card, no sound server's plugin), whatever sound the machine itself has; ALSA's library would
  // print lines of its own there.
  const std::string alsa_config = testing::TempDir() + "window_audio_no_device.conf";
  std::FILE* config = std::fopen(alsa_config.c_str(), "w");
  ASSERT_NE(config, nullptr);
  std::fclose(config);
  setenv("ALSA_CONFIG_PATH", alsa_config.c_str(), 1);
  for (const char* driver : {"no-such-driver", "alsa"}) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    testing::internal::CaptureStderr();
    bool silent = false;
    {
      SdlAudio audio("zoomshow", 30'000'000);
      const int16_t samples[480] = {};
      audio.queue(samples, 480);
      silent = !audio.take_queue_level_ns().has_value();
    }
    const std::string warning = testing::internal::GetCapturedStderr();
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_TRUE(silent) << driver;
    EXPECT_EQ(warning.rfind("zoomshow: no sound", 0), 0u) << driver << ": " << warning;
    EXPECT_EQ(warning.find('\n'), warning.size() - 1) << driver << ", one line: " << warning;
  }
  unsetenv("ALSA_CONFIG_PATH");
}

TEST(WindowAudio, SoundStartsWithTheTargetQueuedAndIsReportedOnlyWhileItFlows) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Held back until the start: a little sound goes behind silence, much loses its oldest part.
  for (const size_t held_samples : {size_t{480}, size_t{4800}}) {
    SdlAudio audio("zoomshow", 30'000'000);
    audio.wait_until_open();
    const std::vector<int16_t> samples(held_samples, 0);
    audio.queue(samples.data(), samples.size());
    EXPECT_FALSE(audio.take_queue_level_ns().has_value()) << "not started";
    audio.start();
    EXPECT_FALSE(audio.take_queue_level_ns().has_value()) << "no sound since the start";
    audio.queue(samples.data(), 480);  // 10 ms
    const auto level = audio.take_queue_level_ns();
    ASSERT_TRUE(level.has_value());
    // The 30 ms queued at the start and the 10 ms just queued, less what the device may have
    // taken already.
    EXPECT_LE(*level, 40'000'000) << held_samples << " samples held";
    EXPECT_GE(*level, 10'000'000) << held_samples << " samples held";
    EXPECT_FALSE(audio.take_queue_level_ns().has_value()) << "nothing queued since";
  }
  unsetenv("SDL_AUDIODRIVER");
}

// The first frame comes before the device is open: the sound starts once it is, with the target
// queued as at any start.
TEST(WindowAudio, AStartBeforeTheDeviceIsOpenTakesEffectOnceItIs) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudio audio("zoomshow", 30'000'000);
  const std::vector<int16_t> samples(480, 0);
  audio.queue(samples.data(), samples.size());
  audio.start();
  audio.wait_until_open();
  EXPECT_FALSE(audio.take_queue_level_ns().has_value()) << "no sound since the device opened";
  audio.queue(samples.data(), samples.size());
  const auto level = audio.take_queue_level_ns();
  ASSERT_TRUE(level.has_value()) << "the device did not start";
  EXPECT_LE(*level, 40'000'000);
  EXPECT_GE(*level, 10'000'000);
  unsetenv("SDL_AUDIODRIVER");
}

TEST(WindowAudio, SoundThatWouldWaitLongerThan50MsIsDroppedOldestFirst) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudio audio("zoomshow", 30'000'000);
  audio.wait_until_open();
  audio.start();
  // A backlog of 200 ms at once, as after a stall of the host.
  const std::vector<int16_t> samples(9600, 0);
  audio.queue(samples.data(), samples.size());
  const auto level = audio.take_queue_level_ns();
  ASSERT_TRUE(level.has_value());
  EXPECT_LE(*level, 50'000'000);
  EXPECT_GE(*level, 40'000'000);
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace host
