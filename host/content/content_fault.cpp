#include "host/content/content_fault.h"

#include <cstdio>
#include <cstring>

namespace content_tools {
namespace {

void append_code(std::string& out, unsigned char byte) {
  char code[8];
  std::snprintf(code, sizeof code, "\\x%02X", byte);
  out += code;
}

// The length of the UTF-8 sequence that starts at text[at], or 0 when none does.
size_t utf8_length(const std::string& text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Bytes that a terminal acts on are shown as \xNN: the C0 controls and DEL, and the C1 controls
// (80h to 9Fh: 9Bh is an 8-bit escape sequence's start on many terminals), as stray bytes or as
// the UTF-8 form of U+0080 to U+009F. Other UTF-8 characters are kept as they are.
std::string escaped(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) append_code(out, byte);
      else out += text[at];
      ++at;
      continue;
    }
    const size_t length = utf8_length(text, at);
    const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    if (length > 0 && !c1) {
      out.append(text, at, length);
      at += length;
    } else if (c1) {
      append_code(out, byte);
      append_code(out, static_cast<unsigned char>(text[at + 1]));
      at += 2;
    } else {
      if (byte < 0xA0) append_code(out, byte);
      else out += text[at];
      ++at;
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
