// The sound card dialogue: its key tables, the prompts printed byte for byte, nothing echoed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zoomshow/dialogue.h"
#include "zoomshow/tests/zoom_pc.h"

namespace zoomshow {
namespace {

using testing::ZoomPc;

constexpr uint8_t kShift = 0x2A;

// Set-1 make codes of the keys typed in the cases; '^' types the next key with Shift held,
// 'k' is the keypad 5.
uint8_t make_code(char key) {
  switch (key) {
    case 'k':
      return 0x4C;
    case 'y':
      return 0x15;
    case 'n':
      return 0x31;
    case 'a':
      return 0x1E;
    case '0':
      return 0x0B;
    case '\r':
      return 0x1C;
    case '\x1b':
      return 0x01;
    default:
      return static_cast<uint8_t>(0x02 + (key - '1'));  // '1' to '9'
  }
}

void type_before_start(emulator::Pc& pc, const std::string& keys) {
  bool shifted = false;
  for (char key : keys) {
    if (key == '^') {
      shifted = true;
      continue;
    }
    if (shifted) pc.press_key({kShift}, 0);
    pc.press_key({make_code(key)}, 0);
    pc.release_key({make_code(key)}, 0);
    if (shifted) pc.release_key({kShift}, 0);
    shifted = false;
  }
}

std::string stored_text(const uint8_t* bytes, size_t size) {
  return std::string(reinterpret_cast<const char*>(bytes), size - 1);  // without the "$"
}

TEST(AskSoundCard, KeyTables) {
  struct Case {
    const char* keys;
    uint8_t sound_enabled;
    uint16_t sb_port;
    uint8_t sb_irq;
  };
  const Case cases[] = {
      {"n", 0, 0x220, 0},
      {"^n", 0, 0x220, 0},
      {"\r", 0, 0x220, 0},
      {"\x1b", 0, 0x220, 0},
      {"a", 0, 0x220, 0},
      {"y27", 1, 0x220, 7},
      {"^y13", 1, 0x210, 3},
      {"y35", 1, 0x230, 5},
      {"y47", 1, 0x240, 7},
      {"y53", 1, 0x250, 3},
      {"y65", 1, 0x260, 5},
      {"y3k", 1, 0x230, 5},  // Num Lock is on as the BIOS leaves it: the keypad 5 gives "5"
      // Keys that answer nothing are taken and ignored.
      {"y0789a\r^y3", 1, 0x230, 0},
      {"y2124689\r7", 1, 0x220, 7},
  };
  for (const Case& c : cases) {
    std::string shown = c.keys;
    for (char& ch : shown) ch = ch == '\r' ? 'E' : ch == '\x1b' ? 'X' : ch;
    SCOPED_TRACE("keys " + shown);
    ZoomPc pc;
    type_before_start(pc.pc(), c.keys);
    const bool complete = c.sound_enabled == 0 || c.sb_irq != 0;
    if (!complete) {
      // The dialogue waits for an IRQ key for ever: end it with one typed later.
      pc.pc().press_key({make_code('7')}, 1'000'000'000);
      pc.pc().release_key({make_code('7')}, 1'050'000'000);
    }
    pc.run([] { ask_sound_card(); });
    EXPECT_EQ(pc.image().sound_enabled, c.sound_enabled);
    EXPECT_EQ(+pc.image().sb_port, c.sb_port);
    EXPECT_EQ(pc.image().sb_irq, complete ? c.sb_irq : 7);

    std::vector<std::string> printed;
    size_t dos_calls = 0;
    for (const auto& e : pc.recorder.events) {
      if (e.kind != emulator::TraceKind::soft_int || e.vector != 0x21) continue;
      ++dos_calls;
      if (e.has_text) printed.push_back(e.text);
    }
    const ZoomImage& img = pc.image();
    std::vector<std::string> expected = {
        stored_text(img.question_prompt.bytes, sizeof img.question_prompt)};
    if (c.sound_enabled) {
      expected.push_back(stored_text(img.port_prompt.bytes, sizeof img.port_prompt));
      expected.push_back(stored_text(img.irq_prompt.bytes, sizeof img.irq_prompt));
    }
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(dos_calls, expected.size() + 1) << "the prompts and the exit: nothing echoed";
    // The cursor waits where the last prompt ends.
    const std::string& last = expected.back();
    EXPECT_EQ(pc.pc().memory()[0x450], last.size() - last.rfind('\n') - 1) << "cursor column";
    for (const auto& e : pc.recorder.events) {
      EXPECT_FALSE(e.kind == emulator::TraceKind::port_out && e.port >= 0x210 && e.port < 0x270)
          << "the dialogue does not touch the card";
    }
  }
}

// The three dollar texts exactly as the program holds them.
TEST(AskSoundCard, PromptsAsStored) {
  ZoomPc pc;
  const ZoomImage& img = pc.image();
  const struct {
    std::string stored;
    std::string expected;
  } cases[] = {
      {stored_text(img.question_prompt.bytes, sizeof img.question_prompt + 1),
       "\r\n\r\n Do you have a SoundBlaster card? (y/N) :$"},
      {stored_text(img.port_prompt.bytes, sizeof img.port_prompt + 1),
       "\r\n\r\n Select your port number:\r\n\r\n [1] 210H [2] 220H* [3] 230H [4] 240H [5] 250H "
       "[6] 260H\r\n\r\n Port Number: $"},
      {stored_text(img.irq_prompt.bytes, sizeof img.irq_prompt + 1),
       "\r\n\r\n Select your IRQ setting:\r\n\r\n [3] IRQ 3 [5] IRQ 5 [7] IRQ 7*\r\n\r\n IRQ "
       "Setting: $"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.stored, c.expected);
}

}  // namespace
}  // namespace zoomshow
