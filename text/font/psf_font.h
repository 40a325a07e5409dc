// A PC Screen Font (PSF version 1 or 2, plain or gzip-compressed) with its Unicode table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace font {

struct PsfFont {
  int width = 0;
  int height = 0;
  int bytes_per_row = 0;
  int glyph_count = 0;
  std::vector<uint8_t> glyphs;            // glyph_count x height x bytes_per_row
  std::map<char32_t, int> glyph_of_code;  // code point -> glyph index
};

// Parses a font image; on failure returns false with a message in error.
bool parse_psf(const std::vector<uint8_t>& bytes, PsfFont& font, std::string& error);
// Reads a whole file, inflating it when it is gzip-compressed.
bool read_font_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace font
