#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/sdl_audio.h"

namespace host {
namespace {

TEST(WindowAudio, WithoutADeviceTheRunGoesOnInSilenceAfterOneWarning) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  {
    SdlAudio audio("zoomshow", 30'000'000);
    const int16_t samples[480] = {};
    audio.queue(samples, 480);
    EXPECT_FALSE(audio.take_queue_level_ns().has_value());
  }
  const std::string warning = testing::internal::GetCapturedStderr();
  EXPECT_EQ(warning.rfind("zoomshow: no sound", 0), 0u) << warning;
  EXPECT_EQ(warning.find('\n'), warning.size() - 1) << "one line: " << warning;
  unsetenv("SDL_AUDIODRIVER");
}

TEST(WindowAudio, SoundStartsBehindASilentLeadAndIsReportedOnlyWhileItFlows) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudio audio("zoomshow", 30'000'000);
  EXPECT_FALSE(audio.take_queue_level_ns().has_value()) << "no sound sent yet";
  const int16_t samples[480] = {};  // 10 ms
  audio.queue(samples, 480);
  const auto level = audio.take_queue_level_ns();
  ASSERT_TRUE(level.has_value());
  // The lead of 30 ms and the 10 ms just queued, less what the device may have taken already.
  EXPECT_LE(*level, 40'000'000);
  EXPECT_FALSE(audio.take_queue_level_ns().has_value()) << "nothing queued since";
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace host
