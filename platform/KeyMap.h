// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

class KeyboardLayout;
class QKeyEvent;

// Keys are kept as Windows virtual-key codes, the codes stored in the settings file, so files
// written on any platform keep their meaning. This is the one translation from Qt's keys.
//
// A key press from the display server is translated by its physical key with the desktop's
// keymap (KeyboardLayout says which key gets which code), the same way under X11 and Wayland. A
// press without a physical key (synthetic events, the offscreen platform) is translated from its
// Qt key: keypad keys, known by the keypad modifier, map to VK_NUMPAD0..9 and VK_DECIMAL by
// their place on the keypad whatever the Num Lock state, and keypad Enter is VK_RETURN.
namespace KeyMap {

// The virtual-key code of a key press; every key has one, Num Lock and the media keys too, and a
// key the tables have no name for gets KeyCodes::kUnnamedKey (0xFF).
int virtualKey(const QKeyEvent& event);
int virtualKey(int qtKey, bool keypad);

// How a platform delivers a key press: both give the key's xkb code as the native scan code and
// the symbol it typed as the native virtual key; X11's native modifiers also carry the layout
// group, Wayland's do not.
enum class KeyPath { X11, Wayland };
// The code of a key press read with the given keymap as it arrives on the given platform; 0 when
// the keymap does not explain the press. lastGroup is the group of the previous key.
int virtualKey(const QKeyEvent& event, const KeyboardLayout& layout, KeyPath path,
               int lastGroup = 0);

}  // namespace KeyMap
