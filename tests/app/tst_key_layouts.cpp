// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Every physical key keeps one virtual-key code, whatever the layout, the modifiers held and the
// Num Lock state, and under X11 and Wayland alike. The keymaps are xkbcommon's own (the ones the
// desktops use); each key press is made as the platform delivers it: the key's xkb code as the
// native scan code, the symbol it typed as the native virtual key, and as native modifiers the
// X11 state with its group bits or the Wayland modifier mask without them. Guards against the
// faults seen on real desktops: a key whose code changes with Shift or AltGr (a binding made with
// Shift held that never matches again), two keys sharing a code (one binding answering two keys),
// letters moving with the layout's places, and the keypad losing its codes with Num Lock.
#include "platform/KeyboardLayout.h"
#include "platform/KeyCodes.h"
#include "platform/KeyMap.h"

#include <QKeyEvent>
#include <QTest>

#include <xkbcommon/xkbcommon.h>

#include <map>
#include <set>

namespace {

// The keys of the main block and the keypad, by xkb code (evdev + 8).
std::vector<unsigned> keysOfTheKeyboard()
{
    std::vector<unsigned> keys;
    for (unsigned key = 9; key <= 91; ++key)  // Escape .. keypad point, F1..F10 and Num Lock
        keys.push_back(key);
    for (unsigned key : {94u,  95u,  96u,  104u, 105u, 106u, 107u, 108u, 110u, 111u, 112u,
                         113u, 114u, 115u, 116u, 117u, 118u, 119u, 127u, 133u, 134u, 135u})
        keys.push_back(key);
    // The volume, media and browser keys.
    for (unsigned key : {121u, 122u, 123u, 148u, 163u, 164u, 165u, 166u, 167u, 171u, 172u, 173u,
                         174u, 180u, 181u, 225u, 234u})
        keys.push_back(key);
    return keys;
}

// Pairs of keys that have always shared one code, as the stored codes mean "either key".
bool sharedOnPurpose(unsigned a, unsigned b)
{
    static const std::set<std::pair<unsigned, unsigned>> pairs = {
        {50, 62},   // the two Shift keys
        {37, 105},  // the two Ctrl keys
        {64, 108},  // Alt and AltGr
        {36, 104},  // Enter and keypad Enter
    };
    return pairs.count({std::min(a, b), std::max(a, b)}) > 0;
}

struct Modifiers {
    const char* name;
    bool shift, altGr, numLock, capsLock;
};

constexpr Modifiers kStates[] = {
    {"plain", false, false, false, false},    {"Shift", true, false, false, false},
    {"AltGr", false, true, false, false},     {"Shift+AltGr", true, true, false, false},
    {"Num Lock", false, false, true, false},  {"Shift+Num Lock", true, false, true, false},
    {"Caps Lock", false, false, false, true},
};

// One key press as each platform's key path hands it to the game.
struct Press {
    xkb_keysym_t keysym = XKB_KEY_NoSymbol;
    xkb_mod_mask_t mods = 0;
};

Press press(xkb_keymap* keymap, unsigned key, const Modifiers& held, int group)
{
    const auto bit = [&](const char* name) -> xkb_mod_mask_t {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
        return index == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t(1) << index;
    };
    xkb_state* state = xkb_state_new(keymap);
    const xkb_mod_mask_t depressed =
        (held.shift ? bit(XKB_MOD_NAME_SHIFT) : 0) | (held.altGr ? bit("Mod5") : 0);
    const xkb_mod_mask_t locked =
        (held.numLock ? bit(XKB_MOD_NAME_NUM) : 0) | (held.capsLock ? bit(XKB_MOD_NAME_CAPS) : 0);
    xkb_state_update_mask(state, depressed, 0, locked, 0, 0, xkb_layout_index_t(group));
    Press p{xkb_state_key_get_one_sym(state, key),
            xkb_state_serialize_mods(state, XKB_STATE_MODS_EFFECTIVE)};
    xkb_state_unref(state);
    return p;
}

int codeOf(const KeyboardLayout& layout, unsigned key, const Press& p, int group,
           KeyMap::KeyPath path, int lastGroup)
{
    // X11 puts the group into bits 13 and 14 of the key event's state.
    const quint32 native = path == KeyMap::KeyPath::X11 ? p.mods | (quint32(group) << 13) : p.mods;
    const QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, key, p.keysym, native);
    return KeyMap::virtualKey(event, layout, path, lastGroup);
}

}  // namespace

