/*
 * Looks up emulated PC keys by name and lists the names it knows, both from one constant table.
 * key_by_name walks the table and compares with same_name until a row matches, and all_key_names
 * joins the same rows in table order, so a new row is both accepted and listed without further
 * changes. No state is kept between calls.
 */
#include "host/options/key_names.h"

#include <cctype>
#include <cstdint>

namespace host {
namespace {

struct NamedKey {
  // Must be written in lower case: same_name folds only the caller's text, so a capital letter
  // here could never match.
  const char* name;
  emulator::PcKey key;
};

constexpr emulator::PcKey plain(uint8_t make) {
  return emulator::PcKey{make, false, false};
}
// The second member marks the E0h prefix and is what tells apart keys that share a make code:
// enter is plain(0x1C) and kp-enter is extended(0x1C).
constexpr emulator::PcKey extended(uint8_t make) {
  return emulator::PcKey{make, true, false};
}

// Set-1 make codes of the US layout; the break code is the make code with bit 7 set.
constexpr NamedKey kKeys[] = {
    {"esc", plain(0x01)},
    {"1", plain(0x02)},
    {"2", plain(0x03)},
    {"3", plain(0x04)},
    {"4", plain(0x05)},
    {"5", plain(0x06)},
    {"6", plain(0x07)},
    {"7", plain(0x08)},
    {"8", plain(0x09)},
    {"9", plain(0x0A)},
    {"0", plain(0x0B)},
    {"minus", plain(0x0C)},
    {"equals", plain(0x0D)},
    {"backspace", plain(0x0E)},
    {"tab", plain(0x0F)},
    {"q", plain(0x10)},
    {"w", plain(0x11)},
    {"e", plain(0x12)},
    {"r", plain(0x13)},
    {"t", plain(0x14)},
    {"y", plain(0x15)},
    {"u", plain(0x16)},
    {"i", plain(0x17)},
    {"o", plain(0x18)},
    {"p", plain(0x19)},
    {"lbracket", plain(0x1A)},
    {"rbracket", plain(0x1B)},
    {"enter", plain(0x1C)},
    {"ctrl", plain(0x1D)},
    {"a", plain(0x1E)},
    {"s", plain(0x1F)},
    {"d", plain(0x20)},
    {"f", plain(0x21)},
    {"g", plain(0x22)},
    {"h", plain(0x23)},
    {"j", plain(0x24)},
    {"k", plain(0x25)},
    {"l", plain(0x26)},
    {"semicolon", plain(0x27)},
    {"apostrophe", plain(0x28)},
    {"backquote", plain(0x29)},
    {"lshift", plain(0x2A)},
    {"backslash", plain(0x2B)},
    {"z", plain(0x2C)},
    {"x", plain(0x2D)},
    {"c", plain(0x2E)},
    {"v", plain(0x2F)},
    {"b", plain(0x30)},
    {"n", plain(0x31)},
    {"m", plain(0x32)},
    {"comma", plain(0x33)},
    {"period", plain(0x34)},
    {"slash", plain(0x35)},
    {"rshift", plain(0x36)},
    {"kp-star", plain(0x37)},
    {"alt", plain(0x38)},
    {"space", plain(0x39)},
    {"capslock", plain(0x3A)},
    {"f1", plain(0x3B)},
    {"f2", plain(0x3C)},
    {"f3", plain(0x3D)},
    {"f4", plain(0x3E)},
    {"f5", plain(0x3F)},
    {"f6", plain(0x40)},
    {"f7", plain(0x41)},
    {"f8", plain(0x42)},
    {"f9", plain(0x43)},
    {"f10", plain(0x44)},
    {"numlock", plain(0x45)},
    {"scrolllock", plain(0x46)},
    {"kp-7", plain(0x47)},
    {"kp-8", plain(0x48)},
    {"kp-9", plain(0x49)},
    {"kp-minus", plain(0x4A)},
    {"kp-4", plain(0x4B)},
    {"kp-5", plain(0x4C)},
    {"kp-6", plain(0x4D)},
    {"kp-plus", plain(0x4E)},
    {"kp-1", plain(0x4F)},
    {"kp-2", plain(0x50)},
    {"kp-3", plain(0x51)},
    {"kp-0", plain(0x52)},
    {"kp-period", plain(0x53)},
    {"iso-backslash", plain(0x56)},  // the 102nd key, between left shift and z
    {"f11", plain(0x57)},
    {"f12", plain(0x58)},
    // The keys that the 101-key keyboard added send E0h before each code.
    {"kp-enter", extended(0x1C)},
    {"rctrl", extended(0x1D)},
    {"kp-slash", extended(0x35)},
    {"ralt", extended(0x38)},
    {"home", extended(0x47)},
    {"up", extended(0x48)},
    {"pgup", extended(0x49)},
    {"left", extended(0x4B)},
    {"right", extended(0x4D)},
    {"end", extended(0x4F)},
    {"down", extended(0x50)},
    {"pgdn", extended(0x51)},
    {"insert", extended(0x52)},
    {"delete", extended(0x53)},
    {"pause", emulator::PcKey{0x45, false, true}},
};

// Compares the whole of a with the zero-terminated b, folding the case of a alone. The loop stops
// at the end of whichever is shorter, because a string_view need not end in a zero and can only be
// bounded by its size.
bool same_name(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    // The cast keeps the argument in the range tolower accepts; a negative char would be undefined
    // behaviour.
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  // Both must have ended, so that a prefix does not match: "f1" against "f10" stops at i = 2 with
  // '0' left in b, and is refused.
  return i == a.size() && b[i] == '\0';
}

}  // namespace

// The first matching row wins, so names must be unique. An empty name matches nothing, as no row's
// name is empty.
std::optional<emulator::PcKey> key_by_name(std::string_view name) {
  for (const NamedKey& k : kKeys) {
    if (same_name(name, k.name)) return k.key;
  }
  return std::nullopt;
}

std::string all_key_names() {
  std::string names;
  for (const NamedKey& k : kKeys) {
    // The separator goes before each name but the first, giving "esc 1 2 ..." with no space at
    // either end.
    if (!names.empty()) names += ' ';
    names += k.name;
  }
  return names;
}

}  // namespace host
