// A test fixture: an emulated PC with a scrollshow image loaded, procedures run on it one at a
// time, and what they did seen in the image, video memory, the DAC and the trace.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "emulator/pc.h"
#include "emulator/core/trace_event.h"
#include "scrollshow/show_image.h"

namespace scrollshow_test {

// A small show: glyphs 10 x 9, the strip at row 60, speed 1, every effect code 0 (none), the
// script "A" and OP_RESTART; picture colours all distinct; nothing on the font sheet.
std::unique_ptr<scrollshow::ShowImage> basic_show();

// Writes a script given as bytes; the rest of the script is 0.
void set_script(scrollshow::ShowImage& image, const std::vector<uint8_t>& bytes);

class ShowPc : public emulator::PcObserver {
 public:
  explicit ShowPc(const scrollshow::ShowImage& content);

  // Runs one procedure of the program on the PC; fails the test unless it returns.
  void run(void (*procedure)());

  scrollshow::ShowImage& image();
  emulator::Pc& pc() { return *pc_; }

  // The 64 KB that the CPU sees at A000h, and the 256 DAC colours, read through the machine.
  std::vector<uint8_t> graphics_memory();
  std::vector<uint8_t> dac();

  // Events since the fixture was built or the trace was last cleared.
  const std::vector<emulator::TraceEvent>& trace() const { return trace_; }
  void clear_trace() {
    trace_.clear();
    dac_block_writes_.clear();
  }
  // The FadePalette at every INT 10h AX=1012h call, as it stood when the call was made.
  const std::vector<std::vector<uint8_t>>& dac_block_writes() const { return dac_block_writes_; }

  // The Line Compare values that the CRTC writes set, in order (bits 0-7 with bit 8 from the
  // Overflow register written after them).
  std::vector<int> line_compare_values() const;
  // Bytes sent to the DAC data port since the trace was cleared, each with the colour index
  // that the last write to 3C8h named.
  struct DacWrite {
    uint8_t index;
    std::vector<uint8_t> bytes;
  };
  std::vector<DacWrite> dac_port_writes() const;
  int count_soft_int(uint8_t vector, uint16_t ax) const;
  int count_frames() const;

  void on_trace(const emulator::TraceEvent& event) override;

 private:
  std::unique_ptr<emulator::Pc> pc_;
  std::vector<emulator::TraceEvent> trace_;
  std::vector<std::vector<uint8_t>> dac_block_writes_;
  uint32_t image_linear_ = 0;
};

// The scan codes the BIOS keyboard buffer holds, oldest first.
std::vector<uint8_t> buffered_scan_codes(emulator::Pc& pc);

}  // namespace scrollshow_test
