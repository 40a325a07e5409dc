/*
 * Turns a host key into a PC key in two steps: a constant table gives the key's name, and
 * key_by_name gives the PC key for that name. The table holds no scan codes of its own, so a key
 * pressed in the window and the same key named in a script take their codes from one place. The
 * lookup keeps no state between calls.
 */
#include "host/window/sdl_keymap.h"

#include "host/options/key_names.h"

namespace host {
namespace {

// A host key and the name of the PC key in its place, as --keys names it (host/options/key_names.cpp
// holds the scan codes).
struct KeyMapping {
  SDL_Scancode scancode;
  // Looked up at run time, so the compiler does not notice a misspelt name; it has to be one that
  // key_by_name knows.
  const char* name;
};

// Rows run by set-1 make code, from esc at 0x01 to f12 at 0x58, then the keys with an E0 prefix
// from kp-enter on, and pause last. The lookup does not depend on this order, since each host key
// has one row; a second row for the same host key would never be reached. On a German keyboard the
// key that types Z sits at SDL_SCANCODE_Y, so it gives "y".
constexpr KeyMapping kKeyMap[] = {
    {SDL_SCANCODE_ESCAPE, "esc"},
    {SDL_SCANCODE_1, "1"},
    {SDL_SCANCODE_2, "2"},
    {SDL_SCANCODE_3, "3"},
    {SDL_SCANCODE_4, "4"},
    {SDL_SCANCODE_5, "5"},
    {SDL_SCANCODE_6, "6"},
    {SDL_SCANCODE_7, "7"},
    {SDL_SCANCODE_8, "8"},
    {SDL_SCANCODE_9, "9"},
    {SDL_SCANCODE_0, "0"},
    {SDL_SCANCODE_MINUS, "minus"},
    {SDL_SCANCODE_EQUALS, "equals"},
    {SDL_SCANCODE_BACKSPACE, "backspace"},
    {SDL_SCANCODE_TAB, "tab"},
    {SDL_SCANCODE_Q, "q"},
    {SDL_SCANCODE_W, "w"},
    {SDL_SCANCODE_E, "e"},
    {SDL_SCANCODE_R, "r"},
    {SDL_SCANCODE_T, "t"},
    {SDL_SCANCODE_Y, "y"},
    {SDL_SCANCODE_U, "u"},
    {SDL_SCANCODE_I, "i"},
    {SDL_SCANCODE_O, "o"},
    {SDL_SCANCODE_P, "p"},
    {SDL_SCANCODE_LEFTBRACKET, "lbracket"},
    {SDL_SCANCODE_RIGHTBRACKET, "rbracket"},
    {SDL_SCANCODE_RETURN, "enter"},
    {SDL_SCANCODE_LCTRL, "ctrl"},
    {SDL_SCANCODE_A, "a"},
    {SDL_SCANCODE_S, "s"},
    {SDL_SCANCODE_D, "d"},
    {SDL_SCANCODE_F, "f"},
    {SDL_SCANCODE_G, "g"},
    {SDL_SCANCODE_H, "h"},
    {SDL_SCANCODE_J, "j"},
    {SDL_SCANCODE_K, "k"},
    {SDL_SCANCODE_L, "l"},
    {SDL_SCANCODE_SEMICOLON, "semicolon"},
    {SDL_SCANCODE_APOSTROPHE, "apostrophe"},
    {SDL_SCANCODE_GRAVE, "backquote"},
    {SDL_SCANCODE_LSHIFT, "lshift"},
    {SDL_SCANCODE_BACKSLASH, "backslash"},
    // The ISO key left of Enter sits where the US backslash is and sends its code.
    {SDL_SCANCODE_NONUSHASH, "backslash"},
    {SDL_SCANCODE_Z, "z"},
    {SDL_SCANCODE_X, "x"},
    {SDL_SCANCODE_C, "c"},
    {SDL_SCANCODE_V, "v"},
    {SDL_SCANCODE_B, "b"},
    {SDL_SCANCODE_N, "n"},
    {SDL_SCANCODE_M, "m"},
    {SDL_SCANCODE_COMMA, "comma"},
    {SDL_SCANCODE_PERIOD, "period"},
    {SDL_SCANCODE_SLASH, "slash"},
    {SDL_SCANCODE_RSHIFT, "rshift"},
    {SDL_SCANCODE_KP_MULTIPLY, "kp-star"},
    {SDL_SCANCODE_LALT, "alt"},
    {SDL_SCANCODE_SPACE, "space"},
    {SDL_SCANCODE_CAPSLOCK, "capslock"},
    {SDL_SCANCODE_F1, "f1"},
    {SDL_SCANCODE_F2, "f2"},
    {SDL_SCANCODE_F3, "f3"},
    {SDL_SCANCODE_F4, "f4"},
    {SDL_SCANCODE_F5, "f5"},
    {SDL_SCANCODE_F6, "f6"},
    {SDL_SCANCODE_F7, "f7"},
    {SDL_SCANCODE_F8, "f8"},
    {SDL_SCANCODE_F9, "f9"},
    {SDL_SCANCODE_F10, "f10"},
    {SDL_SCANCODE_NUMLOCKCLEAR, "numlock"},
    {SDL_SCANCODE_SCROLLLOCK, "scrolllock"},
    {SDL_SCANCODE_KP_7, "kp-7"},
    {SDL_SCANCODE_KP_8, "kp-8"},
    {SDL_SCANCODE_KP_9, "kp-9"},
    {SDL_SCANCODE_KP_MINUS, "kp-minus"},
    {SDL_SCANCODE_KP_4, "kp-4"},
    {SDL_SCANCODE_KP_5, "kp-5"},
    {SDL_SCANCODE_KP_6, "kp-6"},
    {SDL_SCANCODE_KP_PLUS, "kp-plus"},
    {SDL_SCANCODE_KP_1, "kp-1"},
    {SDL_SCANCODE_KP_2, "kp-2"},
    {SDL_SCANCODE_KP_3, "kp-3"},
    {SDL_SCANCODE_KP_0, "kp-0"},
    {SDL_SCANCODE_KP_PERIOD, "kp-period"},
    {SDL_SCANCODE_NONUSBACKSLASH, "iso-backslash"},
    {SDL_SCANCODE_F11, "f11"},
    {SDL_SCANCODE_F12, "f12"},
    {SDL_SCANCODE_KP_ENTER, "kp-enter"},
    {SDL_SCANCODE_RCTRL, "rctrl"},
    {SDL_SCANCODE_KP_DIVIDE, "kp-slash"},
    {SDL_SCANCODE_RALT, "ralt"},
    {SDL_SCANCODE_HOME, "home"},
    {SDL_SCANCODE_UP, "up"},
    {SDL_SCANCODE_PAGEUP, "pgup"},
    {SDL_SCANCODE_LEFT, "left"},
    {SDL_SCANCODE_RIGHT, "right"},
    {SDL_SCANCODE_END, "end"},
    {SDL_SCANCODE_DOWN, "down"},
    {SDL_SCANCODE_PAGEDOWN, "pgdn"},
    {SDL_SCANCODE_INSERT, "insert"},
    {SDL_SCANCODE_DELETE, "delete"},
    {SDL_SCANCODE_PAUSE, "pause"},
};

}  // namespace

// A linear search through the table, ended by the first row that matches.
std::optional<emulator::PcKey> pc_key_for(SDL_Scancode scancode) {
  for (const KeyMapping& mapping : kKeyMap) {
    // Two rows may share a name, as the two backslash rows do: both then give the same PC key.
    if (mapping.scancode == scancode) return key_by_name(mapping.name);
  }
  // No row matched, as for SDL_SCANCODE_F13: the caller has to check for the empty result before
  // it reads a key.
  return std::nullopt;
}

}  // namespace host
