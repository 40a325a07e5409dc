// The content reader: every fault in a content file stops the build with the file, the place
// and the fault; correct files turn into the stored bytes.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/content/scrollshow/end_screen.h"
#include "host/content/scrollshow/scrollshow_content.h"
#include "host/content/scrollshow/show_description.h"
#include "host/content/scrollshow/tests/content_loading.h"

namespace {

using scrollshow_tools_test::load_dir;
using scrollshow_tools_test::text_of;

using scrollshow::ShowDescription;
using scrollshow_tools::parse_end_screen;
using scrollshow_tools::parse_end_screen_attributes;
using scrollshow_tools::parse_show_description;

// A small description that holds every section; a case swaps one line for another.
std::string description_with(const std::string& from, const std::string& to) {
  std::string text =
      "[show]\n"
      "startup_effect = 2\n"
      "entry_effect = 2\n"
      "exit_effect = 2\n"
      "slide_in_step = 1\n"
      "slide_out_step = 1\n"
      "glyph_height = 10\n"
      "glyph_width = 9\n"
      "strip_offset = 19200\n"
      "initial_speed = 1\n"
      "end_screen_count = 4000\n"
      "[reveal_order]\n"
      "160*0\n"
      "[erase_order]\n"
      "160*0\n"
      "[glyphs]\n"
      "default at 0 0\n"
      "'A' 'a' at 0 10\n"
      "[end_message]\n"
      "Bye$\n"
      "[script]\n"
      "AB{restart}\n";
  if (!from.empty()) {
    // The first match is replaced, so from must be long enough to be the intended one. Without a
    // match, replace throws out_of_range after the failed expectation.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  return text;
}

// One swap in the small description and the fault that it must cause.
struct FaultCase {
  const char* name;
  const char* from;
  const char* to;
  const char* fault;  // a part of the message
  int line;
};

// Carries nothing of its own; it ties the one test body to the table of cases.
class DescriptionFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(DescriptionFaults, StopWithFileLineAndFault) {
  const FaultCase& c = GetParam();
  ShowDescription d;
  content_tools::ContentFaults faults;
  EXPECT_FALSE(parse_show_description("show.txt", description_with(c.from, c.to), d, faults));
  // The colons on both sides of the number make the match exact: "show.txt:2: " is not found in
  // "show.txt:22: ".
  EXPECT_NE(text_of(faults).find("show.txt:" + std::to_string(c.line) + ": "), std::string::npos)
      << text_of(faults);
  EXPECT_NE(text_of(faults).find(c.fault), std::string::npos) << text_of(faults);
}

// line counts in the changed text, so a case that adds or removes a line shifts what follows.
// Faults of a whole section point at its header: a missing field at 1, a script that never
// restarts at 21. The limits are tried one step past the edge where possible: strip offset 60801
// with 3200 bytes of strip ends at 64001, and 4000 glyphs plus {restart} make 4001 bytes.
const FaultCase kFaultCases[] = {
    {"missing_field", "initial_speed = 1\n", "", "initial_speed is missing", 1},
    {"unknown_field", "initial_speed = 1\n", "initial_speed = 1\nspeed = 2\n",
     "unknown field speed", 11},
    {"not_a_number", "glyph_width = 9", "glyph_width = nine", "not a number", 8},
    {"effect_past_a_byte", "exit_effect = 2", "exit_effect = 256", "at most 255", 4},
    {"slide_in_not_a_divisor", "slide_in_step = 1", "slide_in_step = 3", "divide 400", 5},
    {"slide_in_zero", "slide_in_step = 1", "slide_in_step = 0", "divide 400", 5},
    {"slide_out_zero", "slide_out_step = 1", "slide_out_step = 0", "at least 1", 6},
    {"glyph_width_zero", "glyph_width = 9", "glyph_width = 0", "1 to 255", 8},
    {"glyph_width_past_a_byte", "glyph_width = 9", "glyph_width = 256", "at most 255", 8},
    {"glyphs_too_large", "glyph_height = 10\nglyph_width = 9",
     "glyph_height = 51\nglyph_width = 50", "more than the 18500", 7},
    {"strip_below_screen", "strip_offset = 19200", "strip_offset = 60801", "past the bottom", 9},
    {"count_over_a_screen", "end_screen_count = 4000", "end_screen_count = 4001", "at most 4000",
     11},
    {"too_few_tiles", "[reveal_order]\n160*0", "[reveal_order]\n159*0", "159 tiles, not 160", 13},
    {"tile_row_ten", "[erase_order]\n160*0", "[erase_order]\n159*0 10:0", "row 0 to 9", 15},
    {"tile_byte_below_screen", "[erase_order]\n160*0", "[erase_order]\n159*0 A0h",
     "lies below the screen", 15},
    {"glyph_for_a_command", "'A' 'a' at 0 10", "E7h at 0 10", "script command", 18},
    {"glyph_off_the_sheet", "'A' 'a' at 0 10", "'A' at 315 199", "reaches past the sheet", 18},
    {"glyph_past_the_right_edge", "'A' 'a' at 0 10", "'Z' 'z' at 315 0",
     "the glyph of byte 90 at 315 0 runs past the sheet's right edge (x + glyph_width is 324", 18},
    {"default_glyph_past_the_right_edge", "default at 0 0", "default at 312 100",
     "the default glyph at 312 100 runs past the sheet's right edge", 17},
    {"glyph_twice", "'A' 'a' at 0 10", "'A' 'A' at 0 10", "given twice", 18},
    {"no_default_glyph", "default at 0 0\n", "", "default glyph", 16},
    {"unknown_command", "AB{restart}", "AB{jump}{restart}", "unknown command {jump}", 22},
    {"operands_missing", "AB{restart}", "A{cycle 32 48}B{restart}", "takes 3 numbers", 22},
    {"operand_past_a_byte", "AB{restart}", "A{copy 0 256 0}B{restart}", "0 to 255", 22},
    {"brace_unclosed", "AB{restart}", "AB{restart", "without its \"}\"", 22},
    {"repeat_unclosed", "AB{restart}", "{repeat 3}AB{restart}", "without its {end}", 22},
    {"end_without_repeat", "AB{restart}", "AB{end}{restart}", "without its {repeat N}", 22},
    {"not_ascii", "AB{restart}", "A\xC3\xA9{restart}", "not printable ASCII", 22},
    {"script_never_restarts", "AB{restart}", "AB", "does not reach {restart}", 21},
    {"script_without_glyph", "AB{restart}", "{faster}{slower}{restart}", "without a glyph", 21},
    {"script_too_long", "AB{restart}", "{repeat 4000}A{end}{restart}", "more than 4000", 21},
    {"message_too_long", "Bye$", "{repeat 51}x{end}", "more than 50", 19},
    {"message_without_dollar", "Bye$", "{repeat 50}x{end}", "no \"$\"", 19},
    {"section_twice", "[glyphs]\n", "[glyphs]\n[glyphs]\n", "appears twice", 17},
    {"section_unknown", "[script]", "[scroll]", "unknown section", 21},
};

// A byte that a terminal would act on, or that would cut the line, is shown escaped: the fault
// after it is not lost.
TEST(Description, ControlBytesInAFaultAreShownEscaped) {
  ShowDescription d;
  content_tools::ContentFaults faults;
  // The length is given because the text holds a zero byte, at which a plain C string would end:
  // 17 visible characters and the zero make 18.
  const std::string nul_after_one("initial_speed = 1\0", 18);
  EXPECT_FALSE(parse_show_description(
      "show.txt", description_with("initial_speed = 1", nul_after_one + "\x1B[2J"), d, faults));
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].message(),
            "show.txt:10: initial_speed: \"1\\x00\\x1B[2J\" is not a number from 0 to 65535");
}

