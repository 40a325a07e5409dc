// The sound card's output through SDL audio, queued ahead of the device by a bounded amount.
#pragma once

#include <SDL2/SDL_audio.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace host {

class SdlAudio {
 public:
  // Opens the default output device for 48 kHz 16-bit mono. Without one, prints a one-line
  // warning naming the program and stays silent.
  explicit SdlAudio(const char* program_name, int64_t target_queue_ns);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void queue(const int16_t* samples, size_t count);

  // How much sound waits in the queue, while sound flows (some was queued since the last call);
  // nothing without a device or while the PC sends no sound.
  std::optional<int64_t> take_queue_level_ns();

 private:
  void queue_silence(int64_t duration_ns);
  int64_t queued_ns() const;

  SDL_AudioDeviceID device_ = 0;
  int64_t target_queue_ns_ = 0;
  bool playing_ = false;
  bool sound_since_last_level_ = false;
};

}  // namespace host
