// The MZ header of a DOS executable whose load module is one segment that needs no relocation.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dos_tools {

// Offsets within the load module, as the link placed them.
struct ExeLayout {
  uint32_t load_bytes = 0;    // the load module: code, data, stack and the image's initial bytes
  uint32_t memory_bytes = 0;  // with the image's zero tail, which DOS allocates but not clears
  uint16_t entry = 0;         // IP at the start, with CS at the load segment
  uint16_t stack_top = 0;     // SP at the start, with SS at the load segment
};

constexpr uint32_t kPspBytes = 256;
// What DOS leaves free on a 640 KB PC with its drivers loaded, with a margin.
constexpr uint32_t kConventionalMemoryLimit = 512 * 1024;
constexpr size_t kHeaderBytes = 32;

// The conventional memory that the program needs: the PSP, the load module and the tail.
uint32_t memory_needed(const ExeLayout& layout);

// Empty when the layout makes a correct executable; otherwise what is wrong with it.
std::string layout_fault(const ExeLayout& layout);

std::array<uint8_t, kHeaderBytes> mz_header(const ExeLayout& layout);

}  // namespace dos_tools
