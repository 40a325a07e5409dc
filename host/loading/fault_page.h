// The page that --watch shows in the window while the content is refused: a text screen with the
// faults, one a line, run as a small program on the emulated PC so that the window shows it as
// it shows any screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/program_info.h"
#include "host/content/content_fault.h"

namespace host {

class FaultPage {
 public:
  // The page for the faults of the content in directory, each named within it (UTF-8; what
  // code page 437 cannot show becomes "?"); without faults, for the error lines.
  FaultPage(const char* program_name, const std::string& directory,
            const content_tools::ContentFaults& faults, const std::vector<std::string>& errors);
  FaultPage(const FaultPage&) = delete;
  FaultPage& operator=(const FaultPage&) = delete;

  // A program whose image is the page; it shows it and waits for keys for ever.
  const machine::ProgramInfo& program() const { return program_; }
  // The text screen: 80 x 25 cells of a character and an attribute.
  const std::vector<uint8_t>& cells() const { return cells_; }

 private:
  std::vector<uint8_t> cells_;
  machine::ProgramInfo program_{};
};

}  // namespace host
