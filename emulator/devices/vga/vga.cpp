// The card as a whole: the port handlers, the mode sets, and the beam that draws each scan line
// with the state in force when it passes and hands each finished frame on at its retrace.
#include "emulator/devices/vga/vga.h"

#include <algorithm>
#include <cstring>

#include "emulator/core/zeroed_memory.h"
#include "emulator/devices/vga/render/vga_render.h"
#include "emulator/devices/vga/vga_attribute.h"
#include "emulator/devices/vga/vga_crtc.h"
#include "emulator/devices/vga/vga_dac.h"
#include "emulator/devices/vga/vga_palettes.h"
#include "emulator/devices/vga/vga_timing.h"

namespace emulator {
namespace {

constexpr uint8_t kGraphicsMode = 0x13;
constexpr uint8_t kTextMode = 0x03;
constexpr int kGraphicsWindowBytes = 64 * 1024;
constexpr int kTextColumns = 80;
constexpr int kEgaColours = 64;
constexpr uint8_t kBlankCharacter = 0x20;
constexpr uint8_t kDefaultTextAttribute = 0x07;

// Input Status #1 bits.
constexpr uint8_t kDisplayDisabled = 0x01;  // not drawing: blanking, horizontal or vertical
constexpr uint8_t kVerticalRetrace = 0x08;

// Ports.
constexpr uint16_t kFirstPort = 0x3C0;
constexpr uint16_t kLastPort = 0x3DF;
constexpr uint16_t kAttributeAddressData = 0x3C0;
constexpr uint16_t kAttributeDataRead = 0x3C1;
constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
constexpr uint16_t kInputStatus1 = Vga::kInputStatusPort;

}  // namespace

class VgaImpl {
 public:
  VgaImpl(const Clock& clock, const TimingModel& timing) : clock_(clock), timing_model_(timing) {
    load_mode(kTextMode, clock_.now_ns(),
              true);  // power-on: the BIOS sets text mode, DAC 64-255 zero
  }

  // The card decodes 3C0h-3DFh; the registers not built read FFh and take no writes. They
  // change what the beam draws, never when a frame ends, so their accesses leave the PC's
  // schedule alone.
  void attach(PortBus& bus) {
    constexpr Reschedule never = Reschedule::never;
    bus.map(kFirstPort, kLastPort, this, nullptr, nullptr, never);
    bus.map(kAttributeAddressData, kAttributeAddressData, this, &read_attribute_index,
            &write_attribute, never);
    bus.map(kAttributeDataRead, kAttributeDataRead, this, &read_attribute_data, nullptr, never);
    bus.map(kDacReadIndex, kDacReadIndex, this, &read_dac_state, &write_dac_read_index, never);
    bus.map(kDacWriteIndex, kDacWriteIndex, this, &read_dac_write_index, &write_dac_write_index,
            never);
    bus.map(kDacData, kDacData, this, &read_dac_data, &write_dac_data, never);
    bus.map(kCrtcIndex, kCrtcIndex, this, &read_crtc_index, &write_crtc_index, never);
    bus.map(kCrtcData, kCrtcData, this, &read_crtc_data, &write_crtc_data, never);
    bus.map(kInputStatus1, kInputStatus1, this, &read_input_status_port, nullptr, never);
  }

  uint8_t* video_memory() { return video_memory_; }
  uint8_t* text_memory() { return text_memory_; }
  uint8_t mode() const { return mode_; }

  int64_t set_mode(uint8_t mode, bool clear_memory) {
    if (mode != kGraphicsMode && mode != kTextMode) return 0;
    catch_up();
    // The BIOS clears 64 KB through the window: in mode 13h its planar writes reach all four
    // planes (256 KB) at once; in text mode it is the 32 KB at B800h.
    const int64_t cleared_bytes = mode == kGraphicsMode ? kGraphicsWindowBytes : kTextMemoryBytes;
    const int64_t clear_ns =
        clear_memory ? cleared_bytes * timing_model_.vram_write_ns_per_byte : 0;
    load_mode(mode, clock_.now_ns() + clear_ns, clear_memory);
    return clear_ns;
  }

  void write_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb) {
    catch_up();
    before_dac_change();
    dac_set_write_index(dac_, static_cast<uint8_t>(first));
    for (int i = 0; i < count * 3; ++i) dac_write_data(dac_, rgb[i]);
  }

