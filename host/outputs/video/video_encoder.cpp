// The video module: everything of --video that needs FFmpeg, built as a shared module of its own
// so that only a run with --video loads libavformat, libavcodec and what they bring in.
#include "host/outputs/video/video_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "host/outputs/png_writer.h"
#include "host/outputs/whole_file.h"
#include "host/window/frame_changes.h"
#include "host/window/scaler.h"

namespace host {
namespace {

// H.264 at quantiser 0 in RGB for the lossless file: a block that did not change costs next to
// nothing, which makes it 4 times as fast as FFV1 here, and smaller; a slower preset would only
// make it smaller still.
constexpr VideoFormat kFormats[] = {
    {".mp4", "mp4", "libx264", "preset=veryfast:crf=18", "aac", "b=128000", false},
    {".webm", "webm", "libvpx-vp9", "deadline=realtime:cpu-used=8:row-mt=1:crf=30:b=0",
     "libopus", "b=128000", false},
    {".mkv", "matroska", "libx264rgb", "preset=ultrafast:qp=0", "flac", "", true},
};

constexpr int kAudioRateHz = 48000;
// The beam starts a frame's picture this many lines before the retrace that ends it.
constexpr int64_t kLinesBeforeRetrace = 412;
constexpr int64_t kLinesPerFrame = 449;
constexpr int64_t kGraphicsDotsPerLine = 800;
constexpr int64_t kTextDotsPerLine = 900;
// Frames queued for the worker: enough to ride out an encoder's burst (a key frame).
constexpr size_t kMaxQueuedFrames = 8;
// Audio is handed to the worker in pieces of about this many samples (or with each frame).
constexpr size_t kAudioPieceSamples = 4800;

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string av_reason(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

bool is_directory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int64_t dots_per_line(bool text_mode) {
  return text_mode ? kTextDotsPerLine : kGraphicsDotsPerLine;
}

}  // namespace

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

int video_width_for(int height) {
  return 2 * ((2 * height + 1) / 3);
}

namespace {

// Everything that touches FFmpeg. open() and finish() run on the caller's thread while the
// worker is not running; in between only the worker encodes.
class Encoder final : public VideoEncoder {
 public:
  ~Encoder() override {
    stop_worker();
    release();
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
  }

  bool open(const VideoSettings& settings) override {
    // Every failure is told once, in the writer's own line.
    av_log_set_level(AV_LOG_QUIET);
    settings_ = settings;
    format_ = video_format_for(settings.path);
    if (format_ == nullptr) {
      return fail_open("cannot write " + settings.path + ": unknown video format (use " +
                       video_extensions() + ")");
    }
    if (is_directory(settings.path)) {
      return fail_open("cannot create " + settings.path + ": " + std::strerror(EISDIR));
    }
    width_ = video_width_for(settings.height);
    height_ = settings.height;
    const int64_t frame_dots = kGraphicsDotsPerLine * kLinesPerFrame;
    av_reduce(&frame_rate_.num, &frame_rate_.den, settings.graphics_dot_clock_hz, frame_dots,
              INT32_MAX);
    constant_ = settings.rate == VideoRate::constant;
    video_time_base_ = constant_ ? av_inv_q(frame_rate_) : AVRational{1, 1'000'000};

    temporary_ = temporary_name(settings.path);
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
    result = avformat_write_header(output_, nullptr);
    if (result < 0) return fail_open("cannot write " + settings.path + ": " + av_reason(result));
    packet_ = av_packet_alloc();
    picture_ = av_frame_alloc();
    rgb_.assign(static_cast<size_t>(width_) * height_, 0);
    worker_ = std::thread([this] { work(); });
    opened_ = true;
    return true;
  }

