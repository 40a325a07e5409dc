// The sound card's output through SDL audio, queued ahead of the device by a bounded amount.
#pragma once

#include <SDL2/SDL_audio.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace host {

class SdlAudio {
 public:
  // Opens the default output device for 48 kHz 16-bit mono, on a thread of its own: SDL's
  // search for a device can take a tenth of a second and more (ALSA waits between its tries),
  // and the picture should not wait for it. Without a device, prints a one-line warning naming
  // the program and stays silent.
  explicit SdlAudio(const char* program_name, int64_t target_queue_ns);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Sound that comes before the device plays is held back.
  void queue(const int16_t* samples, size_t count);
  // Starts the device, with the target queued: the latest of the sound held back, behind
  // silence where there is less. Called as the first frame is shown, so that the sound the PC
  // makes before it (its start-up, run at full speed) does not delay all that follows; a device
  // still being opened then starts as soon as it is open.
  void start();
  // Waits until the device is open or known to be missing (for a caller that needs the sound
  // at once).
  void wait_until_open();
  // Drops the sound queued and held, and pauses the device until the next start(): a run that
  // starts again starts with its own sound.
  void stop();

  // How much sound waits in the queue, while sound flows (some was queued since the last call);
  // nothing without a device or while the PC sends no sound.
  std::optional<int64_t> take_queue_level_ns();
  // Whether the device was about to run dry (a stall of the host), since the last call.
  bool take_ran_dry();

 private:
  void open_device(const char* program_name);
  // Whether the device is open; false while it is being opened.
  bool device_open();
  void queue_silence(int64_t duration_ns);
  int64_t queued_ns() const;

  std::thread opener_;
  std::atomic<bool> open_done_{false};
  bool start_wanted_ = false;
  SDL_AudioDeviceID device_ = 0;  // set by the opener, read once it is done
  int64_t target_queue_ns_ = 0;
  bool playing_ = false;
  std::vector<int16_t> held_;  // before start()
  bool sound_since_last_level_ = false;
  bool ran_dry_ = false;
};

}  // namespace host
