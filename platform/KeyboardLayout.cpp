// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/KeyboardLayout.h"

#include "platform/KeyCodes.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace {

// The US key at each place of the typing block, by xkb key code (evdev + 8): the number row,
// the three letter rows, and the extra key beside the left Shift of European keyboards.
int placeCode(unsigned keycode)
{
    static constexpr std::pair<unsigned, int> places[] = {
        {10, '1'},  {11, '2'},  {12, '3'},  {13, '4'},  {14, '5'},  {15, '6'},  {16, '7'},
        {17, '8'},  {18, '9'},  {19, '0'},  {20, 0xBD}, {21, 0xBB}, {24, 'Q'},  {25, 'W'},
        {26, 'E'},  {27, 'R'},  {28, 'T'},  {29, 'Y'},  {30, 'U'},  {31, 'I'},  {32, 'O'},
        {33, 'P'},  {34, 0xDB}, {35, 0xDD}, {38, 'A'},  {39, 'S'},  {40, 'D'},  {41, 'F'},
        {42, 'G'},  {43, 'H'},  {44, 'J'},  {45, 'K'},  {46, 'L'},  {47, 0xBA}, {48, 0xDE},
        {49, 0xC0}, {51, 0xDC}, {52, 'Z'},  {53, 'X'},  {54, 'C'},  {55, 'V'},  {56, 'B'},
        {57, 'N'},  {58, 'M'},  {59, 0xBC}, {60, 0xBE}, {61, 0xBF}, {94, 0xE2},
    };
    for (const auto& [code, vk] : places)
        if (code == keycode)
            return vk;
    return 0;
}

bool isLetterCode(int vk)
{
    return vk >= 'A' && vk <= 'Z';
}

bool isKeypadSymbol(xkb_keysym_t sym)
{
    return sym >= XKB_KEY_KP_Space && sym <= XKB_KEY_KP_Equal;
}

// The keys that are what they type: by their symbol, whatever their place.
int symbolCode(xkb_keysym_t sym)
{
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F24)
        return 0x70 + int(sym - XKB_KEY_F1);
    return KeyCodes::ofXkbSymbol(sym);  // 0: a key the stored codes have no name for
}

}  // namespace

KeyboardLayout::KeyboardLayout(xkb_keymap* keymap) : map(keymap) {}

KeyboardLayout::~KeyboardLayout()
{
    xkb_keymap_unref(map);
}

std::unique_ptr<KeyboardLayout> KeyboardLayout::fromNames(const std::string& layout,
                                                          const std::string& variant,
                                                          const std::string& options)
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context)
        return nullptr;
    const xkb_rule_names names{"evdev", "pc105", layout.c_str(), variant.c_str(), options.c_str()};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    return keymap ? std::make_unique<KeyboardLayout>(keymap) : nullptr;
}

std::unique_ptr<KeyboardLayout> KeyboardLayout::fromText(const char* text, std::size_t length)
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context)
        return nullptr;
    // A compositor's keymap may end with its terminating zero; the compiler wants none.
    while (length > 0 && text[length - 1] == '\0')
        --length;
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(
        context, text, length, XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    return keymap ? std::make_unique<KeyboardLayout>(keymap) : nullptr;
}

int KeyboardLayout::groupCount() const
{
    return int(xkb_keymap_num_layouts(map));
}

int KeyboardLayout::virtualKey(unsigned keycode, int group) const
{
    const std::vector<int>& table = codesOf(group);
    return keycode < table.size() ? table[keycode] : 0;
}

