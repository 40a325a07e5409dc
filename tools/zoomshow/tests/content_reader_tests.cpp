// The content readers turn faulty files into messages that name the file, the place and the
// fault, and good files into the bytes the image holds.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/zoomshow/content_error.h"
#include "tools/zoomshow/credits_text.h"
#include "tools/zoomshow/indexed_png.h"
#include "tools/zoomshow/wav_sample.h"

namespace zoomshow_tools {
namespace {

// One column on the screen but three bytes in UTF-8, so byte offsets in the source lines run ahead
// of columns after a bar.
const std::string kBar = "│";

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A credits text in the layout: lines of 78, 78 and 42 characters around the rule.
std::vector<std::string> good_credits_lines() {
  const std::string column(24, 'a');
  const std::string middle(28, 'b');
  return {column + kBar + middle + kBar + column,
          column + kBar + middle + kBar + column,
          repeat("─", 24) + "┘" + middle + "└" + repeat("─", 24),
          "",
          std::string(24, ' ') + std::string(18, 'c'),
          ""};
}

// Every line gets its LF, the empty last one too; without it the reader would count five lines.
std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

// Returns "" when the text is accepted. An exception of another type is not caught and fails the
// test.
std::string fault_of(const std::vector<std::string>& lines) {
  try {
    credits_from_utf8(join(lines), "credits.txt");
  } catch (const ContentError& e) {
    return e.what();
  }
  return "";
}

TEST(CreditsText, TheLayoutBecomesTheDollarText) {
  const std::vector<uint8_t> bytes = credits_from_utf8(join(good_credits_lines()), "credits.txt");
  // Three lines of 78 + 2, an empty line of 2, 42 + 2, another empty line of 2 and "$": 240 + 2 +
  // 44 + 2 + 1 = 289.
  ASSERT_EQ(bytes.size(), 289u);
  EXPECT_EQ(bytes[24], 0xB3);
  EXPECT_EQ(bytes[53], 0xB3);
  EXPECT_EQ(bytes[78], '\r');
  EXPECT_EQ(bytes[79], '\n');
  EXPECT_EQ(bytes[80 + 24], 0xB3);
  // The rule follows two lines of 80 bytes each, CR LF included.
  const size_t rule = 160;
  EXPECT_EQ(bytes[rule], 0xC4);
  EXPECT_EQ(bytes[rule + 24], 0xD9);
  EXPECT_EQ(bytes[rule + 53], 0xC0);
  EXPECT_EQ(bytes[rule + 77], 0xC4);
  EXPECT_EQ(bytes[rule + 78], '\r');
  EXPECT_EQ(bytes[288], '$');
  // Windows line ends read the same.
  std::string crlf = join(good_credits_lines());
  // The insertion moves the LF to at + 1, so the search goes on from at + 2; starting any earlier
  // would find the same LF again and never end.
  for (size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) {
    crlf.insert(at, "\r");
  }
  EXPECT_EQ(credits_from_utf8(crlf, "credits.txt"), bytes);
}

// Any character that the print service shows may stand in the text, as its usual Unicode form.
TEST(CreditsText, TheCharactersOfCodePage437AreTheirUnicodeForms) {
  std::vector<std::string> lines = good_credits_lines();
  // Index 30 lies in the run of "c" after the 24 spaces, where bytes and columns still agree. Four
  // letters give way to four characters of 11 UTF-8 bytes, which encode to four bytes, so the
  // total stays 289.
  lines[4].replace(30, 4, "é☺⌂▼");
  const std::vector<uint8_t> bytes = credits_from_utf8(join(lines), "credits.txt");
  const size_t line5 = 80 + 80 + 80 + 2;
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + line5 + 30, bytes.begin() + line5 + 34),
            (std::vector<uint8_t>{0x82, 0x01, 0x7F, 0x1F}));
}

