/*
 * Checks the host key table from several sides: against make codes written out by hand, for host
 * keys that must give nothing, for two host keys on one code, and against the key names a script
 * can use. The last two tests walk through SDL's whole scancode range, so a new row in the table
 * is checked without a change here. A code is compared as make, extended and pause together, since
 * the make code alone does not tell keys apart. No test opens a window or starts SDL.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include <SDL2/SDL_keyboard.h>

#include "host/options/key_names.h"
#include "host/window/sdl_keymap.h"

namespace host {
namespace {

// One expected result. There is no pause field, because the test that reads these cases expects
// pause to be false for each of them.
struct KeyCase {
  SDL_Scancode scancode;
  uint8_t make;
  // True where an E0 prefix goes before the make code. It tells Up from keypad 8, which are both
  // 0x48, and keypad Enter from Enter, both 0x1C.
  bool extended;
};

// The codes of a PC keyboard, the keys the shows react to first.
constexpr KeyCase kKeyCases[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false},      {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false},     {SDL_SCANCODE_KP_5, 0x4C, false},
    {SDL_SCANCODE_KP_0, 0x52, false},        {SDL_SCANCODE_KP_1, 0x4F, false},
    {SDL_SCANCODE_KP_2, 0x50, false},        {SDL_SCANCODE_KP_3, 0x51, false},
    {SDL_SCANCODE_KP_4, 0x4B, false},        {SDL_SCANCODE_KP_6, 0x4D, false},
    {SDL_SCANCODE_KP_7, 0x47, false},        {SDL_SCANCODE_KP_8, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x49, false},        {SDL_SCANCODE_KP_PERIOD, 0x53, false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false}, {SDL_SCANCODE_KP_ENTER, 0x1C, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true},    {SDL_SCANCODE_RETURN, 0x1C, false},
    {SDL_SCANCODE_SPACE, 0x39, false},       {SDL_SCANCODE_A, 0x1E, false},
    {SDL_SCANCODE_Q, 0x10, false},           {SDL_SCANCODE_Y, 0x15, false},
    {SDL_SCANCODE_N, 0x31, false},           {SDL_SCANCODE_Z, 0x2C, false},
    {SDL_SCANCODE_1, 0x02, false},           {SDL_SCANCODE_9, 0x0A, false},
    {SDL_SCANCODE_0, 0x0B, false},           {SDL_SCANCODE_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false},      {SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {SDL_SCANCODE_TAB, 0x0F, false},         {SDL_SCANCODE_GRAVE, 0x29, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false},   {SDL_SCANCODE_SLASH, 0x35, false},
    {SDL_SCANCODE_LSHIFT, 0x2A, false},      {SDL_SCANCODE_RSHIFT, 0x36, false},
    {SDL_SCANCODE_LCTRL, 0x1D, false},       {SDL_SCANCODE_RCTRL, 0x1D, true},
    {SDL_SCANCODE_LALT, 0x38, false},        {SDL_SCANCODE_RALT, 0x38, true},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, false},    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, false},  {SDL_SCANCODE_F1, 0x3B, false},
    {SDL_SCANCODE_F10, 0x44, false},         {SDL_SCANCODE_F11, 0x57, false},
    {SDL_SCANCODE_F12, 0x58, false},         {SDL_SCANCODE_UP, 0x48, true},
    {SDL_SCANCODE_DOWN, 0x50, true},         {SDL_SCANCODE_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, 0x4D, true},        {SDL_SCANCODE_HOME, 0x47, true},
    {SDL_SCANCODE_END, 0x4F, true},          {SDL_SCANCODE_PAGEUP, 0x49, true},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true},     {SDL_SCANCODE_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, 0x53, true},       {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
};

TEST(WindowKeymap, HostKeysGiveTheirSetOneCodes) {
  for (const KeyCase& c : kKeyCases) {
    const auto key = pc_key_for(c.scancode);
    const char* name = SDL_GetScancodeName(c.scancode);
    // An assertion, not an expectation: the lines below read through the optional, so the test has
    // to end here if it is empty.
    ASSERT_TRUE(key.has_value()) << name;
    EXPECT_EQ(key->make, c.make) << name;
    EXPECT_EQ(key->extended, c.extended) << name;
    EXPECT_FALSE(key->pause) << name;
  }
}

// Checks the pause flag alone; the make code and the E0 flag of this key are left open here.
TEST(WindowKeymap, PauseIsItsOwnSequence) {
  const auto key = pc_key_for(SDL_SCANCODE_PAUSE);
  ASSERT_TRUE(key.has_value());
  EXPECT_TRUE(key->pause);
}

TEST(WindowKeymap, KeysAPcKeyboardLacksAreNotSent) {
  // SDL_SCANCODE_UNKNOWN is in the list because SDL reports it for a key it cannot identify.
  for (SDL_Scancode scancode : {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F13, SDL_SCANCODE_MUTE,
                                SDL_SCANCODE_AUDIONEXT, SDL_SCANCODE_KP_EQUALS}) {
    EXPECT_FALSE(pc_key_for(scancode).has_value()) << SDL_GetScancodeName(scancode);
  }
}

// Two host keys on one PC code would make one of them unreachable by its own code: only the
// ISO key beside Enter shares the backslash code, as on a real 102-key keyboard.
TEST(WindowKeymap, EveryPcCodeHasOneHostKey) {
  // The first host key found for each code, kept so that a failure can name both keys.
  std::map<std::tuple<uint8_t, bool, bool>, SDL_Scancode> owner;
  // Also passes numbers that SDL gives no key; they have no row in the table and are skipped
  // below.
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    const auto scancode = static_cast<SDL_Scancode>(s);
    if (scancode == SDL_SCANCODE_NONUSHASH) continue;
    const auto key = pc_key_for(scancode);
    if (!key) continue;
    // In set 1 the release of a key is its make code with bit 7 set: A is 0x1E when pressed and
    // 0x9E when released. A make code of 0x80 or more would read as a release.
    EXPECT_LT(key->make, 0x80) << SDL_GetScancodeName(scancode) << ": a make code has bit 7 clear";
    // emplace does not replace an entry that is there: for a duplicate, fresh is false and it
    // points to the earlier host key.
    const auto [it, fresh] =
        owner.emplace(std::tuple{key->make, key->extended, key->pause}, scancode);
    EXPECT_TRUE(fresh) << SDL_GetScancodeName(scancode) << " and "
                       << SDL_GetScancodeName(it->second) << " send the same code";
  }
  // Without this lower bound, a table that had lost many of its rows would still pass, as fewer
  // keys cannot clash.
  EXPECT_GE(owner.size(), 100u) << "a 102-key keyboard's keys";
}

// A window run can be compared with a scripted one only if the keys a user presses are keys a
// script can name, with the same codes.
TEST(WindowKeymap, HostKeysAndScriptedKeyNamesGiveTheSameCodes) {
  using Code = std::tuple<uint8_t, bool, bool>;
  // Names that stand for the same key fall together here, since the set holds codes and not names.
  std::set<Code> named;
  std::istringstream names(all_key_names());
  // Reads the list word by word, so the names have to be separated by white space.
  for (std::string name; names >> name;) {
    const auto key = key_by_name(name);
    ASSERT_TRUE(key.has_value()) << name;
    named.insert(Code{key->make, key->extended, key->pause});
  }
  std::set<Code> typed;
  // The ISO key beside Enter is not skipped here: it adds the backslash code a second time, which
  // leaves the set as it was.
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    const auto scancode = static_cast<SDL_Scancode>(s);
    if (const auto key = pc_key_for(scancode)) {
      typed.insert(Code{key->make, key->extended, key->pause});
      // The table takes its keys from key_by_name too, so what this can catch is a name that
      // key_by_name accepts but all_key_names does not list.
      EXPECT_TRUE(named.count(Code{key->make, key->extended, key->pause}))
          << SDL_GetScancodeName(scancode) << " cannot be scripted";
    }
  }
  // The other direction: a key that a script can name but no host key gives, as when a row is
  // missing from the table.
  for (const Code& code : named) {
    EXPECT_TRUE(typed.count(code))
        << "make code " << int{std::get<0>(code)} << (std::get<1>(code) ? " (E0)" : "")
        << " has a name but no host key";
  }
}

}  // namespace
}  // namespace host
