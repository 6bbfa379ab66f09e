// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The real main window played with a gamepad: SDL's virtual pad, plugged in while the window
// runs and found the way the game finds a real one (its device folder changes). Start starts a
// game and pauses it, any button resumes it, the d-pad moves the piece with the player's own
// keys, also after the key set-up changed them, south cycles the colours, Back ends a game but
// never the program; a pad that comes or goes is told to a screen reader, not shown in a box.
// A pad turned off in the preferences leaves SDL alone, and a pad reaches a window only while it
// has the keyboard.

#include "app/Announcer.h"
#include "app/Main.h"
#include "platform/Gamepad.h"
#include "storage/Preferences.h"
#include "tests/support/VirtualPad.h"
#include "tests/support/WindowRig.h"
#include "ui/Message.h"
#include "ui_Main.h"

#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QString configHome;

// Made before the window, which makes its gamepad as soon as its events run.
struct PadDevices {
    QTemporaryDir devices;
    int gamepadsMade = 0;
};

struct Rig : PadDevices, WindowRig {
    QStringList heard;

    Rig()
        : WindowRig(Shown::Active, [this](TMainForm::Services& services) {
              services.makeGamepad = [this] {
                  ++gamepadsMade;
                  return std::make_unique<Gamepad>(devices.path());
              };
          })
    {
        QObject::connect(window->findChild<Announcer*>(), &Announcer::announced,
                         [this](const QString& text) { heard << text; });
    }
    int page() { return ui().Notebook1->currentIndex(); }

    // The pad plugged in and taken by the game.
    void plug(VirtualPad& pad)
    {
        QVERIFY(pad.valid());
        QTRY_VERIFY(window->gamepad() && window->gamepad()->started());
        VirtualPad::touchFolder(devices.path());
        QTRY_VERIFY(heard.contains("Herní ovladač připojen: Test pad"));
    }
};

// A button pressed, what it does waited for, and let go, each held until the game has read it
// (a virtual pad keeps a state, not a queue of presses).
#define TAP(pad, which, until)                 \
    do {                                       \
        (pad).button(which, true);             \
        QTRY_VERIFY((pad).seen(which, true));  \
        QTRY_VERIFY(until);                    \
        (pad).button(which, false);            \
        QTRY_VERIFY((pad).seen(which, false)); \
    } while (false)

std::array<int, 3> classicColours(const GameEngine& game)
{
    return {game.CurrentPiece[0], game.CurrentPiece[1], game.CurrentPiece[2]};
}

}  // namespace

class TestGamepadPlay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void padTurnedOffLeavesSdlAlone();
    void padPlaysAGame();
    void padFollowsTheKeySetUp();
    void padWaitsWhileAnotherWindowHasTheKeyboard();
};

void TestGamepadPlay::initTestCase()
{
    if (!MessageForm)
        MessageForm = new TMessageForm;
}

