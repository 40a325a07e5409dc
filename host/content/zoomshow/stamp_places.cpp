/*
 * Reads places written as "x y", one a line, into screen offsets, skipping blank lines and lines
 * that start with "#". Each line is split into words, checked for form and then for fit on the
 * screen, and stored in the order read. The first fault ends the reading, and offsets stored
 * before it stay in the array.
 */
#include "host/content/zoomshow/stamp_places.h"

#include <vector>

namespace zoomshow_tools {
namespace {

constexpr int kScreenHeight = 200;

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos) {
    const size_t end = line.find_first_of(" \t\r", at);
    words.push_back(line.substr(at, end - at));
    // After the last word of a line this is npos; the next search from there finds nothing and
    // ends the loop.
    at = end;
  }
  return words;
}

// A whole number, perhaps negative, of a few digits.
bool parse_coordinate(const std::string& word, int& value) {
  const size_t digits = word[0] == '-' ? 1 : 0;
  // A lone "-" has no digits and is refused. Five digits at most keep the value within 99999, so
  // std::stoi cannot overflow, nor can the sums made with it later.
  if (word.size() == digits || word.size() - digits > 5) return false;
  for (size_t i = digits; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
  }
  value = std::stoi(word);
  return true;
}

}  // namespace

bool parse_stamp_places(const std::string& file, const std::string& text,
                        uint16_t offsets[zoomshow::kStampCount],
                        content_tools::ContentFaults& faults) {
  int count = 0;
  int line_number = 0;
  auto fail = [&](int line, const std::string& fault) {
    faults.push_back({file, line, "", fault});
    return false;
  };
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    // Counted before blank and comment lines are skipped, so messages give the line as an editor
    // shows it.
    ++line_number;
    const std::vector<std::string> words = words_of(line);
    if (words.empty() || words[0][0] == '#') continue;
    int x = 0;
    int y = 0;
    if (words.size() < 2 || !parse_coordinate(words[0], x) || !parse_coordinate(words[1], y)) {
      return fail(line_number, "expected \"x y\"");
    }
    if (words.size() > 2) {
      return fail(line_number, "\"" + words[2] + "\" after \"x y\": a line holds one place");
    }
    // The whole stamp must fit, not just its corner.
    if (x < 0 || y < 0 || x + zoomshow::kStampWidth > zoomshow::kScreenWidth ||
        y + zoomshow::kStampHeight > kScreenHeight) {
      return fail(line_number, "the stamp at (" + std::to_string(x) + ", " + std::to_string(y) +
                                   ") leaves the screen");
    }
    // Tested before the store, so a sixth place never writes past the array.
    if (count == zoomshow::kStampCount) return fail(line_number, "more than five places");
    // With y below 200 and x below 320 the offset is at most 199 * 320 + 319 = 63999, which fits
    // in 16 bits.
    offsets[count++] = static_cast<uint16_t>(y * zoomshow::kScreenWidth + x);
  }
  if (count != zoomshow::kStampCount) {
    return fail(0, std::to_string(count) + " places, expected five");
  }
  return true;
}

}  // namespace zoomshow_tools
