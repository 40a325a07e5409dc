/*
 * Parses the text of show.txt into a ShowDescription in two passes. read_sections walks the lines
 * once and puts what it finds into a store for each section, checking the form of each line as it
 * goes. The store_ methods then check whole sections against each other and against the sizes of
 * the stored arrays, and copy them into the description. line_ is shared by all of them: it is set
 * before a check so that fail can name the right line. The first fault ends the parse through the
 * chain of && in parse.
 */
#include "host/content/scrollshow/show_description.h"

#include <cstring>
#include <map>
#include <vector>

#include "host/content/scrollshow/script_text.h"
#include "host/content/scrollshow/show_tokens.h"
#include "scrollshow/scroll_text.h"

namespace scrollshow_tools {
namespace {

using scrollshow::kScreenBytes;
using scrollshow::kScreenWidth;
using scrollshow::kTileCount;
using scrollshow::ShowDescription;

constexpr int kScreenHeight = 200;

// none holds until the first header is read; text that is not blank or a comment is refused there.
enum class Section : uint8_t { none, show, reveal_order, erase_order, glyphs, end_message, script };

struct Field {
  const char* name;
  long high;
};
// The highest value that each field's type or use allows. store_fields also takes this table as
// the list of known and required names, so a new field needs a row here as well as its own
// assignment there.
constexpr Field kFields[] = {
    {"startup_effect", 255},   {"entry_effect", 255},
    {"exit_effect", 255},      {"slide_in_step", 400},
    {"slide_out_step", 65535}, {"glyph_height", 65535},
    {"glyph_width", 255},      {"strip_offset", 65535},
    {"initial_speed", 65535},  {"end_screen_count", scrollshow::kTextScreenBytes},
};

// A glyph position as written, and the line it was written on.
struct GlyphPlace {
  long x = 0;
  long y = 0;
  // Counted from 1, so 0 marks a glyph that the file has not given.
  int line = 0;
};

// Reads the lines into each section's own store, then checks and stores every section: first
// the fields (the other sections' checks need the glyph size), then the rest.
class DescriptionParser {
 public:
  DescriptionParser(const std::string& file, content_tools::ContentFaults& faults,
                    content_tools::ContentFaults* warnings)
      : file_(file), faults_(faults), warnings_(warnings) {}

  // The && chain stops at the first step that fails, which can leave d partly filled; its content
  // counts when true is returned. The stores are not cleared here, so a parser object serves for
  // one text: a second call would find its sections already seen.
  bool parse(const std::string& text, ShowDescription& d) {
    d = ShowDescription{};
    return read_sections(text) && store_fields(d) && store_orders(d) && store_glyphs(d) &&
           store_texts(d);
  }

 private:
  bool read_sections(const std::string& text) {
    static const std::map<std::string, Section> kSections = {
        {"[show]", Section::show},
        {"[reveal_order]", Section::reveal_order},
        {"[erase_order]", Section::erase_order},
        {"[glyphs]", Section::glyphs},
        {"[end_message]", Section::end_message},
        {"[script]", Section::script},
    };
    Section section = Section::none;
    line_ = 0;
    for (const std::string& raw : split_lines(text)) {
      ++line_;
      // A header needs its "[" in the first column, in the text sections too. A script or message
      // line therefore cannot begin with "[", while an indented one is kept as text.
      if (!raw.empty() && raw[0] == '[') {
        const auto it = kSections.find(trim(raw));
        if (it == kSections.end()) return fail("unknown section " + trim(raw));
        if (seen_.count(it->second)) return fail("section " + trim(raw) + " appears twice");
        section = it->second;
        seen_[section] = line_;
        continue;
      }
      if (section == Section::end_message || section == Section::script) {
        // Kept untrimmed and with its line number: blanks and "#" are characters of these texts,
        // and later faults must still name the line.
        texts_[section == Section::script ? 1 : 0].emplace_back(line_, raw);
        continue;
      }
      const std::string line = trim(raw);
      if (line.empty() || line[0] == '#') continue;
      bool ok = true;
      switch (section) {
        case Section::none:
          return fail("text before the first section");
        case Section::show:
          ok = field_line(line);
          break;
        case Section::reveal_order:
        case Section::erase_order:
          ok = order_line(section == Section::reveal_order ? 0 : 1, line);
          break;
        case Section::glyphs:
          ok = glyph_line(line);
          break;
        default:
          break;
      }
      if (!ok) return false;
    }
    line_ = 0;
    static const char* const kSectionNames[] = {"[show]",   "[reveal_order]", "[erase_order]",
                                                "[glyphs]", "[end_message]",  "[script]"};
    // The names are tried in this fixed order, so with several sections missing the same one is
    // named each time.
    for (const char* name : kSectionNames) {
      if (!seen_.count(kSections.at(name))) {
        return fail(std::string("the section ") + name + " is missing");
      }
    }
    return true;
  }

