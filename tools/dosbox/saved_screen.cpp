/*
 * Reads the whole file, checks its size, then splits it into the cells and the five bytes after
 * them.
 */
#include "tools/dosbox/saved_screen.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace dosbox_compare {

SavedScreen read_saved_screen(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  SavedScreen saved;
  constexpr size_t kCells = sizeof saved.screen.cells;
  // The exact size check keeps the copy and the five indexed reads below in range, so it must come
  // before them.
  if (bytes.size() != kCells + 5)
    throw std::runtime_error(path + ": " + std::to_string(bytes.size()) +
                             " bytes, not the 4,005 of a saved screen");
  // The cells are copied as raw bytes, in file order.
  std::copy(bytes.begin(), bytes.begin() + kCells, saved.screen.cells);
  saved.mode = bytes[kCells];
  saved.cursor_column = bytes[kCells + 1];
  saved.cursor_row = bytes[kCells + 2];
  saved.cursor_end = bytes[kCells + 3];
  saved.cursor_start = bytes[kCells + 4];
  return saved;
}

}  // namespace dosbox_compare
