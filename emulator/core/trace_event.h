// Machine events that a front-end can write as a trace.
#pragma once

#include <cstdint>
#include <string>

namespace emulator {

enum class TraceKind : uint8_t { port_out, port_in, soft_int, irq, frame, key, exit };

constexpr uint32_t trace_bit(TraceKind kind) { return 1u << static_cast<unsigned>(kind); }
constexpr uint32_t kTraceDefault = ~trace_bit(TraceKind::port_in);
constexpr uint32_t kTraceAll = ~0u;

struct TraceEvent {
  TraceKind kind = TraceKind::frame;
  int64_t t_ns = 0;        // virtual time since the program started
  uint16_t port = 0;       // port_out, port_in
  uint16_t value = 0;      // port_out, port_in
  uint8_t width = 8;       // port_out: 8 or 16
  uint8_t vector = 0;      // soft_int
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;  // soft_int, registers on entry
  std::string text;        // soft_int INT 21h AH=09h: the bytes printed, without the "$"
  bool has_text = false;
  uint8_t line = 0;        // irq
  uint64_t frame = 0;      // frame
  uint8_t scan = 0;        // key: a scan code byte the keyboard controller offers
  int exit_code = 0;       // exit
};

}  // namespace emulator