// The C1 controls too (9Bh starts an escape sequence on many terminals), as stray bytes and in
// their UTF-8 form; other characters of other scripts stay as they are.
TEST(Description, C1ControlBytesInAFaultAreShownEscaped) {
  // Some literals are split after the escape because a following 2 is a hexadecimal digit and
  // would be read as part of it. The last two cases are the counterpart: multi-byte characters
  // outside the control range must pass unchanged, even when one of their bytes taken alone would
  // be a control.
  const struct {
    std::string value;
    std::string shown;
  } cases[] = {
      {"1\x9B"
       "2J",
       "1\\x9B2J"},
      {"1\x9F", "1\\x9F"},
      {"1\xC2\x9B"
       "2J",
       "1\\xC2\\x9B2J"},
      {"1\xC2\x85", "1\\xC2\\x85"},
      {"1\xE2\x82\xAC", "1\xE2\x82\xAC"},  // the euro sign, whose bytes hold 82h
      {"1\xC3\xA9", "1\xC3\xA9"},
  };
  for (const auto& c : cases) {
    ShowDescription d;
    content_tools::ContentFaults faults;
    EXPECT_FALSE(parse_show_description(
        "show.txt", description_with("initial_speed = 1", "initial_speed = " + c.value), d,
        faults));
    // The later checks read faults[0], so the test must stop here if there is none.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].message(),
              "show.txt:10: initial_speed: \"" + c.shown + "\" is not a number from 0 to 65535");
  }
}

