/*
 * Checks the key names that key_by_name accepts against the keys they stand for. A key is told
 * apart by three values together: its make code, the extended flag and the pause flag. One test
 * pins chosen names to their codes, others cover pause and refused names, and the last goes
 * through all_key_names() to show that each listed name resolves to a key of its own.
 */
#include "host/options/key_names.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <tuple>

namespace host {
namespace {

TEST(KeyNames, SetOneCodesOfTheNamedKeys) {
  struct Case {
    const char* name;
    uint8_t make;
    bool extended;
  };
  // Some codes occur twice and differ only in extended: 0x1C is enter and kp-enter, 0x47 is kp-7
  // and home. The last two rows show that upper and mixed case are accepted.
  const Case cases[] = {
      {"esc", 0x01, false},     {"1", 0x02, false},        {"0", 0x0B, false},
      {"minus", 0x0C, false},   {"equals", 0x0D, false},   {"backspace", 0x0E, false},
      {"tab", 0x0F, false},     {"q", 0x10, false},        {"p", 0x19, false},
      {"enter", 0x1C, false},   {"ctrl", 0x1D, false},     {"a", 0x1E, false},
      {"l", 0x26, false},       {"lshift", 0x2A, false},   {"z", 0x2C, false},
      {"m", 0x32, false},       {"rshift", 0x36, false},   {"kp-star", 0x37, false},
      {"alt", 0x38, false},     {"space", 0x39, false},    {"capslock", 0x3A, false},
      {"f1", 0x3B, false},      {"f10", 0x44, false},      {"numlock", 0x45, false},
      {"kp-7", 0x47, false},    {"kp-minus", 0x4A, false}, {"kp-5", 0x4C, false},
      {"kp-plus", 0x4E, false}, {"kp-1", 0x4F, false},     {"kp-0", 0x52, false},
      {"f11", 0x57, false},     {"f12", 0x58, false},      {"kp-enter", 0x1C, true},
      {"rctrl", 0x1D, true},    {"kp-slash", 0x35, true},  {"ralt", 0x38, true},
      {"home", 0x47, true},     {"up", 0x48, true},        {"pgup", 0x49, true},
      {"left", 0x4B, true},     {"right", 0x4D, true},     {"end", 0x4F, true},
      {"down", 0x50, true},     {"pgdn", 0x51, true},      {"insert", 0x52, true},
      {"delete", 0x53, true},   {"ESC", 0x01, false},      {"Kp-Plus", 0x4E, false},
  };
  for (const Case& c : cases) {
    const std::optional<emulator::PcKey> key = key_by_name(c.name);
    // An assertion, since the lines below dereference key.
    ASSERT_TRUE(key.has_value()) << c.name;
    EXPECT_EQ(key->make, c.make) << c.name;
    EXPECT_EQ(key->extended, c.extended) << c.name;
    EXPECT_FALSE(key->pause) << c.name;
  }
}

TEST(KeyNames, PauseIsItsOwnCase) {
  const std::optional<emulator::PcKey> key = key_by_name("pause");
  ASSERT_TRUE(key.has_value());
  EXPECT_TRUE(key->pause);
}

TEST(KeyNames, UnknownNames) {
  // Near misses: a prefix without its key, numbers past the last key, and longer words that begin
  // with a valid name.
  for (const char* name : {"", "escape", "kp-", "f13", "kp-10", "spacebar", "aa"}) {
    EXPECT_FALSE(key_by_name(name).has_value()) << name;
  }
}

TEST(KeyNames, EveryLetterAndDigitAndNoTwoNamesShareAKey) {
  std::set<std::tuple<uint8_t, bool, bool>> keys;
  std::istringstream names(all_key_names());
  std::string name;
  int count = 0;
  while (names >> name) {
    const std::optional<emulator::PcKey> key = key_by_name(name);
    ASSERT_TRUE(key.has_value()) << name;
    // insert reports false in second when the triple is already there, so an alias added to the
    // list would fail here under its own name.
    EXPECT_TRUE(keys.insert({key->make, key->extended, key->pause}).second) << name;
    ++count;
  }
  EXPECT_EQ(static_cast<size_t>(count), keys.size());
  // These loops ask key_by_name directly, so they hold whatever the list contains.
  for (char c = 'a'; c <= 'z'; ++c) EXPECT_TRUE(key_by_name(std::string(1, c))) << c;
  for (char c = '0'; c <= '9'; ++c) {
    EXPECT_TRUE(key_by_name(std::string(1, c))) << c;
    EXPECT_TRUE(key_by_name("kp-" + std::string(1, c))) << c;
  }
}

}  // namespace
}  // namespace host