void TestGamepadPlay::padTurnedOffLeavesSdlAlone()
{
    // First of all: nothing in this process has started SDL yet.
    QVERIFY(Preferences::setGamepad(false));
    {
        Rig rig;
        QTest::qWait(100);
        QCOMPARE(rig.gamepadsMade, 0);
        QVERIFY(!rig.window->gamepad());
        QCOMPARE(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    }
    QVERIFY(QFile::remove(Preferences::filePath()));
    // Nothing else of the pad is kept.
    Rig rig;
    QTRY_COMPARE(rig.gamepadsMade, 1);
    QVERIFY(!QFile::exists(Preferences::filePath()));
}

void TestGamepadPlay::padPlaysAGame()
{
    Rig rig;
    VirtualPad pad;
    rig.plug(pad);

    // Start on the settings page is Enter, and through the key handler.
    rig.game().KeySeen = false;
    rig.ui().RadioGroup1Item1->setChecked(true);
    TAP(pad, SDL_CONTROLLER_BUTTON_START, rig.page() == 1);
    QVERIFY(rig.game().KeySeen);
    QCOMPARE(rig.game().LastKey, 0x0D);
    QCOMPARE(rig.settings.ColumnCount, 10);
    // The piece stays where the pad puts it: no tick lets it fall meanwhile.
    rig.window->timer().setEnabled(false);

    const int x = rig.game().PieceX;
    TAP(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, rig.game().PieceX == x - 1);
    QCOMPARE(rig.game().LastKey, rig.settings.KeyLeft);
    // The stick is the d-pad's twin.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    QTRY_COMPARE(rig.game().PieceX, x);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    QTRY_VERIFY(pad.seen(SDL_CONTROLLER_AXIS_LEFTX, 0));
    QCOMPARE(rig.game().LastKey, rig.settings.KeyRight);

    const std::array<int, 3> before = classicColours(rig.game());
    TAP(pad, SDL_CONTROLLER_BUTTON_A, rig.game().LastKey == rig.settings.KeyColorCycle);
    QCOMPARE(classicColours(rig.game()), (std::array<int, 3>{before[2], before[0], before[1]}));

    // Start in a running game is the pause button; any button resumes, as any key does, and
    // then does what it does.
    TAP(pad, SDL_CONTROLLER_BUTTON_START, !rig.ui().PauseBtn->isEnabled());
    QVERIFY(!rig.window->timer().isEnabled());
    TAP(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, rig.ui().PauseBtn->isEnabled());
    QVERIFY(rig.window->timer().isEnabled());
    QCOMPARE(rig.game().PieceX, x - 1);
    TAP(pad, SDL_CONTROLLER_BUTTON_START, !rig.ui().PauseBtn->isEnabled());
    TAP(pad, SDL_CONTROLLER_BUTTON_START, rig.ui().PauseBtn->isEnabled());
    QCOMPARE(rig.game().LastKey, 0x13);
    QCOMPARE(rig.game().PieceX, x - 1);

    // Back is Escape: the end button, not the key handler.
    rig.game().KeySeen = false;
    TAP(pad, SDL_CONTROLLER_BUTTON_BACK, rig.page() == 0);
    QVERIFY(!rig.game().KeySeen);
    // On the settings page it does nothing at all: a pad never closes the game.
    TAP(pad, SDL_CONTROLLER_BUTTON_BACK, true);
    QVERIFY(rig.window->isVisible());
    QVERIFY(!rig.game().KeySeen);
    QCOMPARE(rig.page(), 0);

    pad.unplug();
    QTRY_VERIFY(rig.heard.contains("Herní ovladač odpojen"));
    QVERIFY(!QApplication::activeModalWidget());
    QTRY_VERIFY(!rig.window->gamepad()->polling());
}

void TestGamepadPlay::padFollowsTheKeySetUp()
{
    Rig rig;
    VirtualPad pad;
    rig.plug(pad);
    // The key set-up, answered from the keyboard: left A, right B, drop C, turn D, colours E.
    const QList<Qt::Key> keys = {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E};
    int next = 0;
    QTimer typist;
    connect(&typist, &QTimer::timeout, [&] {
        if (!MessageForm->isVisible() || next >= keys.size())
            return;
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : rig.window.get(), keys[next++]);
    });
    typist.start(10);
    rig.window->ControlsClick();
    typist.stop();
    QCOMPARE(rig.settings.KeyLeft, 0x41);
    QCOMPARE(rig.settings.KeyColorCycle, 0x45);

    TAP(pad, SDL_CONTROLLER_BUTTON_START, rig.page() == 1);
    rig.window->timer().setEnabled(false);
    const int x = rig.game().PieceX;
    TAP(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, rig.game().PieceX == x - 1);
    QCOMPARE(rig.game().LastKey, 0x41);
    const std::array<int, 3> before = classicColours(rig.game());
    TAP(pad, SDL_CONTROLLER_BUTTON_A, rig.game().LastKey == 0x45);
    QCOMPARE(classicColours(rig.game()), (std::array<int, 3>{before[2], before[0], before[1]}));
    // The old keypad key is no control any more: the keyboard and the pad agree.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_4, Qt::KeypadModifier);
    QCOMPARE(rig.game().PieceX, x - 1);
    TAP(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, rig.game().LastKey == 0x43);
    QCOMPARE(rig.window->timer().interval(), 50);  // the fast drop
}

void TestGamepadPlay::padWaitsWhileAnotherWindowHasTheKeyboard()
{
    Rig rig;
    VirtualPad pad;
    rig.plug(pad);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    rig.game().KeySeen = false;
    TAP(pad, SDL_CONTROLLER_BUTTON_START, true);
    QCOMPARE(rig.page(), 0);
    QVERIFY(!rig.game().KeySeen);

    rig.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
    TAP(pad, SDL_CONTROLLER_BUTTON_START, rig.page() == 1);
}

int main(int argc, char** argv)
{
    // Before the application exists: nothing may read the player's real preferences.
    QTemporaryDir config;
    configHome = config.path();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    QApplication app(argc, argv);
    TestGamepadPlay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gamepad_play.moc"
