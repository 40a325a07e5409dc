// Host keys as the PC keyboard's set-1 scan codes.
#pragma once

#include <SDL2/SDL_scancode.h>

#include <optional>

#include "emulator/pc.h"

namespace host {

// The PC key at the same place on the keyboard as the host key, or nothing for a host key that
// a 102-key PC keyboard does not have. Keys are mapped by position (SDL scancodes), not by the
// character they type: the emulated BIOS applies its own US layout.
std::optional<emulator::PcKey> pc_key_for(SDL_Scancode scancode);

}  // namespace host
