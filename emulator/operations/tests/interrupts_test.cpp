// Hardware interrupt delivery between machine operations, the vector table, chaining to a saved
// vector and the fault for a vector that leads nowhere.
#include <gtest/gtest.h>

#include <vector>

#include "emulator/board/tests/pc_fixture.h"
#include "machine/bios.h"
#include "machine/cpu.h"
#include "machine/dos.h"
#include "machine/interrupts.h"
#include "machine/memory.h"
#include "machine/ports.h"

namespace emulator::testing {
namespace {

constexpr int64_t kMs = 1'000'000;

// What the test handlers saw; handlers are plain functions, so they report here.
struct HandlerLog {
  int calls = 0;
  int64_t last_ns = 0;
  FarPtr saved;  // the previous vector 9, for chaining
  uint8_t last_scan = 0;
  bool interrupts_on_entry = true;
};
HandlerLog g_log;
Pc* g_pc = nullptr;

void counting_handler() {
  ++g_log.calls;
  g_log.last_scan = in8(0x60);
  out8(0x20, 0x20);
}

void chaining_guard() {
  ++g_log.calls;
  const uint8_t scan = in8(0x60);
  if (scan == 0x01) {
    chain_to(g_log.saved);
    return;
  }
  const uint8_t b = in8(0x61);
  out8(0x61, b | 0x80);
  out8(0x61, b);
  out8(0x20, 0x20);
}

void pass_time_until(Pc& pc, int64_t t_ns) {
  while (pc.now_ns() < t_ns) in8(0x80);
}

struct InterruptFixture : ::testing::Test {
  InterruptFixture() {
    g_log = HandlerLog{};
    g_pc = &t.pc;
  }
  FarPtr handler_slot() { return t.image(0x100); }
  TestPc t;
};

TEST_F(InterruptFixture, KeyboardInterruptReachesInstalledHandlerWithEveryByte) {
  t.pc.press_key(extended_key(0x48), 10 * kMs);
  t.call([&] {
    register_handler(handler_slot(), counting_handler);
    set_vector(9, handler_slot());
    pass_time_until(t.pc, 50 * kMs);
  });
  EXPECT_EQ(g_log.calls, 2) << "E0 and 48h each raise IRQ 1";
  EXPECT_EQ(g_log.last_scan, 0x48);
  const auto irqs = t.trace.of(TraceKind::irq);
  ASSERT_EQ(irqs.size(), 2u);
  EXPECT_EQ(irqs[0].line, 1);
  EXPECT_GE(irqs[0].t_ns, 10 * kMs);
}

TEST_F(InterruptFixture, NothingIsDeliveredWhileInterruptsAreDisabledOrTheLineMasked) {
  t.pc.press_key(key(0x01), 1 * kMs);
  t.call([&] {
    register_handler(handler_slot(), counting_handler);
    set_vector(9, handler_slot());
    cli();
    pass_time_until(t.pc, 10 * kMs);
    EXPECT_EQ(g_log.calls, 0) << "IF clear";
    out8(0x21, 0xBA);  // mask IRQ 1
    sti();
    pass_time_until(t.pc, 20 * kMs);
    EXPECT_EQ(g_log.calls, 0) << "IRQ 1 masked";
    out8(0x21, 0xB8);
    EXPECT_EQ(g_log.calls, 1) << "taken right after the unmasking operation";
  });
}

TEST_F(InterruptFixture, WithoutEndOfInterruptTheLineStaysInService) {
  t.pc.press_key(key(0x01), 1 * kMs);
  t.pc.press_key(key(0x02), 5 * kMs);
  t.call([&] {
    register_handler(handler_slot(), [] {
      ++g_log.calls;
      in8(0x60);  // no EOI
    });
    set_vector(9, handler_slot());
    pass_time_until(t.pc, 20 * kMs);
  });
  EXPECT_EQ(g_log.calls, 1);
}

TEST_F(InterruptFixture, GuardChainsToSavedBiosHandlerWhichStoresTheKey) {
  t.pc.press_key(key(0x1E), 1 * kMs);  // a: dropped by the guard
  t.pc.release_key(key(0x1E), 2 * kMs);
  t.pc.press_key(key(0x01), 10 * kMs);  // Esc: passed on
  t.call([&] {
    g_log.saved = get_vector(9);
    register_handler(handler_slot(), chaining_guard);
    cli();
    set_vector(9, handler_slot());
    sti();
    pass_time_until(t.pc, 30 * kMs);
    ASSERT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 0x011B);
    EXPECT_FALSE(key_waiting());
  });
  EXPECT_EQ(g_log.calls, 3);
}

TEST_F(InterruptFixture, HandlerRunsWithInterruptsDisabledAndTheFlagComesBack) {
  t.pc.press_key(key(0x01), 1 * kMs);
  t.call([&] {
    register_handler(handler_slot(), [] {
      g_log.interrupts_on_entry = current_interrupt_flag();
      in8(0x60);
      out8(0x20, 0x20);
      sti();  // the interrupt return restores the interrupted code's flag anyway
    });
    set_vector(9, handler_slot());
    pass_time_until(t.pc, 5 * kMs);
    EXPECT_TRUE(current_interrupt_flag());
  });
  EXPECT_FALSE(g_log.interrupts_on_entry);
}

TEST_F(InterruptFixture, VectorWithoutHandlerEndsTheRunWithAFaultNamingIt) {
  t.pc.press_key(key(0x01), 1 * kMs);
  const auto end = t.call([&] {
    set_vector(9, far_ptr(0x1234, 0x5678));
    pass_time_until(t.pc, 5 * kMs);
  });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->outcome, RunOutcome::fault);
  EXPECT_EQ(end->message, "vector 09h points at 1234:5678, where there is no handler");
}

