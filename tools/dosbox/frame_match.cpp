#include "tools/dosbox/frame_match.h"

#include <algorithm>

namespace dosbox_compare {

std::vector<int> follow(const std::vector<uint64_t>& ours, const std::vector<uint64_t>& theirs) {
  std::vector<int> found;
  int last = kAbsent;
  for (uint64_t hash : theirs) {
    const size_t next = static_cast<size_t>(last + 1);
    int at = kAbsent;
    if (next < ours.size() && ours[next] == hash) {
      at = last + 1;
    } else if (last != kAbsent && ours[static_cast<size_t>(last)] == hash) {
      at = last;
    } else {
      const auto it = std::find(ours.begin() + static_cast<long>(std::min(next, ours.size())),
                                ours.end(), hash);
      if (it != ours.end()) at = static_cast<int>(it - ours.begin());
    }
    found.push_back(at);
    if (at != kAbsent) last = at;
  }
  return found;
}

}  // namespace dosbox_compare
