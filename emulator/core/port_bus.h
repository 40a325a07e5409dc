// The I/O port bus: each device registers its ports here, by port and width of access.
#pragma once

#include <cstdint>

namespace emulator {

class PortBus {
 public:
  using ReadFn = uint8_t (*)(void* device, uint16_t port);
  using WriteFn = void (*)(void* device, uint16_t port, uint8_t value);

  // Routes ports first..last to the device; a null function leaves that direction unmapped.
  void map(uint16_t first, uint16_t last, void* device, ReadFn read, WriteFn write) {
    for (uint32_t p = first; p <= last; ++p) {
      slots_[p] = Slot{device, read, write};
    }
  }

  // An unmapped port reads as FFh, as an empty ISA bus does; writes to it go nowhere.
  uint8_t read(uint16_t port) const {
    const Slot& s = slots_[port];
    return s.read ? s.read(s.device, port) : 0xFF;
  }

  void write(uint16_t port, uint8_t value) const {
    const Slot& s = slots_[port];
    if (s.write) s.write(s.device, port, value);
  }

 private:
  struct Slot {
    void* device = nullptr;
    ReadFn read = nullptr;
    WriteFn write = nullptr;
  };
  Slot slots_[65536];
};

}  // namespace emulator
