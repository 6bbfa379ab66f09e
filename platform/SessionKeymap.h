// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

class KeyboardLayout;

// The keyboard layout of the desktop the game runs on, as its display server describes it: from
// the X server's keyboard extension under X11, from the compositor's keymap under Wayland. It is
// read at the first key that needs it and read again when a key shows that the player switched
// layouts. Without a display server that describes its keyboard (the offscreen platform of the
// tests) there is none, and keys are translated from Qt's key codes alone.
namespace SessionKeymap {

// Null when the platform gives no keymap.
const KeyboardLayout* current();
// Reads the keymap again (at most once a second, so a key the keymap cannot explain does not
// make every press wait for the display server) and returns it.
const KeyboardLayout* reread();

}  // namespace SessionKeymap
