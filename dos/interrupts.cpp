// Software interrupts, handler registration and chaining on a real PC.
#include "machine/interrupts.h"

#include <cstddef>

#include "dos/dos_main.h"
#include "machine/memory.h"

extern "C" {
void dos_int86(uint32_t vector, machine::Regs* regs);

// The interrupt entries (handler_stubs.S): each calls the handler in its slot.
void dos_handler_stub_0();
void dos_handler_stub_1();
extern machine::Handler dos_handler_0;
extern machine::Handler dos_handler_1;
}

namespace machine {

static_assert(offsetof(Regs, ax) == 0 && offsetof(Regs, bx) == 2 && offsetof(Regs, cx) == 4 &&
                  offsetof(Regs, dx) == 6 && offsetof(Regs, si) == 8 && offsetof(Regs, di) == 10 &&
                  offsetof(Regs, ds) == 12 && offsetof(Regs, es) == 14 &&
                  offsetof(Regs, zf) == 16 && offsetof(Regs, cf) == 17,
              "the layout that dos_int86 loads and stores");

namespace {

struct HandlerSlot {
  void (*stub)();
  Handler* handler;
  FarPtr entry;
};

// A program registers one handler or two (each at one place of its image, again and again).
HandlerSlot slots[] = {
    {dos_handler_stub_0, &dos_handler_0, {}},
    {dos_handler_stub_1, &dos_handler_1, {}},
};

constexpr uint8_t kFarJump = 0xEA;

uint16_t code_segment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

}  // namespace

void int86(uint8_t vector, Regs& regs) {
  dos_int86(vector, &regs);
}

void register_handler(FarPtr address, Handler handler) {
  HandlerSlot* slot = nullptr;
  for (HandlerSlot& s : slots) {
    if (*s.handler == nullptr || s.entry == address) {
      slot = &s;
      break;
    }
  }
  if (slot == nullptr)
    fail_and_exit("More interrupt handlers than this program has room for.\r\n$");
  slot->entry = address;
  *slot->handler = handler;
  // The vector points at the entry: a far jump from there to the slot's stub.
  poke8(address, kFarJump);
  poke16(address + 1, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(slot->stub)));
  poke16(address + 3, code_segment());
}

void chain_to(FarPtr address) {
  // What INT does, through the saved vector: flags pushed, then a far call; the handler's iret
  // returns here. Every register stays as the handler found it.
  const uint32_t target = (uint32_t{address.segment} << 16) | address.offset;
  asm volatile(
      "pushal\n\t"
      "pushl %0\n\t"
      "pushfw\n\t"
      "lcallw *2(%%esp)\n\t"
      "addl $4, %%esp\n\t"
      "popal"
      :
      : "r"(target)
      : "memory", "cc");
}

}  // namespace machine