class TestKeyLayouts : public QObject {
    Q_OBJECT
private slots:
    void everyKeyKeepsOneCode_data();
    void everyKeyKeepsOneCode();
    void codesOfKnownKeys_data();
    void codesOfKnownKeys();
    void namedKeysKeepTheirCodesOnEveryPath_data();
    void namedKeysKeepTheirCodesOnEveryPath();
};

void TestKeyLayouts::everyKeyKeepsOneCode_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("platform");
    // The layouts, by xkb name, with the group the keys are typed in (a second group is typed
    // while the first was the last one used, as after a layout switch).
    struct Row {
        const char* layout;
        const char* variant;
        int group;
    };
    static const Row rows[] = {
        {"us", "", 0}, {"cz", "", 0}, {"cz", "qwerty", 0}, {"sk", "", 0},
        {"de", "", 0}, {"fr", "", 0}, {"us,cz", ",", 1},   {"cz,us", ",", 1},
    };
    for (const Row& row : rows)
        for (const char* platform : {"X11", "Wayland"})
            QTest::addRow("%s%s%s group %d, %s", row.layout, *row.variant ? "(" : "",
                          *row.variant ? (std::string(row.variant) + ")").c_str() : "", row.group,
                          platform)
                << QString::fromLatin1(row.layout) << QString::fromLatin1(row.variant) << row.group
                << QString::fromLatin1(platform);
}

void TestKeyLayouts::everyKeyKeepsOneCode()
{
    QFETCH(QString, layout);
    QFETCH(QString, variant);
    QFETCH(int, group);
    QFETCH(QString, platform);
    const auto keyboard = KeyboardLayout::fromNames(layout.toStdString(), variant.toStdString());
    QVERIFY2(keyboard, "xkbcommon knows the layout");
    const KeyMap::KeyPath path =
        platform == QLatin1String("X11") ? KeyMap::KeyPath::X11 : KeyMap::KeyPath::Wayland;
    xkb_keymap* keymap = keyboard->keymap();

    std::map<int, unsigned> owner;  // code -> the key that has it
    int changedByModifiers = 0;     // presses whose symbol differs from the plain one
    for (unsigned key : keysOfTheKeyboard()) {
        const Press plain = press(keymap, key, kStates[0], group);
        if (plain.keysym == XKB_KEY_NoSymbol)
            continue;
        const int code = codeOf(*keyboard, key, plain, group, path, 0);
        QVERIFY2(code != 0, qPrintable(QStringLiteral("key %1 has a code").arg(key)));
        for (const Modifiers& held : kStates) {
            const Press p = press(keymap, key, held, group);
            if (p.keysym == XKB_KEY_NoSymbol)
                continue;  // AltGr types nothing on this key
            changedByModifiers += p.keysym != plain.keysym;
            QVERIFY2(codeOf(*keyboard, key, p, group, path, 0) == code,
                     qPrintable(QStringLiteral("key %1 with %2 keeps 0x%3")
                                    .arg(key)
                                    .arg(QLatin1String(held.name))
                                    .arg(code, 0, 16)));
        }
        const auto [other, fresh] = owner.emplace(code, key);
        QVERIFY2(fresh || sharedOnPurpose(other->second, key),
                 qPrintable(QStringLiteral("keys %1 and %2 share 0x%3")
                                .arg(other->second)
                                .arg(key)
                                .arg(code, 0, 16)));

        // A letter key takes the code of the letter it types.
        const xkb_keysym_t letter = xkb_keysym_to_lower(plain.keysym);
        if (letter >= XKB_KEY_a && letter <= XKB_KEY_z)
            QCOMPARE(code, int('A' + (letter - XKB_KEY_a)));
    }
    // The states really were different presses (Shift, AltGr and Num Lock reached the keymap).
    QVERIFY(changedByModifiers > 100);

    // The keypad keeps its codes in both Num Lock states (checked above); these are they.
    static const std::pair<unsigned, int> keypad[] = {
        {90, 0x60}, {87, 0x61}, {88, 0x62},  {89, 0x63},  {83, 0x64}, {84, 0x65},
        {85, 0x66}, {79, 0x67}, {80, 0x68},  {81, 0x69},  {63, 0x6A}, {86, 0x6B},
        {82, 0x6D}, {91, 0x6E}, {106, 0x6F}, {104, 0x0D},
    };
    for (const auto& [key, code] : keypad)
        QCOMPARE(codeOf(*keyboard, key, press(keymap, key, kStates[0], group), group, path, 0),
                 code);
}