// The case name becomes part of the test's name, so it must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Content, DescriptionFaults, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Description, FieldsAndOrdersAreStoredInTheirPlaces) {
  ShowDescription d;
  content_tools::ContentFaults faults;
  // 2 + 158 tiles make the required 160, and the two tokens cover both ways to write a tile, by
  // row and column and by byte.
  const std::string text =
      description_with("160*0\n[erase_order]", "2*3:15 158*0Ah\n[erase_order]");
  ASSERT_TRUE(parse_show_description("show.txt", text, d, faults)) << text_of(faults);
  EXPECT_EQ(d.startup_effect, 2);
  EXPECT_EQ(d.glyph_width, 9);
  EXPECT_EQ(d.strip_offset, 19200);
  EXPECT_EQ(d.end_screen_count, 4000);
  // 3:15 is 3 * 16 + 15 = 3Fh, and the count of 2 fills the first two places.
  EXPECT_EQ(d.reveal_order[0], 0x3F);
  EXPECT_EQ(d.reveal_order[1], 0x3F);
  EXPECT_EQ(d.reveal_order[2], 0x0A);
  EXPECT_EQ(d.reveal_order[159], 0x0A);
  // Named glyphs at y * 320 + x; every other byte value at the default cell.
  EXPECT_EQ(d.glyph_table['A'], 3200);
  EXPECT_EQ(d.glyph_table['a'], 3200);
  EXPECT_EQ(d.glyph_table['B'], 0);
  EXPECT_EQ(d.glyph_table[0], 0);
}

TEST(Description, ScriptAndMessageTextTurnIntoTheirBytes) {
  ShowDescription d;
  content_tools::ContentFaults faults;
  // Goes through each kind of command once, with a line break in the middle. "{{{byte 0}" is read
  // from the left: "{{" gives one brace and {byte 0} follows it. The last operand of {copy} is
  // written in hexadecimal, so 10h must come out as 16.
  std::string text = description_with(
      "AB{restart}\n",
      "{repeat 2}ab{end}{faster}{slower}{cycle 32 48 2}\n{drop-restore}{drop}{copy 0 16 10h}"
      "{{{byte 0}{byte E7h} x{restart}\n");
  text = text.replace(text.find("Bye$"), 4, "{repeat 2}{lf}{cr}{end}ok$");
  ASSERT_TRUE(parse_show_description("show.txt", text, d, faults)) << text_of(faults);
  // {repeat 2} leaves no byte of its own, just "ab" twice. {byte E7h} and {restart} give the same
  // byte.
  const uint8_t script[] = {'a',  'b', 'a', 'b', 0xF2, 0xF3, 0xFA, 32,  48,  2,    0xFB, 0xFC,
                            0xFD, 0,   16,  16,  '{',  0,    0xE7, ' ', 'x', 0xE7, 0};
  EXPECT_EQ(std::memcmp(d.script, script, sizeof script), 0);
  // The line break adds nothing; the rest of the script is 0.
  EXPECT_EQ(d.script[sizeof script], 0);
  // The text ends with one "$"; the second one here already belongs to the filling.
  const uint8_t message[] = {0x0A, 0x0D, 0x0A, 0x0D, 'o', 'k', '$', '$'};
  EXPECT_EQ(std::memcmp(d.end_message, message, sizeof message), 0);
  EXPECT_EQ(d.end_message[49], '$');  // a short message is filled up with "$"
}

