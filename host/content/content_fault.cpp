#include "host/content/content_fault.h"

#include <cstdio>
#include <cstring>

namespace content_tools {
namespace {

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string ContentFault::message() const {
  std::string text = file;
  if (line > 0) text += ":" + std::to_string(line);
  text += ": ";
  if (!place.empty()) text += place + ": ";
  return escaped(text + fault);
}

std::string cannot_open_fault(int error_number) {
  return std::string("cannot be opened (") + std::strerror(error_number) + ")";
}

}  // namespace content_tools