void TestKeyLayouts::codesOfKnownKeys_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<uint>("key");
    QTest::addColumn<int>("code");
    // The codes files hold for the keys of the default and the usual bindings: the keypad, the
    // letters, the digits (on the Czech number row by their place, as before), the arrows.
    QTest::newRow("us keypad 4") << "us"
                                 << "" << 83u << 0x64;
    QTest::newRow("us keypad 0") << "us"
                                 << "" << 90u << 0x60;
    QTest::newRow("us A") << "us"
                          << "" << 38u << int('A');
    QTest::newRow("us Y") << "us"
                          << "" << 29u << int('Y');
    QTest::newRow("us 1") << "us"
                          << "" << 10u << int('1');
    QTest::newRow("us semicolon") << "us"
                                  << "" << 47u << 0xBA;
    QTest::newRow("us left arrow") << "us"
                                   << "" << 113u << 0x25;
    QTest::newRow("us space") << "us"
                              << "" << 65u << 0x20;
    QTest::newRow("us escape") << "us"
                               << "" << 9u << 0x1B;
    QTest::newRow("us F5") << "us"
                           << "" << 71u << 0x74;
    QTest::newRow("cz Z on the place of the US Y") << "cz"
                                                   << "" << 29u << int('Z');
    QTest::newRow("cz(qwerty) Y") << "cz"
                                  << "qwerty" << 29u << int('Y');
    QTest::newRow("cz plus key") << "cz"
                                 << "" << 10u << int('1');
    QTest::newRow("cz e-caron key") << "cz"
                                    << "" << 11u << int('2');
    QTest::newRow("cz u-ring key") << "cz"
                                   << "" << 47u << 0xBA;
    QTest::newRow("de Z") << "de"
                          << "" << 29u << int('Z');
    QTest::newRow("de sharp s") << "de"
                                << "" << 20u << 0xBD;
    QTest::newRow("fr A on the place of the US Q") << "fr"
                                                   << "" << 24u << int('A');
    QTest::newRow("fr M on the place of the US semicolon") << "fr"
                                                           << "" << 47u << int('M');
    QTest::newRow("fr comma on the place of the US M") << "fr"
                                                       << "" << 58u << 0xBA;
    QTest::newRow("fr ampersand key") << "fr"
                                      << "" << 10u << int('1');
    // The keys that are what they are, wherever they lie.
    QTest::newRow("us Num Lock") << "us"
                                 << "" << 77u << 0x90;
    QTest::newRow("cz Num Lock") << "cz"
                                 << "" << 77u << 0x90;
    QTest::newRow("us Caps Lock") << "us"
                                  << "" << 66u << 0x14;
    QTest::newRow("us Scroll Lock") << "us"
                                    << "" << 78u << 0x91;
    QTest::newRow("us Pause") << "us"
                              << "" << 127u << 0x13;
    QTest::newRow("us Menu") << "us"
                             << "" << 135u << 0x5D;
    QTest::newRow("us F11") << "us"
                            << "" << 95u << 0x7A;
    QTest::newRow("us browser back") << "us"
                                     << "" << 166u << 0xA6;
    QTest::newRow("us browser forward") << "us"
                                        << "" << 167u << 0xA7;
    QTest::newRow("us browser reload") << "us"
                                       << "" << 181u << 0xA8;
    QTest::newRow("us browser search") << "us"
                                       << "" << 225u << 0xAA;
    QTest::newRow("us browser favourites") << "us"
                                           << "" << 164u << 0xAB;
    QTest::newRow("us browser home") << "us"
                                     << "" << 180u << 0xAC;
    QTest::newRow("us volume mute") << "us"
                                    << "" << 121u << 0xAD;
    QTest::newRow("us volume down") << "us"
                                    << "" << 122u << 0xAE;
    QTest::newRow("us volume up") << "us"
                                  << "" << 123u << 0xAF;
    QTest::newRow("us next track") << "us"
                                   << "" << 171u << 0xB0;
    QTest::newRow("us previous track") << "us"
                                       << "" << 173u << 0xB1;
    QTest::newRow("us stop") << "us"
                             << "" << 174u << 0xB2;
    QTest::newRow("us play/pause") << "us"
                                   << "" << 172u << 0xB3;
    QTest::newRow("us mail") << "us"
                             << "" << 163u << 0xB4;
    QTest::newRow("us media") << "us"
                              << "" << 234u << 0xB5;
    QTest::newRow("us my computer") << "us"
                                    << "" << 165u << 0xB6;
    QTest::newRow("us calculator") << "us"
                                   << "" << 148u << 0xB7;
}

