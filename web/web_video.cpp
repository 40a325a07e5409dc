// The video made in the page: the show runs on the emulated PC as fast as the page's encoders
// take its frames, with the keys of --keys and the end of --max-time, and hands each displayed
// frame to the page (web_video_frame) scaled as --video scales it, 4:3 with sharp pixels, in
// 4:2:0 BT.709 of limited range as the native lossy formats store it, shown from the emulated
// time its picture began; the sound goes to the page as the card made it. After the program's
// end the end screen is held for --video-tail, as --video holds it.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "emulator/pc.h"
#include "host/run/run_setup.h"
#include "host/outputs/video/video_progress.h"
#include "host/window/frame_changes.h"
#include "host/window/scaler.h"
#include "web/web_program.h"
#include "web/web_video.h"

// The page's side, in web/web_library.js.
extern "C" {
// A frame of the video: three planes (Y, then U and V at half size) from `planes`, to be shown
// from start_us; 1 when the page would have the run yield now.
int web_video_frame(double start_us, int width, int height, const uint8_t* planes);
void web_audio(const int16_t* samples, int count);
double web_now_ms();
void web_wait(double deadline_ms);
void web_ended(int outcome, int exit_code, const char* message, double end_ms);
void web_failed(const char* message);
}

namespace {

constexpr int kAudioRateHz = 48000;
// The worker must go on taking its encoders' output and the page's messages.
constexpr double kMaxRunWithoutYieldMs = 40;

// RGB (0x00RRGGBB) to limited-range BT.709, in 16.16 fixed point.
struct Rgb {
  int r, g, b;
};
Rgb channels(uint32_t p) {
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
          static_cast<int>(p & 0xFF)};
}
uint8_t luma(Rgb c) {
  return static_cast<uint8_t>((11966 * c.r + 40254 * c.g + 4064 * c.b + (16 << 16) + 32768) >> 16);
}
// From the sum of four pixels' channels.
uint8_t blue_difference(Rgb sum) {
  return static_cast<uint8_t>(
      (-6596 * sum.r - 22189 * sum.g + 28785 * sum.b + (512 << 16) + 131072) >> 18);
}
uint8_t red_difference(Rgb sum) {
  return static_cast<uint8_t>(
      (28785 * sum.r - 26145 * sum.g - 2640 * sum.b + (512 << 16) + 131072) >> 18);
}

class VideoRun final : public emulator::PcObserver {
 public:
  explicit VideoRun(const host::Options& options)
      : options_(options),
        width_(host::video_width_for(options.video_height)),
        height_(options.video_height),
        rgb_(static_cast<size_t>(width_) * height_),
        planes_(static_cast<size_t>(width_) * height_ * 3 / 2) {}

