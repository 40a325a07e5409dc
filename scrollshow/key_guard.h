// The keyboard guard: a handler on vector 9 that lets only the presses of Esc, keypad minus and
// keypad plus reach the BIOS keyboard handler while the show's graphics are up.
#pragma once

namespace scrollshow {

void install_key_guard();
void remove_key_guard();

// The interrupt handler itself, reached only through vector 9.
void key_guard();

}  // namespace scrollshow