void TestKeyLayouts::codesOfKnownKeys()
{
    QFETCH(QString, layout);
    QFETCH(QString, variant);
    QFETCH(uint, key);
    QFETCH(int, code);
    const auto keyboard = KeyboardLayout::fromNames(layout.toStdString(), variant.toStdString());
    QVERIFY(keyboard);
    QCOMPARE(keyboard->virtualKey(key, 0), code);
}

void TestKeyLayouts::namedKeysKeepTheirCodesOnEveryPath_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("platform");
    for (int row = 0; row < int(std::size(KeyCodes::kNamedKeys)); ++row)
        for (const char* platform : {"X11", "Wayland"})
            QTest::addRow("0x%02x row %d, %s", KeyCodes::kNamedKeys[row].code, row, platform)
                << row << QString::fromLatin1(platform);
}

void TestKeyLayouts::namedKeysKeepTheirCodesOnEveryPath()
{
    // Each row of the one table, as a press of the key that types its symbol in a US keymap
    // (where it has one) on the given platform, and as a Qt key without a physical key.
    QFETCH(int, row);
    QFETCH(QString, platform);
    const KeyCodes::NamedKey& named = KeyCodes::kNamedKeys[row];
    if (named.qtKey) {
        const QKeyEvent synthetic(QEvent::KeyPress, named.qtKey, Qt::NoModifier);
        QCOMPARE(KeyMap::virtualKey(synthetic), named.code);
    }
    if (named.xkbSymbol == XKB_KEY_NoSymbol)
        return;
    const auto keyboard = KeyboardLayout::fromNames("us", "");
    QVERIFY(keyboard);
    xkb_keymap* keymap = keyboard->keymap();
    const KeyMap::KeyPath path =
        platform == QLatin1String("X11") ? KeyMap::KeyPath::X11 : KeyMap::KeyPath::Wayland;
    int pressed = 0;
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap);
         ++key) {
        const Press p = press(keymap, key, kStates[0], 0);
        if (p.keysym != named.xkbSymbol)
            continue;
        ++pressed;
        QVERIFY2(
            codeOf(*keyboard, key, p, 0, path, 0) == named.code,
            qPrintable(QStringLiteral("key %1 typing 0x%2").arg(key).arg(named.xkbSymbol, 0, 16)));
    }
    // Symbols no key of a US keymap types by itself (Sys_Req and Break come with Alt or Ctrl on
    // the Print and Pause keys, which keep those keys' codes; the rarer launch keys have none)
    // are the Qt key's only.
    if (!pressed)
        qInfo("no key of the US keymap types 0x%x", named.xkbSymbol);
}

QTEST_APPLESS_MAIN(TestKeyLayouts)
#include "tst_key_layouts.moc"
