// A fault in a content file: the message names the file, the place in it and the fault.
#pragma once

#include <stdexcept>
#include <string>

namespace zoomshow_tools {

class ContentError : public std::runtime_error {
 public:
  ContentError(const std::string& file, const std::string& place, const std::string& fault)
      : std::runtime_error(file + ": " + place + ": " + fault) {}
};

}  // namespace zoomshow_tools
