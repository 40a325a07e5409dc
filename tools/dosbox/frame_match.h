// Finding DOSBox's frames among ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace dosbox_compare {

constexpr int kAbsent = -1;

// same(i, j): our frame i shows what DOSBox's frame j shows.
using SameFrame = std::function<bool(size_t ours, size_t theirs)>;

// For each frame of theirs, the index among ours of the same picture, looked for from the last
// one found on: the frame after it first (the two go one for one), then the same frame (a
// picture held longer), then further on. kAbsent when the picture does not come again in ours.
// A picture that ours holds for several frames is first found at its first frame; when the
// DOSBox frame after it is found right after the end of the hold, the DOSBox frames of the
// picture before it are moved to the end of the hold, one for one: DOSBox started or went on
// within the hold.
std::vector<int> follow(size_t ours_count, size_t theirs_count, const SameFrame& same);

// follow with frames the same when their hashes are equal.
std::vector<int> follow(const std::vector<uint64_t>& ours, const std::vector<uint64_t>& theirs);

}  // namespace dosbox_compare
