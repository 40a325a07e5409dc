// Preloaded into a window run (LD_PRELOAD): how long each queued sound sample waits between
// being queued (SDL_QueueAudio, right as the emulator hands it over) and SDL taking it from the
// queue for the device. A thread reads the queue's level every 0.25 ms; when the run closes its
// audio device the probe prints on stderr
// "sound latency: N samples, median M ms, p95 P ms, max X ms" (every queued sample counted,
// the silence put in front of the sound included; samples dropped from the queue are not).
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using DeviceId = uint32_t;

namespace {

template <typename Function>
Function real(const char* name) {
  // SDL2 comes with the window module, loaded on its own (RTLD_LOCAL): after the probe in the
  // global scope there is nothing, so the function is taken from the library itself.
  void* function = dlsym(RTLD_NEXT, name);
  if (function == nullptr) {
    if (void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD)) function = dlsym(sdl, name);
  }
  return reinterpret_cast<Function>(function);
}

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Mark {
  int64_t t_ns;
  uint64_t bytes;  // queued (or taken) bytes in total at that time
};

struct ByteRange {
  uint64_t first;
  uint64_t end;
};

class Probe {
 public:
  int queue(DeviceId device, const void* data, uint32_t bytes) {
    static const auto queue_audio =
        real<int (*)(DeviceId, const void*, uint32_t)>("SDL_QueueAudio");
    std::lock_guard lock(mutex_);
    device_ = device;
    const int result = queue_audio(device, data, bytes);
    if (result == 0) {
      queued_ += bytes;
      queued_marks_.push_back(Mark{now_ns(), queued_});
    }
    start_polling();
    return result;
  }

  void clear(DeviceId device) {
    static const auto clear_audio = real<void (*)(DeviceId)>("SDL_ClearQueuedAudio");
    std::lock_guard lock(mutex_);
    const uint64_t waiting = level(device);
    clear_audio(device);
    dropped_.push_back(ByteRange{queued_ - waiting, queued_});
    taken_marks_.push_back(Mark{now_ns(), queued_});
  }

  void close(DeviceId device) {
    if (device != device_ || !polling_) return;
    stop_ = true;
    poller_.join();
    polling_ = false;
    report();
  }

 private:
  uint64_t level(DeviceId device) {
    static const auto queued_size = real<uint32_t (*)(DeviceId)>("SDL_GetQueuedAudioSize");
    return queued_size(device);
  }

  void start_polling() {
    if (polling_) return;
    polling_ = true;
    poller_ = std::thread([this] {
      while (!stop_) {
        {
          std::lock_guard lock(mutex_);
          const uint64_t taken = queued_ - level(device_);
          if (taken_marks_.empty() || taken_marks_.back().bytes != taken) {
            taken_marks_.push_back(Mark{now_ns(), taken});
          }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(250));
      }
    });
  }

  bool dropped(uint64_t byte) const {
    for (const ByteRange& range : dropped_) {
      if (byte >= range.first && byte < range.end) return true;
    }
    return false;
  }

  void report() {
    std::vector<int64_t> waits;
    size_t taken = 0;
    uint64_t from = 0;
    for (const Mark& queued : queued_marks_) {
      // Each 16-bit sample of the call: when the bytes taken in total first passed it.
      for (uint64_t byte = from; byte + 1 < queued.bytes; byte += 2) {
        while (taken < taken_marks_.size() && taken_marks_[taken].bytes <= byte) ++taken;
        if (taken == taken_marks_.size()) break;
        if (!dropped(byte)) waits.push_back(taken_marks_[taken].t_ns - queued.t_ns);
      }
      from = queued.bytes;
    }
    if (waits.empty()) return;
    std::sort(waits.begin(), waits.end());
    const auto ms = [&](double fraction) {
      return waits[std::min(waits.size() - 1, static_cast<size_t>(fraction * waits.size()))] / 1e6;
    };
    std::fprintf(stderr, "sound latency: %zu samples, median %.1f ms, p95 %.1f ms, max %.1f ms\n",
                 waits.size(), ms(0.5), ms(0.95), waits.back() / 1e6);
  }

  std::mutex mutex_;
  DeviceId device_ = 0;
  uint64_t queued_ = 0;
  std::vector<Mark> queued_marks_;
  std::vector<Mark> taken_marks_;
  std::vector<ByteRange> dropped_;  // cleared from the queue unplayed
  std::thread poller_;
  std::atomic<bool> stop_ = false;
  bool polling_ = false;
};

Probe& probe() {
  static Probe instance;
  return instance;
}

}  // namespace

extern "C" int SDL_QueueAudio(DeviceId device, const void* data, uint32_t bytes) {
  return probe().queue(device, data, bytes);
}

extern "C" void SDL_ClearQueuedAudio(DeviceId device) {
  probe().clear(device);
}

extern "C" void SDL_CloseAudioDevice(DeviceId device) {
  probe().close(device);
  static const auto close_device = real<void (*)(DeviceId)>("SDL_CloseAudioDevice");
  close_device(device);
}