  void read_dac_block(uint16_t first, uint16_t count, uint8_t* rgb) {
    dac_set_read_index(dac_, static_cast<uint8_t>(first));
    for (int i = 0; i < count * 3; ++i) rgb[i] = dac_read_data(dac_);
  }

  void set_cursor(uint8_t row, uint8_t column) {
    catch_up();
    const uint16_t location = static_cast<uint16_t>(row * kTextColumns + column);
    crtc_.reg(CrtcRegister::cursor_location_high) = static_cast<uint8_t>(location >> 8);
    crtc_.reg(CrtcRegister::cursor_location_low) = static_cast<uint8_t>(location);
  }

  int64_t next_retrace_ns() const { return retrace_ns_; }
  void set_frame_sink(std::function<void(const DisplayFrame&)> sink) { sink_ = std::move(sink); }

  // Turned on in mid-frame, the lines the beam has passed are drawn with the state as it is.
  void set_compose(bool on) {
    catch_up();
    compose_ = on;
    schedule_next_line();
  }

  // Without colours, a frame drawn with one palette is handed over as colour numbers and that
  // palette; one whose palette changed while it was drawn gets its colours as well.
  void set_colours(bool on) {
    catch_up();
    colours_ = on;
    if (drawn_lines_ == 0) {
      frame_in_colour_ = on;
    } else if (on) {
      colour_lines_drawn();
    }
  }

  // The lines drawn so far keep the colours they were drawn in: as colours, from now on for
  // the rest of the frame.
  void before_dac_change() {
    if (drawn_lines_ == 0 || !compose_) return;
    palette_steady_ = false;
    colour_lines_drawn();
  }

  void colour_lines_drawn() {
    if (frame_in_colour_) return;
    colour_scan_line(dac_, frame_colours_, drawn_lines_ * frame_width(), frame_rgb_);
    frame_in_colour_ = true;
  }

  void catch_up() {
    const int64_t now_ns = clock_.now_ns();
    if (now_ns >= next_work_ns_) advance_to(now_ns);
  }
  int64_t quiet_until_ns() const { return next_work_ns_; }

  // Writes of the data port, one after the other, that come before the beam's next line: the
  // beam is caught up once, and the colours drawn so far are kept once.
  void write_dac_data_run(const uint8_t* values, uint32_t count) {
    catch_up();
    before_dac_change();
    dac_write_data_run(dac_, values, count);
  }

  // Draws every scan line whose start the beam has passed and ends every frame whose retrace
  // has begun. Cheap when nothing is due.
  void advance_to(int64_t now_ns) {
    if (now_ns < next_work_ns_) return;
    while (now_ns >= retrace_ns_) {
      draw_lines_until(VgaTiming::kLinesShown);
      end_frame();
    }
    if (compose_ && now_ns >= timing_.origin_ns) {
      const BeamPosition beam = vga_beam_at(timing_, now_ns);
      if (beam.frame == frame_) draw_lines_until(std::min(beam.line + 1, VgaTiming::kLinesShown));
    }
    schedule_next_line();
  }

  uint8_t read_input_status() {
    attribute_reset_flip_flop(attribute_);
    const int64_t now_ns = clock_.now_ns();
    if (now_ns < status_.line_start_ns || now_ns >= status_.line_end_ns) refresh_status(now_ns);
    return now_ns >= status_.blank_ns ? status_.bits_in_blank : status_.bits_in_display;
  }
  int64_t input_status_steady_until_ns() const {
    return clock_.now_ns() >= status_.blank_ns ? status_.line_end_ns : status_.blank_ns;
  }
  int64_t input_status_bits_steady_until_ns(uint8_t mask) const {
    if ((mask & kDisplayDisabled) != 0 || !status_.on_line) return input_status_steady_until_ns();
    if ((mask & kVerticalRetrace) == 0) return INT64_MAX;  // no other bit is ever set
    constexpr int kRetraceEndLine = VgaTiming::kRetraceStartLine + VgaTiming::kRetraceLines;
    const int line = status_.line;
    const int edge = line < VgaTiming::kRetraceStartLine ? VgaTiming::kRetraceStartLine
                     : line < kRetraceEndLine
                         ? kRetraceEndLine
                         : VgaTiming::kLinesPerFrame + VgaTiming::kRetraceStartLine;
    return line_start_ns_ahead(edge - line);
  }

