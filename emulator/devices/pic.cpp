#include "emulator/devices/pic.h"

namespace emulator {
namespace {

constexpr uint16_t kCommandPort = 0x20;
constexpr uint16_t kDataPort = 0x21;
constexpr uint8_t kVectorBase = 8;
// Command words written to 20h, told apart by bits 3 and 4.
constexpr uint8_t kIcw1Bit = 0x10;
constexpr uint8_t kOcw3Bit = 0x08;
constexpr uint8_t kOcw2EoiMask = 0xE0;
constexpr uint8_t kNonSpecificEoi = 0x20;
constexpr uint8_t kSpecificEoi = 0x60;
constexpr uint8_t kOcw3ReadRegister = 0x02;
constexpr uint8_t kOcw3ReadIsr = 0x01;

int lowest_line(uint8_t bits) {
  for (int line = 0; line < 8; ++line) {
    if (bits & (1u << line)) return line;
  }
  return -1;
}

}  // namespace

Pic::Pic() {
  for (uint8_t n = 0; n < kLines; ++n) lines_[n] = Line{this, n};
}

// A mask or an end of interrupt changes which request the CPU takes, which the CPU looks at
// after every operation, never when a device acts next.
void Pic::attach(PortBus& bus) {
  bus.map(kCommandPort, kDataPort, this, read_port, write_port, Reschedule::never);
}

InterruptLine& Pic::line(uint8_t n) {
  return lines_[n];
}

void Pic::raise_irq(uint8_t line) {
  irr_ |= static_cast<uint8_t>(1u << line);
}

int Pic::pending_vector() const {
  const int line = lowest_line(static_cast<uint8_t>(irr_ & ~imr_));
  if (line < 0) return -1;
  // A line in service holds back its own and every lower priority.
  const uint8_t same_or_higher = static_cast<uint8_t>((2u << line) - 1);
  if (isr_ & same_or_higher) return -1;
  return kVectorBase + line;
}

void Pic::take(uint8_t line) {
  const uint8_t bit = static_cast<uint8_t>(1u << line);
  irr_ &= static_cast<uint8_t>(~bit);
  isr_ |= bit;
}

uint8_t Pic::read_port(void* self, uint16_t port) {
  const auto& pic = *static_cast<const Pic*>(self);
  if (port == kDataPort) return pic.imr_;
  return pic.read_isr_ ? pic.isr_ : pic.irr_;
}

void Pic::write_port(void* self, uint16_t port, uint8_t value) {
  auto& pic = *static_cast<Pic*>(self);
  if (port == kDataPort) {
    pic.imr_ = value;
    return;
  }
  // Re-initialisation (ICW1) is not supported: DOS has set the controller up and the
  // programs never redo it, so the command is ignored.
  if (value & kIcw1Bit) return;
  if (value & kOcw3Bit) {
    if (value & kOcw3ReadRegister) pic.read_isr_ = (value & kOcw3ReadIsr) != 0;
    return;
  }
  const uint8_t eoi = value & kOcw2EoiMask;
  if (eoi == kNonSpecificEoi) {
    const int line = lowest_line(pic.isr_);
    if (line >= 0) pic.isr_ &= static_cast<uint8_t>(~(1u << line));
  } else if (eoi == kSpecificEoi) {
    pic.isr_ &= static_cast<uint8_t>(~(1u << (value & 7)));
  }
}

}  // namespace emulator
