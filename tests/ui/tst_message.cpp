// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The message box and the two waits. The box is checked for its layout, for showing, focusing,
// centring and hiding, and on its pixels for a blank line. Delay is checked for waiting its time
// while timers go on firing, for nesting, for still waiting while the application quits (Qt then
// ends event loops at once, which would turn a naive wait into an instant return or a spin), and
// for sleeping: the CPU time it costs is measured. EventWait is checked for ending on a key,
// for a wake that comes first, for nested set-ups taking keys as the flag dictates, and for the
// same quitting case.

#include "ui/Label3D.h"
#include "ui/Message.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScreen>
#include <QtTest>

#include <sys/resource.h>

namespace {

// CPU time (user and system) the process has used so far, in milliseconds.
double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Cost {
    qint64 wallMs;
    double cpuMs;
};

template <typename F>
Cost measure(F&& wait)
{
    QElapsedTimer wall;
    const double cpuBefore = cpuMilliseconds();
    wall.start();
    wait();
    return {wall.elapsed(), cpuMilliseconds() - cpuBefore};
}

// A window standing in for the main window: its key handler records the key and wakes the wait,
// as the game's key handler does.
class KeyWindow : public QWidget {
public:
    EventWait keyWait;
    bool KeySeen = false;
    int LastKey = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        KeySeen = true;
        LastKey = event->key();
        keyWait.wake();
    }
};

// Runs body inside the application's own event loop and returns when it is done; quitting the
// application from within body ends that loop afterwards.
template <typename F>
void insideApplicationLoop(F&& body)
{
    QTimer::singleShot(0, qApp, [&] {
        body();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
}

QColor pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

}  // namespace

class TestMessage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void boxIsLaidOutAsDesigned();
    void showInfoShowsCentredOnTopWithTheFocus();
    void showInfoAgainReplacesTheLines();
    void hideInfoKeepsTheLines();
    void emptyLineStaysBlank();

    void delayWaitsItsTime_data();
    void delayWaitsItsTime();
    void timersFireInsideDelay();
    void delayNests();
    void delayStillWaitsWhileTheApplicationQuits_data();
    void delayStillWaitsWhileTheApplicationQuits();
    void waitsSleep_data();
    void waitsSleep();

    void keyEndsTheWait();
    void wakeBeforeWaitIsNotLost();
    void nestedKeySetupsTakeKeysAsTheFlagSays();
    void keyWaitStillWaitsWhileTheApplicationQuits();
};

void TestMessage::init()
{
    MessageForm = new TMessageForm;
}

void TestMessage::cleanup()
{
    delete MessageForm;
    QCOMPARE(MessageForm, nullptr);
}

void TestMessage::boxIsLaidOutAsDesigned()
{
    TMessageForm& box = *MessageForm;
    QCOMPARE(box.size(), QSize(351, 83));
    QVERIFY(box.isWindow());
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(box.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(box.palette().color(QPalette::Window), QColor(192, 192, 192));

    auto* panel = box.findChild<QFrame*>(QStringLiteral("Panel1"));
    QVERIFY(panel);
    QCOMPARE(panel->geometry(), QRect(8, 8, 337, 57));
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(255, 255, 225));
    auto* bevel = box.findChild<QFrame*>(QStringLiteral("Bevel1"));
    QVERIFY(bevel);
    QCOMPARE(bevel->parentWidget(), panel);
    QCOMPARE(bevel->geometry(), QRect(0, 0, 337, 57));
    QCOMPARE(bevel->frameShadow(), QFrame::Sunken);

    const QList<QPair<QString, QRect>> lines = {{QStringLiteral("Label1"), QRect(8, 8, 321, 20)},
                                                {QStringLiteral("Label2"), QRect(8, 32, 321, 20)}};
    for (const auto& [name, rect] : lines) {
        auto* label = box.findChild<TLabel3D*>(name);
        QVERIFY(label);
        QCOMPARE(label->parentWidget(), panel);
        QCOMPARE(label->geometry(), rect);
        QVERIFY(label->Transparent());
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(label->font().pixelSize(), 16);
        QVERIFY(label->font().bold());
        QCOMPARE(label->textColour(), QColor(Qt::black));
        QCOMPARE(label->ShadowColor(), QColor(Qt::white));
    }
}

void TestMessage::showInfoShowsCentredOnTopWithTheFocus()
{
    QWidget mainWindow;
    mainWindow.resize(300, 200);
    mainWindow.show();
    mainWindow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow));

    ShowInfo(QStringLiteral("Konec hry"), QStringLiteral("Skóre: 120"));
    QVERIFY(MessageForm->isVisible());
    QCOMPARE(MessageForm->upperLine(), QStringLiteral("Konec hry"));
    QCOMPARE(MessageForm->lowerLine(), QStringLiteral("Skóre: 120"));
    const QRect screen = MessageForm->screen()->availableGeometry();
    QVERIFY((MessageForm->frameGeometry().center() - screen.center()).manhattanLength() <= 1);
    QTRY_VERIFY(MessageForm->isActiveWindow());
}

