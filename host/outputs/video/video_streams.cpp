// The video module's streams: the encoders opened with their format's settings, the muxer's
// streams for them, and the packets written to the file.
#include "host/outputs/video/video_encoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace host {

const AVCodec* FfmpegEncoder::find_encoder(const char* name) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (codec == nullptr) {
    fail_open("cannot write " + settings_.path + ": this FFmpeg has no " + name + " encoder");
  }
  return codec;
}

AVStream* FfmpegEncoder::add_stream(AVCodecContext* context) {
  AVStream* stream = avformat_new_stream(output_, nullptr);
  if (stream == nullptr) return nullptr;
  stream->time_base = context->time_base;
  if (context->codec_type == AVMEDIA_TYPE_VIDEO) {
    stream->sample_aspect_ratio = context->sample_aspect_ratio;  // Matroska takes the stream's
    stream->avg_frame_rate = frame_rate_;
    stream->r_frame_rate = frame_rate_;
  }
  if (avcodec_parameters_from_context(stream->codecpar, context) < 0) return nullptr;
  return stream;
}

bool FfmpegEncoder::open_encoder(AVCodecContext* context, const AVCodec* codec, const char* settings) {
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

bool FfmpegEncoder::open_video() {
  const AVCodec* codec = find_encoder(format_->video_encoder);
  if (codec == nullptr) return false;
  video_ = avcodec_alloc_context3(codec);
  video_->width = width_;
  video_->height = height_;
  // Square pixels, or the native picture's, which make it 4:3 (5:6 for 320 x 200).
  video_->sample_aspect_ratio = {1, 1};
  if (settings_.height == kNativeVideoHeight) {
    av_reduce(&video_->sample_aspect_ratio.num, &video_->sample_aspect_ratio.den, 4 * height_,
              3 * width_, 1 << 16);
  }
  video_->time_base = video_time_base_;
  video_->framerate = frame_rate_;
  video_->thread_count = 0;  // as many as the cores this process may use
  video_->gop_size = 2 * frame_rate_.num / frame_rate_.den;  // a key frame every 2 s
  if (format_->lossless) {
    video_->pix_fmt = AV_PIX_FMT_BGR0;  // the frame's own 0x00RRGGBB words
    // Tagged as what it is, the sRGB of a PC's screen, for the players that read the tags.
    video_->color_range = AVCOL_RANGE_JPEG;
    video_->colorspace = AVCOL_SPC_RGB;
    video_->color_primaries = AVCOL_PRI_BT709;
    video_->color_trc = AVCOL_TRC_IEC61966_2_1;
  } else {
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->color_range = AVCOL_RANGE_MPEG;
    video_->colorspace = AVCOL_SPC_BT709;
    video_->color_primaries = AVCOL_PRI_BT709;
    video_->color_trc = AVCOL_TRC_BT709;
  }
  if (output_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const bool fast = settings_.speed == VideoSpeed::fast;
  if (!open_encoder(video_, codec, fast ? format_->fast_video_settings : format_->video_settings)) {
    return false;
  }
  video_stream_ = add_stream(video_);
  if (video_stream_ == nullptr) return fail_open("cannot write " + settings_.path);
  return true;
}

bool FfmpegEncoder::open_audio() {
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
  // Without an edit list to skip the encoder's priming, its first samples take the place of
  // as many of the PC's (silence at power-on), so that the sound keeps its time.
  if (std::strcmp(format_->muxer, "mp4") == 0) {
    audio_skip_ = audio_->initial_padding;
    audio_pts_ = audio_->initial_padding;
    audio_stream_->codecpar->initial_padding = 0;  // nothing for a player to skip
  }
  return true;
}

void FfmpegEncoder::release() {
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

void FfmpegEncoder::steady_decode_time(AVPacket* packet) {
  const int64_t tick = av_rescale_q(1, av_inv_q(frame_rate_), video_time_base_);
  // A frame behind the encoder's first, so that the grid keeps below its times.
  if (video_packets_ == 0) first_decode_time_ = packet->dts - tick;
  const int64_t grid = first_decode_time_ + video_packets_ * tick;
  ++video_packets_;
  // The encoder's own time should the grid ever overtake it (text mode is a little faster).
  packet->dts = std::min(packet->dts, grid);
}

void FfmpegEncoder::drain(AVCodecContext* context, AVStream* stream, bool last) {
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
    if (context == video_ && steady_decode_times_) steady_decode_time(packet_);
    av_packet_rescale_ts(packet_, context->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    const int written = av_interleaved_write_frame(output_, packet_);
    if (written < 0) fail_write(written);
  }
}

}  // namespace host
