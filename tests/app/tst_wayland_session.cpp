// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The real game as a native Wayland client, in a real compositor: weston with its X11 back-end,
// nested in a private Xvfb, so that screenshots of weston's output show what the player sees and
// xdotool's keys and clicks reach the game through the compositor. The compositor's keyboard
// has the Czech layout. One session walks the player's road: the settings page painted, Enter
// starting a game, a keypad key moving the piece in the well, Escape ending the game with the
// "Konec hry" box centred over the main window, the key set-up with its prompt centred there
// too and keys typed on the Czech layout (with and without Shift) stored by their physical key,
// and a close with the farewell that writes the 59-byte file. Guards against the faults seen
// under Wayland: boxes at the corner of the desktop, a moving main window, keypad keys that did
// nothing, Shift changing a key's code.
#include "core/Settings.h"
#include "storage/SettingsFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace {

// How many times slower than a normal build the game runs in this one: the waits for what it
// shows, and the pauses between keys a player would leave, are that much longer.
#if defined(__SANITIZE_THREAD__)
constexpr int Slowdown = 8;
#else
constexpr int Slowdown = 1;
#endif

const QColor kYellow(255, 255, 0);    // the caption strip of the settings page
const QColor kSilver(192, 192, 192);  // the message box's margin, the empty well

bool near(QRgb pixel, const QColor& colour)
{
    return std::abs(qRed(pixel) - colour.red()) <= 2 &&
           std::abs(qGreen(pixel) - colour.green()) <= 2 &&
           std::abs(qBlue(pixel) - colour.blue()) <= 2;
}

// The longest run of one colour in a row of the picture: its start and length.
std::pair<int, int> longestRun(const QImage& picture, int y, const QColor& colour)
{
    int best = 0, bestStart = -1, start = -1;
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x <= picture.width(); ++x) {
        const bool in = x < picture.width() && near(row[x], colour);
        if (in && start < 0)
            start = x;
        if (!in && start >= 0) {
            if (x - start > best) {
                best = x - start;
                bestStart = start;
            }
            start = -1;
        }
    }
    return {bestStart, best};
}

// The top-left corner of the pages (the window's inside), found by the settings page's yellow
// strip, which lies at (1, 217) in them and is 516 pixels long.
std::optional<QPoint> settingsPage(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        const auto [x, length] = longestRun(picture, y, kYellow);
        if (length >= 510 && length <= 520)
            return QPoint(x - 1, y - 217);
    }
    return std::nullopt;
}

// The message box: its silver margin is the only silver run over 340 pixels long on either
// page (the well is at most 300 wide). Returns the box's rectangle.
std::optional<QRect> messageBox(const QImage& picture)
{
    int top = -1, bottom = -1, left = 0, right = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto [x, length] = longestRun(picture, y, kSilver);
        if (length >= 340 && length <= 352) {
            if (top < 0) {
                top = y;
                left = x;
                right = x + length;
            }
            bottom = y;
        }
    }
    if (top < 0)
        return std::nullopt;
    // The raised edge around the margin is two pixels wide.
    return QRect(QPoint(left - 2, top - 2), QPoint(right + 1, bottom + 2));
}

// The game page's empty well: all but the falling piece is silver.
bool emptyWell(const QImage& picture, const QRect& well)
{
    int silver = 0;
    for (int y = well.top(); y <= well.bottom(); ++y)
        for (int x = well.left(); x <= well.right(); ++x)
            silver += near(picture.pixel(x, y), kSilver);
    return silver >= well.width() * well.height() * 9 / 10;
}

// The window's own title bar is drawn navy while the window holds the keyboard, grey otherwise.
bool activeTitleBar(const QImage& picture, const QRect& window)
{
    const QRgb pixel = picture.pixel(window.left() + 40, window.top() + 6);
    return qBlue(pixel) > qRed(pixel) + 60;
}

// The leftmost column of the well holding a coloured pixel: the falling piece on an empty well.
int pieceLeft(const QImage& picture, const QRect& well)
{
    for (int x = well.left(); x <= well.right(); ++x)
        for (int y = well.top(); y <= well.bottom(); ++y)
            if (!near(picture.pixel(x, y), kSilver))
                return x;
    return -1;
}

}  // namespace

class TestWaylandSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void playerRoadUnderWeston();
    void cleanupTestCase();

private:
    QProcessEnvironment x11Environment() const;
    void startProcess(QProcess& process, const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment);
    QImage screenshot() const;
    void xdotool(const QStringList& arguments) const;
    QImage waitFor(const char* what, const std::function<bool(const QImage&)>& seen,
                   int ms = 10000);
    void keep(const QImage& picture, const QString& name) const;

    QTemporaryDir work;
    QString display;
    QProcess xvfb, weston, game;
};

