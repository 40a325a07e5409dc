// The figures of the timing model by name, for --timing NAME=VALUE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "emulator/core/timing_model.h"

namespace host {

enum class TimingFigureResult : uint8_t { set, unknown_name, out_of_range };

// Sets the figure called name, when value lies in its range (timing_figure_range).
TimingFigureResult set_timing_figure(emulator::TimingModel& timing, std::string_view name,
                                     int64_t value);

// The values a figure may take, both ends included; {0, 0} for an unknown name.
struct TimingFigureRange {
  int64_t least = 0;
  int64_t most = 0;
};
TimingFigureRange timing_figure_range(std::string_view name);

// Every figure's name, separated by spaces, for the help text.
std::string all_timing_names();

}  // namespace host