void TestMessage::showInfoAgainReplacesTheLines()
{
    ShowInfo(QStringLiteral("Stiskni tlačítko pro"), QStringLiteral("posun vlevo"));
    ShowInfo(QStringLiteral("Stiskni tlačítko pro"), QStringLiteral("posun vpravo"));
    QVERIFY(MessageForm->isVisible());
    QCOMPARE(MessageForm->lowerLine(), QStringLiteral("posun vpravo"));
}

void TestMessage::hideInfoKeepsTheLines()
{
    ShowInfo(QStringLiteral("Těšilo mne,"), QStringLiteral("příště zase nashledanou"));
    HideInfo();
    QVERIFY(!MessageForm->isVisible());
    QCOMPARE(MessageForm->upperLine(), QStringLiteral("Těšilo mne,"));
    QCOMPARE(MessageForm->lowerLine(), QStringLiteral("příště zase nashledanou"));
}

void TestMessage::emptyLineStaysBlank()
{
    ShowInfo(QStringLiteral("Nejlepší skóre!"), QString());
    const QImage image = MessageForm->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor infoBk(255, 255, 225);
    QCOMPARE(pixel(image, 2, 2), QColor(192, 192, 192));
    QCOMPARE(pixel(image, 8 + 4, 8 + 4), infoBk);
    auto inked = [&](QRect area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (pixel(image, x, y) != infoBk)
                    return true;
        return false;
    };
    QVERIFY(inked(QRect(16, 16, 321, 20)));   // upper line, in the box's coordinates
    QVERIFY(!inked(QRect(16, 40, 321, 20)));  // lower line
}

void TestMessage::delayWaitsItsTime_data()
{
    QTest::addColumn<int>("ms");
    QTest::newRow("negative") << -5;
    QTest::newRow("zero") << 0;
    QTest::newRow("1 ms") << 1;
    QTest::newRow("50 ms") << 50;
    QTest::newRow("300 ms") << 300;
}

void TestMessage::delayWaitsItsTime()
{
    QFETCH(int, ms);
    const Cost cost = measure([ms] { Delay(ms); });
    QVERIFY2(cost.wallMs >= qMax(ms, 0), qPrintable(QString::number(cost.wallMs)));
    QVERIFY2(cost.wallMs <= qMax(ms, 0) + 40, qPrintable(QString::number(cost.wallMs)));
}

void TestMessage::timersFireInsideDelay()
{
    int ticks = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    Delay(300);
    QVERIFY2(ticks >= 12 && ticks <= 16, qPrintable(QString::number(ticks)));
}

void TestMessage::delayNests()
{
    // A handler that runs inside a Delay waits again, as a game that ends during the game-over
    // message does: the inner wait ends first, the outer one no earlier than its own time.
    qint64 innerStart = -1;
    qint64 innerEnd = -1;
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(30, Qt::PreciseTimer, [&] {
        innerStart = clock.elapsed();
        Delay(200);
        innerEnd = clock.elapsed();
    });
    Delay(100);
    const qint64 outerEnd = clock.elapsed();
    QVERIFY(innerStart >= 30);
    QVERIFY(innerEnd - innerStart >= 200);
    QVERIFY(outerEnd >= innerEnd);
    QVERIFY(outerEnd <= innerEnd + 20);

    // And an inner wait shorter than what is left of the outer one does not shorten it.
    clock.restart();
    QTimer::singleShot(10, Qt::PreciseTimer, [] { Delay(20); });
    Delay(150);
    QVERIFY(clock.elapsed() >= 150);
    QVERIFY(clock.elapsed() <= 190);
}

void TestMessage::delayStillWaitsWhileTheApplicationQuits_data()
{
    QTest::addColumn<bool>("quitFirst");
    QTest::newRow("quit before the wait") << true;
    QTest::newRow("quit during the wait") << false;
}

void TestMessage::delayStillWaitsWhileTheApplicationQuits()
{
    QFETCH(bool, quitFirst);
    Cost cost{};
    int ticks = 0;
    insideApplicationLoop([&] {
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);
        if (quitFirst)
            QCoreApplication::quit();
        else
            QTimer::singleShot(50, Qt::PreciseTimer, [] { QCoreApplication::quit(); });
        cost = measure([] { Delay(400); });
    });
    qInfo("Delay(400) while quitting: %lld ms, %.1f ms CPU, %d ticks", cost.wallMs, cost.cpuMs,
          ticks);
    QVERIFY(cost.wallMs >= 400);
    QVERIFY(cost.wallMs <= 450);
    QVERIFY(ticks >= 15);                      // events are still handled
    QVERIFY(cost.cpuMs < 0.05 * cost.wallMs);  // and it sleeps
}