 private:
  // Input Status #1 over the line the beam was last seen on.
  struct StatusCache {
    int64_t line_start_ns = 0;
    int64_t line_end_ns = 0;
    int64_t blank_ns = 0;  // horizontal blanking starts
    uint8_t bits_in_display = 0;
    uint8_t bits_in_blank = 0;
    // The line, and where its times come from: the dots since the origin times 1e9, as
    // quotient and remainder by the dot clock, so the next line follows by addition alone.
    bool on_line = false;
    int line = 0;
    int64_t start_quotient = 0;
    int64_t start_remainder = 0;
    int64_t line_quotient = 0;  // one line's dots times 1e9, divided likewise
    int64_t line_remainder = 0;
    int64_t shown_quotient = 0;  // the shown dots of a line times 1e9
    int64_t shown_remainder = 0;
  };

  static VgaImpl& self(void* device) { return *static_cast<VgaImpl*>(device); }

  static uint8_t read_attribute_index(void* device, uint16_t) {
    return attribute_read_index(self(device).attribute_);
  }
  static void write_attribute(void* device, uint16_t, uint8_t value) {
    VgaImpl& vga = self(device);
    if (vga.attribute_.flip_flop == AttributeFlipFlop::data) vga.catch_up();
    attribute_write(vga.attribute_, value);
  }
  static uint8_t read_attribute_data(void* device, uint16_t) {
    return attribute_read_data(self(device).attribute_);
  }
  static uint8_t read_dac_state(void* device, uint16_t) { return dac_state(self(device).dac_); }
  static void write_dac_read_index(void* device, uint16_t, uint8_t value) {
    dac_set_read_index(self(device).dac_, value);
  }
  static uint8_t read_dac_write_index(void* device, uint16_t) {
    return self(device).dac_.write_index;
  }
  static void write_dac_write_index(void* device, uint16_t, uint8_t value) {
    dac_set_write_index(self(device).dac_, value);
  }
  static uint8_t read_dac_data(void* device, uint16_t) { return dac_read_data(self(device).dac_); }
  static void write_dac_data(void* device, uint16_t, uint8_t value) {
    VgaImpl& vga = self(device);
    vga.catch_up();
    vga.before_dac_change();
    dac_write_data(vga.dac_, value);
  }
  static uint8_t read_crtc_index(void* device, uint16_t) { return self(device).crtc_.index; }
  static void write_crtc_index(void* device, uint16_t, uint8_t value) {
    self(device).crtc_.index = value;
  }
  static uint8_t read_crtc_data(void* device, uint16_t) {
    return crtc_read_data(self(device).crtc_);
  }
  static void write_crtc_data(void* device, uint16_t, uint8_t value) {
    VgaImpl& vga = self(device);
    vga.catch_up();
    crtc_write_data(vga.crtc_, value);
  }
  static uint8_t read_input_status_port(void* device, uint16_t) {
    return self(device).read_input_status();
  }

  void load_mode(uint8_t mode, int64_t origin_ns, bool clear_memory) {
    mode_ = mode;
    crtc_load_mode_defaults(crtc_, mode);
    attribute_load_mode_defaults(attribute_, mode);
    if (mode == kGraphicsMode) {
      if (clear_memory) video_memory_block_.clear();
      dac_load(dac_, 0, VgaDac::kColours, kMode13hDefaultPalette);
      timing_.dot_clock_hz = timing_model_.mode13h_dot_clock_hz;
      timing_.dots_per_line = 800;
      timing_.dots_shown = 640;
    } else {
      for (int i = 0; clear_memory && i < kTextMemoryBytes; i += 2) {
        text_memory_[i] = kBlankCharacter;
        text_memory_[i + 1] = kDefaultTextAttribute;
      }
      uint8_t ega[kEgaColours * 3];
      make_ega_palette(ega);
      dac_load(dac_, 0, kEgaColours, ega);
      timing_.dot_clock_hz = timing_model_.mode03h_dot_clock_hz;
      timing_.dots_per_line = 900;
      timing_.dots_shown = 720;
    }
    // A new frame starts when the mode set ends; the one under way is dropped.
    timing_.origin_ns = origin_ns;
    frame_ = 0;
    start_frame_lines();
    latched_start_address_ = crtc_start_address(crtc_);
    counters_ = crtc_frame_start(latched_start_address_);
    retrace_ns_ = vga_dot_start_ns(timing_, frame_, VgaTiming::kRetraceStartLine);
    status_ = StatusCache{};
    schedule_next_line();
  }

