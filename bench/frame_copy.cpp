// A reference for the headless minute: a copy of the bytes of every frame of the minute (64,000
// bytes of mode 13h each), in memory, which is the least a run that shows them must do.
//   build/bench/frame_copy [FRAMES]     (default 4,205: a minute at 70.086 Hz)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::atol(argv[1]) : 4205;
  constexpr size_t kFrameBytes = 320 * 200;
  std::vector<unsigned char> video(kFrameBytes, 1), frame(kFrameBytes);
  double best_s = 0;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < frames; ++i) {
      video[static_cast<size_t>(i) % kFrameBytes] = static_cast<unsigned char>(i);
      std::memcpy(frame.data(), video.data(), kFrameBytes);
      // Kept: the copy must not be optimised away.
      asm volatile("" : : "r"(frame.data()) : "memory");
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run == 0 || s < best_s) best_s = s;
  }
  std::printf("frame copy: %ld frames of %zu bytes in %.4f s\n", frames, kFrameBytes, best_s);
  return 0;
}
