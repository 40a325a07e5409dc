/*
 * Derives what a counter reads and outputs from its reload count and the tick it was loaded,
 * through phase, counted, value_at and out_at. Port writes change these by way of write_control,
 * write_count and load_count, and port 61h by way of set_gate2. A count written to a running
 * periodic counter waits in written_count until takeover_tick, when settle makes it current.
 * Programming a counter ends in reschedule, which finds counter 0's next rising edge; run_until
 * raises IRQ 0 there and looks for the following one.
 */
#include "emulator/devices/timer.h"

#include <algorithm>

namespace emulator {
namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;

// Control word fields (port 43h).
constexpr uint8_t kReadBack = 3;            // counter select 11b
constexpr uint8_t kReadBackNoCount = 0x20;  // read-back: do not latch the counts
constexpr uint8_t kReadBackNoStatus = 0x10;
constexpr uint8_t kLatchCommand = 0;  // access 00b

uint32_t modulus(bool bcd) {
  return bcd ? 10000 : 0x10000;
}

uint16_t to_bcd(uint32_t value) {
  value %= 10000;
  return static_cast<uint16_t>(value % 10 | (value / 10 % 10) << 4 | (value / 100 % 10) << 8 |
                               (value / 1000) << 12);
}

uint32_t from_bcd(uint16_t value) {
  return (value & 0xF) + (value >> 4 & 0xF) * 10 + (value >> 8 & 0xF) * 100 +
         (value >> 12 & 0xF) * 1000;
}

bool periodic(uint8_t mode) {
  return mode == 2 || mode == 3;
}
bool gate_triggered(uint8_t mode) {
  return mode == 1 || mode == 5;
}

}  // namespace

Timer::Timer(const Clock& clock, InterruptLine& irq0) : clock_(clock), irq0_(irq0) {
  const struct {
    uint8_t mode;
    uint8_t access;
    uint32_t count;
    bool gate;
  } boot[3] = {{3, 3, 0x10000, true}, {2, 1, 18, true}, {3, 3, 1331, false}};
  for (int i = 0; i < 3; ++i) {
    Counter& c = counters_[i];
    c.mode = boot[i].mode;
    c.access = boot[i].access;
    c.reload = c.written_count = boot[i].count;
    c.count_written = true;
    c.gate = boot[i].gate;
    c.running = boot[i].gate;
    c.start_tick = 0;
  }
  reschedule();
}

void Timer::attach(PortBus& bus) {
  bus.map(kFirstPort, kControlPort, this, read_port, write_port);
}

int64_t Timer::tick_at(int64_t ns) {
  // The product needs 128 bits: ns times 1,193,182 passes the int64_t range after about 7,700
  // seconds of virtual time.
  return static_cast<int64_t>(static_cast<__int128>(ns) * kInputHz / kNsPerSecond);
}

int64_t Timer::ns_of_tick(int64_t tick) {
  const __int128 scaled = static_cast<__int128>(tick) * kNsPerSecond;
  // Rounds up so that tick_at gives the same tick back: tick 1 falls at 838.1 ns and becomes 839,
  // while 838 would still be tick 0.
  return static_cast<int64_t>((scaled + kInputHz - 1) / kInputHz);
}

// --- The counters' arithmetic

void Timer::settle(Counter& c, int64_t tick) {
  if (c.takeover_tick > tick) return;
  c.reload = c.written_count;
  c.start_tick = c.takeover_tick;
  c.takeover_tick = kNoTick;
}

// Makes the same choice as settle without changing the counter, so const callers such as out2 see
// a waiting count from its takeover tick on.
Timer::Phase Timer::phase(const Counter& c, int64_t tick) {
  if (c.takeover_tick <= tick) return Phase{c.written_count, c.takeover_tick};
  return Phase{c.reload, c.start_tick};
}

int64_t Timer::counted(const Counter& c, int64_t tick) {
  if (!c.running) return -1;
  if (c.paused_count >= 0) return c.paused_count;
  // start() sets start_tick one clock ahead, so the difference can be -1 for a moment; that counts
  // as 0, not as idle.
  return std::max<int64_t>(0, tick - phase(c, tick).start_tick);
}

