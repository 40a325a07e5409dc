#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/sdl_audio.h"

namespace host {
namespace {

TEST(WindowAudio, WithoutADeviceTheRunGoesOnInSilenceAfterOneWarning) {
  // No such driver, and ALSA (whose library prints lines of its own) where the machine has no
  // sound card; a machine with one has nothing to warn of.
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
    if (!silent && std::string(driver) == "alsa") continue;
    EXPECT_TRUE(silent) << driver;
    EXPECT_EQ(warning.rfind("zoomshow: no sound", 0), 0u) << driver << ": " << warning;
    EXPECT_EQ(warning.find('\n'), warning.size() - 1) << driver << ", one line: " << warning;
  }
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