  bool add_frame(const emulator::DisplayFrame& frame) override {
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

  bool add_audio(const int16_t* samples, size_t count) override {
    std::lock_guard lock(mutex_);
    if (failed_) return false;
    audio_piece_.insert(audio_piece_.end(), samples, samples + count);
    if (audio_piece_.size() >= kAudioPieceSamples) push_audio_piece();
    return true;
  }

  bool finish() override {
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
    if (!failed_ && ::rename(temporary_.c_str(), settings_.path.c_str()) != 0) {
      set_error("cannot write " + settings_.path + ": " + std::strerror(errno));
    }
    if (failed_) ::unlink(temporary_.c_str());
    temporary_.clear();
    return !failed_;
  }

  uint64_t frame_count() const override { return frame_count_.load(std::memory_order_relaxed); }

  std::string error() const override {
    std::lock_guard lock(mutex_);
    return error_;
  }

 private:
  struct Job {
    // A frame, or a piece of sound when pixels is empty.
    int64_t start_ns = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    std::vector<int16_t> samples;
  };

  // Called with mutex_ held.
  void push_audio_piece() {
    Job job;
    job.samples = std::move(audio_piece_);
    audio_piece_.clear();
    jobs_.push_back(std::move(job));
    job_ready_.notify_one();
  }

  bool fail_open(const std::string& message) {
    set_error(message);
    release();
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }

  void set_error(const std::string& message) {
    std::lock_guard lock(mutex_);
    if (!failed_) error_ = message;
    failed_ = true;
    space_free_.notify_all();
  }

  void fail_write(int result) {
    set_error("cannot write " + settings_.path + ": " + av_reason(result));
  }

  const AVCodec* find_encoder(const char* name) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr) {
      fail_open("cannot write " + settings_.path + ": this FFmpeg has no " + name + " encoder");
    }
    return codec;
  }

  AVStream* add_stream(AVCodecContext* context) {
    AVStream* stream = avformat_new_stream(output_, nullptr);
    if (stream == nullptr) return nullptr;
    stream->time_base = context->time_base;
    if (context->codec_type == AVMEDIA_TYPE_VIDEO) {
      stream->avg_frame_rate = frame_rate_;
      stream->r_frame_rate = frame_rate_;
    }
    if (avcodec_parameters_from_context(stream->codecpar, context) < 0) return nullptr;
    return stream;
  }

  // Opens the encoder with the format's settings, every one of which it must know.
  bool open_encoder(AVCodecContext* context, const AVCodec* codec, const char* settings) {
    AVDictionary* options = nullptr;
    int result = av_dict_parse_string(&options, settings, "=", ":", 0);
    if (result >= 0) result = avcodec_open2(context, codec, &options);
    const AVDictionaryEntry* unknown = av_dict_get(options, "", nullptr, AV_DICT_IGNORE_SUFFIX);
    const std::string unknown_name = unknown ? unknown->key : "";
    av_dict_free(&options);
    if (result < 0) {
      return fail_open("cannot write " + settings_.path + ": " + codec->name + ": " +
                       av_reason(result));
    }
    if (!unknown_name.empty()) {
      return fail_open("cannot write " + settings_.path + ": " + codec->name + " has no setting " +
                       unknown_name);
    }
    return true;
  }

  bool open_video() {
    const AVCodec* codec = find_encoder(format_->video_encoder);
    if (codec == nullptr) return false;
    video_ = avcodec_alloc_context3(codec);
    video_->width = width_;
    video_->height = height_;
    video_->sample_aspect_ratio = {1, 1};
    video_->time_base = video_time_base_;
    video_->framerate = frame_rate_;
    video_->thread_count = 0;  // as many as the cores this process may use
    video_->gop_size = 2 * frame_rate_.num / frame_rate_.den;  // a key frame every 2 s
    if (format_->lossless) {
      video_->pix_fmt = AV_PIX_FMT_BGR0;  // the frame's own 0x00RRGGBB words
      video_->color_range = AVCOL_RANGE_JPEG;
      video_->colorspace = AVCOL_SPC_RGB;
    } else {
      video_->pix_fmt = AV_PIX_FMT_YUV420P;
      video_->color_range = AVCOL_RANGE_MPEG;
      video_->colorspace = AVCOL_SPC_BT709;
      video_->color_primaries = AVCOL_PRI_BT709;
      video_->color_trc = AVCOL_TRC_BT709;
    }
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!open_encoder(video_, codec, format_->video_settings)) return false;
    video_stream_ = add_stream(video_);
    if (video_stream_ == nullptr) return fail_open("cannot write " + settings_.path);
    if (!format_->lossless) {
      row_pair_to_yuv_ = sws_getContext(width_, 2, AV_PIX_FMT_BGR0, width_, 2,
                                        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
                                        nullptr);
      if (row_pair_to_yuv_ == nullptr) return fail_open("cannot write " + settings_.path);
      // Full-range RGB to limited-range BT.709, as the stream is tagged.
      const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
      sws_setColorspaceDetails(row_pair_to_yuv_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }
    return true;
  }

