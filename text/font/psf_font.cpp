/*
 * Turns the bytes of a PSF font into a PsfFont. parse_psf clears the result, tells the version by
 * its magic bytes and hands over to parse_psf1 or parse_psf2. Both copy the glyph bitmaps first
 * and then walk the Unicode table, one entry per glyph in glyph order, filling glyph_of_code
 * through map_code. A failed parse can leave the font partly filled, so its contents count only
 * after true. read_font_file stands apart and only supplies the bytes.
 */
#include "text/font/psf_font.h"

#include <zlib.h>

namespace font {
namespace {

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf1Has512Glyphs = 0x01;
constexpr uint8_t kPsf1HasTable = 0x02;
constexpr uint16_t kPsf1Separator = 0xFFFF;
constexpr uint16_t kPsf1SequenceStart = 0xFFFE;

constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t kPsf2HasTable = 0x01;
constexpr uint8_t kPsf2Separator = 0xFF;
constexpr uint8_t kPsf2SequenceStart = 0xFE;

// Checks no bounds: b must reach at + 3, which parse_psf2 ensures with its 32-byte test. The top
// byte is widened first because shifting it as an int could reach the sign bit.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

// One UTF-8 character starting at `at`; advances `at`. Returns false on a malformed one.
bool decode_utf8(const std::vector<uint8_t>& b, size_t end, size_t& at, char32_t& code) {
  const uint8_t lead = b[at];
  int extra = lead < 0x80             ? 0
              : (lead & 0xE0) == 0xC0 ? 1
              : (lead & 0xF0) == 0xE0 ? 2
              : (lead & 0xF8) == 0xF0 ? 3
                                      : -1;
  // at + extra is the character's last byte, so it must lie before end. On failure at stays where
  // it was.
  if (extra < 0 || at + extra >= end) return false;
  // The mask keeps the lead byte's payload: 3Fh >> 2 is 0Fh for a three-byte form. E2 96 88 gives
  // 2, then 96h, then 2588h.
  code = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((b[at + i] & 0xC0) != 0x80) return false;
    code = code << 6 | (b[at + i] & 0x3F);
  }
  at += extra + 1;
  return true;
}

// Only single code points map to a glyph; sequences (after the sequence mark) are skipped.
void map_code(PsfFont& font, char32_t code, int glyph) {
  // emplace keeps an existing entry, so a code point listed under several glyphs stays with the
  // lowest glyph index.
  font.glyph_of_code.emplace(code, glyph);
}

// Reads the four header bytes unchecked; parse_psf has already made sure they are there. Rows are
// one byte wide, so a glyph takes as many bytes as it has lines.
bool parse_psf1(const std::vector<uint8_t>& b, PsfFont& font, std::string& error) {
  const uint8_t mode = b[2];
  font.width = 8;
  font.height = b[3];
  font.bytes_per_row = 1;
  font.glyph_count = (mode & kPsf1Has512Glyphs) ? 512 : 256;
  const size_t glyph_bytes = size_t(font.glyph_count) * font.height;
  if (b.size() < 4 + glyph_bytes) return error = "file ends inside the glyphs", false;
  font.glyphs.assign(b.begin() + 4, b.begin() + 4 + glyph_bytes);
  if (!(mode & kPsf1HasTable)) return error = "font has no Unicode table", false;
  size_t at = 4 + glyph_bytes;
  for (int glyph = 0; glyph < font.glyph_count; ++glyph) {
    bool in_sequence = false;
    for (;;) {
      if (at + 2 > b.size()) return error = "file ends inside the Unicode table", false;
      const uint16_t value = static_cast<uint16_t>(b[at] | b[at + 1] << 8);
      at += 2;
      if (value == kPsf1Separator) break;
      // Stays set until the separator, so the mark itself and all values after it go unmapped:
      // 2500 FFFE 0041 0301 FFFF maps 2500h alone.
      if (value == kPsf1SequenceStart) in_sequence = true;
      if (!in_sequence) map_code(font, value, glyph);
    }
  }
  return true;
}

bool parse_psf2(const std::vector<uint8_t>& b, PsfFont& font, std::string& error) {
  if (b.size() < 32) return error = "file ends inside the header", false;
  const uint32_t header_size = le32(b, 8);
  const uint32_t flags = le32(b, 12);
  font.glyph_count = static_cast<int>(le32(b, 16));
  const uint32_t glyph_size = le32(b, 20);
  font.height = static_cast<int>(le32(b, 24));
  font.width = static_cast<int>(le32(b, 28));
  font.bytes_per_row = (font.width + 7) / 8;
  // Each row is padded to whole bytes, so an 8 x 16 glyph must take 16 bytes and a 9 x 16 one 32.
  if (font.glyph_count <= 0 || glyph_size != uint32_t(font.height * font.bytes_per_row)) {
    return error = "inconsistent header", false;
  }
  const size_t glyph_bytes = size_t(font.glyph_count) * glyph_size;
  if (b.size() < header_size + glyph_bytes) return error = "file ends inside the glyphs", false;
  font.glyphs.assign(b.begin() + header_size, b.begin() + header_size + glyph_bytes);
  if (!(flags & kPsf2HasTable)) return error = "font has no Unicode table", false;
  size_t at = header_size + glyph_bytes;
  for (int glyph = 0; glyph < font.glyph_count; ++glyph) {
    bool in_sequence = false;
    for (;;) {
      if (at >= b.size()) return error = "file ends inside the Unicode table", false;
      // FFh and FEh occur in no UTF-8 character, so they can be tested before decoding.
      if (b[at] == kPsf2Separator) {
        ++at;
        break;
      }
      if (b[at] == kPsf2SequenceStart) {
        in_sequence = true;
        ++at;
        continue;
      }
      char32_t code = 0;
      // Characters inside a sequence are decoded too, since that is what moves at past them.
      if (!decode_utf8(b, b.size(), at, code)) return error = "bad UTF-8 in the table", false;
      if (!in_sequence) map_code(font, code, glyph);
    }
  }
  return true;
}

}  // namespace

bool parse_psf(const std::vector<uint8_t>& bytes, PsfFont& font, std::string& error) {
  font = PsfFont{};
  if (bytes.size() >= 4 && bytes[0] == kPsf1Magic[0] && bytes[1] == kPsf1Magic[1]) {
    return parse_psf1(bytes, font, error);
  }
  if (bytes.size() >= 4 && bytes[0] == kPsf2Magic[0] && bytes[1] == kPsf2Magic[1] &&
      bytes[2] == kPsf2Magic[2] && bytes[3] == kPsf2Magic[3]) {
    return parse_psf2(bytes, font, error);
  }
  error = "not a PSF font";
  return false;
}

bool read_font_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  // gzread passes a file that is not compressed through unchanged.
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return error = "cannot open " + path, false;
  bytes.clear();
  uint8_t chunk[16384];
  int n = 0;
  while ((n = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  // gzread returns 0 at the end of the data and a negative count on an error, so the last n tells
  // the two apart.
  const bool ok = n == 0;
  gzclose(file);
  if (!ok) error = "cannot read " + path;
  return ok;
}

}  // namespace font
