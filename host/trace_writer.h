// The trace of machine events as JSON Lines: one object per line, all numbers decimal, t in
// nanoseconds of virtual time since the program started.
#pragma once

#include <cstdio>
#include <string>

#include "emulator/core/trace_event.h"

namespace host {

// Appends the event's line, newline included.
void append_trace_line(std::string& out, const emulator::TraceEvent& event);

class TraceWriter {
 public:
  TraceWriter() = default;
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // False with error() set when the file cannot be created.
  bool open(const std::string& path);
  // Whole lines only reach the file; after the first failed write the rest is dropped.
  void write(const emulator::TraceEvent& event);
  // Writes what is buffered and closes the file; false with error() set if any write failed.
  bool close();
  // The first failure, with the file's name and the system's reason.
  const std::string& error() const { return error_; }

 private:
  void flush();
  void fail(const char* what);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string buffer_;
  std::string error_;
};

}  // namespace host
