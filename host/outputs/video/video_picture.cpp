// The video module's picture: each frame scaled sharply to the video's size, converted to the
// encoder's pixels, and given its time.
#include "host/outputs/video/video_encoder.h"

#include <algorithm>

namespace host {

bool FfmpegEncoder::draw_picture(const Job& job) {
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

bool FfmpegEncoder::writable_picture() {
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

void FfmpegEncoder::encode_picture(const Job& job) {
  if (!draw_picture(job)) return;
  if (!constant_) {
    send_picture(av_rescale(job.start_ns, video_time_base_.den,
                            int64_t{video_time_base_.num} * 1'000'000'000));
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

void FfmpegEncoder::send_picture(int64_t pts) {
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

}  // namespace host
