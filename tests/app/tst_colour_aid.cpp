// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The colour-vision aid in the main window: the "Symboly barev" item of the pages' context menu
// turns the colour symbols on and off, at once and in a paused game too, without touching the
// game; with it off the well is painted exactly as without the aid. The choice is kept in the
// player's preferences file (under XDG_CONFIG_HOME, pointed at a folder of this test), never in
// the 59-byte settings file, whose bytes stay the same; a damaged, odd or unwritable preferences
// file reads as off and keeps nothing, without a message.
#include "app/EnginePalette.h"
#include "app/Main.h"
#include "app/PaintBox.h"
#include "storage/Preferences.h"
#include "storage/SettingsFile.h"
#include "tests/support/WindowRig.h"
#include "ui/GameLanguage.h"
#include "ui_Main.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {

// The folder XDG_CONFIG_HOME names for the whole run, set before anything reads it.
QString configHome;

// Where saveSettings writes, when set: known before the window is made.
struct RecordFile {
    QString recordFile;
};

struct Rig : RecordFile, WindowRig {
    explicit Rig(QString record = {})
        : RecordFile{std::move(record)},
          WindowRig(Shown::Exposed, [this](TMainForm::Services& services) {
              services.saveSettings = [this](const Settings& s) {
                  return !recordFile.isEmpty() && SaveSettings(s, recordFile);
              };
          })
    {
    }

    QAction* item(QWidget* page)
    {
        for (QAction* action : page->actions())
            if (action->text() == QStringLiteral("Symboly barev"))
                return action;
        return nullptr;
    }

    // A paused game of 10 columns holding every colour in its bottom row, and a piece of three
    // colours in the preview.
    void pausedGameWithEveryColour()
    {
        ui().RadioGroup1Item1->setChecked(true);
        ui().RadioGroup2Item3->setChecked(true);
        window->StartGameClick();
        game().PauseBtnClick();
        for (int column = 0; column < 10; ++column)
            game().DrawCell(column, GameEngine::Rows - 1, column);
        game().NextPiece.fill(-1);
        game().NextPiece[0] = 2;
        game().NextPiece[1] = 5;
        game().NextPiece[2] = 0;
        game().DrawPreview();
    }
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Removes the game's preferences folder, or whatever is in its place.
void clearPreferences()
{
    const QFileInfo folder(QFileInfo(Preferences::filePath()).path());
    if (folder.isDir())
        QDir(folder.filePath()).removeRecursively();
    else
        QFile::remove(folder.filePath());
}

// What a start-up reports in this test's folder (the pictures are not beside it): with any
// preferences file, no more than that.
QStringList usualErrors;

// Which of the ten cells of the bottom row differ between two pictures of the well, and
// whether anything outside their insides does.
struct Difference {
    int cellsChanged = 0;
    bool elsewhere = false;
};

Difference compareWell(const QImage& a, const QImage& b, qreal ratio)
{
    Difference d;
    const int row = GameEngine::Rows - 1;
    QVector<bool> changed(10);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            const int u = int(x / ratio), v = int(y / ratio);
            const int column = u / GameEngine::CellSize;
            const bool inside = v / GameEngine::CellSize == row && u % 15 != 0 && u % 15 != 14 &&
                                v % 15 != 0 && v % 15 != 14;
            if (inside)
                changed[column] = true;
            else
                d.elsewhere = true;
        }
    d.cellsChanged = int(std::count(changed.begin(), changed.end(), true));
    return d;
}

// Whether every device pixel of the well is what the plain cells give: the outline ring black
// (silver for an empty cell), the inside the cell's colour. For whole-number densities.
bool plainWell(const QImage& image, const GameEngine& game, qreal ratio)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int u = int(x / ratio), v = int(y / ratio);
            const int colour = game.cell(u / GameEngine::CellSize, v / GameEngine::CellSize);
            const bool ring = u % 15 == 0 || u % 15 == 14 || v % 15 == 0 || v % 15 == 14;
            const unsigned expected =
                ring ? (colour < 0 ? 0xC0C0C0 : 0)
                     : EnginePalette::colour(cellColour(colour)).rgb() & 0xFFFFFF;
            if ((image.pixel(x, y) & 0xFFFFFF) != expected)
                return false;
        }
    return true;
}

}  // namespace

class TestColourAid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        clearPreferences();
        usualErrors = Rig().errors;
    }
    void init() { clearPreferences(); }
    void preferencesLiveWhereQSettingsPutsThem();
    void rightClickOffersTheItemOnBothPages();
    void itemRepaintsAPausedGameAtOnce();
    void rightClickPausesARunningGame();
    void choiceIsKeptForTheNextRun();
    void oddPreferencesReadAsOff_data();
    void oddPreferencesReadAsOff();
    void unwritablePreferencesKeepNothing_data();
    void unwritablePreferencesKeepNothing();
    void recordFileBytesDoNotDependOnTheAid();
    // Last: it leaves the program speaking English.
    void itemSpeaksEnglishOnAnEnglishDesktop();
};

