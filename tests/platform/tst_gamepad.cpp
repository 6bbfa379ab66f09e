// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The gamepads with SDL's virtual pads: what each control of a pad asks of the game (the one
// table, read through SDL's own events), a stick that rests near its line without flickering,
// pads found only when the device folder changes and read only while one is there, two pads at
// once and pads that go, and the repeat of a held direction on a clock of the test's own.

#include "platform/Gamepad.h"
#include "platform/GamepadBindings.h"
#include "platform/KeyRepeat.h"
#include "tests/support/VirtualPad.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(GamepadAction)

namespace {

// The actions a spy on Gamepad::pressed caught, as the letters of actionLetters.
QString actionsOf(const QSignalSpy& spy)
{
    static const char actionLetters[] = "LRDCRSB";  // Left Right Drop Cycle Rotate Start Back
    QString text;
    for (const QList<QVariant>& signal : spy) {
        const auto action = signal.at(0).value<GamepadAction>();
        text += action == GamepadAction::Rotate ? QLatin1Char('T')
                                                : QLatin1Char(actionLetters[int(action)]);
    }
    return text;
}

}  // namespace

// The pad's controls set and held until the game has read them.
#define HOLD_BUTTON(pad, which, down)         \
    do {                                      \
        (pad).button(which, down);            \
        QTRY_VERIFY((pad).seen(which, down)); \
    } while (false)
#define HOLD_AXIS(pad, which, value)           \
    do {                                       \
        (pad).axis(which, value);              \
        QTRY_VERIFY((pad).seen(which, value)); \
    } while (false)

class TestGamepad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void controlsAskForTheirActions_data();
    void controlsAskForTheirActions();
    void stickHoldsUntilItComesBack();
    void padsAreLookedForOnlyWhenTheFolderChanges();
    void sdlWaitsForAJoystickNode_data();
    void sdlWaitsForAJoystickNode();
    void twoPadsPlayAndOneGoes();
    void heldDirectionRepeatsLikeAKey();
    void repeatTiming_data();
    void repeatTiming();

private:
    QTemporaryDir devices;
};

void TestGamepad::initTestCase()
{
    qRegisterMetaType<GamepadAction>();
    QVERIFY(devices.isValid());
}

