// The values of --video's settings that the options take and the video output uses: how frames
// are placed in time and the bounds of the height.
#pragma once

#include <cstdint>

namespace host {

// How frames are placed in time: each at the emulated time its picture began to be drawn
// (mode 13h and text rates as they are, a frame missing around a mode set as a longer frame),
// or on the constant grid of the mode 13h frame rate from the dot clock (70.086 Hz with the
// defaults), a frame repeated where the display gave none.
enum class VideoRate : uint8_t { emulated, constant };

constexpr int kMinVideoHeight = 100;
constexpr int kMaxVideoHeight = 4320;
constexpr int kDefaultVideoHeight = 1080;

}  // namespace host
