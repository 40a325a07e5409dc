// The trace of machine events as JSON Lines: one object per line, all numbers decimal, t in
// nanoseconds of virtual time since the program started.
#pragma once

#include <cstdio>
#include <string>

#include "emulator/trace_event.h"

namespace host {

// Appends the event's line, newline included.
void append_trace_line(std::string& out, const machine::TraceEvent& event);

class TraceWriter {
 public:
  TraceWriter() = default;
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  bool open(const std::string& path);
  void write(const machine::TraceEvent& event);
  // Writes what is buffered and closes the file; false if any write failed.
  bool close();

 private:
  void flush();

  std::FILE* file_ = nullptr;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace host
