/*
 * Turns machine events into JSON lines and gathers them in memory, so that the file is written in
 * large blocks. append_trace_line starts an object with the time and the kind, then adds the
 * fields of that kind. TraceWriter collects such lines in buffer_ and hands them to file_ once
 * kFlushBytes is reached, or at close. file_ also remembers failures, which decide what write and
 * close return when no file is open.
 */
#include "host/outputs/trace_writer.h"

#include <charconv>
#include <cstdint>

namespace host {
namespace {

using emulator::TraceEvent;
using emulator::TraceKind;

// Lines go out in blocks of about this size; on a full disk the last block is cut off whole.
constexpr size_t kFlushBytes = 1 << 18;

template <typename Number>
void append_number(std::string& out, Number value) {
  // Room for any 64-bit number: the longest, sign included, takes 20 characters. to_chars writes
  // no terminator, so the end comes from result.ptr.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// Begins with a comma, so another field must already stand in the object. The name goes out
// unescaped.
void append_field(std::string& out, const char* name, int64_t value) {
  out += ",\"";
  out += name;
  out += "\":";
  append_number(out, value);
}

// Each byte becomes the JSON character with the same code, so the printed bytes can be read back
// exactly: B3h is \u00b3, not the box-drawing character that code page 437 shows for it.
void append_json_bytes(std::string& out, const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : bytes) {
    // As a signed char, B3h would be negative and index outside kHex below; unsigned, it gives the
    // indexes 11 and 3, written as b3.
    const uint8_t byte = static_cast<uint8_t>(c);
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte >= 0x20 && byte < 0x7F) {
          out += static_cast<char>(byte);
        } else {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0x0F];
        }
    }
  }
  out += '"';
}

const char* kind_name(TraceKind kind) {
  switch (kind) {
    case TraceKind::port_out:
      return "out";
    case TraceKind::port_in:
      return "in";
    case TraceKind::soft_int:
      return "int";
    case TraceKind::irq:
      return "irq";
    case TraceKind::frame:
      return "frame";
    case TraceKind::key:
      return "key";
    case TraceKind::exit:
      return "exit";
    case TraceKind::video_write:
      return "video";
  }
  return "unknown";
}

}  // namespace

void append_trace_line(std::string& out, const TraceEvent& event) {
  out += "{\"t\":";
  append_number(out, event.t_ns);
  out += ",\"ev\":\"";
  out += kind_name(event.kind);
  out += '"';
  switch (event.kind) {
    // The field order matters to readers that match text: read_trace in video_export_test.cpp
    // looks for port, value and then a comma, which is there because width follows.
    case TraceKind::port_out:
      append_field(out, "port", event.port);
      append_field(out, "value", event.value);
      append_field(out, "width", event.width);
      break;
    case TraceKind::port_in:
      append_field(out, "port", event.port);
      append_field(out, "value", event.value);
      break;
    case TraceKind::soft_int:
      append_field(out, "vector", event.vector);
      append_field(out, "ax", event.ax);
      append_field(out, "bx", event.bx);
      append_field(out, "cx", event.cx);
      append_field(out, "dx", event.dx);
      if (event.has_text) {
        out += ",\"text\":";
        append_json_bytes(out, event.text);
      }
      break;
    case TraceKind::irq:
      append_field(out, "line", event.line);
      break;
    case TraceKind::frame:
      out += ",\"n\":";
      append_number(out, event.frame);
      break;
    case TraceKind::key:
      append_field(out, "scan", event.scan);
      break;
    case TraceKind::exit:
      append_field(out, "code", event.exit_code);
      break;
    case TraceKind::video_write:
      append_field(out, "address", event.address);
      append_field(out, "count", event.count);
      out += ",\"end\":";
      append_number(out, event.end_ns);
      break;
  }
  out += "}\n";
}

TraceWriter::~TraceWriter() {
  close();
}

bool TraceWriter::open(const std::string& path) {
  // A trace still open is flushed and closed first, and the result of that is not reported here.
  close();
  buffer_.clear();
  if (!file_.open(path)) return false;
  // The extra 4096 bytes take the line that crosses the threshold; a longer one makes the string
  // grow.
  buffer_.reserve(kFlushBytes + 4096);
  return true;
}

bool TraceWriter::write(const TraceEvent& event) {
  if (!file_.is_open()) return !file_.failed();
  append_trace_line(buffer_, event);
  // The size is tested after a whole line is added, so a block ends on a line end and may run past
  // kFlushBytes.
  return buffer_.size() < kFlushBytes || flush();
}

bool TraceWriter::flush() {
  const bool written = buffer_.empty() || file_.append(buffer_.data(), buffer_.size());
  // Cleared even when the append failed: those lines are dropped, where keeping them would let the
  // buffer grow with each further event.
  buffer_.clear();
  return written;
}

bool TraceWriter::close() {
  if (!file_.is_open()) return !file_.failed();
  flush();
  return file_.close();
}

}  // namespace host