TEST_F(InterruptFixture, ChainToNowhereAndEndlessReentryAreFaults) {
  auto end = t.call([&] { chain_to(far_ptr(0x2000, 0x0010)); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->message, "control passed to 2000:0010, where there is no handler");

  end = t.call([&] {
    g_log.saved = handler_slot();
    register_handler(handler_slot(), [] { chain_to(g_log.saved); });
    chain_to(handler_slot());
  });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->outcome, RunOutcome::fault);
  EXPECT_NE(end->message.find("nested"), std::string::npos) << end->message;
}

TEST_F(InterruptFixture, DefaultIrqHandlerEndsTheInterrupt) {
  // IRQ 7 on the BIOS's default handler: delivered, ended, and again the next time.
  t.call([&] { out8(0x21, 0x00); });
  for (int i = 0; i < 2; ++i) {
    t.call([&] {
      raise_test_irq(t.pc, 7);
      in8(0x80);
    });
  }
  EXPECT_EQ(t.trace.of(TraceKind::irq).size(), 2u);
}

// The order the handlers ran in, as line numbers; a handler that nests records its end too.
std::vector<int> g_order;

TEST_F(InterruptFixture, HigherPriorityLineFirstAndNestedInsideALowerOneThatEnablesInterrupts) {
  g_order.clear();
  t.call([&] {
    register_handler(t.image(0x100), [] {
      g_order.push_back(1);
      out8(0x20, 0x20);
    });
    register_handler(t.image(0x110), [] {
      g_order.push_back(7);
      sti();  // IRQ 1 may now come in, before this handler ends
      raise_test_irq(*g_pc, 1);
      in8(0x80);
      g_order.push_back(-7);
      out8(0x20, 0x20);
    });
    set_vector(9, t.image(0x100));
    set_vector(0x0F, t.image(0x110));
    out8(0x21, 0x00);
    cli();
    raise_test_irq(t.pc, 7);
    raise_test_irq(t.pc, 1);
    sti();  // both pending: IRQ 1 first, then IRQ 7, inside which a new IRQ 1 nests
    EXPECT_TRUE(current_interrupt_flag());
  });
  EXPECT_EQ(g_order, (std::vector<int>{1, 7, 1, -7}));
}

TEST_F(InterruptFixture, SoftwareInterruptOnAProgramVectorCallsItsHandler) {
  t.call([&] {
    register_handler(handler_slot(), [] { ++g_log.calls; });
    set_vector(0x60, handler_slot());
    Regs r;
    int86(0x60, r);
  });
  EXPECT_EQ(g_log.calls, 1);
}

}  // namespace
}  // namespace emulator::testing
