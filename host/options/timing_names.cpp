#include "host/options/timing_names.h"

namespace host {
namespace {

using emulator::TimingModel;

struct NamedFigure {
  const char* name;
  int64_t TimingModel::*figure;
};

constexpr NamedFigure kFigures[] = {
    {"port_read_ns", &TimingModel::port_read_ns},
    {"port_write_ns", &TimingModel::port_write_ns},
    {"memory_access_ns", &TimingModel::memory_access_ns},
    {"main_copy_ns_per_byte", &TimingModel::main_copy_ns_per_byte},
    {"main_fill_ns_per_byte", &TimingModel::main_fill_ns_per_byte},
    {"vram_write_ns_per_byte", &TimingModel::vram_write_ns_per_byte},
    {"vram_read_ns_per_byte", &TimingModel::vram_read_ns_per_byte},
    {"transparent_test_ns_per_byte", &TimingModel::transparent_test_ns_per_byte},
    {"int_call_ns", &TimingModel::int_call_ns},
    {"irq_entry_ns", &TimingModel::irq_entry_ns},
    {"bios_tick_ns", &TimingModel::bios_tick_ns},
    {"mode_set_ns", &TimingModel::mode_set_ns},
    {"dos_print_char_ns", &TimingModel::dos_print_char_ns},
    {"dsp_reset_answer_ns", &TimingModel::dsp_reset_answer_ns},
    {"dsp_write_busy_ns", &TimingModel::dsp_write_busy_ns},
    {"mode13h_dot_clock_hz", &TimingModel::mode13h_dot_clock_hz},
    {"mode03h_dot_clock_hz", &TimingModel::mode03h_dot_clock_hz},
};

constexpr int64_t kMinDotClockHz = 1000000;

}  // namespace

TimingFigureResult set_timing_figure(TimingModel& timing, std::string_view name, int64_t value) {
  for (const NamedFigure& f : kFigures) {
    if (name != f.name) continue;
    const bool is_clock = name.ends_with("_hz");
    if (value < (is_clock ? kMinDotClockHz : 0)) return TimingFigureResult::out_of_range;
    timing.*f.figure = value;
    return TimingFigureResult::set;
  }
  return TimingFigureResult::unknown_name;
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
