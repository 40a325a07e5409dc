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

}  // namespace host