int KeyboardLayout::groupTyping(unsigned keycode, unsigned keysym, int hint) const
{
    const int groups = groupCount();
    const xkb_keysym_t wanted = xkb_keysym_to_lower(keysym);
    const auto types = [&](int group) {
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(map, keycode, group);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(map, keycode, group, level, &syms);
            for (int i = 0; i < count; ++i)
                if (syms[i] == keysym || xkb_keysym_to_lower(syms[i]) == wanted)
                    return true;
        }
        return false;
    };
    if (hint >= 0 && hint < groups && types(hint))
        return hint;
    for (int group = 0; group < groups; ++group)
        if (types(group))
            return group;
    return -1;
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the keymap read row by row, as the tables above lay it out
const std::vector<int>& KeyboardLayout::codesOf(int group) const
{
    if (group < 0 || group >= groupCount())
        group = 0;
    if (codes.size() < std::size_t(groupCount()))
        codes.resize(groupCount());
    std::vector<int>& table = codes[group];
    if (!table.empty())
        return table;

    const xkb_keycode_t last = xkb_keymap_max_keycode(map);
    table.assign(last + 1, 0);
    struct Symbols {
        const xkb_keysym_t* first = nullptr;
        int count = 0;
        const xkb_keysym_t* begin() const { return first; }
        const xkb_keysym_t* end() const { return first + count; }
    };
    const auto symbolsAt = [&](xkb_keycode_t key, xkb_level_index_t level) {
        Symbols syms;
        syms.count =
            std::max(0, xkb_keymap_key_get_syms_by_level(map, key, group, level, &syms.first));
        return syms;
    };
    const auto firstSymbol = [&](xkb_keycode_t key) {
        const Symbols syms = symbolsAt(key, 0);
        return syms.count ? syms.first[0] : xkb_keysym_t(XKB_KEY_NoSymbol);
    };

    // The letters first: the key that types a letter unshifted owns its code.
    std::array<xkb_keycode_t, 26> letterKey{};
    for (xkb_keycode_t key = xkb_keymap_min_keycode(map); key <= last; ++key) {
        if (!placeCode(key))
            continue;
        const xkb_keysym_t sym = xkb_keysym_to_lower(firstSymbol(key));
        if (sym >= XKB_KEY_a && sym <= XKB_KEY_z && !letterKey[sym - XKB_KEY_a]) {
            letterKey[sym - XKB_KEY_a] = key;
            table[key] = 'A' + int(sym - XKB_KEY_a);
        }
    }

    for (xkb_keycode_t key = xkb_keymap_min_keycode(map); key <= last; ++key) {
        if (table[key])
            continue;
        if (const int place = placeCode(key)) {
            // The US code of the place, unless a letter moved in from elsewhere took it: then
            // the code of the place that letter left, and so on along the moves.
            int code = place;
            for (int step = 0; step < 64 && isLetterCode(code); ++step) {
                const xkb_keycode_t holder = letterKey[code - 'A'];
                if (!holder || holder == key)
                    break;
                code = placeCode(holder);
            }
            table[key] = code;
            continue;
        }
        const xkb_keysym_t sym = firstSymbol(key);
        if (!isKeypadSymbol(sym)) {
            table[key] = symbolCode(sym);
            continue;
        }
        // The keypad: a digit key is its digit in either Num Lock state.
        int code = 0;
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(map, key, group);
        for (xkb_level_index_t level = 0; level < levels && !code; ++level)
            for (xkb_keysym_t s : symbolsAt(key, level)) {
                if (s >= XKB_KEY_KP_0 && s <= XKB_KEY_KP_9)
                    code = 0x60 + int(s - XKB_KEY_KP_0);
                else if (s == XKB_KEY_KP_Decimal || s == XKB_KEY_KP_Separator)
                    code = 0x6E;
            }
        if (!code) {
            switch (sym) {
            case XKB_KEY_KP_Delete: code = 0x6E; break;  // VK_DECIMAL
            case XKB_KEY_KP_Multiply: code = 0x6A; break;
            case XKB_KEY_KP_Add: code = 0x6B; break;
            case XKB_KEY_KP_Subtract: code = 0x6D; break;
            case XKB_KEY_KP_Divide: code = 0x6F; break;
            case XKB_KEY_KP_Enter: code = 0x0D; break;  // Enter, as on the main block
            case XKB_KEY_KP_Begin: code = 0x65; break;  // keypad 5 without Num Lock
            default: break;
            }
        }
        table[key] = code;
    }
    return table;
}