  int frame_width() const { return mode_ == kGraphicsMode ? kGraphicsWidth : kTextWidth; }

  void draw_lines_until(int end_line) {
    if (!compose_) return;
    const int width = frame_width();
    for (; drawn_lines_ < end_line; ++drawn_lines_) {
      uint8_t* out = frame_colours_ + drawn_lines_ * width;
      if (mode_ == kGraphicsMode) {
        draw_graphics_scan_line(video_memory_, counters_, out);
      } else {
        draw_text_scan_line(crtc_, attribute_, text_memory_, frame_number_, counters_, out);
      }
      if (frame_in_colour_) colour_scan_line(dac_, out, width, frame_rgb_ + drawn_lines_ * width);
      crtc_advance_scan_line(crtc_, drawn_lines_, counters_);
    }
  }

  void end_frame() {
    DisplayFrame frame;
    frame.number = frame_number_;
    frame.t_ns = retrace_ns_;
    frame.text_mode = mode_ == kTextMode;
    frame.width = frame_width();
    frame.height = VgaTiming::kLinesShown;
    frame.rgb = compose_ && frame_in_colour_ ? frame_rgb_ : nullptr;
    frame.colours = compose_ ? frame_colours_ : nullptr;
    frame.palette = compose_ && palette_steady_ ? dac_.host_rgb : nullptr;
    // The CRTC takes the start address for the next frame as the retrace begins.
    latched_start_address_ = crtc_start_address(crtc_);
    counters_ = crtc_frame_start(latched_start_address_);
    ++frame_number_;
    ++frame_;
    start_frame_lines();
    retrace_ns_ = vga_dot_start_ns(timing_, frame_, VgaTiming::kRetraceStartLine);
    if (sink_) sink_(frame);
  }

  void start_frame_lines() {
    drawn_lines_ = 0;
    palette_steady_ = true;
    frame_in_colour_ = colours_;
  }

  void schedule_next_line() {
    const bool lines_due = compose_ && drawn_lines_ < VgaTiming::kLinesShown;
    next_work_ns_ = lines_due ? vga_dot_start_ns(timing_, frame_, drawn_lines_) : retrace_ns_;
  }

  void refresh_status(int64_t now_ns) {
    if (now_ns < timing_.origin_ns) {  // inside the mode set: the display is off
      status_ =
          StatusCache{INT64_MIN, timing_.origin_ns, INT64_MIN, kDisplayDisabled, kDisplayDisabled};
      return;
    }
    // A poll loop sees the lines one after the other: the next line's times follow from this
    // one's by addition; anything else (a jump over lines, the first read) is computed afresh.
    if (status_.on_line && now_ns >= status_.line_end_ns) {
      step_status_line();
      if (now_ns < status_.line_end_ns) return;
      // A wait that let a frame's worth of lines pass: lines are at least line_quotient ns
      // apart and at most one more, so this many whole lines certainly lie between, and the
      // line reached is at most a step or two short.
      const int64_t lines_passed = (now_ns - status_.line_start_ns) / (status_.line_quotient + 1);
      if (lines_passed <= kMostLinesStepped) {
        if (lines_passed > 0) advance_status_lines(lines_passed);
        while (now_ns >= status_.line_end_ns) step_status_line();
        return;
      }
    }
    locate_status_line(now_ns);
  }

  // Further than this the line is located afresh: the sums below stay well within 64 bits.
  static constexpr int64_t kMostLinesStepped = 1 << 20;

  // The first nanosecond at or after dots x 1e9 / dot clock, given as quotient and remainder.
  static int64_t ceil_ns(int64_t quotient, int64_t remainder) {
    return quotient + (remainder != 0 ? 1 : 0);
  }