void TestColourAid::preferencesLiveWhereQSettingsPutsThem()
{
    // QSettings works out its user folder once per run, so this is the first QSettings made.
    const QSettings userScope(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Glimmet"),
                              QStringLiteral("Preferences"));
    QCOMPARE(Preferences::filePath(), userScope.fileName());
    QCOMPARE(Preferences::filePath(), configHome + QStringLiteral("/Glimmet/Preferences.ini"));

    // Without XDG_CONFIG_HOME, or with one that is no absolute path: the home's .config.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home/player");
    for (const char* value : {"", "relative/folder"}) {
        qputenv("XDG_CONFIG_HOME", value);
        QCOMPARE(Preferences::filePath(),
                 QStringLiteral("/home/player/.config/Glimmet/Preferences.ini"));
    }
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(Preferences::filePath(),
             QStringLiteral("/home/player/.config/Glimmet/Preferences.ini"));
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
}

void TestColourAid::rightClickOffersTheItemOnBothPages()
{
    Rig rig;
    QVERIFY(!rig.window->colourSymbols());
    for (QWidget* page : {rig.ui().Intro, rig.ui().Game}) {
        rig.ui().Notebook1->setCurrentWidget(page);
        QAction* item = rig.item(page);
        QVERIFY(item);
        QVERIFY(item->isCheckable());
        const bool before = item->isChecked();
        // The menu a right click opens holds the item; choosing it switches the symbols.
        QWidget* target =
            page == rig.ui().Intro ? static_cast<QWidget*>(rig.ui().Panel2) : rig.ui().Panel1;
        bool offered = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            offered = menu->actions().contains(item);
            menu->setActiveAction(item);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &click);
        QVERIFY(offered);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(item->isChecked(), !before);
        QCOMPARE(rig.window->colourSymbols(), !before);
    }
    QCOMPARE(rig.errors, usualErrors);
}

void TestColourAid::rightClickPausesARunningGame()
{
    // Opening the menu leaves the game as switching to another window does: a running game is
    // paused before the menu shows and stays paused when it closes, until a key resumes it.
    Rig rig;
    rig.window->StartGameClick();
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 1);
    QVERIFY(rig.window->timer().isEnabled());
    QVERIFY(rig.ui().PauseBtn->isEnabled());
    bool pausedUnderTheMenu = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        pausedUnderTheMenu = !rig.window->timer().isEnabled() && !rig.ui().PauseBtn->isEnabled();
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QWidget* target = rig.ui().GameBox;
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &click);
    QVERIFY(pausedUnderTheMenu);
    QVERIFY(!QApplication::activePopupWidget());
    QTest::qWait(50);
    QVERIFY(!rig.window->timer().isEnabled());
    QVERIFY(!rig.ui().PauseBtn->isEnabled());
    // Any key resumes it.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : rig.window.get();
    QTest::keyClick(focus, Qt::Key_Shift);
    QVERIFY(rig.window->timer().isEnabled());
    QVERIFY(rig.ui().PauseBtn->isEnabled());
}

void TestColourAid::itemRepaintsAPausedGameAtOnce()
{
    Rig rig;
    rig.pausedGameWithEveryColour();
    const QImage wellBefore = rig.ui().GameBox->image().copy();
    const QImage previewBefore = rig.ui().PreviewBox->image().copy();
    const auto board = rig.game().Board;
    const qreal ratio = wellBefore.devicePixelRatio();
    // With the aid off the cells are the plain squares, to the last device pixel.
    QVERIFY(plainWell(wellBefore, rig.game(), ratio));

    rig.item(rig.ui().Game)->trigger();
    // At once: the pictures the boxes show have changed before any event is handled.
    const Difference on = compareWell(wellBefore, rig.ui().GameBox->image(), ratio);
    QCOMPARE(on.cellsChanged, 10);
    QVERIFY(!on.elsewhere);  // outlines and empty cells as they were
    QVERIFY(rig.ui().PreviewBox->image() != previewBefore);
    // And the screen shows it without any further request.
    QCoreApplication::processEvents();
    const QImage shown = rig.ui().GameBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, rig.ui().GameBox->image().convertToFormat(QImage::Format_RGB32));
    // The game is as it was: still paused, the same board.
    QVERIFY(!rig.window->timer().isEnabled());
    QVERIFY(!rig.ui().PauseBtn->isEnabled());
    QVERIFY(rig.game().Board == board);

    // Off again: every pixel as before.
    rig.item(rig.ui().Game)->trigger();
    QCOMPARE(rig.ui().GameBox->image(), wellBefore);
    QCOMPARE(rig.ui().PreviewBox->image(), previewBefore);
}

