// The video module's sound: the card's samples cut into the encoder's frames.
#include "host/outputs/video/video_encoder.h"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace host {

// Sends the queue in runs of audio_frame_size_ samples; a shorter rest waits for more sound unless
// last is set. With a size of 4096 and 10,000 samples queued, two frames go out and 1,808 samples
// stay, or follow as a short third frame when last is set.
void FfmpegEncoder::flush_audio(bool last) {
  size_t done = 0;
  while (!failed_ && (audio_fifo_.size() - done >= static_cast<size_t>(audio_frame_size_) ||
                      (last && done < audio_fifo_.size()))) {
    const size_t count =
        std::min(audio_fifo_.size() - done, static_cast<size_t>(audio_frame_size_));
    send_audio(audio_fifo_.data() + done, count);
    done += count;
  }
  // One erase after the loop moves the rest to the front once, not once a frame.
  audio_fifo_.erase(audio_fifo_.begin(), audio_fifo_.begin() + static_cast<ptrdiff_t>(done));
}

void FfmpegEncoder::send_audio(const int16_t* samples, size_t count) {
  AVFrame* frame = av_frame_alloc();
  // An encoder that takes only whole frames gets the last one made up with silence.
  const bool whole_only = !(audio_->codec->capabilities &
                            (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME));
  const size_t size = whole_only ? static_cast<size_t>(audio_frame_size_) : count;
  frame->nb_samples = static_cast<int>(size);
  frame->format = audio_->sample_fmt;
  frame->sample_rate = kAudioRateHz;
  av_channel_layout_copy(&frame->ch_layout, &audio_->ch_layout);
  // The buffer is sized from the sample count, format and channel layout, so those are set first.
  int result = av_frame_get_buffer(frame, 0);
  if (result >= 0) {
    if (audio_->sample_fmt == AV_SAMPLE_FMT_S16) {
      auto* out = reinterpret_cast<int16_t*>(frame->data[0]);
      std::copy(samples, samples + count, out);
      std::fill(out + count, out + size, 0);
    } else {  // float, planar or not: one channel either way
      auto* out = reinterpret_cast<float*>(frame->data[0]);
      // Dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.0.
      for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>(samples[i]) / 32768.0f;
      std::fill(out + count, out + size, 0.0f);
    }
    frame->pts = audio_pts_;
    // Time counts in samples, padding included, so the next frame starts where this one ends.
    audio_pts_ += static_cast<int64_t>(size);
    result = avcodec_send_frame(audio_, frame);
  }
  // The encoder holds its own reference to the data, so the frame is freed on success and failure
  // alike.
  av_frame_free(&frame);
  if (result < 0) {
    fail_write(result);
    return;
  }
  drain(audio_, audio_stream_, false);
}

}  // namespace host
