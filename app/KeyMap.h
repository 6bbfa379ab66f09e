#pragma once

class QKeyEvent;

// Keys are kept as Windows virtual-key codes, the codes stored in the settings file, so files
// written on any platform keep their meaning. This is the one translation from Qt's keys.
namespace KeyMap {

// The virtual-key code of a key press, or 0 when the key has none (Num Lock itself, keys
// without a code). Keypad keys map to VK_NUMPAD0..9 and VK_DECIMAL by their place on the
// keypad, whatever the Num Lock state; keypad Enter is VK_RETURN.
int virtualKey(const QKeyEvent& event);
int virtualKey(int qtKey, bool keypad);

}  // namespace KeyMap
