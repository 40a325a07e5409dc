// What the comparison needs from our run's trace (--trace with int, frame and out events, the
// ports 3D4h, 3D5h and the Sound Blaster's DSP write port 2x Ch).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dosbox_compare {

struct CrtcWrite {
  int64_t t_ns = 0;
  uint8_t index = 0;
  uint8_t value = 0;
};

struct TraceFacts {
  std::vector<int64_t> frame_ns;     // frame_ns[n]: the start of the retrace that ends frame n
  std::vector<int64_t> mode_set_ns;  // INT 10h AH=00h
  std::vector<int64_t> dac_block_write_ns;  // INT 10h AX=1012h
  std::vector<CrtcWrite> crtc_writes;       // data written to 3D5h, with the index in 3D4h
  std::vector<int64_t> dac_write_ns;        // data written to the DAC (3C9h) by the program
  // Block operations into graphics memory (the video kind): their times, in order, and the
  // mode 13h rows they reach.
  struct VideoWrite {
    int64_t t_ns = 0, end_ns = 0;
    int first_row = 0, last_row = 0;
  };
  std::vector<VideoWrite> video_writes;
  // From the Sound Blaster's time constant (DSP command 40h): how long each sample byte is held;
  // 0 when none was set.
  int64_t sample_period_ns = 0;
  // The bytes printed through INT 21h AH=09h since the last mode set.
  std::string printed_since_mode_set;
};

// Throws std::runtime_error when the file cannot be read or its frames are not numbered in order.
TraceFacts read_trace_facts(const std::string& path);

struct SplitState {
  uint16_t start_address = 0;
  uint16_t line_compare = 0x3FF;
};

// The Start Address and Line Compare the CRTC holds at t_ns: as the last mode set before it left
// them (0 and 3FFh), changed by the writes since.
SplitState split_state_at(const TraceFacts& facts, int64_t t_ns);

// The first frame whose retrace starts after t_ns (frame_ns.size() when none does).
size_t frame_after(const TraceFacts& facts, int64_t t_ns);

// The last of the 400 displayed scan lines of frame n that was being drawn while the program
// wrote to the DAC, or -1 when every write for frame n came in the blank before it: the lines
// above show some colours as they were (a tear), the lines below it the colours as written.
// Frame n is drawn from 37 lines after the retrace that ends frame n - 1 (449 lines a frame,
// the retrace from line 412).
// A write to graphics memory tears the frame the same way where it was still going on when the
// beam had passed the first line of the rows it reaches: the tear is then at the line drawn when
// it ended (at most the last line of its rows): the beam showed the rows above as they were
// in part, those below as written.
int tear_line(const TraceFacts& facts, size_t n);

}  // namespace dosbox_compare
