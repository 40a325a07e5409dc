// The body of the show's main loop: a three-frame animation, then the wait for the end of the
// playback that the pass started (or a pause when there is no sound).
#pragma once

namespace zoomshow {

// Frames 1 and 2 alternate 18 times, frame 3 stays; returns when the playback has ended.
void animate_frames();

}  // namespace zoomshow
