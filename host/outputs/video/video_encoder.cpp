// The video module: everything of --video that needs FFmpeg, built as a shared module of its own
// so that only a run with --video loads libavformat, libavcodec and what they bring in. This part
// holds the formats, the file's life from open to its name and the queue to the worker.
#include "host/outputs/video/video_encoder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include "host/outputs/png_writer.h"
#include "host/outputs/whole_file.h"

namespace host {
namespace {

// VP9 and the lossless H.264 are at their fastest already: fast is the same for them.
constexpr char kVp9Settings[] = "deadline=realtime:cpu-used=8:row-mt=1:crf=30:b=0";

// MP4 with its index first, so that playback starts before the whole file is there, and without
// edit lists, which video sites ask for: both tracks start at 0, the B-frames' reordering kept
// in negative composition offsets. H.264 at quantiser 0 in RGB for the lossless file: a block
// that did not change costs next to nothing, which makes it 4 times as fast as FFV1 here, and
// smaller; a slower preset would only make it smaller still.
constexpr VideoFormat kFormats[] = {
    {".mp4", "mp4", "movflags=+faststart+negative_cts_offsets:use_editlist=0", "libx264",
     "preset=veryfast:crf=18", "preset=ultrafast:crf=23", "aac", "b=128000", false},
    {".webm", "webm", "", "libvpx-vp9", kVp9Settings, kVp9Settings, "libopus", "b=128000", false},
    {".mkv", "matroska", "", "libx264rgb", "preset=ultrafast:qp=0", "preset=ultrafast:qp=0",
     "flac", "", true},
};

// Frames queued for the worker: enough to ride out an encoder's burst (a key frame).
constexpr size_t kMaxQueuedFrames = 8;
// Audio is handed to the worker in pieces of about this many samples (or with each frame).
constexpr size_t kAudioPieceSamples = 4800;

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool is_directory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// FFmpeg's warnings and errors on stderr as it prints them, but for the one the MP4 muxer gives
// for the edit lists left out by choice: the times are kept without them (negative composition
// offsets and the priming in place of the first samples).
void log_line(void* context, int level, const char* format, va_list arguments) {
  if (level > av_log_get_level()) return;
  static int print_prefix = 1;
  char line[1024];
  av_log_format_line2(context, level, format, arguments, line, sizeof line, &print_prefix);
  if (std::strstr(line, "Not writing any edit list") != nullptr) return;
  std::fputs(line, stderr);
}

int64_t dots_per_line(bool text_mode) {
  return text_mode ? kTextDotsPerLine : kGraphicsDotsPerLine;
}

}  // namespace

std::string av_reason(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

const VideoFormat* video_format_for(const std::string& path) {
  const std::string name = lower(path);
  for (const VideoFormat& format : kFormats) {
    const size_t length = std::strlen(format.extension);
    if (name.size() > length && name.compare(name.size() - length, length, format.extension) == 0) {
      return &format;
    }
  }
  return nullptr;
}

std::string video_extensions() {
  std::string list;
  const size_t count = std::size(kFormats);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) list += i + 1 == count ? " or " : ", ";
    list += kFormats[i].extension;
  }
  return list;
}

