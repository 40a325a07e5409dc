/*
 * Checks the names of the timing figures from two sides. One test walks the listed names, sets
 * each in a new model and compares that model slot by slot with the defaults; the other tries
 * fixed pairs of name and value against the expected result.
 */
#include "host/options/timing_names.h"

#include <gtest/gtest.h>

#include <sstream>

namespace host {
namespace {

// Every figure of the model must be reachable by name: a figure added to the model without a
// name here would silently be impossible to change from the command line.
TEST(TimingNames, EveryFigureHasANameThatSetsOnlyIt) {
  std::istringstream names(all_timing_names());
  std::string name;
  size_t count = 0;
  while (names >> name) {
    emulator::TimingModel timing;
    // The top of its range, which no default is.
    const int64_t value = timing_figure_range(name).most;
    ASSERT_EQ(set_timing_figure(timing, name, value), TimingFigureResult::set) << name;
    // Reads the model as a flat array, which works only while its members are all int64_t with no
    // padding between them.
    const auto* figures = reinterpret_cast<const int64_t*>(&timing);
    const emulator::TimingModel defaults;
    const auto* default_figures = reinterpret_cast<const int64_t*>(&defaults);
    size_t changed = 0;
    for (size_t i = 0; i < sizeof timing / sizeof(int64_t); ++i) {
      if (figures[i] != default_figures[i]) {
        EXPECT_EQ(figures[i], value) << name;
        ++changed;
      }
    }
    EXPECT_EQ(changed, 1u) << name;
    ++count;
  }
  // Catches a figure left without a name: 17 names of 8 bytes each must cover a model of exactly
  // 136 bytes.
  EXPECT_EQ(count * sizeof(int64_t), sizeof(emulator::TimingModel));
}

TEST(TimingNames, RangesAndUnknownNames) {
  struct Case {
    const char* name;
    int64_t value;
    TimingFigureResult result;
  };
  // Both ends of a range are allowed, so 100 microseconds passes as 100'000 and 100'001 is
  // refused. The name must match whole: "port_read" does not find "port_read_ns".
  const Case cases[] = {
      {"port_read_ns", 0, TimingFigureResult::set},
      {"port_read_ns", -1, TimingFigureResult::out_of_range},
      {"port_read_ns", 100'000, TimingFigureResult::set},
      {"port_read_ns", 100'001, TimingFigureResult::out_of_range},
      {"port_read_ns", INT64_MAX, TimingFigureResult::out_of_range},
      {"mode_set_ns", 1'000'000'000, TimingFigureResult::set},
      {"mode_set_ns", 1'000'000'001, TimingFigureResult::out_of_range},
      {"vram_write_ns_per_byte", 10'001, TimingFigureResult::out_of_range},
      {"mode13h_dot_clock_hz", 100'000'001, TimingFigureResult::out_of_range},
      {"mode03h_dot_clock_hz", 999'999, TimingFigureResult::out_of_range},
      {"mode03h_dot_clock_hz", 1'000'000, TimingFigureResult::set},
      {"port_read", 5, TimingFigureResult::unknown_name},
      {"", 5, TimingFigureResult::unknown_name},
  };
  for (const Case& c : cases) {
    emulator::TimingModel timing;
    EXPECT_EQ(set_timing_figure(timing, c.name, c.value), c.result) << c.name << "=" << c.value;
  }
}

}  // namespace
}  // namespace host
