// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The translation from Qt keys to the virtual-key codes the settings file stores. The default
// controls are keypad keys, so they must keep their codes whatever the Num Lock state: with Num
// Lock off the keypad arrives as navigation keys carrying the keypad modifier.
#include "platform/KeyMap.h"

#include <QKeyEvent>
#include <QTest>

// Checks the translation from the Qt key and the keypad modifier alone, since the events made here
// carry no scan code and no native symbol. Qt Test pairs the two slots by name: the one ending in
// _data fills the table first, then the other runs once for each row. A failing row is reported by
// its name and does not stop the rows after it.
class TestKeyMap : public QObject {
    Q_OBJECT
private slots:
    void translates_data();
    void translates();
};

void TestKeyMap::translates_data()
{
    // The names and types here must match the QFETCH lines in translates(), or the fetch fails at
    // run time.
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<int>("code");

    QTest::newRow("keypad 4, Num Lock on") << int(Qt::Key_4) << true << 0x64;
    // The same Qt key as the main block's left arrow, which must give 0x25; only the keypad
    // modifier turns it into 0x64, that is 0x60 + 4.
    QTest::newRow("keypad 4, Num Lock off") << int(Qt::Key_Left) << true << 0x64;
    QTest::newRow("keypad 6, Num Lock off") << int(Qt::Key_Right) << true << 0x66;
    // The middle key has no direction, so with Num Lock off Qt reports it as Clear.
    QTest::newRow("keypad 5, Num Lock off") << int(Qt::Key_Clear) << true << 0x65;
    QTest::newRow("keypad 0, Num Lock off") << int(Qt::Key_Insert) << true << 0x60;
    QTest::newRow("keypad 1, Num Lock off") << int(Qt::Key_End) << true << 0x61;
    QTest::newRow("keypad 9, Num Lock on") << int(Qt::Key_9) << true << 0x69;
    QTest::newRow("keypad point, Num Lock off") << int(Qt::Key_Delete) << true << 0x6E;
    QTest::newRow("keypad point, Num Lock on") << int(Qt::Key_Period) << true << 0x6E;
    // Keypad Enter and Return share 0x0D, so a stored binding answers to either key.
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << true << 0x0D;
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << true << 0x6B;
    QTest::newRow("keypad minus") << int(Qt::Key_Minus) << true << 0x6D;
    QTest::newRow("keypad star") << int(Qt::Key_Asterisk) << true << 0x6A;
    QTest::newRow("keypad slash") << int(Qt::Key_Slash) << true << 0x6F;
    QTest::newRow("arrow left of the main block") << int(Qt::Key_Left) << false << 0x25;
    QTest::newRow("arrow down of the main block") << int(Qt::Key_Down) << false << 0x28;
    QTest::newRow("insert of the main block") << int(Qt::Key_Insert) << false << 0x2D;
    QTest::newRow("home of the main block") << int(Qt::Key_Home) << false << 0x24;
    QTest::newRow("digit 4 of the main block") << int(Qt::Key_4) << false << 0x34;
    QTest::newRow("letter A") << int(Qt::Key_A) << false << 0x41;
    QTest::newRow("letter Z") << int(Qt::Key_Z) << false << 0x5A;
    QTest::newRow("F1") << int(Qt::Key_F1) << false << 0x70;
    QTest::newRow("F12") << int(Qt::Key_F12) << false << 0x7B;
    QTest::newRow("space") << int(Qt::Key_Space) << false << 0x20;
    QTest::newRow("return") << int(Qt::Key_Return) << false << 0x0D;
    QTest::newRow("escape") << int(Qt::Key_Escape) << false << 0x1B;
    QTest::newRow("tab") << int(Qt::Key_Tab) << false << 0x09;
    QTest::newRow("shift") << int(Qt::Key_Shift) << false << 0x10;
    QTest::newRow("control") << int(Qt::Key_Control) << false << 0x11;
    QTest::newRow("alt") << int(Qt::Key_Alt) << false << 0x12;
    // The fallback is 0xFF and not zero.
    QTest::newRow("a key without a name") << int(Qt::Key_Eject) << false << 0xFF;
}

void TestKeyMap::translates()
{
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(int, code);
    // For Key_4 the modifier decides between 0x64 on the keypad and 0x34 in the digit row.
    const QKeyEvent event(QEvent::KeyPress, key, keypad ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(KeyMap::virtualKey(event), code);
}

QTEST_APPLESS_MAIN(TestKeyMap)
#include "tst_key_map.moc"
