/*
 * Scales frames on the CPU in two stages: a frame line is stretched to the area's width, then
 * output rows are copied from a stretched line or blended from two. configure() has to run before
 * draw(), because it builds the step tables and sizes the per-line caches that draw() indexes.
 * Within one draw, wide_line() stretches a line on first use and hands the same buffer to later
 * rows.
 */
#include "host/window/scaler.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// a and b mixed, weight 256ths of b, each 8-bit channel on its own and rounded.
uint32_t blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  // Red and blue share one multiplication: the weights add up to 256, so a channel reaches at most
  // 255 * 256 + 128 = 65408 and cannot carry into its neighbour. Blue 10 and 20 at weight 64 give
  // (1920 + 1280 + 128) >> 8 = 13.
  const uint32_t red_blue =
      (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight + 0x800080) >> 8) & 0xFF00FF;
  const uint32_t green =
      (((a & 0x00FF00) * keep + (b & 0x00FF00) * weight + 0x008000) >> 8) & 0x00FF00;
  return red_blue | green;
}

}  // namespace

bool SharpScaler::configure(int frame_width, int frame_height, int area_width, int area_height) {
  if (frame_width == frame_width_ && frame_height == frame_height_ && area_width == area_width_ &&
      area_height == area_height_) {
    return false;
  }
  frame_width_ = frame_width;
  frame_height_ = frame_height;
  area_width_ = area_width;
  area_height_ = area_height;
  const Prescale prescale =
      prescale_for(frame_width, frame_height, PictureRect{0, 0, area_width, area_height});
  columns_ = sharp_steps(frame_width, prescale.x_factor, area_width);
  rows_ = sharp_steps(frame_height, prescale.y_factor, area_height);
  // Zero turns the repeat shortcut off. With a factor of 4, a 320-pixel line repeats exactly in
  // 1280 pixels but not in 1300.
  column_repeat_ =
      frame_width > 0 && area_width == frame_width * prescale.x_factor ? prescale.x_factor : 0;
  wide_.assign(static_cast<size_t>(std::max(area_width, 0)) * std::max(frame_height, 0), 0);
  // Zero matches no draw, since draw() increments its counter before any lookup.
  widened_in_.assign(std::max(frame_height, 0), 0);
  same_as_.assign(std::max(frame_height, 0), 0);
  return true;
}

void SharpScaler::widen(const uint32_t* line, uint32_t* wide) const {
  if (column_repeat_ > 0) {
    for (int x = 0; x < frame_width_; ++x) wide = std::fill_n(wide, column_repeat_, line[x]);
    return;
  }
  for (const ScaleStep& step : columns_) {
    *wide++ = step.weight ? blend(line[step.from], line[step.to], step.weight) : line[step.from];
  }
}

const uint32_t* SharpScaler::wide_line(const uint32_t* frame, int y) {
  const size_t width = static_cast<size_t>(area_width_);
  if (widened_in_[y] != draw_count_) {
    const uint32_t* line = frame + static_cast<size_t>(frame_width_) * y;
    // The line above counts only if this draw has handled it; its entry may otherwise describe an
    // older frame.
    if (y > 0 && widened_in_[y - 1] == draw_count_ &&
        std::memcmp(line - frame_width_, line, frame_width_ * sizeof(uint32_t)) == 0) {
      same_as_[y] = same_as_[y - 1];
    } else {
      same_as_[y] = y;
      widen(line, wide_.data() + width * y);
    }
    widened_in_[y] = draw_count_;
  }
  return wide_.data() + width * same_as_[y];
}

const std::vector<SharpScaler::Rows>& SharpScaler::draw(const uint32_t* frame,
                                                        const uint8_t* changed_lines, uint32_t* out,
                                                        int out_pitch) {
  written_.clear();
  if (!frame || area_width_ <= 0 || area_height_ <= 0) return written_;
  // A new number makes all cached lines stale without clearing them.
  ++draw_count_;
  const size_t width = static_cast<size_t>(area_width_);
  for (int y = 0; y < area_height_; ++y) {
    const ScaleStep& step = rows_[y];
    if (changed_lines && !changed_lines[step.from] && !(step.weight && changed_lines[step.to])) {
      continue;
    }
    const uint32_t* first = wide_line(frame, step.from);
    const uint32_t* second = step.weight ? wide_line(frame, step.to) : first;
    uint32_t* row = out + static_cast<size_t>(out_pitch) * y;
    // Equal pointers mean equal pixels, so blending would change nothing.
    if (first == second) {
      std::copy(first, first + width, row);
    } else if (column_repeat_ > 0) {
      // Repeating pixels and blending lines commute: blend the narrower frame lines.
      const uint32_t* a = frame + static_cast<size_t>(frame_width_) * step.from;
      const uint32_t* b = frame + static_cast<size_t>(frame_width_) * step.to;
      for (int x = 0; x < frame_width_; ++x) {
        row = std::fill_n(row, column_repeat_, blend(a[x], b[x], step.weight));
      }
    } else {
      for (size_t x = 0; x < width; ++x) row[x] = blend(first[x], second[x], step.weight);
    }
    // Rows 3, 4 and 7 become the runs [3, 5) and [7, 8).
    if (!written_.empty() && written_.back().end == y) {
      written_.back().end = y + 1;
    } else {
      written_.push_back(Rows{y, y + 1});
    }
  }
  return written_;
}

}  // namespace host