uint16_t Timer::value_at(const Counter& c, int64_t tick) {
  const int64_t n = counted(c, tick);
  const uint32_t p = phase(c, tick).reload;
  uint32_t value = p;
  if (n >= 0) {
    switch (c.mode) {
      case 2:
        value = p - static_cast<uint32_t>(n % p);
        break;
      case 3: {
        // Down by two each clock, through both halves of the square wave.
        const auto at = static_cast<uint32_t>(n % p);
        // An odd count gives its extra clock to the high half: 1331 splits into 666 high and 665
        // low, and each half starts from 1330.
        const uint32_t high_half = (p + 1) / 2;
        const uint32_t step = at < high_half ? at : at - high_half;
        value = (p & ~1u) - 2 * step;
        break;
      }
      default: {
        const uint32_t m = modulus(c.bcd);
        // Counting goes on below zero: a count of 5 after 7 clocks reads 65534 in binary, 9998 in
        // BCD. Adding m makes a negative remainder positive.
        value = static_cast<uint32_t>(((int64_t{p} - n) % m + m) % m);
        break;
      }
    }
  }
  return c.bcd ? to_bcd(value) : static_cast<uint16_t>(value);
}

bool Timer::out_at(const Counter& c, int64_t tick) {
  const int64_t n = counted(c, tick);
  if (n < 0) return c.mode != 0;  // mode 0 starts low; the others wait high
  const int64_t p = phase(c, tick).reload;
  switch (c.mode) {
    case 0:
    case 1:
      return n >= p;
    case 2:
      return n % p != p - 1;
    case 3:
      return n % p < (p + 1) / 2;
    default:  // 4 and 5: a strobe of one clock at the terminal count
      return n != p;
  }
}

int64_t Timer::next_rise_after(const Counter& c, int64_t tick) {
  if (!c.running || c.paused_count >= 0) return kNoTick;
  const Phase ph = phase(c, tick);
  const int64_t p = ph.reload;
  const int64_t n = tick - ph.start_tick;
  int64_t rise = kNoTick;
  if (periodic(c.mode)) {
    // Both periodic modes rise where a period begins, and the result lies after tick: with a
    // period of 100 begun at 0, tick 200 gives 300.
    rise = ph.start_tick + (n < 0 ? 1 : n / p + 1) * p;
    return std::min(rise, c.takeover_tick);
  }
  // The other modes rise once per load: modes 0 and 1 as the count runs out, modes 4 and 5 one
  // clock later, when the strobe ends.
  rise = ph.start_tick + p + (c.mode >= 4 ? 1 : 0);
  return rise > tick ? rise : kNoTick;
}

// --- Programming

void Timer::start(Counter& c, int64_t tick) {
  c.reload = c.written_count;
  c.start_tick = tick + 1;  // the count enters the counting element at the next clock
  c.takeover_tick = kNoTick;
  c.running = true;
  c.paused_count = -1;
}

void Timer::write_control(uint8_t value) {
  const uint8_t select = value >> 6;
  if (select == kReadBack) {
    for (int i = 0; i < 3; ++i) {
      // Bits 1 to 3 select counters 0 to 2, so C2h latches both count and status of counter 0.
      if (!(value & (2u << i))) continue;
      if (!(value & kReadBackNoCount)) latch_count(counters_[i]);
      if (!(value & kReadBackNoStatus)) latch_status(counters_[i]);
    }
    return;
  }
  Counter& c = counters_[select];
  const uint8_t access = (value >> 4) & 3;
  if (access == kLatchCommand) {
    latch_count(c);
    return;
  }
  uint8_t mode = (value >> 1) & 7;
  if (mode >= 6) mode = static_cast<uint8_t>(mode - 4);  // 110b and 111b are modes 2 and 3
  c.access = access;
  c.mode = mode;
  c.bcd = value & 1;
  c.count_written = false;
  c.running = false;
  c.paused_count = -1;
  c.takeover_tick = kNoTick;
  c.write_high_next = false;
  c.read_high_next = false;
  c.count_latched = false;
  c.status_latched = false;
  reschedule();
}

void Timer::write_count(Counter& c, uint8_t value) {
  switch (c.access) {
    case 1:
      load_count(c, value);
      break;
    case 2:
      load_count(c, static_cast<uint16_t>(value << 8));
      break;
    default:
      if (!c.write_high_next) {
        c.written_low = value;
        c.write_high_next = true;
        // Mode 0 stops counting at the first byte of a new count.
        if (c.mode == 0) c.running = false;
      } else {
        c.write_high_next = false;
        load_count(c, static_cast<uint16_t>(c.written_low | value << 8));
      }
      break;
  }
  reschedule();
}

void Timer::load_count(Counter& c, uint16_t written) {
  const int64_t tick = now_tick();
  settle(c, tick);
  const uint32_t count = c.bcd ? from_bcd(written) : written;
  // Keeps the count above 0, which the divisions by it in value_at and next_rise_after rely on.
  c.written_count = count == 0 ? modulus(c.bcd) : count;
  c.count_written = true;
  if (gate_triggered(c.mode)) return;  // waits for the gate's rising edge
  if (periodic(c.mode) && c.running) {
    const int64_t n = tick - c.start_tick;
    // A period of 100 begun at tick 0 and rewritten at tick 250 takes the new count at 300.
    c.takeover_tick = c.start_tick + (n < 0 ? 1 : n / c.reload + 1) * c.reload;
    return;
  }
  if (periodic(c.mode) && !c.gate) return;  // starts when the gate rises
  start(c, tick);
  if (!c.gate) c.paused_count = 0;  // modes 0 and 4: loaded, counting held by the gate
}

