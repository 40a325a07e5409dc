/*
 * Gives a program timed access to the emulated PC's memory. Peeks and pokes check the address,
 * move the data, spend the time that the region costs and then end the operation, in that order.
 * poll8 does the same for a byte held by reference, without an address check, and poll8_watching
 * pairs it with peek8 in a bounded loop. far_address goes the other way, from a host pointer to a
 * segment and offset.
 */
#include "machine/memory.h"

#include <cstdio>
#include <string>

#include "emulator/board/pc_impl.h"
#include "emulator/board/run_end.h"

namespace machine {

using emulator::current_pc;
using emulator::kMemoryBytes;
using emulator::kNever;
using emulator::machine_fault;
using emulator::MemoryRegion;
using emulator::PcImpl;
namespace {

// Segment and offset can add up to more than 20 bits: FFFF:0010 is 0x100000, the first address
// refused. The text in what opens the fault message, so callers pass the operation's name.
uint32_t checked_linear(FarPtr address, const char* what) {
  const uint32_t at = linear(address);
  if (at >= kMemoryBytes) {
    char text[96];
    std::snprintf(text, sizeof text, "%s at %04X:%04X lies beyond the 1 MiB address space", what,
                  address.segment, address.offset);
    machine_fault(text);
  }
  return at;
}

int64_t read_cost_ns(const PcImpl& pc, MemoryRegion region) {
  return region == MemoryRegion::main ? pc.timing().memory_access_ns
                                      : pc.timing().vram_read_ns_per_byte;
}

uint8_t read_byte(PcImpl& pc, uint32_t at) {
  const uint8_t* byte = pc.host_byte(at);
  return byte ? *byte : 0xFF;  // nothing answers there: the bus floats high
}

void write_byte(PcImpl& pc, uint32_t at, uint8_t value) {
  const MemoryRegion region = pc.region_of(at);
  // The display catches up before the byte changes, so what the beam has already passed is drawn
  // from the old contents.
  if (region == MemoryRegion::graphics || region == MemoryRegion::text) pc.vga().catch_up();
  if (uint8_t* byte = pc.host_byte(at)) *byte = value;
}

int64_t write_cost_ns(const PcImpl& pc, MemoryRegion region) {
  return region == MemoryRegion::main ? pc.timing().memory_access_ns
                                      : pc.timing().vram_write_ns_per_byte;
}

}  // namespace

uint8_t peek8(FarPtr address) {
  PcImpl& pc = current_pc();
  const uint32_t at = checked_linear(address, "peek");
  const uint8_t value = read_byte(pc, at);
  pc.spend(read_cost_ns(pc, pc.region_of(at)));
  pc.end_operation();
  return value;
}

uint16_t peek16(FarPtr address) {
  PcImpl& pc = current_pc();
  const uint32_t low = checked_linear(address, "peek");
  const uint32_t high = checked_linear(address + 1, "peek");
  const uint16_t value = static_cast<uint16_t>(read_byte(pc, low) | read_byte(pc, high) << 8);
  pc.spend(read_cost_ns(pc, pc.region_of(low)));
  pc.end_operation();
  return value;
}

void poke8(FarPtr address, uint8_t value) {
  PcImpl& pc = current_pc();
  const uint32_t at = checked_linear(address, "poke");
  write_byte(pc, at, value);
  pc.spend(write_cost_ns(pc, pc.region_of(at)));
  pc.end_operation();
}

void poke16(FarPtr address, uint16_t value) {
  PcImpl& pc = current_pc();
  const uint32_t low = checked_linear(address, "poke");
  // Both addresses are checked before either byte is stored, so a word that runs out of memory
  // faults without being half written.
  const uint32_t high = checked_linear(address + 1, "poke");
  write_byte(pc, low, static_cast<uint8_t>(value & 0xFF));
  write_byte(pc, high, static_cast<uint8_t>(value >> 8));
  pc.spend(write_cost_ns(pc, pc.region_of(low)));
  pc.end_operation();
}

uint8_t poll8(const volatile uint8_t& byte) {
  PcImpl& pc = current_pc();
  // The value is taken before time is spent, so a change made while time passes or the operation
  // ends shows only in the next poll.
  const uint8_t value = byte;
  pc.spend(pc.timing().memory_access_ns);
  pc.end_operation();
  return value;
}

FlagWatch poll8_watching(const volatile uint8_t& flag, uint8_t want, FarPtr watched,
                         uint8_t unchanged, uint16_t max_rounds) {
  PcImpl& pc = current_pc();
  // A watched byte beyond the address space faults in the round's own peek8, if one comes.
  const uint32_t watched_at = linear(watched);
  // Tested first in the loop's condition, so that read_byte is not given an address beyond memory.
  const bool in_memory = watched_at < kMemoryBytes;
  const int64_t round_ns =
      pc.timing().memory_access_ns + read_cost_ns(pc, pc.region_of(watched_at));
  FlagWatch watch;
  while (watch.rounds < max_rounds) {
    // Only interrupt handlers change memory that the program polls, and they run at device
    // events: until the next one, rounds that would find both bytes as they are now are only
    // time. The last round always runs, so its values are the bytes' own.
    if (in_memory && flag != want && read_byte(pc, watched_at) == unchanged) {
      // One round is held back for the real reads below: with max_rounds 3000 and none done, at
      // most 2999 are asked for. The loop condition keeps this number from going below 0.
      watch.rounds += pc.spend_quiet_steps(round_ns, kNever, max_rounds - watch.rounds - 1);
    }
    ++watch.rounds;
    watch.flag = poll8(flag);
    if (watch.flag == want) break;
    watch.watched = peek8(watched);
    if (watch.watched != unchanged) break;
  }
  return watch;
}

FarPtr far_address(const volatile void* object) {
  PcImpl& pc = current_pc();
  const auto at = reinterpret_cast<uintptr_t>(object);
  const auto base = reinterpret_cast<uintptr_t>(pc.memory());
  // The order matters: at - base is unsigned and would wrap for an object below the base.
  if (at < base || at - base >= kMemoryBytes) {
    machine_fault("far_address of an object that is not in the PC's memory");
  }
  const auto physical = static_cast<uint32_t>(at - base);
  // The offset comes first and stays within 0 to 15, so physical 0x20005 becomes 2000:0005 and the
  // last byte, 0xFFFFF, becomes FFFF:000F.
  return FarPtr{static_cast<uint16_t>(physical & 0xF), static_cast<uint16_t>(physical >> 4)};
}

void* program_image() {
  return current_pc().program_image();
}

}  // namespace machine
