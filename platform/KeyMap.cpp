// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/KeyMap.h"

#include "platform/KeyboardLayout.h"
#include "platform/KeyCodes.h"
#include "platform/SessionKeymap.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace KeyMap {

namespace {

// The keypad's digit keys arrive as navigation keys with Num Lock off.
int keypadKey(int key)
{
    // A table: a key and its twins to a row.
    // clang-format off
    switch (key) {
    case Qt::Key_0: case Qt::Key_Insert: return 0x60;
    case Qt::Key_1: case Qt::Key_End: return 0x61;
    case Qt::Key_2: case Qt::Key_Down: return 0x62;
    case Qt::Key_3: case Qt::Key_PageDown: return 0x63;
    case Qt::Key_4: case Qt::Key_Left: return 0x64;
    case Qt::Key_5: case Qt::Key_Clear: return 0x65;
    case Qt::Key_6: case Qt::Key_Right: return 0x66;
    case Qt::Key_7: case Qt::Key_Home: return 0x67;
    case Qt::Key_8: case Qt::Key_Up: return 0x68;
    case Qt::Key_9: case Qt::Key_PageUp: return 0x69;
    case Qt::Key_Asterisk: return 0x6A;      // VK_MULTIPLY
    case Qt::Key_Plus: return 0x6B;          // VK_ADD
    case Qt::Key_Minus: return 0x6D;         // VK_SUBTRACT
    case Qt::Key_Period: case Qt::Key_Comma: case Qt::Key_Delete: return 0x6E;  // VK_DECIMAL
    case Qt::Key_Slash: return 0x6F;         // VK_DIVIDE
    case Qt::Key_Enter: case Qt::Key_Return: return 0x0D;
    default: return -1;
    }
    // clang-format on
}

}  // namespace

int virtualKey(int key, bool keypad)
{
    if (keypad) {
        const int code = keypadKey(key);
        if (code >= 0)
            return code;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    if (const int code = KeyCodes::ofQtKey(key))
        return code;
    // A table: a key and its twins to a row.
    // clang-format off
    switch (key) {
    // The punctuation keys of a US layout, shifted or not.
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal: case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma: case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period: case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash: case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 0xDE;
    // Shifted digits of a US layout.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return KeyCodes::kUnnamedKey;
    }
    // clang-format on
}

namespace {

int groupOf(const QKeyEvent& event, const KeyboardLayout& layout, KeyPath path, int lastGroup)
{
    // X11 says in which group the key was typed; under Wayland the group is the one whose key
    // types the symbol that arrived, most likely the one of the last key.
    const int hint = path == KeyPath::X11 ? int((event.nativeModifiers() >> 13) & 3) : lastGroup;
    return layout.groupTyping(event.nativeScanCode(), event.nativeVirtualKey(), hint);
}

}  // namespace

int virtualKey(const QKeyEvent& event)
{
    // Events that carry their physical key (all the display server's own) are read with the
    // desktop's keymap; synthetic ones by their Qt key.
    const KeyboardLayout* layout =
        event.nativeScanCode() && event.nativeVirtualKey() ? SessionKeymap::current() : nullptr;
    if (layout) {
        const KeyPath path = QGuiApplication::platformName() == QLatin1String("xcb")
                                 ? KeyPath::X11
                                 : KeyPath::Wayland;
        static int lastGroup = 0;
        int group = groupOf(event, *layout, path, lastGroup);
        if (group < 0) {
            // The player may have switched to a layout this keymap does not have.
            if (const KeyboardLayout* fresh = SessionKeymap::reread()) {
                layout = fresh;
                group = groupOf(event, *layout, path, lastGroup);
            }
        }
        if (group >= 0) {
            lastGroup = group;
            if (const int code = layout->virtualKey(event.nativeScanCode(), group))
                return code;
        }
    }
    return virtualKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
}

int virtualKey(const QKeyEvent& event, const KeyboardLayout& layout, KeyPath path, int lastGroup)
{
    const int group = groupOf(event, layout, path, lastGroup);
    return group < 0 ? 0 : layout.virtualKey(event.nativeScanCode(), group);
}

}  // namespace KeyMap
