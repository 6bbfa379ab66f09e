// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <Qt>

#include <xkbcommon/xkbcommon-keysyms.h>

// The keys known by what they are rather than by where they lie: each with the virtual-key code
// the settings file stores for it, the Qt key that names it (for a press without a physical
// key) and the xkb symbol that names it in the desktop's keymap (for one with). Both translations read this one
// table, so a key has the same code on every path. A code may have several rows (left and right
// Alt, the keypad's Enter and the main one's).
//
// Letters, digits and F1–F24 go by their ranges, the typing block by its places and the keypad by
// its own rules (KeyboardLayout, KeyMap). A key in none of these has no code of its own:
// kUnnamedKey stands for it, 0xFF, the code Windows gives a key its tables leave without one.
namespace KeyCodes {

struct NamedKey {
    int code;
    int qtKey;           // 0: no Qt key names it
    unsigned xkbSymbol;  // XKB_KEY_NoSymbol: no symbol names it
};

inline constexpr int kUnnamedKey = 0xFF;

inline constexpr NamedKey kNamedKeys[] = {
    {0x08, Qt::Key_Backspace, XKB_KEY_BackSpace},
    {0x09, Qt::Key_Tab, XKB_KEY_Tab},
    {0x09, Qt::Key_Backtab, XKB_KEY_ISO_Left_Tab},
    {0x0C, Qt::Key_Clear, XKB_KEY_Clear},
    {0x0D, Qt::Key_Return, XKB_KEY_Return},
    {0x0D, Qt::Key_Enter, XKB_KEY_NoSymbol},
    {0x10, Qt::Key_Shift, XKB_KEY_Shift_L},
    {0x10, 0, XKB_KEY_Shift_R},
    {0x11, Qt::Key_Control, XKB_KEY_Control_L},
    {0x11, 0, XKB_KEY_Control_R},
    {0x12, Qt::Key_Alt, XKB_KEY_Alt_L},
    {0x12, Qt::Key_AltGr, XKB_KEY_ISO_Level3_Shift},
    {0x12, 0, XKB_KEY_Alt_R},
    {0x12, 0, XKB_KEY_Meta_L},
    {0x12, 0, XKB_KEY_Meta_R},
    {0x12, Qt::Key_Mode_switch, XKB_KEY_Mode_switch},
    {0x13, Qt::Key_Pause, XKB_KEY_Pause},
    {0x13, 0, XKB_KEY_Break},
    {0x14, Qt::Key_CapsLock, XKB_KEY_Caps_Lock},
    {0x1B, Qt::Key_Escape, XKB_KEY_Escape},
    {0x20, Qt::Key_Space, XKB_KEY_space},
    {0x21, Qt::Key_PageUp, XKB_KEY_Prior},
    {0x22, Qt::Key_PageDown, XKB_KEY_Next},
    {0x23, Qt::Key_End, XKB_KEY_End},
    {0x24, Qt::Key_Home, XKB_KEY_Home},
    {0x25, Qt::Key_Left, XKB_KEY_Left},
    {0x26, Qt::Key_Up, XKB_KEY_Up},
    {0x27, Qt::Key_Right, XKB_KEY_Right},
    {0x28, Qt::Key_Down, XKB_KEY_Down},
    {0x2C, Qt::Key_Print, XKB_KEY_Print},
    {0x2C, Qt::Key_SysReq, XKB_KEY_Sys_Req},
    {0x2D, Qt::Key_Insert, XKB_KEY_Insert},
    {0x2E, Qt::Key_Delete, XKB_KEY_Delete},
    {0x2F, Qt::Key_Help, XKB_KEY_Help},
    {0x5B, Qt::Key_Super_L, XKB_KEY_Super_L},
    {0x5B, Qt::Key_Meta, XKB_KEY_NoSymbol},
    {0x5C, Qt::Key_Super_R, XKB_KEY_Super_R},
    {0x5D, Qt::Key_Menu, XKB_KEY_Menu},
    {0x5F, Qt::Key_Sleep, XKB_KEY_XF86Sleep},
    {0x90, Qt::Key_NumLock, XKB_KEY_Num_Lock},
    {0x91, Qt::Key_ScrollLock, XKB_KEY_Scroll_Lock},
    // The browser, volume, media and launch keys.
    {0xA6, Qt::Key_Back, XKB_KEY_XF86Back},
    {0xA7, Qt::Key_Forward, XKB_KEY_XF86Forward},
    {0xA8, Qt::Key_Reload, XKB_KEY_XF86Reload},
    {0xA8, Qt::Key_Refresh, XKB_KEY_XF86Refresh},
    {0xA9, Qt::Key_Stop, XKB_KEY_XF86Stop},
    {0xAA, Qt::Key_Search, XKB_KEY_XF86Search},
    {0xAB, Qt::Key_Favorites, XKB_KEY_XF86Favorites},
    {0xAC, Qt::Key_HomePage, XKB_KEY_XF86HomePage},
    {0xAD, Qt::Key_VolumeMute, XKB_KEY_XF86AudioMute},
    {0xAE, Qt::Key_VolumeDown, XKB_KEY_XF86AudioLowerVolume},
    {0xAF, Qt::Key_VolumeUp, XKB_KEY_XF86AudioRaiseVolume},
    {0xB0, Qt::Key_MediaNext, XKB_KEY_XF86AudioNext},
    {0xB1, Qt::Key_MediaPrevious, XKB_KEY_XF86AudioPrev},
    {0xB2, Qt::Key_MediaStop, XKB_KEY_XF86AudioStop},
    {0xB3, Qt::Key_MediaPlay, XKB_KEY_XF86AudioPlay},
    {0xB3, Qt::Key_MediaPause, XKB_KEY_XF86AudioPause},
    {0xB3, Qt::Key_MediaTogglePlayPause, XKB_KEY_NoSymbol},
    {0xB4, Qt::Key_LaunchMail, XKB_KEY_XF86Mail},
    {0xB5, Qt::Key_LaunchMedia, XKB_KEY_XF86AudioMedia},
    {0xB6, Qt::Key_Launch0, XKB_KEY_NoSymbol},  // Qt calls My Computer Launch0 or LaunchMedia
    {0xB6, 0, XKB_KEY_XF86MyComputer},
    {0xB7, Qt::Key_Launch1, XKB_KEY_XF86Calculator},
    {0xB7, Qt::Key_Calculator, XKB_KEY_NoSymbol},
};

// The code of the key a Qt key or an xkb symbol names; 0 when the table has none.
constexpr int ofQtKey(int qtKey)
{
    for (const NamedKey& key : kNamedKeys)
        if (key.qtKey && key.qtKey == qtKey)
            return key.code;
    return 0;
}

constexpr int ofXkbSymbol(unsigned symbol)
{
    for (const NamedKey& key : kNamedKeys)
        if (key.xkbSymbol != XKB_KEY_NoSymbol && key.xkbSymbol == symbol)
            return key.code;
    return 0;
}

}  // namespace KeyCodes