void TestGamepad::controlsAskForTheirActions_data()
{
    // Each control pressed once and let go: the actions that came ("" for none). Axis values are
    // the virtual pad's, -32768 to 32767; SDL reads a trigger's as 0 to 32767, at rest at -32768.
    QTest::addColumn<bool>("axis");
    QTest::addColumn<int>("control");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("actions");

    const auto button = [](const char* row, SDL_GameControllerButton which, const char* actions) {
        QTest::newRow(row) << false << int(which) << 1 << QString::fromLatin1(actions);
    };
    const auto axis = [](const char* row, SDL_GameControllerAxis which, int value,
                         const char* actions) {
        QTest::newRow(row) << true << int(which) << value << QString::fromLatin1(actions);
    };
    button("d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, "L");
    button("d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "R");
    button("d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, "D");
    button("d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, "");
    button("south (A, cross)", SDL_CONTROLLER_BUTTON_A, "C");
    button("east (B, circle)", SDL_CONTROLLER_BUTTON_B, "T");
    button("west (X, square)", SDL_CONTROLLER_BUTTON_X, "T");
    button("north (Y, triangle)", SDL_CONTROLLER_BUTTON_Y, "");
    button("Start", SDL_CONTROLLER_BUTTON_START, "S");
    button("Back, Select", SDL_CONTROLLER_BUTTON_BACK, "B");
    button("the guide button", SDL_CONTROLLER_BUTTON_GUIDE, "");
    button("a shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "");
    axis("left stick fully left", SDL_CONTROLLER_AXIS_LEFTX, -32768, "L");
    axis("left stick fully right", SDL_CONTROLLER_AXIS_LEFTX, 32767, "R");
    axis("left stick half left", SDL_CONTROLLER_AXIS_LEFTX, -GamepadBindings::kPushedAt, "L");
    axis("left stick just short of half", SDL_CONTROLLER_AXIS_LEFTX, GamepadBindings::kPushedAt - 1,
         "");
    axis("left stick down", SDL_CONTROLLER_AXIS_LEFTY, 32767, "");
    axis("right stick left", SDL_CONTROLLER_AXIS_RIGHTX, -32768, "");
    axis("right trigger", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, "D");
    axis("right trigger a fifth of the way", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -20000, "");
    axis("left trigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, "");
}

void TestGamepad::controlsAskForTheirActions()
{
    QFETCH(bool, axis);
    QFETCH(int, control);
    QFETCH(int, value);
    QFETCH(QString, actions);

    Gamepad gamepad(devices.path());
    QVERIFY(gamepad.start());
    VirtualPad pad;
    QVERIFY(pad.valid());
    VirtualPad::touchFolder(devices.path());
    QTRY_COMPARE(gamepad.names(), QStringList{"Test pad"});
    QSignalSpy pressed(&gamepad, &Gamepad::pressed);
    const bool trigger =
        control == SDL_CONTROLLER_AXIS_TRIGGERLEFT || control == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    if (axis) {
        HOLD_AXIS(pad, SDL_GameControllerAxis(control), value);
        HOLD_AXIS(pad, SDL_GameControllerAxis(control), trigger ? -32768 : 0);
    } else {
        HOLD_BUTTON(pad, SDL_GameControllerButton(control), true);
        HOLD_BUTTON(pad, SDL_GameControllerButton(control), false);
    }
    QCOMPARE(actionsOf(pressed), actions);
}

void TestGamepad::stickHoldsUntilItComesBack()
{
    // Past half way the stick is held; it is let go only below a quarter, so a thumb resting
    // near half way gives one move, not a stream of them.
    Gamepad gamepad(devices.path());
    QVERIFY(gamepad.start());
    VirtualPad pad;
    VirtualPad::touchFolder(devices.path());
    QTRY_COMPARE(gamepad.names().size(), 1);
    QSignalSpy pressed(&gamepad, &Gamepad::pressed);
    for (const int value : {-20000, -12000, -18000, -9000, -17000})
        HOLD_AXIS(pad, SDL_CONTROLLER_AXIS_LEFTX, value);
    QCOMPARE(actionsOf(pressed), QString("L"));
    HOLD_AXIS(pad, SDL_CONTROLLER_AXIS_LEFTX, -3000);
    HOLD_AXIS(pad, SDL_CONTROLLER_AXIS_LEFTX, -17000);
    // Straight from left to right: the left let go, the right pressed.
    HOLD_AXIS(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    HOLD_AXIS(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    QCOMPARE(actionsOf(pressed), QString("LLR"));
}

void TestGamepad::padsAreLookedForOnlyWhenTheFolderChanges()
{
    Gamepad gamepad(devices.path());
    QSignalSpy connected(&gamepad, &Gamepad::connected);
    QSignalSpy disconnected(&gamepad, &Gamepad::disconnected);
    QVERIFY(gamepad.start());
    // Nothing there: nothing runs.
    QVERIFY(!gamepad.polling());

    VirtualPad pad("Pad in the folder");
    QTest::qWait(200);
    QCOMPARE(connected.size(), 0);  // SDL knows of it; the game has not looked
    QVERIFY(!gamepad.polling());

    VirtualPad::touchFolder(devices.path());
    QTRY_COMPARE(connected.size(), 1);
    QCOMPARE(connected.at(0).at(0).toString(), QString("Pad in the folder"));
    QVERIFY(gamepad.polling());

    // Gone while open: seen by the reading, the reading stops with it.
    pad.unplug();
    QTRY_COMPARE(disconnected.size(), 1);
    QCOMPARE(disconnected.at(0).at(0).toString(), QString("Pad in the folder"));
    QCOMPARE(gamepad.names(), QStringList());
    QTRY_VERIFY(!gamepad.polling());

    // A pad already there when the game starts is taken at the start.
    VirtualPad early("Pad before the game");
    Gamepad later(devices.path());
    QSignalSpy laterConnected(&later, &Gamepad::connected);
    QVERIFY(later.start());
    QCOMPARE(laterConnected.size(), 1);
    QCOMPARE(later.names(), QStringList{"Pad before the game"});
}

void TestGamepad::sdlWaitsForAJoystickNode_data()
{
    QTest::addColumn<QString>("node");
    QTest::newRow("joystick device") << "js0";
    QTest::newRow("udev's link by id") << "by-id/usb-Test_Pad-event-joystick";
}

void TestGamepad::sdlWaitsForAJoystickNode()
{
    QFETCH(QString, node);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir("by-id"));
    VirtualPad pad("Pad behind a node");
    Gamepad gamepad(folder.path(), Gamepad::Detection::WhenJoystickNode);
    QSignalSpy connected(&gamepad, &Gamepad::connected);
    QVERIFY(gamepad.start());
    QVERIFY(!gamepad.started());  // a keyboard's and a mouse's nodes are no reason for SDL
    VirtualPad::touchFolder(folder.path());
    QTest::qWait(300);
    QVERIFY(!gamepad.started());
    QCOMPARE(connected.size(), 0);

    QFile joystick(folder.path() + '/' + node);
    QVERIFY(joystick.open(QIODevice::WriteOnly));
    joystick.close();
    VirtualPad::touchFolder(folder.path());  // the folder watched is the top one
    QTRY_VERIFY(gamepad.started());
    QTRY_COMPARE(connected.size(), 1);
    QCOMPARE(connected.at(0).at(0).toString(), QString("Pad behind a node"));
}

void TestGamepad::twoPadsPlayAndOneGoes()
{
    Gamepad gamepad(devices.path());
    QVERIFY(gamepad.start());
    VirtualPad first("First pad");
    VirtualPad second("Second pad");
    VirtualPad::touchFolder(devices.path());
    QTRY_COMPARE(gamepad.names(), (QStringList{"First pad", "Second pad"}));

    QSignalSpy pressed(&gamepad, &Gamepad::pressed);
    HOLD_BUTTON(first, SDL_CONTROLLER_BUTTON_A, true);
    HOLD_BUTTON(second, SDL_CONTROLLER_BUTTON_B, true);
    // The same button on the other pad is a press of its own.
    HOLD_BUTTON(second, SDL_CONTROLLER_BUTTON_A, true);
    QCOMPARE(actionsOf(pressed), QString("CTC"));

    first.unplug();
    QTRY_COMPARE(gamepad.names(), QStringList{"Second pad"});
    HOLD_BUTTON(second, SDL_CONTROLLER_BUTTON_START, true);
    QCOMPARE(actionsOf(pressed), QString("CTCS"));
    QVERIFY(gamepad.polling());
}

void TestGamepad::heldDirectionRepeatsLikeAKey()
{
    // The real timer: the first repeat never before the delay, then more while held, none once
    // let go. No upper bound on the times: a loaded machine may be late.
    Gamepad gamepad(devices.path());
    QVERIFY(gamepad.start());
    VirtualPad pad;
    VirtualPad::touchFolder(devices.path());
    QTRY_COMPARE(gamepad.names().size(), 1);
    QSignalSpy pressed(&gamepad, &Gamepad::pressed);
    QElapsedTimer held;
    qint64 firstRepeatAfter = -1;
    connect(&gamepad, &Gamepad::pressed, this, [&] {
        if (pressed.size() == 2)
            firstRepeatAfter = held.elapsed();
    });
    held.start();
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    QTRY_VERIFY_WITH_TIMEOUT(pressed.size() >= 4, 10000);
    QVERIFY2(firstRepeatAfter >= KeyRepeat::kDelay.count(),
             qPrintable(QString::number(firstRepeatAfter)));
    // A button pressed meanwhile does not stop the slide.
    HOLD_BUTTON(pad, SDL_CONTROLLER_BUTTON_A, true);
    const qsizetype before = pressed.size();
    QTRY_VERIFY_WITH_TIMEOUT(pressed.size() >= before + 3, 10000);
    QVERIFY(actionsOf(pressed).startsWith("RRRR"));
    QVERIFY(actionsOf(pressed).contains('C'));

    HOLD_BUTTON(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    const qsizetype atRelease = pressed.size();
    QTest::qWait(300);
    QCOMPARE(pressed.size(), atRelease);
}

void TestGamepad::repeatTiming_data()
{
    // A script on the test's clock, in milliseconds from the first press: "press N@T" and
    // "release N" for control N, "T+" where a repeat of the held control is due at T, "T-"
    // where none is.
    QTest::addColumn<QString>("script");
    QTest::newRow("the delay, then thirty a second")
        << "press 1@0 0- 499- 500+ 501- 533- 534+ 566- 567+";
    QTest::newRow("late: one repeat, and the schedule holds") << "press 1@0 700+ 701- 733- 734+";
    QTest::newRow("very late: still one") << "press 1@0 5000+ 5001- 5033- 5034+";
    QTest::newRow("let go: no more") << "press 1@0 500+ release 1 534- 5000-";
    QTest::newRow("the later press takes the repeat and starts its delay")
        << "press 1@0 500+ press 2@510 534- 1009- 1010+";
    QTest::newRow("letting the earlier go leaves the later repeating")
        << "press 1@0 press 2@100 release 1 600+";
    QTest::newRow("letting the later go ends the repeat, though the earlier is held")
        << "press 1@0 press 2@100 release 2 600- 1000-";
}

void TestGamepad::repeatTiming()
{
    QFETCH(QString, script);
    using namespace std::chrono;
    const KeyRepeat::Clock::time_point start{};
    KeyRepeat repeat;
    const QStringList steps = script.split(' ');
    for (qsizetype at = 0; at < steps.size(); ++at) {
        const QString& step = steps[at];
        if (step == "press") {
            const QStringList control = steps.value(++at).split('@');
            repeat.press(control[0].toInt(), start + milliseconds(control.value(1).toInt()));
        } else if (step == "release") {
            repeat.release(steps.value(++at).toInt());
        } else {
            const bool expected = step.endsWith('+');
            QVERIFY2(repeat.due(start + milliseconds(step.chopped(1).toInt())) == expected,
                     qPrintable(step));
        }
    }
}

QTEST_GUILESS_MAIN(TestGamepad)
#include "tst_gamepad.moc"
