// The 8259 interrupt controller (master only): mask register at 21h, end of interrupt at 20h,
// IRQ n on vector n + 8, a lower line number first.
#pragma once

#include <cstdint>

#include "emulator/core/interrupt_line.h"
#include "emulator/core/port_bus.h"

namespace emulator {

class Pic {
 public:
  static constexpr uint8_t kLines = 8;

  Pic();
  Pic(const Pic&) = delete;
  Pic& operator=(const Pic&) = delete;

  void attach(PortBus& bus);

  // The input of IRQ n (below kLines), for the device wired to it.
  InterruptLine& line(uint8_t n);
  // A device's interrupt request (edge): the line's request bit is set until the CPU takes it.
  void raise_irq(uint8_t line);

  // For the CPU: the vector of the request to take now, or -1 (masked, none, or a line of the
  // same or higher priority still in service). take() moves it from requested to in service.
  int pending_vector() const;
  void take(uint8_t line);
  // A quick test for the CPU's hot path: some unmasked line is requesting.
  bool has_request() const { return (irr_ & ~imr_) != 0; }

  uint8_t mask() const { return imr_; }
  void set_mask(uint8_t mask) { imr_ = mask; }

 private:
  struct Line final : InterruptLine {
    Line() = default;
    Line(Pic* pic, uint8_t n) : pic(pic), n(n) {}
    void raise(int64_t) override { pic->raise_irq(n); }
    Pic* pic = nullptr;
    uint8_t n = 0;
  };

  static uint8_t read_port(void* self, uint16_t port);
  static void write_port(void* self, uint16_t port, uint8_t value);

  Line lines_[kLines];

  uint8_t irr_ = 0;        // interrupt request register
  uint8_t isr_ = 0;        // in-service register
  uint8_t imr_ = 0xB8;     // as DOS leaves it: IRQ 3, 4, 5 and 7 masked
  bool read_isr_ = false;  // OCW3 chose the in-service register for reads of 20h
};

}  // namespace emulator