  // [show]: "name = number".
  bool field_line(const std::string& line) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return fail("expected \"name = number\"");
    const std::string name = trim(line.substr(0, eq));
    const std::string value_text = trim(line.substr(eq + 1));
    long value = 0;
    // This is the range shared by all fields. The limit of each one, and whether its name is
    // known, are checked in store_fields when the whole section has been read.
    if (!parse_bounded(value_text, 0, 65535, value)) {
      return fail(name + ": \"" + value_text + "\" is not a number from 0 to 65535");
    }
    if (fields_.count(name)) return fail(name + " is given twice");
    fields_[name] = value;
    field_lines_[name] = line_;
    return true;
  }

  // [reveal_order], [erase_order]: tiles, "N*tile" repeating one; a tile is "row:column" or its
  // byte.
  bool order_line(int which, const std::string& line) {
    // Ends up as the last line that holds tiles, which store_orders names when the count is wrong.
    order_lines_[which] = line_;
    for (const std::string& token : tokens_of(line)) {
      long count = 1;
      std::string tile = token;
      const size_t star = token.find('*');
      if (star != std::string::npos) {
        // 160 is the length of a whole order, so a larger count could never fit. "2*3:15" gives
        // count 2 and leaves "3:15" as the tile.
        if (!parse_bounded(token.substr(0, star), 1, 160, count)) {
          return fail("\"" + token + "\": the count before \"*\" must be 1 to 160");
        }
        tile = token.substr(star + 1);
      }
      long byte = 0;
      const size_t colon = tile.find(':');
      if (colon != std::string::npos) {
        long row = 0, column = 0;
        if (!parse_bounded(tile.substr(0, colon), 0, 9, row) ||
            !parse_bounded(tile.substr(colon + 1), 0, 15, column)) {
          return fail("\"" + token + "\": a tile is row:column, row 0 to 9, column 0 to 15");
        }
        // The row goes into the high four bits and the column into the low four: 3:15 is 3 * 16 +
        // 15 = 63, or 3Fh.
        byte = row * 16 + column;
      } else if (!parse_bounded(tile, 0, 255, byte)) {
        return fail("\"" + token + "\" is not a tile");
      } else if ((byte >> 4) > 9) {
        // Four bits hold any column from 0 to 15, so a tile given as a byte can be wrong in its
        // row alone: A0h is row 10.
        return fail("\"" + token + "\": tile row " + std::to_string(byte >> 4) +
                    " lies below the screen (rows are 0 to 9)");
      }
      // Lines add to the same order, so an order may be spread over as many lines as wanted; its
      // length is checked at the end.
      orders_[which].insert(orders_[which].end(), static_cast<size_t>(count),
                            static_cast<uint8_t>(byte));
    }
    return true;
  }

  // [glyphs]: "CODE... at X Y" or "default at X Y".
  bool glyph_line(const std::string& line) {
    const std::vector<std::string> words = tokens_of(line);
    // Four words are the least: one code, "at", X and Y. The size is tested first because the
    // index would wrap below zero on a shorter line.
    if (words.size() < 4 || words[words.size() - 3] != "at") {
      return fail("expected \"CODE... at X Y\" or \"default at X Y\"");
    }
    GlyphPlace place{0, 0, line_};
    if (!parse_bounded(words[words.size() - 2], 0, kScreenWidth - 1, place.x) ||
        !parse_bounded(words.back(), 0, kScreenHeight - 1, place.y)) {
      return fail("a glyph position is x 0 to 319 and y 0 to 199");
    }
    // Stops before the last three words. Adding 3 to k, rather than taking 3 from the size, keeps
    // the unsigned numbers from wrapping.
    for (size_t k = 0; k + 3 < words.size(); ++k) {
      if (words[k] == "default") {
        if (default_glyph_.line) return fail("the default glyph is given twice");
        default_glyph_ = place;
        continue;
      }
      long code = 0;
      if (!parse_code(words[k], code)) {
        return fail("\"" + words[k] + "\" is neither a quoted character nor a byte value");
      }
      // Command bytes are refused here and skipped in store_glyphs, so a position given for one
      // would have no effect.
      if (scrollshow::is_command(static_cast<uint8_t>(code))) {
        return fail("byte " + std::to_string(code) + " is a script command and has no glyph");
      }
      if (glyphs_[code].line) return fail("glyph " + words[k] + " is given twice");
      glyphs_[code] = place;
    }
    return true;
  }

