// The sound card's output through SDL audio, queued ahead of the device by a bounded amount.
#pragma once

#include <SDL2/SDL_audio.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace host {

class SdlAudio {
 public:
  // Opens the default output device for 48 kHz 16-bit mono. Without one, prints a one-line
  // warning naming the program and stays silent.
  explicit SdlAudio(const char* program_name, int64_t target_queue_ns);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Sound that comes before start() is held back.
  void queue(const int16_t* samples, size_t count);
  // Starts the device, with the target queued: the latest of the sound held back, behind
  // silence where there is less. Called as the first frame is shown, so that the sound the PC
  // makes before it (its start-up, run at full speed) does not delay all that follows.
  void start();

  // How much sound waits in the queue, while sound flows (some was queued since the last call);
  // nothing without a device or while the PC sends no sound.
  std::optional<int64_t> take_queue_level_ns();
  // Whether the device was about to run dry (a stall of the host), since the last call.
  bool take_ran_dry();

 private:
  void queue_silence(int64_t duration_ns);
  int64_t queued_ns() const;

  SDL_AudioDeviceID device_ = 0;
  int64_t target_queue_ns_ = 0;
  bool playing_ = false;
  std::vector<int16_t> held_;  // before start()
  bool sound_since_last_level_ = false;
  bool ran_dry_ = false;
};

}  // namespace host