// Scripts that the program runs through its guards: accepted, each guarded command named once
// with its line (the script starts on line 22).
TEST(Description, GuardedScriptCommandsAreAcceptedWithAWarning) {
  // warnings holds the complete messages in the order expected; an empty list means that the
  // script must pass without one.
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> warnings;
  };
  // Fills the table of running cycles exactly, so that one more is the 21st.
  const std::string twenty_cycles = "{repeat 20}{cycle 1 2 0}{end}";
  // In the first case the copy ends at 240 + 16 = 256, just past colour 255, and draws no warning;
  // from 250 the same copy would reach 266. The script that leaves its cycle running adds one each
  // time round, so the 21st comes from the repeated run and not from the text. The 20 drops after
  // the 21st cycle empty the table again before the restart.
  const std::vector<Case> cases = {
      {"cycles dropped before the restart", "A{cycle 1 9 0}{copy 0 16 240}\n{drop}{restart}", {}},
      {"a 21st cycle",
       "A" + twenty_cycles + "\n{cycle 1 2 0}{repeat 20}{drop}{end}{restart}",
       {"show.txt:23: {cycle}: a 21st cycle at once, which the program does not add"}},
      {"cycles left running round the restart",
       "A\n{cycle 1 2 0}{restart}",
       {"show.txt:23: {cycle}: a 21st cycle at once, which the program does not add"}},
      {"a cycle ending below its start",
       "A{cycle 9 3 0}{restart}",
       {"show.txt:22: {cycle}: the end colour is not above the first, so the program does not "
        "add the cycle"}},
      {"a colour copy past 255",
       "A\n\n{copy 0 16 250}{restart}",
       {"show.txt:24: {copy}: the copy reaches past colour 255, where the program cuts it"}},
      {"a copy of nothing",
       "A{copy 16 16 0}{restart}",
       {"show.txt:22: {copy}: the end colour is not above the first, so nothing is copied"}},
      {"drops on an empty table",
       "A{drop}\n{drop-restore}{restart}",
       {"show.txt:22: {drop}: no cycle is running, so the program does nothing",
        "show.txt:23: {drop}: no cycle is running, so the program does nothing"}},
      {"a command after the restart is never read", "A{restart}{drop}", {}},
  };
  for (const Case& c : cases) {
    ShowDescription d;
    content_tools::ContentFaults faults, warnings;
    // Warnings must not turn the result into a failure.
    EXPECT_TRUE(parse_show_description(
        "show.txt", description_with("AB{restart}\n", c.script + "\n"), d, faults, &warnings))
        << c.name << ": " << text_of(faults);
    std::vector<std::string> told;
    for (const content_tools::ContentFault& w : warnings) told.push_back(w.message());
    // Compares the whole lists, so a warning too many or one told twice fails as well.
    EXPECT_EQ(told, c.warnings) << c.name;
  }
}

