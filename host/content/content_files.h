// The files of one show's content, by name: read from a directory, or handed over in memory (a
// web page's dropped files), so that every check works without a file system.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/content/content_fault.h"

namespace content_tools {

// More than any content file needs (a 320 x 200 picture, a few seconds of 8-bit sound): a larger
// file is a mistake, and is not read into memory.
constexpr uint64_t kLargestContentFile = 16 << 20;

// One file read whole, as a content directory's files are (at most 16 MiB); false with fault
// naming the path and why.
bool read_content_file(const std::string& path, std::string& bytes, ContentFault& fault);

// What an input may be besides a regular file: a content file nothing else, an import's input
// also a pipe (/dev/stdin), read once to its end.
enum class InputKinds : uint8_t { files, files_and_pipes };

// Reads path once, opened without waiting (a FIFO without a writer does not hold it up): a
// regular file of at most limit bytes, larger ones refused unread; a pipe, where kinds allows
// it, read to its end, any signal ending the wait, and refused once it holds more than limit.
// A directory, a device (/dev/zero, also through a symbolic link) or anything else is refused
// unread. False with fault: "cannot be opened (...)", "is a directory, not a file", "is a
// device, not a file", "is a pipe, not a file", "is N bytes, more than the ...", "cannot be
// read (...)".
bool read_input_file(const std::string& path, uint64_t limit, InputKinds kinds,
                     std::string& bytes, std::string& fault);

// The reading of read_input_file on a descriptor opened without waiting, pipe telling whether it
// is one; the fault is "cannot be read (...)" or that it holds more than limit.
bool read_open_input(int fd, bool pipe, uint64_t limit, std::string& bytes, std::string& fault);

// A text file's bytes as its reader takes them: without the byte order mark that some editors
// write first (Windows Notepad's "UTF-8 with BOM"), which no one sees in the file.
std::string without_byte_order_mark(const std::string& text);

class ContentFiles {
 public:
  // A file given in memory; messages name it as it is named here.
  void add(const std::string& name, std::string bytes);

  // A file of size bytes, more than kLargestContentFile, which was left unread: find() names
  // it with its size, as read_directory does.
  void add_unread(const std::string& name, uint64_t size);

  // Reads each of names from directory, whole; messages then name DIR/name. A file that cannot
  // be read is kept with the reason, which find() reports. False, with one fault naming the
  // directory, when it is not a directory that can be read.
  bool read_directory(const std::string& directory, const std::vector<std::string>& names,
                      ContentFaults& faults);

  // How messages name the file.
  std::string path_of(const std::string& name) const;

  // How messages name the files together: the directory read, or "the content" for files in
  // memory.
  std::string where() const;

  // Whether a file of that name is there, read or not: given in memory, or in the directory
  // (of any name, not only those read).
  bool holds(const std::string& name) const;

  // The bytes of name, or nullptr after adding the fault that says why there are none.
  const std::string* find(const std::string& name, ContentFaults& faults) const;

 private:
  std::string directory_;  // "" for files in memory
  std::string prefix_;
  std::map<std::string, std::string> bytes_;
  std::map<std::string, std::string> unreadable_;  // name -> fault
};

}  // namespace content_tools
