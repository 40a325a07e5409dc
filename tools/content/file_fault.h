// What is wrong with a content file, as both packers name it.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace content_tools {

// The place in the file and the fault.
struct FileFault {
  std::string place;
  std::string fault;
};

// The fault of a file that did not open, with the system's reason (errno as the open left it).
inline std::string cannot_open_fault() {
  return std::string("cannot be opened (") + std::strerror(errno) + ")";
}

}  // namespace content_tools
