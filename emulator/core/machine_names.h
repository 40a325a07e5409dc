// The machine interface's types that the emulated PC works with, by their short names: the
// emulator implements that interface, so its far pointers, registers and handlers are its own.
#pragma once

#include "machine/far_ptr.h"
#include "machine/interrupts.h"
#include "machine/ports.h"

namespace emulator {

using machine::far_ptr;
using machine::FarPtr;
using machine::Handler;
using machine::linear;
using machine::PortPoll;
using machine::Regs;

}  // namespace emulator