  void set_status_line(int line, int64_t quotient, int64_t remainder) {
    const int64_t clock_hz = timing_.dot_clock_hz;
    status_.on_line = true;
    status_.line = line;
    status_.start_quotient = quotient;
    status_.start_remainder = remainder;
    status_.line_start_ns = timing_.origin_ns + ceil_ns(quotient, remainder);
    // Both remainders are below the dot clock, so their sum carries at most one.
    const auto ceil_sum_ns = [&](int64_t add_quotient, int64_t add_remainder) {
      int64_t sum_remainder = remainder + add_remainder;
      int64_t sum_quotient = quotient + add_quotient;
      if (sum_remainder >= clock_hz) {
        sum_remainder -= clock_hz;
        sum_quotient += 1;
      }
      return timing_.origin_ns + ceil_ns(sum_quotient, sum_remainder);
    };
    status_.line_end_ns = ceil_sum_ns(status_.line_quotient, status_.line_remainder);
    status_.blank_ns = ceil_sum_ns(status_.shown_quotient, status_.shown_remainder);
    const bool shown = line < VgaTiming::kLinesShown;
    const bool retrace = line >= VgaTiming::kRetraceStartLine &&
                         line < VgaTiming::kRetraceStartLine + VgaTiming::kRetraceLines;
    status_.bits_in_blank = kDisplayDisabled | (retrace ? kVerticalRetrace : 0);
    status_.bits_in_display = shown ? 0 : status_.bits_in_blank;
  }

  // The start of the line `lines` after the status line, as quotient and remainder, by the same
  // exact sums as the steps.
  struct LineStart {
    int64_t quotient = 0;
    int64_t remainder = 0;
  };
  LineStart line_start_ahead(int64_t lines) const {
    const int64_t clock_hz = timing_.dot_clock_hz;
    const int64_t remainder = status_.start_remainder + lines * status_.line_remainder;
    return {status_.start_quotient + lines * status_.line_quotient + remainder / clock_hz,
            remainder % clock_hz};
  }
  int64_t line_start_ns_ahead(int lines) const {
    const LineStart start = line_start_ahead(lines);
    return timing_.origin_ns + ceil_ns(start.quotient, start.remainder);
  }
  // Makes the line `lines` after the status line the status line.
  void advance_status_lines(int64_t lines) {
    const LineStart start = line_start_ahead(lines);
    const auto line = static_cast<int>((status_.line + lines) % VgaTiming::kLinesPerFrame);
    set_status_line(line, start.quotient, start.remainder);
  }

  void step_status_line() {
    const int64_t clock_hz = timing_.dot_clock_hz;
    int64_t remainder = status_.start_remainder + status_.line_remainder;
    int64_t quotient = status_.start_quotient + status_.line_quotient;
    if (remainder >= clock_hz) {
      remainder -= clock_hz;
      quotient += 1;
    }
    const int line = status_.line + 1 == VgaTiming::kLinesPerFrame ? 0 : status_.line + 1;
    set_status_line(line, quotient, remainder);
  }

  void locate_status_line(int64_t now_ns) {
    constexpr int64_t kNsPerSecond = 1000000000;
    const int64_t clock_hz = timing_.dot_clock_hz;
    const int64_t line_scaled = int64_t{timing_.dots_per_line} * kNsPerSecond;
    const int64_t shown_scaled = int64_t{timing_.dots_shown} * kNsPerSecond;
    status_.line_quotient = line_scaled / clock_hz;
    status_.line_remainder = line_scaled % clock_hz;
    status_.shown_quotient = shown_scaled / clock_hz;
    status_.shown_remainder = shown_scaled % clock_hz;
    const BeamPosition beam = vga_beam_at(timing_, now_ns);
    const int64_t lines = beam.frame * VgaTiming::kLinesPerFrame + beam.line;
    // lines x line_scaled / clock_hz, as the line's quotient and remainder times lines.
    int64_t scaled_remainder = 0;
    if (!__builtin_mul_overflow(lines, status_.line_remainder, &scaled_remainder)) {
      set_status_line(beam.line, lines * status_.line_quotient + scaled_remainder / clock_hz,
                      scaled_remainder % clock_hz);
      return;
    }
    const __int128 scaled = static_cast<__int128>(lines) * line_scaled;
    set_status_line(beam.line, static_cast<int64_t>(scaled / clock_hz),
                    static_cast<int64_t>(scaled % clock_hz));
  }

