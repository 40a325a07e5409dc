#include "host/sdl_audio.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <vector>

namespace host {
namespace {

constexpr int kSampleRate = 48'000;
constexpr int kDeviceBlockSamples = 480;  // 10 ms: small, so the sound stays close
// Below this the device is about to run dry (after a stall of the host): silence is put in
// first, so the gap is one clean pause instead of a crackle at every block.
constexpr int64_t kRefillBelowNs = 5'000'000;
// More than this means the device stopped taking sound; old sound is dropped so that the sound
// never lags the picture by more when the device comes back.
constexpr int64_t kDropAboveNs = 250'000'000;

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
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int64_t SdlAudio::queued_ns() const {
  return samples_to_ns(SDL_GetQueuedAudioSize(device_) / sizeof(int16_t));
}

void SdlAudio::queue_silence(int64_t duration_ns) {
  const std::vector<int16_t> silence(duration_ns * kSampleRate / 1'000'000'000, 0);
  SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(silence.size() * sizeof(int16_t)));
}

void SdlAudio::queue(const int16_t* samples, size_t count) {
  if (device_ == 0 || count == 0) return;
  int64_t queued = queued_ns();
  if (queued > kDropAboveNs) {
    SDL_ClearQueuedAudio(device_);
    queued = 0;
  }
  if (!playing_ || queued < kRefillBelowNs) queue_silence(target_queue_ns_ - queued);
  SDL_QueueAudio(device_, samples, static_cast<Uint32>(count * sizeof(int16_t)));
  if (!playing_) {
    SDL_PauseAudioDevice(device_, 0);
    playing_ = true;
  }
  sound_since_last_level_ = true;
}

std::optional<int64_t> SdlAudio::take_queue_level_ns() {
  if (device_ == 0 || !sound_since_last_level_) return std::nullopt;
  sound_since_last_level_ = false;
  return queued_ns();
}

}  // namespace host