void TestWaylandSession::initTestCase()
{
    for (const char* tool : {"Xvfb", "weston", "xdotool", "import", "setxkbmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    if (!QFile::exists(plugins + QStringLiteral("/platforms/libqwayland-generic.so")))
        QSKIP("Qt's Wayland platform plugin (qt6-wayland) is not installed");
    QVERIFY(work.isValid());

    // A display of our own: the first free one from :170.
    for (int n = 170; n < 260; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
            QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        display = QStringLiteral(":%1").arg(n);
        xvfb.start(
            QStringLiteral("Xvfb"),
            {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
             QStringLiteral("-noreset"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        xvfb.waitForStarted(5000);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000 && xvfb.state() == QProcess::Running &&
               !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            QTest::qWait(20);
        if (xvfb.state() == QProcess::Running)
            break;
        display.clear();
    }
    QVERIFY2(!display.isEmpty(), "Xvfb started");
    // The compositor's X11 back-end takes the keymap of the X server it runs in.
    QProcess layout;
    layout.setProcessEnvironment(x11Environment());
    layout.start(QStringLiteral("setxkbmap"), {QStringLiteral("cz")});
    QVERIFY2(layout.waitForFinished(5000) && layout.exitCode() == 0, "setxkbmap cz");

    // Weston on that display, with no panel and no screen lock.
    const QString runtime = work.filePath(QStringLiteral("xdg"));
    QVERIFY(QDir().mkpath(runtime));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    QFile config(work.filePath(QStringLiteral("weston.ini")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(
        "[core]\nidle-time=0\n[shell]\npanel-position=none\nbackground-color=0xff303850\n");
    config.close();
    QProcessEnvironment westonEnv = x11Environment();
    westonEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    startProcess(weston, QStringLiteral("weston"),
                 {QStringLiteral("--config=") + config.fileName(),
                  QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--use-pixman"),
                  QStringLiteral("--socket=glimmet-test"), QStringLiteral("--width=900"),
                  QStringLiteral("--height=640"), QStringLiteral("--idle-time=0")},
                 westonEnv);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime + QStringLiteral("/glimmet-test")), 10000);
    QVERIFY(weston.state() == QProcess::Running);
}

void TestWaylandSession::cleanupTestCase()
{
    for (QProcess* process : {&game, &weston, &xvfb}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(3000);
        }
    }
}

QProcessEnvironment TestWaylandSession::x11Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

void TestWaylandSession::startProcess(QProcess& process, const QString& program,
                                      const QStringList& arguments,
                                      const QProcessEnvironment& environment)
{
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    QVERIFY2(process.waitForStarted(5000), qPrintable(program));
}

QImage TestWaylandSession::screenshot() const
{
    QProcess import;
    import.setProcessEnvironment(x11Environment());
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    import.waitForFinished(10000);
    return QImage::fromData(import.readAllStandardOutput(), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

void TestWaylandSession::xdotool(const QStringList& arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(x11Environment());
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(5000);
}

QImage TestWaylandSession::waitFor(const char* what, const std::function<bool(const QImage&)>& seen,
                                   int ms)
{
    ms *= Slowdown;
    QElapsedTimer clock;
    clock.start();
    QImage picture;
    do {
        picture = screenshot();
        if (!picture.isNull() && seen(picture))
            return picture;
        QTest::qWait(100);
    } while (clock.elapsed() < ms);
    keep(picture, QStringLiteral("failed.png"));
    qWarning("not seen in %d ms: %s (last screenshot kept as weston-failed.png)", ms, what);
    return {};
}

void TestWaylandSession::keep(const QImage& picture, const QString& name) const
{
    // The screenshots stay beside the test for a look (and for the record of a run).
    picture.save(QDir::current().filePath(QStringLiteral("weston-") + name));
}

void TestWaylandSession::playerRoadUnderWeston()
{
    // The game from a copy of the run folder, with a settings file of the start-up values.
    const QString run = work.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(run));
    for (const QString& name : QDir(QStringLiteral(GLIMMET_RUN_DIR)).entryList(QDir::Files)) {
        if (name != QLatin1String("Glimmet.ini"))
            QVERIFY(QFile::copy(QStringLiteral(GLIMMET_RUN_DIR "/") + name,
                                run + QLatin1Char('/') + name));
    }
    QFile::setPermissions(run + QStringLiteral("/glimmet"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Settings start;
    start.Difficulty = 5;
    start.ColorCount = 3;
    start.ColumnCount = 9;
    start.ClassicMode = true;
    {
        QFile file(run + QStringLiteral("/Glimmet.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(encodeSettings(start));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));  // Wayland or nothing
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("glimmet-test"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("xdg")));
    env.insert(QStringLiteral("HOME"), work.path());
    game.setWorkingDirectory(run);
    startProcess(game, run + QStringLiteral("/glimmet"), {}, env);

    // The compositor's window takes the X keyboard; the game, its newest window, the compositor's.
    // The pointer waits in the corner of the compositor's output, away from the game's window
    // (the compositor draws it into the screenshots). It enters the compositor's window from
    // outside first: the compositor follows the pointer from its entry on.
    xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--class"),
             QStringLiteral("weston"), QStringLiteral("windowfocus"), QStringLiteral("--sync")});
    const QStringList pointerAway{QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                  QStringLiteral("895"), QStringLiteral("635")};
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1010"),
             QStringLiteral("750")});
    xdotool(pointerAway);

    QImage shot =
        waitFor("the settings page", [](const QImage& p) { return bool(settingsPage(p)); });
    QVERIFY(!shot.isNull());
    const QPoint pages = *settingsPage(shot);
    keep(shot, QStringLiteral("settings-page.png"));
    // The window as the player sees it: the pages with the window's own frame and title bar.
    const QRect window(pages - QPoint(2, 26), QSize(518 + 4, 350 + 28));
    QVERIFY(!waitFor("the window active", [&](const QImage& p) {
                 return activeTitleBar(p, window);
             }).isNull());
    const auto centredOverWindow = [&](const QRect& box) {
        const QPoint off = box.center() - window.center();
        return std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2;
    };

    // Enter starts a game of ten columns: the well's 150 pixels at 91 in the game page.
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // (Two pixels in from the well's bottom edge, where the frame bar lies.)
    const QRect well(pages + QPoint(91, 8), QSize(150, 328));
    shot = waitFor("the game page",
                   [&](const QImage& p) { return emptyWell(p, well) && pieceLeft(p, well) >= 0; });
    QVERIFY(!shot.isNull());
    keep(shot, QStringLiteral("game-page.png"));
    const int startColumn = pieceLeft(shot, well);
    QVERIFY2(startColumn > well.left() + 15, "the piece starts away from the left wall");

    // Keypad 4 (key code 83, Num Lock off) moves the piece to the left wall.
    for (int i = 0; i < 6; ++i)
        xdotool({QStringLiteral("key"), QStringLiteral("83")});
    shot = waitFor("the piece at the left wall", [&](const QImage& p) {
        return std::abs(pieceLeft(p, well) - well.left()) <= 1;
    });
    QVERIFY(!shot.isNull());

    // Escape ends the game: "Konec hry" in the box, centred over the window, which stays put.
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    shot = waitFor("the game-over box", [&](const QImage& p) { return bool(messageBox(p)); });
    QVERIFY(!shot.isNull());
    keep(shot, QStringLiteral("game-over.png"));
    QRect box = *messageBox(shot);
    QCOMPARE(box.size(), QSize(351, 83));
    QVERIFY2(centredOverWindow(box), qPrintable(QStringLiteral("box at %1,%2, window centre %3,%4")
                                                    .arg(box.center().x())
                                                    .arg(box.center().y())
                                                    .arg(window.center().x())
                                                    .arg(window.center().y())));

    // After the message the settings page is back where it was.
    shot = waitFor("the settings page again",
                   [&](const QImage& p) { return !messageBox(p) && settingsPage(p) == pages; });
    QVERIFY(!shot.isNull());

    // The key set-up, from a click on the "Ovládání" picture: each prompt centred over the window,
    // and the keys stored by their physical key on the Czech layout: Num Lock (a key like any
    // other), then Shift with the ě key (Shift is a key of its own, then the ě key, the US 2,
    // typing 2), the z key (on the place of the US Y), keypad 4 (with Num Lock now on).
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(pages.x() + 64),
             QString::number(pages.y() + 148)});
    QTest::qWait(200);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(200);
    xdotool(pointerAway);
    shot = waitFor("the first prompt", [&](const QImage& p) { return bool(messageBox(p)); });
    QVERIFY(!shot.isNull());
    keep(shot, QStringLiteral("key-set-up.png"));
    box = *messageBox(shot);
    QVERIFY(centredOverWindow(box));
    for (const char* keys : {"77", "shift+11", "29", "83"}) {
        xdotool({QStringLiteral("key"), QString::fromLatin1(keys)});
        QTest::qWait(300 * Slowdown);
    }
    shot = waitFor("the prompts gone", [&](const QImage& p) { return !messageBox(p); });
    QVERIFY(!shot.isNull());

    // Escape on the settings page closes the game, with the farewell on the box.
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    shot = waitFor("the farewell", [&](const QImage& p) { return bool(messageBox(p)); });
    QVERIFY(!shot.isNull());
    keep(shot, QStringLiteral("farewell.png"));
    QVERIFY(game.waitForFinished(10000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);

    QFile file(run + QStringLiteral("/Glimmet.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), kSettingsRecordSize);
    Settings saved;
    decodeSettings(saved, bytes);
    QCOMPARE(saved.ColumnCount, 10);      // the game was played with ten columns
    QCOMPARE(saved.KeyLeft, 0x90);        // Num Lock
    QCOMPARE(saved.KeyRight, 0x10);       // Shift
    QCOMPARE(saved.KeyDrop, 0x32);        // the ě key with Shift held (it types 2): still VK_2
    QCOMPARE(saved.KeyRotate, 0x5A);      // VK_Z
    QCOMPARE(saved.KeyColorCycle, 0x64);  // keypad 4
}

QTEST_MAIN(TestWaylandSession)
#include "tst_wayland_session.moc"