void TestMessage::waitsSleep_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("ms");
    QTest::newRow("Delay 5000") << QStringLiteral("delay") << 5000;
    QTest::newRow("key wait 2000") << QStringLiteral("key") << 2000;
}

void TestMessage::waitsSleep()
{
    QFETCH(QString, kind);
    QFETCH(int, ms);
    KeyWindow window;
    Cost cost{};
    if (kind == QLatin1String("delay")) {
        cost = measure([ms] { Delay(ms); });
    } else {
        QTimer::singleShot(ms, Qt::PreciseTimer, [&] {
            window.KeySeen = true;
            window.keyWait.wake();
        });
        cost = measure([&] { window.keyWait.waitUntil([&] { return window.KeySeen; }); });
    }
    const double share = 100.0 * cost.cpuMs / double(cost.wallMs);
    qInfo("%s: %lld ms wall, %.2f ms CPU, %.3f %%", qPrintable(kind), cost.wallMs, cost.cpuMs,
          share);
    QVERIFY(cost.wallMs >= ms);
    QVERIFY2(share < 5.0, qPrintable(QString::number(share)));
}

void TestMessage::keyEndsTheWait()
{
    KeyWindow window;
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTimer::singleShot(60, Qt::PreciseTimer,
                       [&] { QTest::keyClick(window.windowHandle(), Qt::Key_Insert); });
    QElapsedTimer clock;
    clock.start();
    window.keyWait.waitUntil([&] { return window.KeySeen; });
    QVERIFY(clock.elapsed() >= 55);
    QVERIFY(window.KeySeen);
    QCOMPARE(window.LastKey, int(Qt::Key_Insert));
    QCOMPARE(window.keyWait.waiting(), 0);
}

void TestMessage::wakeBeforeWaitIsNotLost()
{
    EventWait wait;
    QElapsedTimer clock;
    clock.start();
    wait.wake();
    wait.wait();
    QVERIFY(clock.elapsed() < 10);

    // That wake is used up: the next wait sleeps until the next one.
    QTimer::singleShot(80, Qt::PreciseTimer, [&] { wait.wake(); });
    clock.restart();
    wait.wait();
    QVERIFY(clock.elapsed() >= 75);
}

void TestMessage::nestedKeySetupsTakeKeysAsTheFlagSays()
{
    // A second key set-up started during the first one's first prompt: the keys go to the inner
    // set-up, and when it ends, the outer prompt takes the last key at once, as the flag says.
    KeyWindow window;
    QList<int> outer;
    QList<int> inner;
    auto setUp = [&](QList<int>& stored, int steps) {
        for (int step = 0; step < steps; ++step) {
            window.KeySeen = false;
            window.keyWait.waitUntil([&] { return window.KeySeen; });
            stored.append(window.LastKey);
        }
    };
    auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    };
    int depthSeen = 0;
    QTimer::singleShot(20, Qt::PreciseTimer, [&] { setUp(inner, 2); });
    QTimer::singleShot(60, Qt::PreciseTimer, [&] {
        depthSeen = window.keyWait.waiting();
        press(Qt::Key_1);
    });
    QTimer::singleShot(100, Qt::PreciseTimer, [&] { press(Qt::Key_2); });
    QTimer::singleShot(140, Qt::PreciseTimer, [&] { press(Qt::Key_3); });
    // Should a wait miss its key, a late one ends it, so the test fails instead of hanging.
    QTimer rescue;
    connect(&rescue, &QTimer::timeout, [&] { press(Qt::Key_9); });
    rescue.start(500);
    setUp(outer, 2);
    QCOMPARE(depthSeen, 2);
    QCOMPARE(inner, QList<int>({Qt::Key_1, Qt::Key_2}));
    QCOMPARE(outer, QList<int>({Qt::Key_2, Qt::Key_3}));
}

void TestMessage::keyWaitStillWaitsWhileTheApplicationQuits()
{
    KeyWindow window;
    Cost cost{};
    insideApplicationLoop([&] {
        QCoreApplication::quit();
        QTimer::singleShot(300, Qt::PreciseTimer, [&] {
            QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &event);
        });
        cost = measure([&] { window.keyWait.waitUntil([&] { return window.KeySeen; }); });
    });
    QVERIFY(cost.wallMs >= 295);
    QCOMPARE(window.LastKey, int(Qt::Key_Escape));
    QVERIFY(cost.cpuMs < 0.05 * cost.wallMs);
}

QTEST_MAIN(TestMessage)
#include "tst_message.moc"
