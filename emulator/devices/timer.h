// The 8254 programmable interval timer: three counters on a 1,193,182 Hz clock. Counter 0
// raises IRQ 0 on each rising edge of its output (18.2 times a second as the BIOS sets it),
// counter 1 paces the memory refresh, counter 2 is gated by port 61h bit 0 and would drive the
// speaker. Ports 40h-42h hold the counters, 43h takes the control word. The counters are not
// stepped: what they read is worked out from the virtual clock when a program looks.
#pragma once

#include <cstdint>

#include "emulator/core/clock.h"
#include "emulator/core/device.h"
#include "emulator/core/interrupt_line.h"
#include "emulator/core/port_bus.h"

namespace emulator {

class Timer : public Device {
 public:
  static constexpr int64_t kInputHz = 1193182;
  static constexpr uint16_t kFirstPort = 0x40;
  static constexpr uint16_t kControlPort = 0x43;

  // As the BIOS leaves the counters: 0 in mode 3 with 65536 (its count just reloaded when the
  // program starts), 1 in mode 2 with 18 (a refresh every 15 us), 2 in mode 3 with 1331 (the
  // 896 Hz beep), gate low.
  Timer(const Clock& clock, InterruptLine& irq0);
  void attach(PortBus& bus);

  // Port 61h: bit 0 is counter 2's gate; bit 4 toggles at each refresh request (every output
  // pulse of counter 1); bit 5 is counter 2's output.
  void set_gate2(bool high);
  bool out2() const;
  bool refresh_toggle() const;

  int64_t next_event_ns() const override { return next_irq_ns_; }
  void run_until(int64_t now_ns) override;

  // Clock periods of the timer's input, and their times.
  static int64_t tick_at(int64_t ns);
  static int64_t ns_of_tick(int64_t tick);

 private:
  static constexpr int64_t kNoTick = INT64_MAX;

  struct Counter {
    uint8_t mode = 0;
    uint8_t access = 3;  // 1 low byte, 2 high byte, 3 low then high
    bool bcd = false;
    uint32_t reload = 0x10000;  // the count in clocks: 0 written means 65536 (10000 in BCD)
    bool count_written = false;
    bool gate = true;
    bool running = false;       // counting from start_tick (modes 1 and 5: once triggered)
    int64_t start_tick = 0;     // the clock at which reload entered the counting element
    int64_t paused_count = -1;  // modes 0 and 4: clocks counted when the gate went low
    // The last count written. Modes 1, 2, 3 and 5 load it again at a trigger of the gate; in
    // modes 2 and 3 a count written while counting takes over at the end of the period.
    uint32_t written_count = 0x10000;
    int64_t takeover_tick = kNoTick;
    bool write_high_next = false;
    uint8_t written_low = 0;
    bool read_high_next = false;
    bool count_latched = false;
    uint16_t latch = 0;
    bool status_latched = false;
    uint8_t status = 0;
  };

  static uint8_t read_port(void* self, uint16_t port);
  static void write_port(void* self, uint16_t port, uint8_t value);
  void write_control(uint8_t value);
  void write_count(Counter& c, uint8_t value);
  void load_count(Counter& c, uint16_t written);
  void start(Counter& c, int64_t tick);
  uint8_t read_count(Counter& c);
  void latch_count(Counter& c);
  void latch_status(Counter& c);
  void reschedule();

  // A count written earlier takes over once its time has come.
  static void settle(Counter& c, int64_t tick);
  struct Phase {
    uint32_t reload;
    int64_t start_tick;
  };
  static Phase phase(const Counter& c, int64_t tick);
  static int64_t counted(const Counter& c, int64_t tick);  // clocks since loading; -1 if idle
  static uint16_t value_at(const Counter& c, int64_t tick);
  static bool out_at(const Counter& c, int64_t tick);
  static int64_t next_rise_after(const Counter& c, int64_t tick);
  int64_t now_tick() const { return tick_at(clock_.now_ns()); }

  const Clock& clock_;
  InterruptLine& irq0_;
  Counter counters_[3];
  int64_t next_irq_tick_ = kNoTick;
  int64_t next_irq_ns_ = INT64_MAX;
};

}  // namespace emulator
