// Finding DOSBox's frames among ours.
#pragma once

#include <cstdint>
#include <vector>

namespace dosbox_compare {

constexpr int kAbsent = -1;

// For each frame of theirs, the index among ours of the same picture, looked for from the last
// one found on: the frame after it first (the two go one for one), then the same frame (a
// picture held longer), then further on. kAbsent when the picture does not come again in ours.
std::vector<int> follow(const std::vector<uint64_t>& ours, const std::vector<uint64_t>& theirs);

}  // namespace dosbox_compare