  bool open_audio() {
    const AVCodec* codec = find_encoder(format_->audio_encoder);
    if (codec == nullptr) return false;
    audio_ = avcodec_alloc_context3(codec);
    audio_->sample_rate = kAudioRateHz;
    audio_->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    audio_->time_base = {1, kAudioRateHz};
    audio_->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f) {
      if (*f == AV_SAMPLE_FMT_S16) audio_->sample_fmt = AV_SAMPLE_FMT_S16;
    }
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!open_encoder(audio_, codec, format_->audio_settings)) return false;
    audio_stream_ = add_stream(audio_);
    if (audio_stream_ == nullptr) return fail_open("cannot write " + settings_.path);
    audio_frame_size_ = audio_->frame_size > 0 ? audio_->frame_size : 4096;
    return true;
  }

  void release() {
    sws_freeContext(row_pair_to_yuv_);
    row_pair_to_yuv_ = nullptr;
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    if (output_ != nullptr) {
      if (output_->pb != nullptr) avio_closep(&output_->pb);
      avformat_free_context(output_);
      output_ = nullptr;
    }
    av_packet_free(&packet_);
    av_frame_free(&picture_);
  }

  void stop_worker() {
    {
      std::lock_guard lock(mutex_);
      finishing_ = true;
    }
    job_ready_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  void work() {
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
          audio_fifo_.insert(audio_fifo_.end(), job.samples.begin(), job.samples.end());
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

  // The frame scaled into picture_; only the lines that changed are scaled (and converted)
  // again.
  bool draw_picture(const Job& job) {
    const bool reshaped = scaler_.configure(job.width, job.height, width_, height_);
    const bool changed = changes_.take(job.pixels.data(), job.width, job.height);
    if (!changed && !reshaped && picture_->data[0] != nullptr) return true;
    if (!writable_picture()) return false;
    const uint8_t* lines = reshaped ? nullptr : changes_.changed_lines();
    if (format_->lossless) {
      scaler_.draw(changes_.pixels(), lines, reinterpret_cast<uint32_t*>(picture_->data[0]),
                   picture_->linesize[0] / 4);
      return true;
    }
    // Each pair of rows shares a row of chroma: a pair with a changed row is converted anew.
    int converted_pairs = 0;
    for (const SharpScaler::Rows& rows : scaler_.draw(changes_.pixels(), lines, rgb_.data(),
                                                      width_)) {
      for (int pair = std::max(rows.first / 2, converted_pairs); pair < (rows.end + 1) / 2;
           ++pair) {
        const uint8_t* source[1] = {
            reinterpret_cast<const uint8_t*>(rgb_.data() + static_cast<size_t>(2 * pair) * width_)};
        const int source_stride[1] = {width_ * 4};
        uint8_t* planes[3] = {
            picture_->data[0] + static_cast<ptrdiff_t>(2 * pair) * picture_->linesize[0],
            picture_->data[1] + static_cast<ptrdiff_t>(pair) * picture_->linesize[1],
            picture_->data[2] + static_cast<ptrdiff_t>(pair) * picture_->linesize[2]};
        sws_scale(row_pair_to_yuv_, source, source_stride, 0, 2, planes, picture_->linesize);
        converted_pairs = pair + 1;
      }
    }
    return true;
  }

  // picture_ with its pixels as they were, and no encoder holding it any more.
  bool writable_picture() {
    int result = 0;
    if (picture_->data[0] == nullptr) {
      picture_->format = video_->pix_fmt;
      picture_->width = width_;
      picture_->height = height_;
      result = av_frame_get_buffer(picture_, 0);
    } else {
      result = av_frame_make_writable(picture_);
    }
    if (result < 0) fail_write(result);
    return result >= 0;
  }

  void encode_picture(const Job& job) {
    if (!draw_picture(job)) return;
    if (!constant_) {
      send_picture((job.start_ns + 500) / 1000);
      return;
    }
    // The grid slot nearest the frame's time; a slot the display skipped shows the frame before.
    const __int128 frame_dots = kGraphicsDotsPerLine * kLinesPerFrame;
    const __int128 scaled = static_cast<__int128>(std::max<int64_t>(job.start_ns, 0)) *
                            settings_.graphics_dot_clock_hz;
    const __int128 unit = frame_dots * 1'000'000'000;
    const int64_t slot = static_cast<int64_t>((scaled + unit / 2) / unit);
    if (slot < next_slot_) return;  // a faster text frame that shares its slot with the one before
    while (next_slot_ < slot && sent_any_) send_picture(next_slot_);
    send_picture(slot);
  }

  // Sends the picture as it stands, for display from pts on; the previous content of
  // picture_ for a repeat.
  void send_picture(int64_t pts) {
    picture_->pts = pts;
    next_slot_ = pts + 1;
    sent_any_ = true;
    const int result = avcodec_send_frame(video_, picture_);
    if (result < 0) {
      fail_write(result);
      return;
    }
    drain(video_, video_stream_, false);
  }

  void flush_audio(bool last) {
    size_t done = 0;
    while (!failed_ && (audio_fifo_.size() - done >= static_cast<size_t>(audio_frame_size_) ||
                        (last && done < audio_fifo_.size()))) {
      const size_t count =
          std::min(audio_fifo_.size() - done, static_cast<size_t>(audio_frame_size_));
      send_audio(audio_fifo_.data() + done, count);
      done += count;
    }
    audio_fifo_.erase(audio_fifo_.begin(), audio_fifo_.begin() + static_cast<ptrdiff_t>(done));
  }

  void send_audio(const int16_t* samples, size_t count) {
    AVFrame* frame = av_frame_alloc();
    // An encoder that takes only whole frames gets the last one made up with silence.
    const bool whole_only = !(audio_->codec->capabilities &
                              (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME));
    const size_t size = whole_only ? static_cast<size_t>(audio_frame_size_) : count;
    frame->nb_samples = static_cast<int>(size);
    frame->format = audio_->sample_fmt;
    frame->sample_rate = kAudioRateHz;
    av_channel_layout_copy(&frame->ch_layout, &audio_->ch_layout);
    int result = av_frame_get_buffer(frame, 0);
    if (result >= 0) {
      if (audio_->sample_fmt == AV_SAMPLE_FMT_S16) {
        auto* out = reinterpret_cast<int16_t*>(frame->data[0]);
        std::copy(samples, samples + count, out);
        std::fill(out + count, out + size, 0);
      } else {  // float, planar or not: one channel either way
        auto* out = reinterpret_cast<float*>(frame->data[0]);
        for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>(samples[i]) / 32768.0f;
        std::fill(out + count, out + size, 0.0f);
      }
      frame->pts = audio_pts_;
      audio_pts_ += static_cast<int64_t>(size);
      result = avcodec_send_frame(audio_, frame);
    }
    av_frame_free(&frame);
    if (result < 0) {
      fail_write(result);
      return;
    }
    drain(audio_, audio_stream_, false);
  }

  // Writes the packets the encoder has ready; at the end, everything it still holds.
  void drain(AVCodecContext* context, AVStream* stream, bool last) {
    if (last) avcodec_send_frame(context, nullptr);
    while (!failed_) {
      const int result = avcodec_receive_packet(context, packet_);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      if (result < 0) {
        fail_write(result);
        return;
      }
      if (context == video_ && packet_->duration == 0) {
        packet_->duration = av_rescale_q(1, av_inv_q(frame_rate_), context->time_base);
      }
      av_packet_rescale_ts(packet_, context->time_base, stream->time_base);
      packet_->stream_index = stream->index;
      const int written = av_interleaved_write_frame(output_, packet_);
      if (written < 0) fail_write(written);
    }
  }

  VideoSettings settings_;
  const VideoFormat* format_ = nullptr;
  std::string temporary_;
  int width_ = 0;
  int height_ = 0;
  AVRational frame_rate_{0, 1};
  AVRational video_time_base_{0, 1};
  bool constant_ = false;
  bool opened_ = false;

  AVFormatContext* output_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVStream* video_stream_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  SwsContext* row_pair_to_yuv_ = nullptr;  // two rows of RGB to a row pair of 4:2:0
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

}  // namespace
}  // namespace host

// The one entry of the module, looked up by name when --video is given.
extern "C" __attribute__((visibility("default"))) host::VideoEncoder* dosshows_make_video_encoder() {
  return new host::Encoder();
}