TEST(CreditsText, FaultsNameTheLineAndColumn) {
  struct Case {
    const char* name;
    void (*change)(std::vector<std::string>&);
    // Only the start of the expected message, so a case can leave out the wording that follows.
    const char* message;
  };
  // Each case makes one change to a good text. "bar moved" adds a space in front and drops the
  // last letter, which keeps the length and leaves an "a" in column 25. The corner is replaced
  // over 3 bytes, its UTF-8 length. The tab fails at the code page lookup, before the print
  // controls are compared, while the bullet passes the lookup and is refused as byte 07h. In the
  // cut sequence, E2h calls for continuation bytes and "@" is not one.
  const Case cases[] = {
      {"a line missing", [](auto& l) { l.pop_back(); }, "credits.txt: lines: 5 lines, expected 6"},
      {"bar moved", [](auto& l) { l[1] = " " + l[1].substr(0, l[1].size() - 1); },
       "credits.txt: line 2, column 25: expected the vertical line"},
      {"corner wrong", [](auto& l) { l[2].replace(l[2].find("┘"), 3, "-"); },
       "credits.txt: line 3"},
      {"line 4 not empty", [](auto& l) { l[3] = "x"; }, "credits.txt: line 4, column 1: the line"},
      {"no spaces on line 5", [](auto& l) { l[4][3] = 'x'; },
       "credits.txt: line 5, column 4: expected a space"},
      {"a dollar sign", [](auto& l) { l[0][2] = '$'; }, "credits.txt: line 1, column 3: \"$\""},
      {"a character not on the PC", [](auto& l) { l[4].replace(30, 1, "€"); },
       "credits.txt: line 5, column 31: character U+20AC is not in code page 437"},
      {"the bell", [](auto& l) { l[4].replace(30, 1, "•"); },
       "credits.txt: line 5, column 31: character U+2022 is byte 07h, which the DOS print "
       "service does not show: it rings the bell"},
      {"a tab", [](auto& l) { l[4].replace(30, 1, "\t"); },
       "credits.txt: line 5, column 31: character U+0009 is not in code page 437"},
      {"a cut sequence", [](auto& l) { l[4].replace(30, 3, "\xE2@\""); },
       "credits.txt: line 5, column 31: not valid UTF-8"},
      {"too long", [](auto& l) { l[4] += "d"; },
       "credits.txt: whole text: 290 bytes with CR LF and \"$\", expected 289"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = good_credits_lines();
    c.change(lines);
    const std::string fault = fault_of(lines);
    // rfind from position 0 can match only at the start, which makes this a prefix test. An
    // accepted text gives "" and fails here too.
    EXPECT_EQ(fault.rfind(c.message, 0), 0u) << c.name << ": " << fault;
  }
}

// A WAV file of the given format fields with count data bytes.
std::string write_wav(const std::string& name, uint16_t format, uint16_t channels, uint32_t rate,
                      uint16_t bits, uint32_t count) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream out(path, std::ios::binary);
  // RIFF numbers are little-endian, so the lowest byte goes out first on any host.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) { out.put(static_cast<char>(v)), out.put(static_cast<char>(v >> 8)); };
  out << "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk, 8 for
  // the data header, then the data.
  u32(36 + count);
  out << "WAVEfmt ";
  u32(16);
  u16(format), u16(channels), u32(rate), u32(rate * channels * bits / 8);
  u16(static_cast<uint16_t>(channels * bits / 8)), u16(bits);
  out << "data";
  u32(count);
  // The bytes cycle through 128 to 134, so data[6] is 134 and data[7] would be 128 again.
  for (uint32_t i = 0; i < count; ++i) out.put(static_cast<char>(128 + i % 7));
  return path;
}

TEST(WavSample, ReadsEightBitMonoAndNamesEveryOtherFormat) {
  const std::string good = write_wav("good.wav", 1, 1, 6500, 8, 1000);
  const std::vector<uint8_t> data = read_wav_sample(good, 6500);
  ASSERT_EQ(data.size(), 1000u);
  EXPECT_EQ(data[0], 128);
  EXPECT_EQ(data[6], 134);

  struct Case {
    const char* name;
    uint16_t format, channels;
    uint32_t rate;
    uint16_t bits;
    const char* fault;
  };
  // Each case differs from the good file in one format field, so the fault can come from that
  // field alone.
  const Case cases[] = {
      {"stereo.wav", 1, 2, 6500, 8, "2 channels, expected mono"},
      {"sixteen.wav", 1, 1, 6500, 16, "16 bits a sample"},
      {"rate.wav", 1, 1, 8000, 8, "rate 8000 Hz, expected 6500 Hz"},
      {"float.wav", 3, 1, 6500, 8, "not PCM (format 3)"},
  };
  for (const Case& c : cases) {
    const std::string path = write_wav(c.name, c.format, c.channels, c.rate, c.bits, 100);
    try {
      read_wav_sample(path, 6500);
      // Without this, a reader that accepts the file would throw nothing and the test would pass
      // unnoticed.
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const ContentError& e) {
      const std::string message = e.what();
      // The format chunk stands at byte 12, after "RIFF", the size and "WAVE". Only the start of
      // the message is compared.
      EXPECT_EQ(message.rfind(path + ": chunk \"fmt \" at byte 12: " + c.fault, 0), 0u) << message;
    }
  }
}