void TestColourAid::choiceIsKeptForTheNextRun()
{
    {
        Rig rig;
        rig.item(rig.ui().Intro)->trigger();
        QVERIFY(rig.window->colourSymbols());
    }
    QSettings written(Preferences::filePath(), QSettings::IniFormat);
    QCOMPARE(written.value(QStringLiteral("Display/ColourSymbols")).toString(),
             QStringLiteral("true"));
    {
        Rig rig;
        QVERIFY(rig.window->colourSymbols());
        QVERIFY(rig.item(rig.ui().Intro)->isChecked());
        // A game started with the aid on shows the symbols from its first paint.
        rig.pausedGameWithEveryColour();
        const QImage on = rig.ui().GameBox->image().copy();
        rig.item(rig.ui().Intro)->trigger();
        QCOMPARE(compareWell(rig.ui().GameBox->image(), on, on.devicePixelRatio()).cellsChanged,
                 10);
    }
    {
        Rig rig;
        QVERIFY(!rig.window->colourSymbols());
    }
}

void TestColourAid::oddPreferencesReadAsOff_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("another value") << "file" << QByteArray("[Display]\nColourSymbols=yes please\n");
    QTest::newRow("number") << "file" << QByteArray("[Display]\nColourSymbols=1\n");
    QTest::newRow("no section") << "file" << QByteArray("ColourSymbols=true\n");
    QTest::newRow("binary") << "file" << QByteArray("\x00\xff\x01[\x89PNG\r\n\x1a\n=\x00", 14);
    QTest::newRow("empty") << "file" << QByteArray();
    QTest::newRow("a folder") << "folder" << QByteArray();
    QTest::newRow("a fifo") << "fifo" << QByteArray();
}

void TestColourAid::oddPreferencesReadAsOff()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    const QString path = Preferences::filePath();
    QDir().mkpath(QFileInfo(path).path());
    if (kind == QLatin1String("file"))
        writeFile(path, bytes);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    Rig rig;
    QVERIFY(!rig.window->colourSymbols());
    QVERIFY(!rig.item(rig.ui().Intro)->isChecked());
    QCOMPARE(rig.errors, usualErrors);
}

void TestColourAid::unwritablePreferencesKeepNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("the game's folder is a file") << "folder is a file";
    QTest::newRow("a folder in the file's place") << "folder";
    QTest::newRow("a fifo in the file's place") << "fifo";
}

void TestColourAid::unwritablePreferencesKeepNothing()
{
    QFETCH(QString, kind);
    const QString path = Preferences::filePath();
    const QString folder = QFileInfo(path).path();
    if (kind == QLatin1String("folder is a file")) {
        writeFile(folder, "not a folder");
    } else {
        QDir().mkpath(folder);
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    Rig rig;
    rig.item(rig.ui().Intro)->trigger();
    // The aid holds for this run; nothing was kept and nothing was said.
    QVERIFY(rig.window->colourSymbols());
    QVERIFY(!Preferences::setColourSymbols(true));
    QCOMPARE(rig.errors, usualErrors);
    QCOMPARE(QFileInfo(path).isFile(), false);
}

void TestColourAid::recordFileBytesDoNotDependOnTheAid()
{
    QTemporaryDir folder;
    const QString off = folder.filePath(QStringLiteral("off.ini"));
    const QString on = folder.filePath(QStringLiteral("on.ini"));
    for (const QString& record : {off, on}) {
        Rig rig(record);
        rig.settings.BestScore = 1230;
        if (record == on) {
            rig.item(rig.ui().Intro)->trigger();
            QVERIFY(rig.window->colourSymbols());
        }
        rig.window->saveSettingsNow();
    }
    QCOMPARE(contents(off).size(), 59);
    QCOMPARE(contents(on), contents(off));
    // Nor is the aid anywhere in the preferences' folder but its own file.
    QCOMPARE(QDir(QFileInfo(Preferences::filePath()).path()).entryList(QDir::Files),
             QStringList{QStringLiteral("Preferences.ini")});
}

void TestColourAid::itemSpeaksEnglishOnAnEnglishDesktop()
{
    QCOMPARE(GameLanguage::install(*qApp, Language::English, QStringLiteral(GLIMMET_RUN_DIR)),
             Language::English);
    Rig rig;
    const QList<QAction*> actions = rig.ui().Intro->actions();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.front()->text(), QStringLiteral("Colour symbols"));
}

int main(int argc, char** argv)
{
    // Before the application exists: nothing may read the player's real preferences.
    QTemporaryDir config;
    configHome = config.path();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    QApplication app(argc, argv);
    TestColourAid test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_colour_aid.moc"
