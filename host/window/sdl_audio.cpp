#include "host/window/sdl_audio.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace host {
namespace {

constexpr int kSampleRate = 48'000;
constexpr int kDeviceBlockSamples = 480;  // 10 ms: small, so the sound stays close
// Below this the device is about to run dry (after a stall of the host): silence is put in
// first, so the gap is one clean pause instead of a crackle at every block.
constexpr int64_t kRefillBelowNs = 5'000'000;
// The most sound that waits in the queue. More comes only after a stall of the device or of
// the host, when the emulation catches up on its backlog: the oldest of it is dropped, so that
// the sound never lags the picture by more.
constexpr int64_t kMaxQueuedNs = 50'000'000;

int64_t samples_to_ns(int64_t samples) {
  return samples * 1'000'000'000 / kSampleRate;
}

void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints every step of a failed search for a device on stderr itself, eight lines where
// there is none; SDL's error in our one line says what matters. The library stays loaded, so
// SDL's use of it keeps the quiet handler.
void quieten_alsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (const auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(ignore_alsa_message);
  }
}

}  // namespace

SdlAudio::SdlAudio(const char* program_name, int64_t target_queue_ns)
    : target_queue_ns_(target_queue_ns) {
  opener_ = std::thread([this, program_name] {
    open_device(program_name);
    open_done_.store(true, std::memory_order_release);
  });
}

void SdlAudio::open_device(const char* program_name) {
  quieten_alsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "%s: no sound (%s); running in silence\n", program_name, SDL_GetError());
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kDeviceBlockSamples;
  // No changes allowed: SDL converts to whatever the device takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device_ == 0) {
    std::fprintf(stderr, "%s: no sound (%s); running in silence\n", program_name, SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

SdlAudio::~SdlAudio() {
  wait_until_open();
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::wait_until_open() {
  if (opener_.joinable()) opener_.join();
}

bool SdlAudio::device_open() {
  if (opener_.joinable()) {
    if (!open_done_.load(std::memory_order_acquire)) return false;
    opener_.join();
  }
  return device_ != 0;
}

int64_t SdlAudio::queued_ns() const {
  return samples_to_ns(SDL_GetQueuedAudioSize(device_) / sizeof(int16_t));
}

void SdlAudio::queue_silence(int64_t duration_ns) {
  const std::vector<int16_t> silence(duration_ns * kSampleRate / 1'000'000'000, 0);
  SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(silence.size() * sizeof(int16_t)));
}

void SdlAudio::queue(const int16_t* samples, size_t count) {
  if (count == 0) return;
  if (!playing_) {
    if (open_done_.load(std::memory_order_acquire) && !device_open()) return;
    held_.insert(held_.end(), samples, samples + count);
    if (start_wanted_) {
      start();
      sound_since_last_level_ = playing_;
    }
    return;
  }
  int64_t queued = queued_ns();
  if (queued < kRefillBelowNs) {
    // Enough silence that the target is queued with this sound: the pacing restarts from this
    // frame (take_ran_dry), so no backlog follows.
    const int64_t silence_ns = std::max<int64_t>(
        0, target_queue_ns_ - queued - samples_to_ns(static_cast<int64_t>(count)));
    queue_silence(silence_ns);
    queued += silence_ns;
    ran_dry_ = true;
  }
  sound_since_last_level_ = true;
  const int64_t room = std::max<int64_t>(0, (kMaxQueuedNs - queued) * kSampleRate / 1'000'000'000);
  if (static_cast<int64_t>(count) > room) {
    samples += count - room;
    count = static_cast<size_t>(room);
  }
  SDL_QueueAudio(device_, samples, static_cast<Uint32>(count * sizeof(int16_t)));
}

void SdlAudio::start() {
  if (playing_) return;
  start_wanted_ = true;
  const size_t target_samples = static_cast<size_t>(target_queue_ns_ * kSampleRate / 1'000'000'000);
  if (held_.size() > target_samples) {
    held_.erase(held_.begin(), held_.end() - static_cast<std::ptrdiff_t>(target_samples));
  }
  if (!device_open()) return;
  queue_silence(target_queue_ns_ - samples_to_ns(static_cast<int64_t>(held_.size())));
  SDL_QueueAudio(device_, held_.data(), static_cast<Uint32>(held_.size() * sizeof(int16_t)));
  held_ = {};
  SDL_PauseAudioDevice(device_, 0);
  playing_ = true;
}

void SdlAudio::stop() {
  held_.clear();
  sound_since_last_level_ = false;
  ran_dry_ = false;
  start_wanted_ = false;  // the next run's first frame starts the sound again
  if (!playing_) return;  // nothing queued (and the device may still be opening)
  SDL_PauseAudioDevice(device_, 1);
  SDL_ClearQueuedAudio(device_);
  playing_ = false;
}

std::optional<int64_t> SdlAudio::take_queue_level_ns() {
  if (!playing_ || !sound_since_last_level_) return std::nullopt;
  sound_since_last_level_ = false;
  return queued_ns();
}

bool SdlAudio::take_ran_dry() {
  const bool ran_dry = ran_dry_;
  ran_dry_ = false;
  return ran_dry;
}

}  // namespace host
