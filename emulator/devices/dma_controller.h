// The 8237 DMA controller of the PC (the first one: channels 0 to 3, 8-bit transfers) with the
// page registers beside it. Channel 1 carries the Sound Blaster's samples; the other channels keep
// their registers so that a program touching them reads back what it wrote.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "emulator/core/port_bus.h"

namespace emulator {

class DmaController {
 public:
  static constexpr uint32_t kMemoryBytes = 1u << 20;

  // memory: the PC's 1 MiB address space, which transfers read from.
  explicit DmaController(const uint8_t* memory) : memory_(memory) {}

  // Ports 00h-0Fh and the page registers 81h, 82h, 83h and 87h.
  void attach(PortBus& bus);

  // One single transfer on a device's request (DREQ): the byte at the channel's address, then
  // the address steps and the count runs down. Nothing while the channel is masked.
  std::optional<uint8_t> transfer_to_device(uint8_t channel);
  // Up to `count` such transfers one after the other, as that many calls would make them; stops
  // early when the channel masks itself. Returns how many were made; *last gets the byte of the
  // last one (left alone when none was made).
  uint32_t transfer_run_to_device(uint8_t channel, uint32_t count, uint8_t* last);

  // How many transfers the channel gives from now on before it masks itself: none while masked,
  // kEndless in auto-initialise mode.
  static constexpr uint32_t kEndless = UINT32_MAX;
  uint32_t transfers_left(uint8_t channel) const;

  // Called before every access to the controller's ports: a device that has let its transfers
  // wait brings them up to now, so that the program reads and changes the registers as they are.
  void set_before_access(std::function<void()> before_access) {
    before_access_ = std::move(before_access);
  }

  // The mode register's fields (port 0Bh).
  static constexpr uint8_t kModeDecrement = 0x20;
  static constexpr uint8_t kModeAutoInit = 0x10;

 private:
  struct Channel {
    uint16_t base_address = 0;
    uint16_t current_address = 0;
    uint16_t base_count = 0;
    uint16_t current_count = 0;
    uint8_t mode = 0;
    uint8_t page = 0;
  };
  struct Registers {
    Channel channel[4];
    uint8_t command = 0;
    uint8_t request = 0;
    uint8_t status = 0;           // bits 0-3: terminal count reached, cleared by reading
    uint8_t mask = 0x0F;          // bit n masks channel n; all masked after power-on
    bool flip_flop_high = false;  // the next byte of a 16-bit register is its high byte
  };

  static uint8_t read_port(void* self, uint16_t port);
  static void write_port(void* self, uint16_t port, uint8_t value);
  static uint8_t read_page(void* self, uint16_t port);
  static void write_page(void* self, uint16_t port, uint8_t value);

  uint8_t read_register_byte(uint16_t value);
  void write_register_byte(uint16_t& base, uint16_t& current, uint8_t value);
  void master_clear();

  void catch_up() {
    if (before_access_) before_access_();
  }

  const uint8_t* memory_ = nullptr;
  Registers regs_;
  std::function<void()> before_access_;
};

}  // namespace emulator