FfmpegEncoder::~FfmpegEncoder() {
  stop_worker();
  release();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool FfmpegEncoder::open(const VideoSettings& settings) {
  // Every failure is told once, in the writer's own line; FFmpeg's own warnings are shown, as
  // they may tell of something the file lacks.
  av_log_set_level(AV_LOG_WARNING);
  av_log_set_callback(log_line);
  settings_ = settings;
  format_ = video_format_for(settings.path);
  if (format_ == nullptr) {
    return fail_open("cannot write " + settings.path + ": unknown video format (use " +
                     video_extensions() + ")");
  }
  if (is_directory(settings.path)) {
    return fail_open("cannot create " + settings.path + ": " + std::strerror(EISDIR));
  }
  if (settings.height == kNativeVideoHeight) {
    width_ = 320;
    height_ = settings.scanlines ? 400 : 200;
  } else {
    width_ = video_width_for(settings.height);
    height_ = settings.height;
  }
  const int64_t frame_dots = kGraphicsDotsPerLine * kLinesPerFrame;
  av_reduce(&frame_rate_.num, &frame_rate_.den, settings.graphics_dot_clock_hz, frame_dots,
            INT32_MAX);
  constant_ = settings.rate == VideoRate::constant;
  // The grid's own tick at the constant rate. Otherwise MP4 keeps the times in the frame
  // rate's 1/125875 s, so that tools read the rate from them (they read a microsecond base as
  // a million frames a second); Matroska keeps milliseconds of them.
  const bool mp4 = std::strcmp(format_->muxer, "mp4") == 0;
  video_time_base_ = constant_ ? av_inv_q(frame_rate_)
                     : mp4     ? AVRational{1, frame_rate_.num}
                               : AVRational{1, 1'000'000};
  steady_decode_times_ = !constant_ && mp4;

  std::string refused;
  target_ = seekable_target(settings.path, refused);
  if (target_.empty()) return fail_open(refused);
  temporary_ = temporary_name(target_);
  int result = avformat_alloc_output_context2(&output_, nullptr, format_->muxer,
                                              temporary_.c_str());
  if (result < 0) return fail_open("cannot write " + settings.path + ": " + av_reason(result));
  // No random identifiers or version strings: the same run gives the same file.
  output_->flags |= AVFMT_FLAG_BITEXACT;
  if (!open_video() || !open_audio()) return false;
  result = avio_open(&output_->pb, temporary_.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) {
    return fail_open("cannot create " + settings.path + ": " + av_reason(result));
  }
  // Matroska keeps a cluster in memory until it is closed: a second each, so that a full disk
  // stops the run soon and an interrupted export loses little.
  av_opt_set_int(output_->priv_data, "cluster_time_limit", 1000, AV_OPT_SEARCH_CHILDREN);
  AVDictionary* muxer_options = nullptr;
  result = av_dict_parse_string(&muxer_options, format_->muxer_settings, "=", ":", 0);
  if (result >= 0) result = avformat_write_header(output_, &muxer_options);
  const AVDictionaryEntry* unknown = av_dict_get(muxer_options, "", nullptr, AV_DICT_IGNORE_SUFFIX);
  const std::string unknown_name = unknown ? unknown->key : "";
  av_dict_free(&muxer_options);
  if (result < 0) return fail_open("cannot write " + settings.path + ": " + av_reason(result));
  if (!unknown_name.empty()) {
    return fail_open("cannot write " + settings.path + ": " + format_->muxer +
                     " has no setting " + unknown_name);
  }
  packet_ = av_packet_alloc();
  picture_ = av_frame_alloc();
  rgb_.assign(static_cast<size_t>(width_) * height_, 0);
  worker_ = std::thread([this] { work(); });
  opened_ = true;
  return true;
}

bool FfmpegEncoder::add_frame(const emulator::DisplayFrame& frame) {
  if (frame.rgb == nullptr) return !failed_;
  frame_count_.fetch_add(1, std::memory_order_relaxed);
  Job job;
  {
    std::unique_lock lock(mutex_);
    space_free_.wait(lock, [this] { return queued_frames_ < kMaxQueuedFrames || failed_; });
    if (failed_) return false;
    if (!spare_pixels_.empty()) {
      job.pixels = std::move(spare_pixels_.back());
      spare_pixels_.pop_back();
    }
  }
  // Only the rows the picture shows, and outside the lock, so that the worker goes on.
  const PictureRows rows = picture_rows(frame, settings_.scanlines);
  const size_t width = static_cast<size_t>(frame.width);
  job.width = frame.width;
  job.height = rows.height;
  const int64_t line_dots = dots_per_line(frame.text_mode);
  const int64_t clock = frame.text_mode ? settings_.text_dot_clock_hz
                                        : settings_.graphics_dot_clock_hz;
  job.start_ns = frame.t_ns - (kLinesBeforeRetrace * line_dots * 1'000'000'000 + clock / 2) /
                                  clock;
  job.pixels.resize(width * rows.height);
  for (int y = 0; y < rows.height; ++y) {
    const uint32_t* line = frame.rgb + static_cast<size_t>(y) * rows.line_step * width;
    std::copy(line, line + width, job.pixels.begin() + static_cast<ptrdiff_t>(y * width));
  }
  std::lock_guard lock(mutex_);
  // The sound up to now goes first, so that the worker sees both in time order.
  if (!audio_piece_.empty()) push_audio_piece();
  jobs_.push_back(std::move(job));
  ++queued_frames_;
  job_ready_.notify_one();
  return true;
}

bool FfmpegEncoder::add_audio(const int16_t* samples, size_t count) {
  std::lock_guard lock(mutex_);
  if (failed_) return false;
  audio_piece_.insert(audio_piece_.end(), samples, samples + count);
  if (audio_piece_.size() >= kAudioPieceSamples) push_audio_piece();
  return true;
}

bool FfmpegEncoder::finish() {
  if (!opened_) return !failed_;
  opened_ = false;
  {
    std::lock_guard lock(mutex_);
    if (!audio_piece_.empty() && !failed_) push_audio_piece();
  }
  stop_worker();
  if (!failed_) {
    flush_audio(true);
    drain(video_, video_stream_, true);
    drain(audio_, audio_stream_, true);
  }
  if (!failed_) {
    const int result = av_write_trailer(output_);
    if (result < 0) fail_write(result);
  }
  if (output_ != nullptr && output_->pb != nullptr) {
    const int result = avio_closep(&output_->pb);
    if (result < 0) fail_write(result);
  }
  release();
  if (!failed_ && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    set_error("cannot write " + settings_.path + ": " + std::strerror(errno));
  }
  if (failed_) ::unlink(temporary_.c_str());
  temporary_.clear();
  return !failed_;
}

std::string FfmpegEncoder::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

// Called with mutex_ held.
void FfmpegEncoder::push_audio_piece() {
  Job job;
  job.samples = std::move(audio_piece_);
  audio_piece_.clear();
  jobs_.push_back(std::move(job));
  job_ready_.notify_one();
}

bool FfmpegEncoder::fail_open(const std::string& message) {
  set_error(message);
  release();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  return false;
}

void FfmpegEncoder::set_error(const std::string& message) {
  std::lock_guard lock(mutex_);
  if (!failed_) error_ = message;
  failed_ = true;
  space_free_.notify_all();
}

void FfmpegEncoder::fail_write(int result) {
  set_error("cannot write " + settings_.path + ": " + av_reason(result));
}

void FfmpegEncoder::stop_worker() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  job_ready_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void FfmpegEncoder::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    job_ready_.wait(lock, [this] { return !jobs_.empty() || finishing_; });
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    const bool failed = failed_;
    lock.unlock();
    if (!failed) {
      if (job.pixels.empty()) {
        const size_t skipped = std::min(audio_skip_, job.samples.size());
        audio_skip_ -= skipped;
        audio_fifo_.insert(audio_fifo_.end(), job.samples.begin() + static_cast<ptrdiff_t>(skipped),
                           job.samples.end());
        flush_audio(false);
      } else {
        encode_picture(job);
      }
    }
    lock.lock();
    if (!job.pixels.empty()) {
      --queued_frames_;
      spare_pixels_.push_back(std::move(job.pixels));
      space_free_.notify_one();
    }
  }
}

}  // namespace host

// The one entry of the module, looked up by name when --video is given.
extern "C" __attribute__((visibility("default"))) host::VideoEncoder* dosshows_make_video_encoder() {
  return new host::FfmpegEncoder();
}