  bool store_fields(ShowDescription& d) {
    // The map is sorted by name, so with several unknown fields the first by name is reported, not
    // the first in the file.
    for (const auto& [name, line] : field_lines_) {
      bool known = false;
      for (const Field& f : kFields) known = known || name == f.name;
      line_ = line;
      if (!known) return fail("unknown field " + name);
    }
    for (const Field& f : kFields) {
      // A missing field has no line of its own, so its fault points at the [show] header.
      line_ = seen_[Section::show];
      if (!fields_.count(f.name)) return fail(std::string("the field ") + f.name + " is missing");
      line_ = field_lines_[f.name];
      if (fields_[f.name] > f.high) {
        return fail(std::string(f.name) + " is at most " + std::to_string(f.high));
      }
    }
    // The limits in kFields were checked above, so these casts to 8 and 16 bits lose nothing, and
    // each name is known to be in the map.
    d.startup_effect = static_cast<uint8_t>(fields_["startup_effect"]);
    d.entry_effect = static_cast<uint8_t>(fields_["entry_effect"]);
    d.exit_effect = static_cast<uint8_t>(fields_["exit_effect"]);
    d.slide_in_step = static_cast<uint16_t>(fields_["slide_in_step"]);
    d.slide_out_step = static_cast<uint16_t>(fields_["slide_out_step"]);
    d.glyph_height = static_cast<uint16_t>(fields_["glyph_height"]);
    d.glyph_width = static_cast<uint16_t>(fields_["glyph_width"]);
    d.strip_offset = static_cast<uint16_t>(fields_["strip_offset"]);
    d.initial_speed = static_cast<uint16_t>(fields_["initial_speed"]);
    d.end_screen_count = static_cast<uint16_t>(fields_["end_screen_count"]);
    return check_fields(d);
  }

  bool check_fields(const ShowDescription& d) {
    line_ = field_lines_["slide_in_step"];
    // Zero is tested first because the remainder would divide by it. A step of 3 is refused, as
    // 400 % 3 is 1.
    if (d.slide_in_step == 0 || 400 % d.slide_in_step != 0) {
      return fail("slide_in_step must divide 400");
    }
    line_ = field_lines_["slide_out_step"];
    if (d.slide_out_step == 0) return fail("slide_out_step must be at least 1");
    line_ = field_lines_["glyph_width"];
    if (d.glyph_width == 0) return fail("glyph_width must be 1 to 255");
    line_ = field_lines_["glyph_height"];
    if (d.glyph_height == 0) return fail("glyph_height must be at least 1");
    // The strip is one glyph wider than the screen. Glyphs of 50 x 50 need 50 * 370 = 18500 bytes
    // and just fit; a height of 51 needs 18870 and is refused.
    const long strip_bytes = long{d.glyph_height} * (kScreenWidth + d.glyph_width);
    if (strip_bytes > scrollshow::kScrollBufferBytes) {
      return fail("glyphs of " + std::to_string(d.glyph_width) + " x " +
                  std::to_string(d.glyph_height) + " need " + std::to_string(strip_bytes) +
                  " bytes of strip, more than the 18500 of the scroll buffer");
    }
    line_ = field_lines_["strip_offset"];
    // Counts whole screen rows from the offset on: with height 10 the strip takes 3200 bytes, so
    // 60800 is the last offset that fits into 64000.
    if (long{d.strip_offset} + long{kScreenWidth} * d.glyph_height > kScreenBytes) {
      return fail("the strip reaches past the bottom of the screen");
    }
    return true;
  }

  bool store_orders(ShowDescription& d) {
    for (int which = 0; which < 2; ++which) {
      // An order without tiles has no line of its own, so its section header is named instead.
      line_ = order_lines_[which] ? order_lines_[which]
                                  : seen_[which ? Section::erase_order : Section::reveal_order];
      // Must come before the copy, which reads exactly kTileCount bytes from the vector.
      if (orders_[which].size() != kTileCount) {
        return fail(std::string(which ? "erase_order" : "reveal_order") + " holds " +
                    std::to_string(orders_[which].size()) + " tiles, not 160");
      }
      std::memcpy(which ? d.erase_order : d.reveal_order, orders_[which].data(), kTileCount);
    }
    return true;
  }

