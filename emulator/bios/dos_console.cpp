// DOS console output on the 80 x 25 text screen, as the print services leave it: characters at
// the cursor keep the cell's attribute; CR, LF, BS and TAB move the cursor; the line wraps at
// column 80 and the screen scrolls up from the bottom line with a blank line of attribute 07h.
#include <cstring>

#include "emulator/bios/bios_data.h"
#include "emulator/bios/services.h"
#include "emulator/board/pc_impl.h"

namespace emulator {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kRowBytes = kColumns * 2;
constexpr uint8_t kBlankAttribute = 0x07;
constexpr int kTabStop = 8;

void scroll_up(uint8_t* text) {
  std::memmove(text, text + kRowBytes, (kRows - 1) * kRowBytes);
  uint8_t* last = text + (kRows - 1) * kRowBytes;
  for (int c = 0; c < kColumns; ++c) {
    last[c * 2] = ' ';
    last[c * 2 + 1] = kBlankAttribute;
  }
}

class Console {
 public:
  explicit Console(PcImpl& pc)
      : pc_(pc),
        text_(pc.vga().text_memory()),
        column_(bda_byte(pc.memory(), bda::kCursorPage0)),
        row_(bda_byte(pc.memory(), bda::kCursorPage0 + 1)) {
    if (column_ >= kColumns) column_ = kColumns - 1;
    if (row_ >= kRows) row_ = kRows - 1;
  }

  void put(uint8_t byte) {
    switch (byte) {
      case '\r':
        column_ = 0;
        break;
      case '\n':
        line_feed();
        break;
      case '\b':
        if (column_ > 0) --column_;
        break;
      case '\t':
        do {
          glyph(' ');
        } while (column_ % kTabStop != 0);
        break;
      case 0x07:  // the bell sounds and prints nothing
        break;
      default:
        glyph(byte);
        break;
    }
    set_text_cursor(pc_, static_cast<uint8_t>(row_), static_cast<uint8_t>(column_));
    pc_.spend(pc_.timing().dos_print_char_ns);
  }

 private:
  void glyph(uint8_t byte) {
    pc_.vga().catch_up();
    text_[(row_ * kColumns + column_) * 2] = byte;
    if (++column_ == kColumns) {
      column_ = 0;
      line_feed();
    }
  }

  void line_feed() {
    if (row_ < kRows - 1) {
      ++row_;
      return;
    }
    pc_.vga().catch_up();
    scroll_up(text_);
  }

  PcImpl& pc_;
  uint8_t* text_;
  int column_;
  int row_;
};

}  // namespace

void console_write(PcImpl& pc, const uint8_t* bytes, uint32_t count) {
  Console console(pc);
  for (uint32_t i = 0; i < count; ++i) console.put(bytes[i]);
}

}  // namespace emulator
