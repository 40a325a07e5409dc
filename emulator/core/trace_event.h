// Machine events that a front-end can write as a trace.
#pragma once

#include <cstdint>
#include <string>

namespace emulator {

enum class TraceKind : uint8_t { port_out, port_in, soft_int, irq, frame, key, exit, video_write };

constexpr uint32_t trace_bit(TraceKind kind) { return 1u << static_cast<unsigned>(kind); }
// Port reads and the many video memory writes only when asked for.
constexpr uint32_t kTraceDefault =
    ~(trace_bit(TraceKind::port_in) | trace_bit(TraceKind::video_write));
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
  // video_write: a block operation into graphics memory, its first byte's offset from A0000h,
  // its bytes and the time it ended (t_ns is when it began)
  uint16_t address = 0;
  uint16_t count = 0;
  int64_t end_ns = 0;
};

}  // namespace emulator
