/*
 * Runs the show's procedures on an emulated PC and turns what they leave behind into values a test
 * can compare. The constructor copies a ShowImage into the PC's memory, and image() is that copy
 * in place, so later edits to the original have no effect. While a procedure runs, on_trace()
 * stores the PC's events, which the counting and decoding methods read. graphics_memory() and
 * dac() run code on the same PC, so they cut the trace back to its earlier length.
 */
#include "scrollshow/tests/show_pc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "machine/bios.h"
#include "machine/block.h"
#include "machine/far_ptr.h"

namespace scrollshow_test {

using machine::FarPtr;
using scrollshow::ShowImage;

namespace {

// Free conventional memory above the image, where the helpers below leave what they read.
constexpr FarPtr kScratch = machine::far_ptr(0x6000, 0x0000);
// The same place as kScratch in the PC's linear memory: 6000h * 16 = 60000h. Change the two
// together.
constexpr uint32_t kScratchLinear = 0x60000;

// Bounds every run in virtual time, so that a wait that never ends fails the test.
constexpr int64_t kTimeLimitNs = 600000000000;

}  // namespace

std::unique_ptr<ShowImage> basic_show() {
  auto image = std::make_unique<ShowImage>();
  scrollshow::ShowDescription& d = image->description;
  d.end_message[0] = '$';
  d.slide_in_step = 1;
  d.slide_out_step = 1;
  d.glyph_height = 10;
  d.glyph_width = 9;
  d.strip_offset = 19200;
  d.initial_speed = 1;
  d.script[0] = 'A';
  d.script[1] = 0xE7;
  // 256 distinct colours, so that a test can tell where a colour came from.
  for (int p = 0; p < 256; ++p) {
    // Red is the low six bits of p, and green separates the four groups of 64. Colour 200 gets 8,
    // 30, 55, while colour 8 gets 8, 0, 55. All stay within the DAC's 0 to 63.
    image->picture.palette[3 * p] = static_cast<uint8_t>(p & 63);
    image->picture.palette[3 * p + 1] = static_cast<uint8_t>((p >> 6) * 10 + (p & 7));
    image->picture.palette[3 * p + 2] = static_cast<uint8_t>(63 - (p & 63));
  }
  return image;
}

void set_script(ShowImage& image, const std::vector<uint8_t>& bytes) {
  std::memset(image.description.script, 0, sizeof image.description.script);
  // An empty vector's data() may be null, which memcpy must not be given even for 0 bytes.
  if (!bytes.empty()) std::memcpy(image.description.script, bytes.data(), bytes.size());
}

ShowPc::ShowPc(const ShowImage& content) {
  emulator::PcConfig config;
  config.trace_mask = emulator::kTraceDefault;  // port reads would be millions of events
  config.compose_frames = false;
  pc_ = std::make_unique<emulator::Pc>(config);
  pc_->set_observer(this);
  pc_->set_time_limit_ns(kTimeLimitNs);
  image_linear_ = uint32_t{config.load_segment} << 4;
  pc_->load_image(reinterpret_cast<const uint8_t*>(&content), scrollshow::kInitialisedBytes,
                  sizeof(ShowImage));
  // The loader fills only the initialised bytes; tests also prepare the work areas.
  std::memcpy(pc_->memory() + image_linear_, &content, sizeof(ShowImage));
}

// A failed ASSERT_TRUE leaves only this function, so the calling test carries on after it.
void ShowPc::run(void (*procedure)()) {
  const emulator::RunResult result = pc_->run(procedure);
  ASSERT_TRUE(result.outcome == emulator::RunOutcome::exited) << result.message;
}

ShowImage& ShowPc::image() {
  return *reinterpret_cast<ShowImage*>(pc_->memory() + image_linear_);
}

std::vector<uint8_t> ShowPc::graphics_memory() {
  const size_t events = trace_.size();
  const size_t writes = dac_block_writes_.size();
  run([] {
    machine::block_copy(kScratch, machine::kGraphicsMemory, 32768);
    machine::block_copy(kScratch + 32768, machine::kGraphicsMemory + 32768, 32768);
  });
  trace_.resize(events);
  dac_block_writes_.resize(writes);
  const uint8_t* m = pc_->memory() + kScratchLinear;
  return std::vector<uint8_t>(m, m + 65536);
}

std::vector<uint8_t> ShowPc::dac() {
  const size_t events = trace_.size();
  run([] { machine::get_dac_block(0, 256, kScratch); });
  trace_.resize(events);
  const uint8_t* m = pc_->memory() + kScratchLinear;
  return std::vector<uint8_t>(m, m + 768);
}

void ShowPc::on_trace(const emulator::TraceEvent& event) {
  trace_.push_back(event);
  if (event.kind == emulator::TraceKind::soft_int && event.vector == 0x10 && event.ax == 0x1012) {
    // Copied at the moment of the call, because a fade goes on changing this array. The bytes come
    // from the image's fade_palette, whatever address the call passes.
    const uint8_t* fade = image().fade_palette;
    dac_block_writes_.emplace_back(fade, fade + scrollshow::kPaletteBytes);
  }
}

// A 16-bit write to 3D4h has the register index in its low byte and the value in its high byte.
// 9018h gives low = 90h, and an Overflow write with bit 4 set adds 100h, making 400. Bit 9 is not
// read, so 600 comes back as 88.
std::vector<int> ShowPc::line_compare_values() const {
  std::vector<int> values;
  int low = -1;
  for (const emulator::TraceEvent& e : trace_) {
    if (e.kind != emulator::TraceKind::port_out || e.port != 0x3D4 || e.width != 16) continue;
    const uint8_t index = e.value & 0xFF;
    const uint8_t value = e.value >> 8;
    if (index == 0x18) {
      low = value;
    } else if (index == 0x07 && low >= 0) {
      values.push_back(low | ((value & 0x10) << 4));
      low = -1;
    }
  }
  return values;
}

std::vector<ShowPc::DacWrite> ShowPc::dac_port_writes() const {
  std::vector<DacWrite> writes;
  for (const emulator::TraceEvent& e : trace_) {
    if (e.kind != emulator::TraceKind::port_out) continue;
    if (e.port == 0x3C8) writes.push_back(DacWrite{static_cast<uint8_t>(e.value), {}});
    // Data bytes sent before the first index write have no record to join and are dropped.
    if (e.port == 0x3C9 && !writes.empty())
      writes.back().bytes.push_back(static_cast<uint8_t>(e.value));
  }
  return writes;
}

int ShowPc::count_soft_int(uint8_t vector, uint16_t ax) const {
  int n = 0;
  for (const emulator::TraceEvent& e : trace_) {
    n += e.kind == emulator::TraceKind::soft_int && e.vector == vector && e.ax == ax;
  }
  return n;
}

int ShowPc::count_frames() const {
  int n = 0;
  for (const emulator::TraceEvent& e : trace_) n += e.kind == emulator::TraceKind::frame;
  return n;
}

std::vector<uint8_t> buffered_scan_codes(emulator::Pc& pc) {
  const uint8_t* bda = pc.memory() + 0x400;
  uint16_t head = static_cast<uint16_t>(bda[0x1A] | (bda[0x1B] << 8));
  const uint16_t tail = static_cast<uint16_t>(bda[0x1C] | (bda[0x1D] << 8));
  std::vector<uint8_t> codes;
  // Equal head and tail mean an empty buffer. Each entry is two bytes, the scan code second, and
  // the entry at 3Ch is followed by the one at 1Eh. The limit of 16, the buffer's size in entries,
  // ends the loop even if the tail is never met.
  while (head != tail && codes.size() < 16) {
    codes.push_back(bda[head + 1]);
    head = static_cast<uint16_t>(head + 2 >= 0x3E ? 0x1E : head + 2);
  }
  return codes;
}

}  // namespace scrollshow_test
