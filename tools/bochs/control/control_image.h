// The image of the control programs: the text they print first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace control {

struct ControlImage {
  char starting[32];
};

constexpr size_t kFarRecordsOffset = sizeof(ControlImage);

void run_control();

}  // namespace control