TEST(EndScreen, LineCharactersBecomeCodePage437) {
  uint8_t cells[4000] = {};
  content_tools::ContentFaults faults;
  // The text starts with a line break, so the drawn characters land in the second row. A row is 80
  // cells of two bytes, character first, which puts its start at byte 160 and its characters at
  // even places.
  ASSERT_TRUE(parse_end_screen("end.txt", "\n\xE2\x95\x94\xE2\x95\x90\xE2\x94\x80x\xE2\x96\x88",
                               cells, faults))
      << text_of(faults);
  EXPECT_EQ(cells[0], ' ');     // an empty line is spaces
  EXPECT_EQ(cells[160], 0xC9);  // double top-left corner
  EXPECT_EQ(cells[162], 0xCD);  // double horizontal
  EXPECT_EQ(cells[164], 0xC4);  // single horizontal
  EXPECT_EQ(cells[166], 'x');
  EXPECT_EQ(cells[168], 0xDB);  // full block
  EXPECT_EQ(cells[170], ' ');   // the rest of the row
  // The last cell: 24 * 160 + 79 * 2 = 3998.
  EXPECT_EQ(cells[3998], ' ');  // and the rows below
}

// The faces, suits, arrows and the house (01h to 1Fh, 7Fh) are characters of the screen too.
TEST(EndScreen, TheLowCharactersAreTheirUsualUnicodeForms) {
  const struct {
    const char* utf8;
    uint8_t byte;
  } cases[] = {
      {"\u263A", 0x01}, {"\u2665", 0x03}, {"\u2022", 0x07}, {"\u266A", 0x0D},
      {"\u263C", 0x0F}, {"\u2191", 0x18}, {"\u25BC", 0x1F}, {"\u2302", 0x7F},
  };
  for (const auto& c : cases) {
    uint8_t cells[4000] = {};
    content_tools::ContentFaults faults;
    // The "x" takes the first cell, so the character under test must land in the second one, at
    // byte 2.
    EXPECT_TRUE(parse_end_screen("end.txt", std::string("x") + c.utf8, cells, faults))
        << text_of(faults);
    EXPECT_EQ(cells[2], c.byte) << c.utf8;
  }
}

TEST(EndScreen, FaultsNameTheLine) {
  const struct {
    std::string text;
    const char* fault;
    const char* line;
  } cases[] = {
      {std::string(81, 'x'), "longer than 80", "end.txt:1:"},
      {std::string(25, '\n') + "x", "more than 25 lines", "end.txt:26:"},
      {"ok\n\xE2\x82\xAC", "U+20AC is not in code page 437", "end.txt:2:"},
      {"\xC3", "not valid UTF-8", "end.txt:1:"},
      {"ok\n\xC0\xA0", "not valid UTF-8", "end.txt:2:"},  // a space in an overlong form
      {"a\tb", "U+0009 is not in code page 437", "end.txt:1:"},
  };
  for (const auto& c : cases) {
    uint8_t cells[4000] = {};
    content_tools::ContentFaults faults;
    EXPECT_FALSE(parse_end_screen("end.txt", c.text, cells, faults)) << c.fault;
    EXPECT_NE(text_of(faults).find(c.fault), std::string::npos) << text_of(faults);
    EXPECT_NE(text_of(faults).find(c.line), std::string::npos) << text_of(faults);
  }
}

TEST(EndScreenAttributes, GridCellsTakeTheirLegendAttributes) {
  uint8_t cells[4000] = {};
  content_tools::ContentFaults faults;
  // The legend comes first, then the default, then the grid, whose rows start on the line after
  // "grid". Here they are "Wd", an empty row and " Wd".
  ASSERT_TRUE(parse_end_screen_attributes(
      "attr.txt", "# legend\n. = 07\nW = 0F\nd = 08\ndefault .\ngrid\nWd\n\n Wd", cells, faults))
      << text_of(faults);
  // Attributes lie at the odd bytes: column c of row r is at r * 160 + c * 2 + 1.
  EXPECT_EQ(cells[1], 0x0F);
  EXPECT_EQ(cells[3], 0x08);
  EXPECT_EQ(cells[5], 0x07);        // past the end of the row: the default
  EXPECT_EQ(cells[160 + 1], 0x07);  // an empty row
  EXPECT_EQ(cells[320 + 1], 0x07);  // a blank cell
  EXPECT_EQ(cells[320 + 3], 0x0F);
  EXPECT_EQ(cells[3999], 0x07);  // rows not given
  // The array started as zeros, so a zero here shows that the parser left the character byte
  // alone.
  EXPECT_EQ(cells[0], 0);        // character bytes are not touched
}

