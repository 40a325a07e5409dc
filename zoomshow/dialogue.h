// The sound card dialogue on the DOS console, before any video mode is set.
#pragma once

namespace zoomshow {

// Asks whether a Sound Blaster is present and, on "y" or "Y", for its port and IRQ; leaves the
// answers in sound_enabled, sb_port and sb_irq. Nothing typed is echoed.
void ask_sound_card();

}  // namespace zoomshow