void Timer::set_gate2(bool high) {
  Counter& c = counters_[2];
  const int64_t tick = now_tick();
  settle(c, tick);
  // Each write to port 61h calls this, so an unchanged level must not restart the counter.
  if (c.gate == high) return;
  c.gate = high;
  if (!c.count_written) return;
  if (c.mode == 0 || c.mode == 4) {
    if (!c.running) return;
    if (!high) {
      c.paused_count = counted(c, tick);
    } else {
      // Shifts the start so that counting resumes where it stopped: 40 clocks held until tick 1000
      // give a start of 960.
      c.start_tick = tick - c.paused_count;
      c.paused_count = -1;
    }
  } else if (!high) {
    if (periodic(c.mode)) c.running = false;  // output held high until the gate rises
  } else {
    start(c, tick);  // a rising gate reloads and restarts modes 1, 2, 3 and 5
  }
}

bool Timer::out2() const {
  return out_at(counters_[2], now_tick());
}

bool Timer::refresh_toggle() const {
  const Counter& c = counters_[1];
  const int64_t tick = now_tick();
  const int64_t n = counted(c, tick);
  if (n < 0) return false;
  if (periodic(c.mode)) return (n / phase(c, tick).reload) & 1;
  return out_at(c, tick);
}

// --- Reading

void Timer::latch_count(Counter& c) {
  if (c.count_latched) return;  // the first latch holds until it has been read
  c.latch = value_at(c, now_tick());
  c.count_latched = true;
}

void Timer::latch_status(Counter& c) {
  if (c.status_latched) return;
  // Counter 0 as set at boot gives B6h while its output is high: 80h for the output, 30h for
  // access 3, 06h for mode 3.
  c.status =
      static_cast<uint8_t>((out_at(c, now_tick()) ? 0x80 : 0) | (c.count_written ? 0 : 0x40) |
                           c.access << 4 | c.mode << 1 | (c.bcd ? 1 : 0));
  c.status_latched = true;
}

uint8_t Timer::read_count(Counter& c) {
  if (c.status_latched) {
    c.status_latched = false;
    return c.status;
  }
  const uint16_t value = c.count_latched ? c.latch : value_at(c, now_tick());
  bool high = c.access == 2;
  bool last_byte = true;
  if (c.access == 3) {
    high = c.read_high_next;
    last_byte = high;
    c.read_high_next = !c.read_high_next;
  }
  // With access 3 a latched count survives the low byte, so both bytes come from the same moment.
  if (last_byte) c.count_latched = false;
  return static_cast<uint8_t>(high ? value >> 8 : value & 0xFF);
}

uint8_t Timer::read_port(void* self, uint16_t port) {
  auto& timer = *static_cast<Timer*>(self);
  if (port == kControlPort) return 0xFF;  // the control word cannot be read back
  Counter& c = timer.counters_[port - kFirstPort];
  settle(c, timer.now_tick());
  return timer.read_count(c);
}

void Timer::write_port(void* self, uint16_t port, uint8_t value) {
  auto& timer = *static_cast<Timer*>(self);
  if (port == kControlPort) {
    timer.write_control(value);
  } else {
    timer.write_count(timer.counters_[port - kFirstPort], value);
  }
}

// --- IRQ 0

void Timer::reschedule() {
  next_irq_tick_ = next_rise_after(counters_[0], now_tick());
  next_irq_ns_ = next_irq_tick_ == kNoTick ? INT64_MAX : ns_of_tick(next_irq_tick_);
}

void Timer::run_until(int64_t now_ns) {
  Counter& c = counters_[0];
  while (next_irq_ns_ <= now_ns) {
    // Each edge passed since the last call is raised, with its own time rather than now_ns.
    irq0_.raise(next_irq_ns_);
    const int64_t tick = next_irq_tick_;
    // Must come before the next search: with a takeover still waiting at this tick,
    // next_rise_after would return the same edge again and the loop would not end.
    settle(c, tick);
    next_irq_tick_ = next_rise_after(c, tick);
    next_irq_ns_ = next_irq_tick_ == kNoTick ? INT64_MAX : ns_of_tick(next_irq_tick_);
  }
}

}  // namespace emulator
