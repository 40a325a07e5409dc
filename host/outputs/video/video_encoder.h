// The video module's encoder: everything of --video that touches FFmpeg, in one class whose
// parts lie in files of their own: the queue and the file's life (host/outputs/video/video_encoder.cpp), the
// streams and their packets (host/outputs/video/video_streams.cpp), the picture (host/outputs/video/video_picture.cpp) and
// the sound (host/outputs/video/video_sound.cpp). Only the module includes it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "host/outputs/video/video_writer.h"
#include "host/window/frame_changes.h"
#include "host/window/scaler.h"

namespace host {

inline constexpr int kAudioRateHz = 48000;

// What a file name's extension asks for: libavformat's muxer and libavcodec's encoders with
// their settings (as FFmpeg names them, NAME=VALUE:...).
struct VideoFormat {
  const char* extension;
  const char* muxer;
  const char* muxer_settings;
  const char* video_encoder;
  const char* video_settings;
  const char* fast_video_settings;  // for --video-speed fast
  const char* audio_encoder;
  const char* audio_settings;
  bool lossless;  // RGB as the frames are; otherwise 4:2:0
};

// The format for path by its extension (case-insensitive), or null.
const VideoFormat* video_format_for(const std::string& path);
// The extensions there are, for messages: ".mp4, .webm or .mkv".
std::string video_extensions();
// The width of a 4:3 picture of that height, even, as 4:2:0 chroma needs.

// FFmpeg's words for an error code.
std::string av_reason(int error);

// open() and finish() run on the caller's thread while the worker is not running; in between
// only the worker encodes.
class FfmpegEncoder final : public VideoEncoder {
 public:
  ~FfmpegEncoder() override;
  bool open(const VideoSettings& settings) override;
  bool add_frame(const emulator::DisplayFrame& frame) override;
  bool add_audio(const int16_t* samples, size_t count) override;
  bool finish() override;
  uint64_t frame_count() const override { return frame_count_.load(std::memory_order_relaxed); }
  std::string error() const override;

 private:
  struct Job {
    // A frame, or a piece of sound when pixels is empty.
    int64_t start_ns = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    std::vector<int16_t> samples;
  };

  // The file's life and the queue (host/outputs/video/video_encoder.cpp).
  void push_audio_piece();  // called with mutex_ held
  bool fail_open(const std::string& message);
  void set_error(const std::string& message);
  void fail_write(int result);
  void stop_worker();
  void work();

  // Streams and packets (host/outputs/video/video_streams.cpp).
  const AVCodec* find_encoder(const char* name);
  AVStream* add_stream(AVCodecContext* context);
  // Opens the encoder with the format's settings, every one of which it must know.
  bool open_encoder(AVCodecContext* context, const AVCodec* codec, const char* settings);
  bool open_video();
  bool open_audio();
  void release();
  // Writes the packets the encoder has ready; at the end, everything it still holds.
  void drain(AVCodecContext* context, AVStream* stream, bool last);
  // Decoding times one frame of the mode 13h rate apart, for a picture at the emulated times:
  // MP4 keeps the decoding times as the frames' durations, from which tools read the rate.
  void steady_decode_time(AVPacket* packet);

  // The picture (host/outputs/video/video_picture.cpp).
  // The frame scaled into picture_; only the lines that changed are scaled (and converted)
  // again.
  bool draw_picture(const Job& job);
  // picture_ with its pixels as they were, and no encoder holding it any more.
  bool writable_picture();
  void encode_picture(const Job& job);
  // Sends the picture as it stands, for display from pts on; the previous content of
  // picture_ for a repeat.
  void send_picture(int64_t pts);
  // Converts a pair of rows of rgb_ into picture_'s 4:2:0 planes.
  void convert_row_pair(int pair);

  // The sound (host/outputs/video/video_sound.cpp).
  void flush_audio(bool last);
  void send_audio(const int16_t* samples, size_t count);

  VideoSettings settings_;
  const VideoFormat* format_ = nullptr;
  std::string temporary_;
  std::string target_;  // the file renamed into place: a symbolic link's file
  int width_ = 0;
  int height_ = 0;
  AVRational frame_rate_{0, 1};
  AVRational video_time_base_{0, 1};
  bool constant_ = false;
  bool steady_decode_times_ = false;
  int64_t video_packets_ = 0;
  int64_t first_decode_time_ = 0;
  int64_t video_end_ = 0;
  bool opened_ = false;

  AVFormatContext* output_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVStream* video_stream_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* picture_ = nullptr;

  // The worker's own.
  FrameChanges changes_;
  SharpScaler scaler_;
  std::vector<uint32_t> rgb_;  // the scaled picture, for conversion to YUV
  int64_t next_slot_ = 0;
  bool sent_any_ = false;
  std::vector<int16_t> audio_fifo_;
  int audio_frame_size_ = 0;
  int64_t audio_pts_ = 0;
  size_t audio_skip_ = 0;  // the PC's first samples, in place of the encoder's priming

  std::atomic<uint64_t> frame_count_{0};
  mutable std::mutex mutex_;
  std::condition_variable job_ready_;
  std::condition_variable space_free_;
  std::deque<Job> jobs_;
  size_t queued_frames_ = 0;
  std::vector<std::vector<uint32_t>> spare_pixels_;
  std::vector<int16_t> audio_piece_;
  bool finishing_ = false;
  std::atomic<bool> failed_{false};
  std::string error_;
  std::thread worker_;
};

}  // namespace host