  // Every byte value that is not a command draws a glyph, so each must lie on the sheet: within
  // its 64,000 bytes and, row by row, left of its right edge.
  bool store_glyphs(ShowDescription& d) {
    line_ = seen_[Section::glyphs];
    if (!default_glyph_.line) return fail("the default glyph (\"default at X Y\") is missing");
    for (int code = 0; code < 256; ++code) {
      if (scrollshow::is_command(static_cast<uint8_t>(code))) continue;
      const GlyphPlace& place = glyphs_[code].line ? glyphs_[code] : default_glyph_;
      line_ = place.line;
      // At most 199 * 320 + 319 = 63999, so it fits the 16 bits of the glyph table.
      const long offset = place.y * kScreenWidth + place.x;
      const std::string glyph = (glyphs_[code].line ? "the glyph of byte " + std::to_string(code)
                                                    : std::string("the default glyph")) +
                                " at " + std::to_string(place.x) + " " + std::to_string(place.y);
      // Tests the end of the glyph's last row: at 315 199 with a 9 x 10 glyph that is 63995 + 2880
      // + 9 = 66884, past 64000.
      if (offset + long{kScreenWidth} * (d.glyph_height - 1) + d.glyph_width > kScreenBytes) {
        return fail(glyph + " reaches past the sheet's bottom");
      }
      // The bottom test alone would let a glyph at 315 0 pass, though with width 9 its rows would
      // run on into the start of the next sheet row.
      if (place.x + d.glyph_width > kScreenWidth) {
        return fail(glyph + " runs past the sheet's right edge (x + glyph_width is " +
                    std::to_string(place.x + d.glyph_width) + ", more than 320)");
      }
      d.glyph_table[code] = static_cast<uint16_t>(offset);
    }
    return true;
  }

  bool store_texts(ShowDescription& d) {
    std::vector<uint8_t> message, script;
    // The message is parsed without the warnings list, since those warnings follow how a script
    // runs.
    if (!parse_command_text(file_, texts_[0], message, faults_) ||
        !parse_command_text(file_, texts_[1], script, faults_, warnings_)) {
      return false;
    }
    line_ = seen_[Section::end_message];
    // Must come before the resize, which would silently cut a longer message to 50 bytes.
    if (message.size() > scrollshow::kEndMessageBytes) {
      return fail("the end message is " + std::to_string(message.size()) +
                  " bytes long, more than 50");
    }
    // The rest of the message's 50 bytes is "$", so a shorter message always ends.
    message.resize(scrollshow::kEndMessageBytes, '$');
    // Can fail when the message fills all 50 bytes by itself; a shorter one has just been given
    // its "$".
    if (std::memchr(message.data(), '$', message.size()) == nullptr) {
      return fail("the end message holds no \"$\"");
    }
    std::memcpy(d.end_message, message.data(), scrollshow::kEndMessageBytes);
    line_ = seen_[Section::script];
    if (script.size() > scrollshow::kScriptBytes) {
      return fail("the script is " + std::to_string(script.size()) + " bytes long, more than 4000");
    }
    std::memcpy(d.script, script.data(), script.size());
    // Checks the stored array rather than the vector, so the bytes after the script's own text
    // take part in the check as well.
    const std::string fault = script_fault(d.script);
    return fault.empty() || fail(fault);
  }

  // Returns false in every case, so that a caller can add a fault and leave in one statement.
  bool fail(const std::string& fault) {
    faults_.push_back({file_, line_, "", fault});
    return false;
  }

  // Held by reference, so the file name must outlive the parser.
  const std::string& file_;
  content_tools::ContentFaults& faults_;
  int line_ = 0;
  // The line of each section's header, used to refuse a second one and to place faults that
  // concern a whole section.
  std::map<Section, int> seen_;
  std::map<std::string, long> fields_;
  std::map<std::string, int> field_lines_;
  std::vector<uint8_t> orders_[2];
  int order_lines_[2] = {0, 0};
  NumberedLines texts_[2];  // the end message, the script
  content_tools::ContentFaults* warnings_;
  GlyphPlace glyphs_[256];
  GlyphPlace default_glyph_;
};

}  // namespace

bool parse_show_description(const std::string& file, const std::string& text,
                            ShowDescription& description, content_tools::ContentFaults& faults,
                            content_tools::ContentFaults* warnings) {
  return DescriptionParser(file, faults, warnings).parse(text, description);
}

}  // namespace scrollshow_tools
