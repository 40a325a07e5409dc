// The trace of machine events as JSON Lines: one object per line, all numbers decimal, t in
// nanoseconds of virtual time since the program started.
#pragma once

#include <string>

#include "emulator/core/trace_event.h"
#include "host/outputs/output_file.h"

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
  // Lines go out in blocks, and only whole blocks stay in the file: it always ends on a whole
  // line. False once a block could not be written, after which the rest is dropped; true for
  // a writer with no file.
  bool write(const emulator::TraceEvent& event);
  // Writes what is buffered and closes the file; false with error() set if any write failed.
  bool close();
  // The first failure, with the file's name and the system's reason.
  const std::string& error() const { return file_.error(); }

 private:
  bool flush();

  OutputFile file_;
  std::string buffer_;
};

}  // namespace host
