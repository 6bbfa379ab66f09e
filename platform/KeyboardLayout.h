// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

struct xkb_keymap;

// One keyboard layout as the desktop has it (an xkb keymap, the same description X11 and Wayland
// both hand to their clients), and the virtual-key code of each of its physical keys. A key's code
// belongs to the key, not to what it types at the moment: Shift, AltGr, Caps Lock and Num Lock
// never change it. Letter keys take VK_A..VK_Z by the letter they type unshifted, wherever the
// layout puts it (QWERTZ's Z is VK_Z); the other keys of the typing block take the code of the
// US key in their place, except where that code went to a letter moved in from elsewhere (the
// AZERTY comma key, on the place of the US M, takes the code the M key left behind); the keypad
// takes VK_NUMPAD0..9 and its operators by what its keys are, in both Num Lock states; the other
// keys take the code of what they are (Escape, F5, Home, Shift).
//
// Two keys share a code only where the stored codes have always meant "either key": both Shift
// keys (VK_SHIFT), both Ctrl keys, both Alt keys (Alt and AltGr), and the two Enter keys
// (VK_RETURN). Every other key of a layout has a code of its own.
class KeyboardLayout {
public:
    // Takes ownership of one reference to the keymap.
    explicit KeyboardLayout(xkb_keymap* keymap);
    ~KeyboardLayout();
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // A keymap compiled from the names the desktop's settings use ("cz", "qwerty"); null when
    // the names are unknown. For tests and tools.
    static std::unique_ptr<KeyboardLayout> fromNames(const std::string& layout,
                                                     const std::string& variant = {},
                                                     const std::string& options = {});
    // A keymap in the text format a Wayland compositor sends; null when it does not compile.
    static std::unique_ptr<KeyboardLayout> fromText(const char* text, std::size_t length);

    xkb_keymap* keymap() const { return map; }
    int groupCount() const;

    // The virtual-key code of a key (an xkb key code: evdev code + 8, as X11 and Wayland give
    // it) in one of the layout's groups; 0 for a key the stored codes have no name for.
    int virtualKey(unsigned keycode, int group) const;

    // The group in which the key types the symbol, trying the hint first; -1 when none does,
    // which means the desktop's keymap has changed since this one was read.
    int groupTyping(unsigned keycode, unsigned keysym, int hint) const;

private:
    const std::vector<int>& codesOf(int group) const;

    xkb_keymap* map;
    mutable std::vector<std::vector<int>> codes;  // per group, by key code; made when first asked
};
