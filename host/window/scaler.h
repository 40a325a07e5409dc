// The sharp scaling of the PC's frames done on the CPU, for a window drawn without a GPU: the
// picture an enlarged texture filtered linearly gives (sharp_steps), computed only for the
// output rows whose frame lines changed.
#pragma once

#include <cstdint>
#include <vector>

#include "host/run/picture_geometry.h"

namespace host {

class SharpScaler {
 public:
  // Output rows [first, end).
  struct Rows {
    int first = 0;
    int end = 0;
  };

  // Sets the scaling for frames of frame_width x frame_height shown in an area of
  // area_width x area_height pixels; false when it was set so already.
  bool configure(int frame_width, int frame_height, int area_width, int area_height);

  // Scales frame (0x00RRGGBB) into out, area_width pixels a row and out_pitch pixels from one
  // row to the next: only the rows that take colour from a line flagged in changed_lines, or
  // every row when changed_lines is null. Returns the runs of rows written.
  const std::vector<Rows>& draw(const uint32_t* frame, const uint8_t* changed_lines, uint32_t* out,
                                int out_pitch);

 private:
  void widen(const uint32_t* line, uint32_t* wide) const;
  // Frame line y scaled to the area's width: scaled at most once per draw.
  const uint32_t* wide_line(const uint32_t* frame, int y);

  int frame_width_ = 0;
  int frame_height_ = 0;
  int area_width_ = 0;
  int area_height_ = 0;
  std::vector<ScaleStep> columns_;
  std::vector<ScaleStep> rows_;
  int column_repeat_ = 0;  // each frame pixel n times across, when the width is a whole multiple
  std::vector<uint32_t> wide_;  // frame lines scaled to the area's width, in this draw
  uint64_t draw_count_ = 0;
  std::vector<uint64_t> widened_in_;  // per frame line: the draw that scaled it
  // Per frame line, the line whose scaling it shares, when equal to the line before (mode 13h
  // shows every pixel row as two equal scan lines): a row between them is a copy, not a blend.
  std::vector<int> same_as_;
  std::vector<Rows> written_;
};

}  // namespace host
