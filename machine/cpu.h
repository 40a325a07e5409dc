// The interrupt flag of the CPU.
#pragma once

namespace machine {

void cli();
void sti();

}  // namespace machine