  void on_frame(const emulator::DisplayFrame& frame) override {
    if (frame.rgb == nullptr || (until_ns_ >= 0 && frame.t_ns >= until_ns_)) return;
    draw(frame);
    const int64_t line_dots = frame.text_mode ? host::kTextDotsPerLine : host::kGraphicsDotsPerLine;
    const int64_t clock = frame.text_mode ? options_.timing.mode03h_dot_clock_hz
                                          : options_.timing.mode13h_dot_clock_hz;
    const int64_t start_ns =
        frame.t_ns - (host::kLinesBeforeRetrace * line_dots * 1'000'000'000 + clock / 2) / clock;
    const bool yield = web_video_frame(static_cast<double>((start_ns + 500) / 1000), width_,
                                       height_, planes_.data()) != 0;
    if (yield || web_now_ms() - last_yield_ms_ > kMaxRunWithoutYieldMs) {
      web_wait(0);
      last_yield_ms_ = web_now_ms();
    }
  }

  void on_audio(const int16_t* samples, size_t count) override {
    if (until_ns_ >= 0) {
      const auto until_samples = static_cast<uint64_t>(until_ns_ / 1000 * kAudioRateHz / 1'000'000);
      if (samples_ >= until_samples) return;
      count = std::min<uint64_t>(count, until_samples - samples_);
    }
    web_audio(samples, static_cast<int>(count));
    samples_ += count;
  }

  // The end screen is held for the tail from the end of the run's sound, which is the program's
  // end.
  int64_t hold_until_ns() {
    until_ns_ = static_cast<int64_t>(samples_) * 1'000'000'000 / kAudioRateHz +
                options_.video_tail_ns;
    return until_ns_;
  }

 private:
  // The frame's picture rows (mode 13h as its 200 pixel rows unless --scanlines), scaled; only
  // the lines that changed are scaled and converted again.
  void draw(const emulator::DisplayFrame& frame) {
    const int step = frame.text_mode || options_.scanlines ? 1 : 2;
    const int rows = frame.height / step;
    const size_t width = static_cast<size_t>(frame.width);
    picture_.resize(width * rows);
    for (int y = 0; y < rows; ++y) {
      const uint32_t* line = frame.rgb + static_cast<size_t>(y) * step * width;
      std::copy(line, line + width, picture_.begin() + static_cast<ptrdiff_t>(y * width));
    }
    const bool reshaped = scaler_.configure(frame.width, rows, width_, height_);
    const bool changed = changes_.take(picture_.data(), frame.width, rows);
    if (!changed && !reshaped) return;
    const uint8_t* lines = reshaped ? nullptr : changes_.changed_lines();
    int converted_pairs = 0;
    for (const host::SharpScaler::Rows& run :
         scaler_.draw(changes_.pixels(), lines, rgb_.data(), width_)) {
      for (int pair = std::max(run.first / 2, converted_pairs); pair < (run.end + 1) / 2; ++pair) {
        convert_pair(pair);
        converted_pairs = pair + 1;
      }
    }
  }

  void convert_pair(int pair) {
    const size_t width = static_cast<size_t>(width_);
    const uint32_t* top = rgb_.data() + 2 * pair * width;
    const uint32_t* bottom = top + width;
    uint8_t* y0 = planes_.data() + 2 * pair * width;
    uint8_t* y1 = y0 + width;
    uint8_t* u = planes_.data() + width * height_ + pair * width / 2;
    uint8_t* v = u + width * height_ / 4;
    for (size_t x = 0; x < width; x += 2) {
      const Rgb a = channels(top[x]), b = channels(top[x + 1]);
      const Rgb c = channels(bottom[x]), d = channels(bottom[x + 1]);
      y0[x] = luma(a);
      y0[x + 1] = luma(b);
      y1[x] = luma(c);
      y1[x + 1] = luma(d);
      const Rgb sum{a.r + b.r + c.r + d.r, a.g + b.g + c.g + d.g, a.b + b.b + c.b + d.b};
      u[x / 2] = blue_difference(sum);
      v[x / 2] = red_difference(sum);
    }
  }

  const host::Options& options_;
  const int width_;
  const int height_;
  host::FrameChanges changes_;
  host::SharpScaler scaler_;
  std::vector<uint32_t> picture_;  // the frame's picture rows
  std::vector<uint32_t> rgb_;      // scaled
  std::vector<uint8_t> planes_;    // converted: Y, U, V
  uint64_t samples_ = 0;
  int64_t until_ns_ = -1;
  double last_yield_ms_ = 0;
};

}  // namespace

extern "C" {

// The video's size for the page's command line: width, height, and the run's expected length in
// ms (0 when not known) with 1 when that is an estimate; null when the options cannot run.
EMSCRIPTEN_KEEPALIVE const double* web_video_plan(const char* arguments) {
  static double plan[4];
  host::Options options;
  if (!web::video_options(arguments, options).empty()) return nullptr;
  const host::VideoTotal total = host::video_total(options);
  plan[0] = host::video_width_for(options.video_height);
  plan[1] = options.video_height;
  plan[2] = static_cast<double>(total.ns) / 1e6;
  plan[3] = total.estimate ? 1 : 0;
  return plan;
}

// Runs the show for its video with the options of the page's command line, to --max-time (600 s
// unless given) or the program's end and then the tail.
EMSCRIPTEN_KEEPALIVE void web_video_start(const char* arguments) {
  host::Options options;
  if (std::string error = web::video_options(arguments, options); !error.empty()) {
    return web_failed(error.c_str());
  }
  options.headless = true;  // the run's bound is the headless run's
  const machine::ProgramInfo& program = web::program();
  emulator::Pc pc(host::pc_config(options, program));
  pc.load_image(program.image, program.image_bytes, program.image_size);
  host::schedule_keys(pc, options.keys);
  pc.set_time_limit_ns(host::time_limit_ns(options));
  VideoRun run(options);
  pc.set_observer(&run);
  const emulator::RunResult result = pc.run(program.entry);
  double end_ms = static_cast<double>(result.end_ns) / 1e6;
  if (result.outcome == emulator::RunOutcome::exited && options.video_tail_ns > 0) {
    const int64_t until = run.hold_until_ns();
    if (pc.now_ns() < until) {
      pc.set_time_limit_ns(until);
      pc.run(host::wait_at_prompt);
    }
    end_ms = static_cast<double>(until) / 1e6;
  }
  pc.set_observer(nullptr);
  web_ended(static_cast<int>(result.outcome), result.exit_code, result.message.c_str(), end_ms);
}
}
