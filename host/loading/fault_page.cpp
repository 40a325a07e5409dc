#include "host/loading/fault_page.h"

#include <algorithm>
#include <iterator>

#include "machine/bios.h"
#include "machine/memory.h"
#include "text/cp437_text.h"

namespace host {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr size_t kCellBytes = kColumns * kRows * 2;
constexpr uint8_t kTitleAttribute = 0x4F;  // white on red
constexpr uint8_t kTextAttribute = 0x07;   // light grey on black
constexpr uint8_t kHintAttribute = 0x0E;   // yellow
constexpr char kHint[] = "The show starts again when a file of the directory is saved.";

void show_page() {
  machine::set_video_mode(machine::kMode03h);
  const auto* cells = static_cast<const uint8_t*>(machine::program_image());
  for (uint16_t i = 0; i < kCellBytes; ++i) machine::poke8(machine::kTextMemory + i, cells[i]);
  // The cursor waits after the hint, as at a prompt.
  machine::Regs cursor;
  cursor.set_ax(0x02, 0);
  cursor.dx = static_cast<uint16_t>((kRows - 1) << 8 | (sizeof kHint - 1));
  machine::int86(0x10, cursor);
  for (;;) machine::read_key();
}

// text as code page 437 bytes.
std::vector<uint8_t> cp437_of(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (size_t at = 0; at < text.size();) {
    char32_t code_point = 0;
    uint8_t byte = '?';
    if (!text::next_code_point(text, at, code_point)) {
      ++at;
    } else if (!text::cp437_byte_of(code_point, byte) || byte < 0x20) {
      byte = '?';
    }
    bytes.push_back(byte);
  }
  return bytes;
}

// Writes the rows of text from row on, wrapped at the screen's edge with an indent; false when
// the screen is full.
class PageWriter {
 public:
  explicit PageWriter(std::vector<uint8_t>& cells) : cells_(cells) {}

  bool line(const std::string& text, uint8_t attribute, int last_row) {
    const std::vector<uint8_t> bytes = cp437_of(text);
    size_t at = 0;
    do {
      if (row_ > last_row) return false;
      const int indent = at == 0 ? 0 : 4;
      size_t end = std::min(bytes.size(), at + kColumns - indent);
      // A long line breaks after a word where it can.
      if (end < bytes.size()) {
        const auto space = std::find(std::make_reverse_iterator(bytes.begin() + end),
                                     std::make_reverse_iterator(bytes.begin() + at), ' ');
        if (space.base() - bytes.begin() > static_cast<std::ptrdiff_t>(at)) {
          end = static_cast<size_t>(space.base() - bytes.begin());
        }
      }
      for (int column = indent; at < end; ++column, ++at) put(column, bytes[at], attribute);
      ++row_;
    } while (at < bytes.size());
    return true;
  }
  void fill_row(uint8_t attribute) {
    for (int column = 0; column < kColumns; ++column) put(column, ' ', attribute);
  }
  void skip() { ++row_; }
  int row() const { return row_; }

 private:
  void put(int column, uint8_t character, uint8_t attribute) {
    const size_t cell = (static_cast<size_t>(row_) * kColumns + column) * 2;
    cells_[cell] = character;
    cells_[cell + 1] = attribute;
  }

  std::vector<uint8_t>& cells_;
  int row_ = 0;
};

// The title row; a directory too long for it keeps its end, where its own name is.
std::string title(const char* program_name, const std::string& directory) {
  const std::string before = std::string(" ") + program_name + ": the content of ";
  const std::string after = " is refused";
  const size_t room = kColumns - before.size() - after.size();
  if (directory.size() <= room || room <= 3) return before + directory + after;
  size_t cut = directory.size() - (room - 3);
  // Not inside a character of more than one byte.
  while (cut < directory.size() && (static_cast<uint8_t>(directory[cut]) & 0xC0) == 0x80) ++cut;
  return before + "..." + directory.substr(cut) + after;
}

}  // namespace

FaultPage::FaultPage(const char* program_name, const std::string& directory,
                     const content_tools::ContentFaults& faults,
                     const std::vector<std::string>& error_lines) {
  // The title names the directory, so each fault names its file within it.
  const std::string prefix = directory.ends_with('/') ? directory : directory + "/";
  std::vector<std::string> errors;
  for (content_tools::ContentFault fault : faults) {
    if (fault.file.starts_with(prefix)) fault.file.erase(0, prefix.size());
    errors.push_back(fault.message());
  }
  if (errors.empty()) errors = error_lines;
  cells_.assign(kCellBytes, ' ');
  for (size_t i = 0; i < kCellBytes; i += 2) cells_[i + 1] = kTextAttribute;
  PageWriter page(cells_);
  page.fill_row(kTitleAttribute);
  page.line(title(program_name, directory), kTitleAttribute, 0);
  page.skip();
  // The last row says what happens next.
  const int last_message_row = kRows - 3;
  size_t shown = 0;
  while (shown < errors.size() && page.line(errors[shown], kTextAttribute, last_message_row)) {
    ++shown;
  }
  if (shown < errors.size()) {
    page.line("... and " + std::to_string(errors.size() - shown) + " more, on stderr",
              kTextAttribute, last_message_row + 1);
  }
  while (page.row() < kRows - 1) page.skip();
  page.line(kHint, kHintAttribute, kRows - 1);
  program_ =
      machine::ProgramInfo{program_name, show_page, cells_.data(), cells_.size(), cells_.size()};
}

}  // namespace host
