#include "host/options/timing_names.h"

namespace host {
namespace {

using emulator::TimingModel;

struct NamedFigure {
  const char* name;
  int64_t TimingModel::*figure;
  // What a PC of the era could take, with room on both sides: an ISA access in microseconds,
  // a mode set under a second, a VGA dot clock from 1 to 100 MHz. Beyond them virtual time
  // would leap (a port read of hours) or the display's frame would shrink to nothing.
  int64_t least;
  int64_t most;
};

constexpr int64_t kMicrosecond = 1000;
constexpr int64_t kMillisecond = 1000 * kMicrosecond;

constexpr NamedFigure kFigures[] = {
    {"port_read_ns", &TimingModel::port_read_ns, 0, 100 * kMicrosecond},
    {"port_write_ns", &TimingModel::port_write_ns, 0, 100 * kMicrosecond},
    {"memory_access_ns", &TimingModel::memory_access_ns, 0, 10 * kMicrosecond},
    {"main_copy_ns_per_byte", &TimingModel::main_copy_ns_per_byte, 0, 10 * kMicrosecond},
    {"main_fill_ns_per_byte", &TimingModel::main_fill_ns_per_byte, 0, 10 * kMicrosecond},
    {"vram_write_ns_per_byte", &TimingModel::vram_write_ns_per_byte, 0, 10 * kMicrosecond},
    {"vram_read_ns_per_byte", &TimingModel::vram_read_ns_per_byte, 0, 10 * kMicrosecond},
    {"transparent_test_ns_per_byte", &TimingModel::transparent_test_ns_per_byte, 0,
     10 * kMicrosecond},
    {"int_call_ns", &TimingModel::int_call_ns, 0, kMillisecond},
    {"irq_entry_ns", &TimingModel::irq_entry_ns, 0, kMillisecond},
    {"bios_tick_ns", &TimingModel::bios_tick_ns, 0, kMillisecond},
    {"mode_set_ns", &TimingModel::mode_set_ns, 0, 1000 * kMillisecond},
    {"dos_print_char_ns", &TimingModel::dos_print_char_ns, 0, 10 * kMillisecond},
    {"dsp_reset_answer_ns", &TimingModel::dsp_reset_answer_ns, 0, 10 * kMillisecond},
    {"dsp_write_busy_ns", &TimingModel::dsp_write_busy_ns, 0, kMillisecond},
    {"mode13h_dot_clock_hz", &TimingModel::mode13h_dot_clock_hz, 1'000'000, 100'000'000},
    {"mode03h_dot_clock_hz", &TimingModel::mode03h_dot_clock_hz, 1'000'000, 100'000'000},
};

const NamedFigure* find_figure(std::string_view name) {
  for (const NamedFigure& f : kFigures) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

}  // namespace

TimingFigureResult set_timing_figure(TimingModel& timing, std::string_view name, int64_t value) {
  const NamedFigure* f = find_figure(name);
  if (f == nullptr) return TimingFigureResult::unknown_name;
  if (value < f->least || value > f->most) return TimingFigureResult::out_of_range;
  timing.*f->figure = value;
  return TimingFigureResult::set;
}

TimingFigureRange timing_figure_range(std::string_view name) {
  const NamedFigure* f = find_figure(name);
  return f == nullptr ? TimingFigureRange{} : TimingFigureRange{f->least, f->most};
}

std::string all_timing_names() {
  std::string names;
  for (const NamedFigure& f : kFigures) {
    if (!names.empty()) names += ' ';
    names += f.name;
  }
  return names;
}

}  // namespace host