  const Clock& clock_;
  const TimingModel& timing_model_;
  uint8_t mode_ = kTextMode;
  VgaDac dac_;
  VgaCrtc crtc_;
  VgaAttribute attribute_;
  VgaTiming timing_;
  StatusCache status_;
  int64_t frame_ = 0;          // frames since the origin: the one the beam is drawing
  uint64_t frame_number_ = 0;  // its number, counted over the whole run
  int drawn_lines_ = 0;        // scan lines of it drawn so far
  int64_t retrace_ns_ = 0;     // when its vertical retrace starts and it ends
  int64_t next_work_ns_ = 0;   // before this nothing is due
  uint16_t latched_start_address_ = 0;
  ScanCounters counters_;  // the CRTC's row counters at the next line to draw
  bool compose_ = true;
  bool colours_ = true;          // frames are handed over with their colours
  bool frame_in_colour_ = true;  // this frame's lines are coloured as they are drawn
  bool palette_steady_ = true;   // the DAC has not changed since this frame's first line
  std::function<void(const DisplayFrame&)> sink_;
  // Zero until written (emulator/core/zeroed_memory.h): the memory that a mode set clears, and
  // the frame's colours and their RGB, of which a run touches only the lines it draws.
  static constexpr size_t kFramePixels = size_t{kTextWidth} * VgaTiming::kLinesShown;
  ZeroedMemory video_memory_block_{kVideoMemoryBytes};
  ZeroedMemory frame_block_{kFramePixels * (1 + sizeof(uint32_t))};
  uint8_t* const video_memory_ = video_memory_block_.bytes();
  uint8_t text_memory_[kTextMemoryBytes] = {};
  uint8_t* const frame_colours_ = frame_block_.bytes();
  uint32_t* const frame_rgb_ = reinterpret_cast<uint32_t*>(frame_block_.bytes() + kFramePixels);
};

Vga::Vga(const Clock& clock, const TimingModel& timing)
    : impl_(std::make_unique<VgaImpl>(clock, timing)) {}
Vga::~Vga() = default;

void Vga::attach(PortBus& bus) {
  impl_->attach(bus);
}
uint8_t* Vga::graphics_window() {
  return impl_->video_memory();
}
uint8_t* Vga::text_memory() {
  return impl_->text_memory();
}
uint8_t* Vga::video_memory() {
  return impl_->video_memory();
}
void Vga::catch_up() {
  impl_->catch_up();
}
int64_t Vga::quiet_until_ns() const {
  return impl_->quiet_until_ns();
}
void Vga::write_dac_data_run(const uint8_t* values, uint32_t count) {
  impl_->write_dac_data_run(values, count);
}
int64_t Vga::set_mode(uint8_t mode, bool clear_memory) {
  return impl_->set_mode(mode, clear_memory);
}
uint8_t Vga::mode() const {
  return impl_->mode();
}
void Vga::write_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb) {
  impl_->write_dac_block(first, count, rgb);
}
void Vga::read_dac_block(uint16_t first, uint16_t count, uint8_t* rgb) {
  impl_->read_dac_block(first, count, rgb);
}
void Vga::set_cursor(uint8_t row, uint8_t column) {
  impl_->set_cursor(row, column);
}
int64_t Vga::next_retrace_ns() const {
  return impl_->next_retrace_ns();
}
void Vga::run_until(int64_t now_ns) {
  impl_->advance_to(now_ns);
}
void Vga::set_frame_sink(std::function<void(const DisplayFrame&)> sink) {
  impl_->set_frame_sink(std::move(sink));
}
void Vga::set_compose(bool on) {
  impl_->set_compose(on);
}
void Vga::set_colours(bool on) {
  impl_->set_colours(on);
}
uint8_t Vga::read_input_status() {
  return impl_->read_input_status();
}

int64_t Vga::input_status_steady_until_ns() const {
  return impl_->input_status_steady_until_ns();
}
int64_t Vga::input_status_bits_steady_until_ns(uint8_t mask) const {
  return impl_->input_status_bits_steady_until_ns(mask);
}

}  // namespace emulator
