// The figures of the timing model by name, for --timing NAME=VALUE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "emulator/core/timing_model.h"

namespace host {

enum class TimingFigureResult : uint8_t { set, unknown_name, out_of_range };

// Sets the figure called name. Costs may be 0 or more; a dot clock must be at least 1 MHz, since
// the display timing divides by it.
TimingFigureResult set_timing_figure(emulator::TimingModel& timing, std::string_view name,
                                     int64_t value);

// Every figure's name, separated by spaces, for the help text.
std::string all_timing_names();

}  // namespace host
