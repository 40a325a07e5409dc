// A file that a run writes as it goes (the trace, the WAV): appended to in whole pieces (a
// block of lines, a block of samples). A piece that cannot be written whole is cut off again, so
// the file always ends on its last whole piece, and after the first failure nothing more is
// written. A file that this run created and of which nothing could be written is removed when
// closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates path, or empties it; false with error() ("cannot create PATH: reason"). A name of
  // a descriptor (/dev/stdout) is written through it as it is open, from where it stands; a
  // write-protected file is refused.
  bool open(const std::string& path);
  // False once a piece could not be written (error(): "cannot write PATH: reason").
  bool append(const void* bytes, size_t size);
  // Writes over bytes already in the file (a header that gets its sizes at the end), offset
  // counted from where this file's bytes began. Only where can_overwrite().
  bool overwrite(uint64_t offset, const void* bytes, size_t size);
  // Whether bytes written can be written over: a regular file not opened for appending, so not
  // a pipe, a terminal or a log the shell appends to.
  bool can_overwrite() const { return seekable_; }
  // Closes the file, removing it when it was created here and a failure left it empty; false if
  // anything failed.
  bool close();

  bool is_open() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }
  // Where this file's bytes begin in its descriptor (0 but for a descriptor the shell opened).
  uint64_t start() const { return start_; }
  bool failed() const { return !error_.empty(); }
  // The first failure, with the file's name and the system's reason.
  const std::string& error() const { return error_; }
  // The bytes of the whole pieces in the file.
  uint64_t size() const { return size_; }

 private:
  void fail(const char* what, int error);

  int fd_ = -1;
  std::string path_;
  bool created_ = false;
  bool seekable_ = false;
  uint64_t start_ = 0;  // where the file's bytes begin in a descriptor the shell opened
  uint64_t size_ = 0;
  std::string error_;
};

}  // namespace host
