// The VGA card: DAC, CRT controller, attribute controller, Input Status #1, 256 KB of video
// memory and the text memory, with display timing derived from the dot clock and the CRTC totals,
// and a beam that draws each scan line with the state in force when it passes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "emulator/core/clock.h"
#include "emulator/core/device.h"
#include "emulator/core/port_bus.h"
#include "emulator/core/timing_model.h"
#include "emulator/pc_types.h"

namespace emulator {

class VgaImpl;

class Vga : public Device {
 public:
  Vga(const Clock& clock, const TimingModel& timing);
  ~Vga() override;

  // Registers 3C0h/3C1h, 3C7h-3C9h, 3D4h/3D5h and 3DAh on the bus, in the card's 3C0h-3DFh.
  void attach(PortBus& bus);

  // The CPU's windows: A000h:0000h (the first 64 KB of video memory) and B800h:0000h (32 KB).
  uint8_t* graphics_window();
  uint8_t* text_memory();
  // All 256 KB that the mode 13h display address runs over (the window is its first 64 KB).
  uint8_t* video_memory();

  // Call before anything changes what the screen shows (a write to video or text memory, the
  // DAC or the CRTC made other than through the ports): the beam first draws up to now.
  void catch_up();
  // Before this time catch_up has nothing to do: no line to draw, no frame to end.
  int64_t quiet_until_ns() const;
  // Writes of the DAC's data port (3C9h) one after the other, all before quiet_until_ns(), as
  // that many writes through the port make them.
  void write_dac_data_run(const uint8_t* values, uint32_t count);

  // The BIOS mode set (INT 10h AH=00h, modes 13h and 03h): registers, palettes, memory cleared
  // unless the caller asks to keep it. Returns its cost in ns besides the timing model's
  // mode_set_ns (clearing memory at video memory speed): the caller charges mode_set_ns before
  // the call and the returned cost after it, and the beam restarts at the top of a new frame
  // when that cost has passed. Other modes are not supported: nothing changes and the cost is 0.
  int64_t set_mode(uint8_t mode, bool clear_memory = true);
  uint8_t mode() const;

  // INT 10h AX=1012h and AX=1017h, through the DAC as the BIOS does (cost is charged by the
  // caller).
  void write_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb);
  void read_dac_block(uint16_t first, uint16_t count, uint8_t* rgb);

  // The text cursor the BIOS keeps (row, column), drawn in text mode.
  void set_cursor(uint8_t row, uint8_t column);

  // Frames: the time of the next vertical retrace start, and the work due by now (each frame
  // that ended is handed to the sink, which also gets its trace event from the caller). The
  // next event of the card is the next retrace: the beam's drawing catches up by itself.
  int64_t next_retrace_ns() const;
  int64_t next_event_ns() const override { return next_retrace_ns(); }
  void run_until(int64_t now_ns) override;
  void set_frame_sink(std::function<void(const DisplayFrame&)> sink);
  // Whether frames are composed at all (a headless run without captures skips the pixels).
  // While off, frames still end on time but reach the sink with rgb == nullptr.
  void set_compose(bool on);
  // Whether composed frames come with their colours (rgb); see DisplayFrame.
  void set_colours(bool on);

  // Input Status #1 (3DAh) as a read of the port gives it, at the clock's time.
  static constexpr uint16_t kInputStatusPort = 0x3DA;
  uint8_t read_input_status();
  // Right after a read: reads before this time give the same value (the beam stays in the same
  // part of the same line), and nothing else about a read changes.
  int64_t input_status_steady_until_ns() const;
  // Right after a read: reads before this time give the same bits under mask (the retrace bit
  // alone holds from one retrace edge to the next).
  int64_t input_status_bits_steady_until_ns(uint8_t mask) const;

 private:
  std::unique_ptr<VgaImpl> impl_;
};

}  // namespace emulator
