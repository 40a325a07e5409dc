/*
 * Serves the register ports, the page ports and the transfers of four DMA channels from one
 * register set. A program loads address and count a byte at a time through a shared flip-flop,
 * sets page and mode, then unmasks the channel. A device then pulls bytes, which steps the current
 * registers until terminal count reloads the channel or masks it. Each port handler runs the
 * catch-up hook first, so transfers a device has put off are applied before a register is read or
 * changed.
 */
#include "emulator/devices/dma_controller.h"

#include <algorithm>

namespace emulator {

namespace {

// Register ports of the first 8237.
constexpr uint16_t kChannelRegistersLast = 0x07;  // address and count of channels 0-3
constexpr uint16_t kStatusCommand = 0x08;
constexpr uint16_t kRequest = 0x09;
constexpr uint16_t kSingleMask = 0x0A;
constexpr uint16_t kMode = 0x0B;
constexpr uint16_t kClearFlipFlop = 0x0C;
constexpr uint16_t kMasterClearTemporary = 0x0D;
constexpr uint16_t kClearMask = 0x0E;
constexpr uint16_t kWriteAllMask = 0x0F;

constexpr uint8_t kSingleMaskSet = 0x04;
constexpr uint8_t kChannelBits = 0x03;

// The page registers are not in channel order on the PC.
constexpr uint16_t kPagePort[4] = {0x87, 0x83, 0x81, 0x82};

// The page handlers index the channel array with this result unchecked, so they must be mapped
// only on ports listed in kPagePort.
int page_channel(uint16_t port) {
  for (int c = 0; c < 4; ++c) {
    if (kPagePort[c] == port) return c;
  }
  return -1;
}

}  // namespace

void DmaController::attach(PortBus& bus) {
  bus.map(0x00, kWriteAllMask, this, read_port, write_port);
  for (uint16_t port : kPagePort) bus.map(port, port, this, read_page, write_page);
}

std::optional<uint8_t> DmaController::transfer_to_device(uint8_t channel) {
  uint8_t byte = 0;
  if (transfer_run_to_device(channel, 1, &byte) == 0) return std::nullopt;
  return byte;
}

uint32_t DmaController::transfer_run_to_device(uint8_t channel, uint32_t count, uint8_t* last) {
  const uint8_t bit = static_cast<uint8_t>(1u << (channel & kChannelBits));
  Channel& ch = regs_.channel[channel & kChannelBits];
  const bool down = (ch.mode & kModeDecrement) != 0;
  uint32_t done = 0;
  // Each pass runs up to the next terminal count, where the channel reloads or masks itself.
  while (done < count && !(regs_.mask & bit)) {
    // A count of 0 still means one transfer. With current_count 3, auto-initialise on and 10
    // transfers asked for, the passes take 4, 4 and 2 steps.
    const uint32_t steps = std::min(count - done, uint32_t{ch.current_count} + 1);
    // Only the last address matters, since the bytes before it are not handed back and reading
    // them changes nothing.
    const uint16_t last_address = static_cast<uint16_t>(down ? ch.current_address - (steps - 1)
                                                             : ch.current_address + (steps - 1));
    // The page register supplies address bits 16 and up; the 16-bit address wraps within its
    // page.
    const uint32_t physical = (uint32_t{ch.page} << 16) | last_address;
    *last = physical < kMemoryBytes ? memory_[physical] : 0xFF;  // open bus above 1 MiB
    ch.current_address = static_cast<uint16_t>(last_address + (down ? -1 : 1));
    // The count holds transfers minus one: terminal count is the step from 0 to FFFFh.
    const bool terminal = steps == uint32_t{ch.current_count} + 1;
    ch.current_count = static_cast<uint16_t>(ch.current_count - steps);
    done += steps;
    if (terminal) {
      regs_.status |= bit;
      if (ch.mode & kModeAutoInit) {
        ch.current_address = ch.base_address;
        ch.current_count = ch.base_count;
      } else {
        // Setting the mask bit also ends the loop, so the caller gets fewer transfers than it
        // asked for.
        regs_.mask |= bit;
      }
    }
  }
  return done;
}

uint32_t DmaController::transfers_left(uint8_t channel) const {
  if (regs_.mask & (1u << (channel & kChannelBits))) return 0;
  const Channel& ch = regs_.channel[channel & kChannelBits];
  if (ch.mode & kModeAutoInit) return kEndless;
  // Widened before adding, so a count of FFFFh gives 65,536 rather than 0.
  return uint32_t{ch.current_count} + 1;
}

// Low byte first, then high. The flip-flop is shared by all channels and by reads and writes, so a
// single stray access swaps the halves of the next one.
uint8_t DmaController::read_register_byte(uint16_t value) {
  const bool high = regs_.flip_flop_high;
  regs_.flip_flop_high = !high;
  return static_cast<uint8_t>(high ? value >> 8 : value & 0xFF);
}

void DmaController::write_register_byte(uint16_t& base, uint16_t& current, uint8_t value) {
  if (regs_.flip_flop_high) {
    base = static_cast<uint16_t>((base & 0x00FF) | (value << 8));
  } else {
    base = static_cast<uint16_t>((base & 0xFF00) | value);
  }
  // Current follows base after each half, not only after the second: from 1234h, writing 78h gives
  // 1278h in both, then 56h gives 5678h.
  current = base;
  regs_.flip_flop_high = !regs_.flip_flop_high;
}

// Masks every channel but leaves addresses, counts, modes and pages as they were.
void DmaController::master_clear() {
  regs_.command = 0;
  regs_.request = 0;
  regs_.status = 0;
  regs_.mask = 0x0F;
  regs_.flip_flop_high = false;
}

uint8_t DmaController::read_port(void* self, uint16_t port) {
  auto& dma = *static_cast<DmaController*>(self);
  // Must come before any register is looked at, as the hook may run transfers that change them.
  // The transfer functions do not call it themselves, so the hook cannot recurse through them.
  dma.catch_up();
  Registers& r = dma.regs_;
  if (port <= kChannelRegistersLast) {
    // Ports pair up by channel, address on the even one and count on the odd: port 03h is the
    // count of channel 1.
    const Channel& ch = r.channel[port >> 1];
    return dma.read_register_byte((port & 1) ? ch.current_count : ch.current_address);
  }
  switch (port) {
    case kStatusCommand: {
      const uint8_t status = r.status;
      r.status =
          0;  // reading clears the terminal count bits (no request bits: DREQ is not latched)
      return status;
    }
    case kMasterClearTemporary:
      return 0;  // the temporary register holds data only after memory-to-memory transfers
    default:
      return 0xFF;
  }
}

void DmaController::write_port(void* self, uint16_t port, uint8_t value) {
  auto& dma = *static_cast<DmaController*>(self);
  dma.catch_up();
  Registers& r = dma.regs_;
  if (port <= kChannelRegistersLast) {
    Channel& ch = r.channel[port >> 1];
    if (port & 1) {
      dma.write_register_byte(ch.base_count, ch.current_count, value);
    } else {
      dma.write_register_byte(ch.base_address, ch.current_address, value);
    }
    return;
  }
  const uint8_t bit = static_cast<uint8_t>(1u << (value & kChannelBits));
  switch (port) {
    case kStatusCommand:
      r.command = value;
      break;
    case kRequest:
      r.request = value;
      break;
    case kSingleMask:
      // Changes one channel and keeps the others: 05h masks channel 1, 01h unmasks it.
      r.mask = (value & kSingleMaskSet) ? (r.mask | bit) : (r.mask & ~bit);
      break;
    case kMode:
      r.channel[value & kChannelBits].mode = value;
      break;
    case kClearFlipFlop:
      r.flip_flop_high = false;
      break;
    case kMasterClearTemporary:
      dma.master_clear();
      break;
    case kClearMask:
      r.mask = 0;
      break;
    case kWriteAllMask:
      r.mask = value & 0x0F;
      break;
    default:
      break;
  }
}

uint8_t DmaController::read_page(void* self, uint16_t port) {
  auto& dma = *static_cast<DmaController*>(self);
  dma.catch_up();
  return dma.regs_.channel[page_channel(port)].page;
}

void DmaController::write_page(void* self, uint16_t port, uint8_t value) {
  auto& dma = *static_cast<DmaController*>(self);
  dma.catch_up();
  dma.regs_.channel[page_channel(port)].page = value;
}

}  // namespace emulator