TEST(EndScreenAttributes, FaultsNameTheLine) {
  // Something missing is reported where its absence shows: "grid" at the last line of the text,
  // "default" at the "grid" line that comes too early. A character given twice is reported at its
  // second line, with the first one named in the message.
  const struct {
    const char* text;
    const char* fault;
    const char* line;
  } cases[] = {
      {". = 07\ndefault .\ngrid\n..x", "\"x\" is not in the legend", "attr.txt:4:"},
      {". = 07\ndefault .\n", "\"grid\" is missing", "attr.txt:2:"},
      {". = 07\ngrid\n", "before \"default C\"", "attr.txt:2:"},
      {". = 7\n", "two hex digits", "attr.txt:1:"},
      {". = 07\ndefault x\n", "not in the legend", "attr.txt:2:"},
      {". = 07\nW = 0F\n. = 70\ndefault .\ngrid\n", "\".\" is given twice (first on line 1)",
       "attr.txt:3:"},
  };
  for (const auto& c : cases) {
    uint8_t cells[4000] = {};
    content_tools::ContentFaults faults;
    EXPECT_FALSE(parse_end_screen_attributes("attr.txt", c.text, cells, faults)) << c.fault;
    EXPECT_NE(text_of(faults).find(c.fault), std::string::npos) << text_of(faults);
    EXPECT_NE(text_of(faults).find(c.line), std::string::npos) << text_of(faults);
  }
}

