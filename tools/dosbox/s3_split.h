// What DOSBox's svga_s3 card shows in mode 13h with Start Address 7FFFh and a split screen,
// where it differs from the VGA that the shows are written for. The contract: above the split,
// memory from 7FFFh, which holds colour 0; the lower part from the scan line after Line Compare.
// DOSBox's S3 wraps the display address at 64 KB, so above the split it shows the bytes from
// FFFCh on (the screen shifted right by 4 pixels, its first 4 bytes colour 0 as the mode set
// cleared them), and it renders 200 lines, so the lower part starts at pixel row (LC + 1) / 2.
#pragma once

#include <cstdint>

#include "tools/dosbox/picture.h"

namespace dosbox_compare {

// screen: graphics memory as shown with Start Address 0 and no split (320 x 200);
// colour0: the RGB of colour 0, 6 bits each.
Picture s3_wrapped_split(const Picture& screen, const uint8_t colour0[3], int line_compare);

}  // namespace dosbox_compare
