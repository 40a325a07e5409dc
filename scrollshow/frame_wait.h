// Frame pacing by the vertical retrace.
#pragma once

namespace scrollshow {

// Returns at the start of the next vertical retrace: one call, one frame.
void wait_frame();

}  // namespace scrollshow