TEST(WavSample, ACutFileNamesTheChunkAndItsLastByte) {
  const std::string path = write_wav("cut.wav", 1, 1, 6500, 8, 1000);
  // The whole file has 44 + 1000 bytes. Cutting it to 500 keeps the headers, so the data chunk at
  // byte 36 still claims 1000 bytes but has 456.
  std::filesystem::resize_file(path, 500);
  try {
    read_wav_sample(path, 6500);
    ADD_FAILURE() << "a cut file was accepted";
  } catch (const ContentError& e) {
    EXPECT_EQ(std::string(e.what()),
              path + ": chunk \"data\" at byte 36: truncated after byte 500");
  }
}

// An 8-bit PNG of the given colour type, written with libpng.
std::string write_png(const std::string& name, int width, int height, int colour_type) {
  const std::string path = ::testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // A palette PNG must have its PLTE chunk, and libpng has to know the entries before
  // png_write_info writes the header chunks.
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 4);
  png_write_info(png, info);
  // A palette pixel is one index byte, an RGB pixel three samples.
  const int channels = colour_type == PNG_COLOR_TYPE_PALETTE ? 1 : 3;
  std::vector<png_byte> row(width * channels);
  for (int y = 0; y < height; ++y) {
    // The remainder keeps each index within the four palette entries. In an RGB file the same
    // values serve as samples.
    for (int x = 0; x < width * channels; ++x) row[x] = static_cast<png_byte>((x + y) % 4);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the buffered bytes, so the file is complete before a test reads it by its
  // path.
  std::fclose(f);
  return path;
}

TEST(IndexedPng, ReadsIndicesAndPaletteAndRejectsOtherKinds) {
  const std::string good = write_png("indexed.png", 5, 3, PNG_COLOR_TYPE_PALETTE);
  const IndexedPng png = read_indexed_png(good, 5, 3);
  EXPECT_EQ(png.width, 5);
  EXPECT_EQ(png.height, 3);
  EXPECT_EQ(png.palette_rgb8.size(), 4u * 3);
  // Byte 3 is the red of entry 1, the pure red in write_png's palette.
  EXPECT_EQ(png.palette_rgb8[3], 255);
  // Row 1, column 2 was written as (2 + 1) % 4 = 3.
  EXPECT_EQ(png.pixels[1 * 5 + 2], 3);
  // A limit of 5x4 admits the 5x3 picture, and the pixels must come out the same as under the
  // exact rule.
  EXPECT_EQ(read_indexed_png(good, 5, 4, SizeRule::at_most).pixels, png.pixels);

  const std::string rgb = write_png("rgb.png", 5, 3, PNG_COLOR_TYPE_RGB);
  // The first two cases break one size rule each. The RGB file has the expected size, so only its
  // colour type can be at fault.
  const struct {
    std::string path;
    int width, height;
    SizeRule rule;
    std::string message;
  } cases[] = {
      {good, 43, 35, SizeRule::exact, good + ": header: size 5x3, expected 43x35"},
      {good, 5, 2, SizeRule::at_most, good + ": header: size 5x3, expected at most 5x2"},
      {rgb, 5, 3, SizeRule::exact, rgb + ": header: not an indexed (palette) PNG"},
  };
  for (const auto& c : cases) {
    try {
      read_indexed_png(c.path, c.width, c.height, c.rule);
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const ContentError& e) {
      // Compares the whole message, unlike the prefix tests above, so any change of wording in the
      // reader shows up here.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace zoomshow_tools
