// The video module's picture: each frame scaled sharply to the video's size, converted to the
// encoder's pixels, and given its time.
#include "host/outputs/video/video_encoder.h"

#include <algorithm>

namespace host {
namespace {

// Full-range RGB to limited-range BT.709, as the stream is tagged, in fixed point of 16
// fraction bits: luma 16 to 235, chroma 16 to 240 around 128.
constexpr int kFraction = 16;
constexpr int32_t fixed(double value) {
  return static_cast<int32_t>(value * (1 << kFraction) + (value < 0 ? -0.5 : 0.5));
}
constexpr double kRed = 0.2126;
constexpr double kBlue = 0.0722;
constexpr double kGreen = 1 - kRed - kBlue;
constexpr double kLuma = 219.0 / 255;
constexpr double kChroma = 224.0 / 255;
constexpr int32_t kYr = fixed(kLuma * kRed), kYg = fixed(kLuma * kGreen), kYb = fixed(kLuma * kBlue);
constexpr int32_t kUr = fixed(-kChroma * kRed / (2 * (1 - kBlue)));
constexpr int32_t kUg = fixed(-kChroma * kGreen / (2 * (1 - kBlue)));
constexpr int32_t kUb = fixed(kChroma / 2);
constexpr int32_t kVr = fixed(kChroma / 2);
constexpr int32_t kVg = fixed(-kChroma * kGreen / (2 * (1 - kRed)));
constexpr int32_t kVb = fixed(-kChroma * kBlue / (2 * (1 - kRed)));

}  // namespace

// Two rows of the scaled picture to their two rows of luma and the row of chroma between them:
// each 2 x 2 block's chroma is that of its average colour (the four summed, divided in the
// rounding), as a conversion of the whole frame gives, not the chroma of one of its rows.
void FfmpegEncoder::convert_row_pair(int pair) {
  const uint32_t* top = rgb_.data() + static_cast<size_t>(2 * pair) * width_;
  const uint32_t* bottom = top + width_;
  uint8_t* luma_top = picture_->data[0] + static_cast<ptrdiff_t>(2 * pair) * picture_->linesize[0];
  uint8_t* luma_bottom = luma_top + picture_->linesize[0];
  uint8_t* u = picture_->data[1] + static_cast<ptrdiff_t>(pair) * picture_->linesize[1];
  uint8_t* v = picture_->data[2] + static_cast<ptrdiff_t>(pair) * picture_->linesize[2];
  constexpr int32_t kLumaBase = (16 << kFraction) + (1 << (kFraction - 1));
  constexpr int32_t kChromaBase = (128 << (kFraction + 2)) + (1 << (kFraction + 1));
  auto luma = [](uint32_t pixel) {
    const int32_t r = static_cast<int32_t>(pixel >> 16 & 0xFF);
    const int32_t g = static_cast<int32_t>(pixel >> 8 & 0xFF);
    const int32_t b = static_cast<int32_t>(pixel & 0xFF);
    return static_cast<uint8_t>((kLumaBase + kYr * r + kYg * g + kYb * b) >> kFraction);
  };
  for (int x = 0; x + 1 < width_; x += 2) {
    const uint32_t a = top[x], b = top[x + 1], c = bottom[x], d = bottom[x + 1];
    luma_top[x] = luma(a);
    luma_top[x + 1] = luma(b);
    luma_bottom[x] = luma(c);
    luma_bottom[x + 1] = luma(d);
    const int32_t r = static_cast<int32_t>((a >> 16 & 0xFF) + (b >> 16 & 0xFF) + (c >> 16 & 0xFF) +
                                           (d >> 16 & 0xFF));
    const int32_t g = static_cast<int32_t>((a >> 8 & 0xFF) + (b >> 8 & 0xFF) + (c >> 8 & 0xFF) +
                                           (d >> 8 & 0xFF));
    const int32_t bl = static_cast<int32_t>((a & 0xFF) + (b & 0xFF) + (c & 0xFF) + (d & 0xFF));
    u[x / 2] = static_cast<uint8_t>((kChromaBase + kUr * r + kUg * g + kUb * bl) >> (kFraction + 2));
    v[x / 2] = static_cast<uint8_t>((kChromaBase + kVr * r + kVg * g + kVb * bl) >> (kFraction + 2));
  }
}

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
    const int first = std::max(rows.first / 2, converted_pairs);
    const int end = (rows.end + 1) / 2;
    for (int pair = first; pair < end; ++pair) convert_row_pair(pair);
    converted_pairs = std::max(converted_pairs, end);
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
