// What DOSBox shows in mode 13h with Start Address 7FFFh and a split screen, where it differs
// from the VGA that the shows are written for. The contract: above the split, memory from
// 7FFFh, which holds colour 0; the lower part from the scan line after Line Compare. DOSBox
// (svga_s3 and vgaonly alike) wraps the display address at 64 KB, so above the split it shows
// the bytes from FFFCh on: the screen shifted right by 4 pixels, its first 4 bytes colour 0 as
// the mode set cleared them. Where the lower part starts depends on the machine type: svga_s3
// renders 200 lines and starts it at pixel row (LC + 1) / 2, vgaonly renders 400 and starts it
// at scan line LC + 1, as a VGA does.
#pragma once

#include <cstdint>

#include "tools/dosbox/picture.h"

namespace dosbox_compare {

// screen: graphics memory as shown with Start Address 0 and no split, each pixel row drawn as
// lines_per_row rows (1 for 320 x 200, 2 for 320 x 400); colour0: the colour of colour 0;
// first_lower_row: the row of screen at which the lower part starts.
Picture wrapped_split(const Picture& screen, const uint8_t colour0[3], int first_lower_row,
                      int lines_per_row);

}  // namespace dosbox_compare
