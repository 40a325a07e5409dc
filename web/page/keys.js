// The page's keys by KeyboardEvent.code (the key's place, not its character: the emulated BIOS
// applies its own US layout), as the --keys names of the PC keyboard's keys. The 102-key
// keyboard's extra key (IntlBackslash, 56h) has no such name, so the page does not send it.
const kNames = {
  Escape: 'esc',
  Minus: 'minus',
  Equal: 'equals',
  Backspace: 'backspace',
  Tab: 'tab',
  BracketLeft: 'lbracket',
  BracketRight: 'rbracket',
  Enter: 'enter',
  ControlLeft: 'ctrl',
  Semicolon: 'semicolon',
  Quote: 'apostrophe',
  Backquote: 'backquote',
  ShiftLeft: 'lshift',
  Backslash: 'backslash',
  Comma: 'comma',
  Period: 'period',
  Slash: 'slash',
  ShiftRight: 'rshift',
  NumpadMultiply: 'kp-star',
  AltLeft: 'alt',
  Space: 'space',
  CapsLock: 'capslock',
  NumLock: 'numlock',
  ScrollLock: 'scrolllock',
  NumpadSubtract: 'kp-minus',
  NumpadAdd: 'kp-plus',
  NumpadDecimal: 'kp-period',
  NumpadEnter: 'kp-enter',
  ControlRight: 'rctrl',
  NumpadDivide: 'kp-slash',
  AltRight: 'ralt',
  Home: 'home',
  ArrowUp: 'up',
  PageUp: 'pgup',
  ArrowLeft: 'left',
  ArrowRight: 'right',
  End: 'end',
  ArrowDown: 'down',
  PageDown: 'pgdn',
  Insert: 'insert',
  Delete: 'delete',
  Pause: 'pause',
};

// The name of the PC key at the place of code, or undefined for a key the PC keyboard lacks.
export function pcKeyName(code) {
  if (code in kNames) return kNames[code];
  let match = /^Key([A-Z])$/.exec(code) || /^Digit([0-9])$/.exec(code);
  if (match) return match[1].toLowerCase();
  match = /^Numpad([0-9])$/.exec(code);
  if (match) return `kp-${match[1]}`;
  match = /^F([1-9]|1[0-2])$/.exec(code);
  if (match) return `f${match[1]}`;
  return undefined;
}
