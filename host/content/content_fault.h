// What is wrong with a content file, as every reader of content names it: the packers at build
// time, --content at run time, the web page's studio and the exports.
#pragma once

#include <string>
#include <vector>

namespace content_tools {

struct ContentFault {
  std::string file;   // as the user named it: DIR/show.txt, or the name alone for files in memory
  int line = 0;       // from 1; 0 for a fault that belongs to no one line
  std::string place;  // within the line or the file ("column 5", "chunk IDAT at byte 57"), or ""
  std::string fault;

  // "file:line: place: fault" in one line; bytes that a terminal would act on or cut the line
  // at (a NUL, a line break, an escape) are written as \xNN.
  std::string message() const;
};

using ContentFaults = std::vector<ContentFault>;

// The fault of a file that did not open, with the system's reason for error_number.
std::string cannot_open_fault(int error_number);

}  // namespace content_tools
