/*
 * Aligns two sequences in one forward pass over theirs, carrying the last match along; a match
 * that jumps ahead then pulls earlier ones up behind it.
 */
#include "tools/dosbox/frame_match.h"

namespace dosbox_compare {

std::vector<int> follow(size_t ours_count, size_t theirs_count, const SameFrame& same) {
  std::vector<int> found;
  int last = kAbsent;
  for (size_t j = 0; j < theirs_count; ++j) {
    const size_t next = static_cast<size_t>(last + 1);
    int at = kAbsent;
    if (next < ours_count && same(next, j)) {
      at = last + 1;
    } else if (last != kAbsent && same(static_cast<size_t>(last), j)) {
      at = last;
    } else {
      // Starting at next keeps the results from going backwards: with ours 1 2 3 and theirs 3 1,
      // the 3 gets 2 and the 1 gets kAbsent.
      for (size_t i = next; i < ours_count; ++i) {
        if (same(i, j)) {
          at = static_cast<int>(i);
          break;
        }
      }
    }
    found.push_back(at);
    if (at == kAbsent) continue;
    last = at;
    // The frames before that show the picture before a jump move up to it.
    size_t target = static_cast<size_t>(at);
    // With ours 1 1 1 2 and theirs 1 2, the 2 lands on 3, so the 1 moves from 0 to 2.
    for (size_t k = j; k-- > 0 && target > 0;) {
      const size_t want = target - 1;
      if (found[k] == kAbsent || static_cast<size_t>(found[k]) >= want || !same(want, k)) break;
      found[k] = static_cast<int>(want);
      target = want;
    }
  }
  return found;
}

std::vector<int> follow(const std::vector<uint64_t>& ours, const std::vector<uint64_t>& theirs) {
  return follow(ours.size(), theirs.size(),
                [&](size_t i, size_t j) { return ours[i] == theirs[j]; });
}

}  // namespace dosbox_compare