// Writes a PNG of the given kind into a copy of the demo content, to see the reader refuse it.
void write_png(const std::string& path, int width, int height, int color_type,
               const std::vector<png_color>& palette) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // Ends this helper alone; the calling test goes on.
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // An indexed PNG needs its palette chunk before the image data, so it is set before
  // png_write_info. For the RGB case the palette is empty and not used.
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  png_write_info(png, info);
  // An indexed pixel is one byte, an RGB pixel three. The row must have the full length, since
  // png_write_row reads width * channels bytes from it.
  const int channels = color_type == PNG_COLOR_TYPE_RGB ? 3 : 1;
  std::vector<uint8_t> row(static_cast<size_t>(width) * channels, 0);
  // The same row of zeros is written for the whole height; the cases concern the kind, the size
  // and the palette, not the pixels.
  for (int y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

std::vector<png_color> grey_palette(int entries) {
  std::vector<png_color> p;
  for (int i = 0; i < entries; ++i) {
    // Gives the 8-bit form of a 6-bit value, which is what the picture loader accepts, so a
    // palette from here is at fault just where a case changes it. Past 64 entries the greys
    // repeat: entry 64 is black again.
    const auto v = static_cast<png_byte>(((i % 64) * 255 + 31) / 63);
    p.push_back(png_color{v, v, v});
  }
  return p;
}

TEST(ContentDirectory, PicturesOfTheWrongKindStopTheBuild) {
  // The process number keeps test processes that run at the same time out of each other's
  // directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("scrollshow_content_" + std::to_string(getpid()));
  // Clears what an earlier run with the same number may have left, since the plain copy below
  // fails on existing files.
  std::filesystem::remove_all(dir);
  std::filesystem::copy(SCROLLSHOW_DEMO_CONTENT_DIR, dir);
  std::vector<png_color> off_dac = grey_palette(256);
  off_dac[7].green = 253;  // between the 8-bit forms of 62 (251) and 63 (255)
  // Each case breaks one property and keeps the rest right: one row too few, RGB instead of
  // indexed, 16 colours instead of 256, one channel off the DAC steps, one column too many in the
  // font sheet.
  const struct {
    const char* file;
    int width, height, color_type;
    std::vector<png_color> palette;
    const char* fault;
  } cases[] = {
      {"picture.png", 320, 199, PNG_COLOR_TYPE_PALETTE, grey_palette(256), "320 x 200"},
      {"picture.png",
       320,
       200,
       PNG_COLOR_TYPE_RGB,
       {},
       "not an indexed (palette) PNG (colour type 2)"},
      {"picture.png", 320, 200, PNG_COLOR_TYPE_PALETTE, grey_palette(16), "16 colours, not 256"},
      {"picture.png", 320, 200, PNG_COLOR_TYPE_PALETTE, off_dac,
       "palette colour 7 green 253 is not a 6-bit DAC value"},
      {"font.png", 321, 200, PNG_COLOR_TYPE_PALETTE, grey_palette(256), "320 x 200"},
  };
  for (const auto& c : cases) {
    // Puts all files back before each case, so that the picture broken by the case before does not
    // add its fault. overwrite_existing is needed because the files are already there.
    std::filesystem::copy(SCROLLSHOW_DEMO_CONTENT_DIR, dir,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    write_png((dir / c.file).string(), c.width, c.height, c.color_type, c.palette);
    std::vector<uint8_t> bytes;
    content_tools::ContentFaults faults;
    EXPECT_FALSE(load_dir(dir.string(), bytes, faults)) << c.fault;
    EXPECT_NE(text_of(faults).find(c.file), std::string::npos) << text_of(faults);
    EXPECT_NE(text_of(faults).find(c.fault), std::string::npos) << text_of(faults);
  }
  // The font sheet of the last case is still 321 wide, so the load would fail even with show.txt
  // in place. It is the message check below that shows the missing file is named too, next to the
  // other fault.
  std::filesystem::remove((dir / "show.txt"));
  std::vector<uint8_t> bytes;
  content_tools::ContentFaults faults;
  EXPECT_FALSE(load_dir(dir.string(), bytes, faults));
  EXPECT_NE(text_of(faults).find("show.txt: cannot be opened"), std::string::npos)
      << text_of(faults);
  std::filesystem::remove_all(dir);
}

// A cut file names the chunk it ends in and the last byte it holds.
TEST(ContentDirectory, ACutPictureNamesWhereItEnds) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("scrollshow_cut_" + std::to_string(getpid()));
  const struct {
    const char* file;
    size_t after_image_start;  // bytes kept from the start of the first IDAT chunk on
  } cases[] = {{"picture.png", 100}, {"font.png", 8}};
  for (const auto& c : cases) {
    // Starts from an empty place each time, as the copy without options does not overwrite.
    fs::remove_all(dir);
    fs::copy(SCROLLSHOW_DEMO_CONTENT_DIR, dir);
    std::string bytes;
    {
      // The inner block closes the file before it is written again under the same name.
      std::ifstream in(dir / c.file, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A PNG chunk starts with its four length bytes and the type follows them, so the chunk begins
    // four bytes before its name.
    const size_t image = bytes.find("IDAT") - 4;
    const size_t kept = image + c.after_image_start;
    // The stream is a temporary and closes at the end of the statement, so the shortened file is
    // complete on disk before the load. Keeping 8 bytes leaves the length and the type without any
    // data; 100 cuts inside the data or what follows it.
    std::ofstream(dir / c.file, std::ios::binary) << bytes.substr(0, kept);
    std::vector<uint8_t> out;
    content_tools::ContentFaults faults;
    EXPECT_FALSE(load_dir(dir.string(), out, faults));
    // Compares the whole text, so the cut picture must be the one fault: the other files are
    // intact and must stay silent. The message carries the full path of the file, and the end it
    // names is the number of bytes kept.
    EXPECT_EQ(text_of(faults), (dir / c.file).string() + ": chunk IDAT at byte " +
                                   std::to_string(image) + ": truncated after byte " +
                                   std::to_string(kept) + "\n");
  }
  fs::remove_all(dir);
}

}  // namespace
