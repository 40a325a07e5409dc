// The values of --video's settings that the options take and the video output uses: how frames
// are placed in time, the encoder's speed and the bounds of the height.
#pragma once

#include <cstdint>

namespace host {

// How frames are placed in time: each at the emulated time its picture began to be drawn
// (mode 13h and text rates as they are, a frame missing around a mode set as a longer frame),
// or on the constant grid of the mode 13h frame rate from the dot clock (70.086 Hz with the
// defaults), a frame repeated where the display gave none.
enum class VideoRate : uint8_t { emulated, constant };

// The encoder's trade of speed for size: good (the default), or fast, for MP4 the fastest
// preset at a quality that looks the same when magnified, about 1.5 to 2 times the size.
enum class VideoSpeed : uint8_t { good, fast };

constexpr int kMinVideoHeight = 100;
constexpr int kMaxVideoHeight = 4320;
constexpr int kDefaultVideoHeight = 1080;
// The PC's own pixels: mode 13h as 320 x 200 (its 400 scan lines with --scanlines), text mode
// reduced to that, shown 4:3 by the pixels' shape (the sample aspect ratio).
constexpr int kNativeVideoHeight = 0;

// As --video sizes a frame: the even width nearest 4/3 of the height.
constexpr int video_width_for(int height) {
  return 2 * ((2 * height + 1) / 3);
}

// A frame is shown from the time its picture began: the beam starts it this many lines before
// the retrace that ends it (lines of the mode's dots), in the native video and the page's alike.
inline constexpr int64_t kLinesBeforeRetrace = 412;
inline constexpr int64_t kLinesPerFrame = 449;
inline constexpr int64_t kGraphicsDotsPerLine = 800;
inline constexpr int64_t kTextDotsPerLine = 900;

}  // namespace host
