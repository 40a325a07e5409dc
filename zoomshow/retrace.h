// Pacing by the VGA's vertical retrace, and the palette upload that waits for one.
#pragma once

namespace zoomshow {

// Reads Input Status #1 until the retrace bit is set; returns after one read inside a retrace.
void wait_retrace();
// 3000 calls of wait_retrace.
void retrace_pause();
// DAC write index 0, one wait_retrace, then the 768 bytes of the palette asset.
void upload_palette();

}  // namespace zoomshow
