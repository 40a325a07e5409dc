// --video: the displayed frames and the sound card's output encoded into one file with FFmpeg's
// libraries, the container and codecs chosen by the file name. The picture is scaled sharply as
// the window scales it (whole-number enlargement, then one filtered reduction) to a 4:3 picture
// of a standard height. Encoding runs on a worker thread of its own (and the encoders' threads),
// so that the run goes on while a frame is encoded. The file is written under a temporary name
// beside it and renamed when complete: a failed export leaves nothing under its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "emulator/pc.h"
#include "host/options/video_options.h"

namespace host {

struct VideoSettings {
  std::string path;
  int height = kDefaultVideoHeight;  // even, kMinVideoHeight to kMaxVideoHeight, or native
  bool scanlines = false;            // mode 13h as its 400 scan lines, as --record takes them
  VideoRate rate = VideoRate::emulated;
  VideoSpeed speed = VideoSpeed::good;
  int64_t graphics_dot_clock_hz = 25'175'000;
  int64_t text_dot_clock_hz = 28'322'000;
};

// The encoder the video module makes (host/outputs/video/video_encoder.cpp): the module links FFmpeg, the
// executables do not, so that only a run with --video loads it.
class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;  // an unfinished file is removed
  virtual bool open(const VideoSettings& settings) = 0;
  virtual bool add_frame(const emulator::DisplayFrame& frame) = 0;
  virtual bool add_audio(const int16_t* samples, size_t count) = 0;
  virtual bool finish() = 0;
  virtual uint64_t frame_count() const = 0;
  virtual std::string error() const = 0;
};

// The module's file name and its one function, with C linkage: `VideoEncoder* NAME()`.
constexpr char kVideoModuleName[] = "dosshows-video.so";
constexpr char kVideoEncoderFactory[] = "dosshows_make_video_encoder";

class VideoWriter {
 public:
  VideoWriter();
  ~VideoWriter();  // an unfinished file is removed
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Loads the video module, sets up the encoders and creates the file; false with error() set
  // when the module is missing, the format is unknown, an encoder is missing or the file cannot
  // be created.
  bool open(const VideoSettings& settings);
  // Takes a copy of the frame (waits while the encoder is too far behind). False once the
  // file has failed: encoding runs behind, so a failure shows at the next frame or sound.
  bool add_frame(const emulator::DisplayFrame& frame);
  // The sound card's output, 48,000 mono samples a second from virtual time 0; false as above.
  bool add_audio(const int16_t* samples, size_t count);
  // Encodes everything queued, ends the file and gives it its name; false with error() set
  // when anything could not be written, and then no file is left.
  bool finish();

  // Frames taken so far, for the progress line.
  uint64_t frame_count() const;
  // The first failure, in one line naming the file.
  std::string error() const;

 private:
  std::unique_ptr<VideoEncoder> encoder_;
  std::string error_;  // when the module could not be loaded
};

}  // namespace host
