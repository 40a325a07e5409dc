// The I/O port bus: each device maps its ports here when it attaches, by port and direction,
// and says whether an access to them can change what the devices do next.
#pragma once

#include <bitset>
#include <cstdint>
#include <type_traits>

#include "emulator/core/zeroed_memory.h"

namespace emulator {

// Whether an access to a port can change when some device acts by itself next (a timer's count
// written, a DSP command taken): after one that can, the PC works out its schedule again.
enum class Reschedule : uint8_t { after_access, never };

class PortBus {
 public:
  using ReadFn = uint8_t (*)(void* device, uint16_t port);
  using WriteFn = void (*)(void* device, uint16_t port, uint8_t value);

  // Routes ports first..last to the device; a null function leaves that direction unmapped.
  void map(uint16_t first, uint16_t last, void* device, ReadFn read, WriteFn write,
           Reschedule reschedule = Reschedule::after_access) {
    for (uint32_t p = first; p <= last; ++p) {
      slots_[p] = Slot{device, read, write};
      never_reschedules_[p] = reschedule == Reschedule::never;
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

  bool reschedules_after(uint16_t port) const { return !never_reschedules_[port]; }

 private:
  struct Slot {
    void* device = nullptr;
    ReadFn read = nullptr;
    WriteFn write = nullptr;
  };
  static constexpr uint32_t kPorts = 65536;
  // All-zero bytes are an unmapped slot: the 1.5 MB table costs only the pages of mapped ports.
  static_assert(std::is_trivially_copyable_v<Slot> && std::is_trivially_destructible_v<Slot>);
  ZeroedMemory slot_memory_{kPorts * sizeof(Slot)};
  Slot* const slots_ = reinterpret_cast<Slot*>(slot_memory_.bytes());
  std::bitset<kPorts> never_reschedules_;
};

}  // namespace emulator
