/*
 * Raises request lines on an interrupt controller and checks which vector it offers next. Port 20h
 * takes end-of-interrupt commands and port 21h the mask; the fixture clears the mask first, so
 * lines are held back by priority alone until a test masks one. A line taken stays in service
 * until its end-of-interrupt is written.
 */
#include "emulator/devices/pic.h"

#include <gtest/gtest.h>

namespace emulator {
namespace {

struct PicFixture : ::testing::Test {
  PicFixture() {
    pic.attach(bus);
    bus.write(0x21, 0x00);  // everything let through
  }
  // Takes what the CPU would take now; -1 for nothing.
  int take() {
    const int vector = pic.pending_vector();
    if (vector >= 0) pic.take(static_cast<uint8_t>(vector - 8));
    return vector;
  }
  PortBus bus;
  Pic pic;
};

TEST_F(PicFixture, LowerLineFirstAndEachOnItsVector) {
  pic.raise_irq(7);
  pic.raise_irq(3);
  pic.raise_irq(1);
  EXPECT_EQ(take(), 9);
  bus.write(0x20, 0x20);
  EXPECT_EQ(take(), 11);
  bus.write(0x20, 0x20);
  EXPECT_EQ(take(), 15);
  bus.write(0x20, 0x20);
  EXPECT_EQ(take(), -1);
}

TEST_F(PicFixture, InServiceLineHoldsBackItsOwnAndLowerPriorityUntilEndOfInterrupt) {
  pic.raise_irq(3);
  EXPECT_EQ(take(), 11);
  pic.raise_irq(3);
  pic.raise_irq(5);
  EXPECT_EQ(pic.pending_vector(), -1) << "IRQ 3 in service";
  pic.raise_irq(1);
  EXPECT_EQ(take(), 9) << "a higher priority line nests";
  bus.write(0x20, 0x20);  // ends IRQ 1, the highest in service
  EXPECT_EQ(pic.pending_vector(), -1) << "IRQ 3 still in service";
  bus.write(0x20, 0x20);
  EXPECT_EQ(take(), 11);
}

TEST_F(PicFixture, MaskRegisterHoldsRequestsUntilUnmasked) {
  bus.write(0x21, 0x80);
  EXPECT_EQ(bus.read(0x21), 0x80);
  pic.raise_irq(7);
  EXPECT_FALSE(pic.has_request());
  EXPECT_EQ(pic.pending_vector(), -1);
  bus.write(0x21, 0x00);
  EXPECT_TRUE(pic.has_request());
  EXPECT_EQ(take(), 15);
}

TEST_F(PicFixture, SpecificEndOfInterruptEndsThatLineOnly) {
  pic.raise_irq(5);
  EXPECT_EQ(take(), 13);
  pic.raise_irq(1);
  EXPECT_EQ(take(), 9);
  // 60h plus the line number, so IRQ 5 ends although IRQ 1 has the higher priority.
  bus.write(0x20, 0x65);  // specific EOI for IRQ 5
  bus.write(0x20, 0x0B);  // OCW3: read the in-service register
  EXPECT_EQ(bus.read(0x20), 0x02) << "only IRQ 1 left in service";
}

}  // namespace
}  // namespace emulator
