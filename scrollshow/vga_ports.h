// The VGA ports and CRT controller registers that the show programs directly.
#pragma once

#include <cstdint>

namespace scrollshow {

constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
constexpr uint16_t kInputStatus1 = 0x3DA;

constexpr uint8_t kVerticalRetrace = 0x08;  // Input Status #1 bit 3

constexpr uint8_t kCrtcOverflow = 0x07;
constexpr uint8_t kCrtcMaximumScanLine = 0x09;
constexpr uint8_t kCrtcStartAddressHigh = 0x0C;
constexpr uint8_t kCrtcStartAddressLow = 0x0D;
constexpr uint8_t kCrtcLineCompare = 0x18;

}  // namespace scrollshow
