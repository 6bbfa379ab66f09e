// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The main window driven as a player drives it, offscreen: the settings binding in both
// directions, Enter starting a game in the chosen width, the painted cells and the preview,
// pause by losing the activation and resume by a key, Escape ending a game, the key preview
// and the shutdown that saves the settings. Run at normal density and at QT_SCALE_FACTOR=1.5
// and 2, where the well must still be painted pixel for pixel. The settings page without a mouse
// (Tab, Space, Alt+O, Alt+H) and what a screen reader is told.
#include "app/Announcer.h"
#include "app/Application.h"
#include "app/Main.h"
#include "app/PaintBox.h"
#include "app/Shape.h"
#include "tests/support/WindowRig.h"
#include "ui/Label3D.h"
#include "ui/Message.h"
#include "ui_Main.h"

#include <QAccessible>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

struct Rig : WindowRig {
    void start(int columnItem)
    {
        QRadioButton* items[] = {ui().RadioGroup1Item0, ui().RadioGroup1Item1,
                                 ui().RadioGroup1Item2, ui().RadioGroup1Item3};
        items[columnItem]->setChecked(true);
        press(Qt::Key_Return);
    }
};

// Answers each prompt of the key set-up with the next of the keys while the set-up waits, and
// notes the prompts it saw.
struct Typist {
    Rig& rig;
    QList<QKeyCombination> keys;
    QStringList prompts;
    QTimer timer;

    Typist(Rig& rig, QList<QKeyCombination> keys) : rig(rig), keys(std::move(keys))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (!MessageForm->isVisible() || prompts.size() >= this->keys.size())
                return;
            prompts << MessageForm->lowerLine();
            const QKeyCombination key = this->keys[prompts.size() - 1];
            this->rig.press(key.key(), key.keyboardModifiers());
        });
        timer.start(10);
    }
};

const QStringList kPrompts = {"posun vlevo", "posun vpravo", "posun dolů", "rotaci objektu",
                              "rotaci barev"};

QString accessibleName(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
}

QRect colouredBounds(const QImage& image, QColor background)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startUpShowsTheStartUpValues();
    void settingsPageShowsTheSettings_data();
    void settingsPageShowsTheSettings();
    void radioGroupCaptionsSitOnTheirFrames();
    void difficultyComesFromTheSpinBoxText_data();
    void difficultyComesFromTheSpinBoxText();
    void settingsPageEnterAndEscape_data();
    void settingsPageEnterAndEscape();
    void typedDifficultyCountsAsTheNearerBound_data();
    void typedDifficultyCountsAsTheNearerBound();
    void enterStartsAGameInTheChosenWidth_data();
    void enterStartsAGameInTheChosenWidth();
    void cellsArePaintedPixelForPixel();
    void previewCentresTheNextPiece_data();
    void previewCentresTheNextPiece();
    void losingTheActivationPausesAndAKeyResumes();
    void escapeEndsTheGameButShiftEscapeIsAKey();
    void keypadKeysSteerWhateverTheNumLock_data();
    void keypadKeysSteerWhateverTheNumLock();
    void settingsPageSwallowsKeysButTypesCharacters();
    void difficultyBoxTakesCharactersOnly_data();
    void difficultyBoxTakesCharactersOnly();
    void difficultyBoxStepsWithItsButtons();
    void keySetUpStoresFiveKeysInItsOwnOrder();
    void keySetUpKeysAlsoReachTheFocusedControl();
    void everyKeyReachesTheKeyHandler_data();
    void everyKeyReachesTheKeyHandler();
    void keySetUpKeysDoNotPressTheKeyboardStops_data();
    void keySetUpKeysDoNotPressTheKeyboardStops();
    void keySetUpAndMusicWithoutAMouse_data();
    void keySetUpAndMusicWithoutAMouse();
    void keyCommandsBelongToTheSettingsPage();
    void focusFrameOnlyWhenTheKeyboardBringsTheFocus();
    void tabGoesFromGroupToGroupOnTheCheckedButton();
    void screenReaderIsToldWhatTheControlsAre();
    void screenReaderReadsCountersAndMessages();
    void screenReaderHearsWhatTheFocusDoesNotShow();
    void gameOverLineKeepsTheScoreInSight_data();
    void gameOverLineKeepsTheScoreInSight();
    void recordNameIsKeptAsTheFileKeepsIt();
    void timerRestartsOnlyOnRealChanges();
    void closingSavesAndKeepsARecordSetDuringTheFarewell();
    void closingWritesWhatWasWrittenBefore();
    void recordThatCannotBeSavedIsToldOnceAndSavedAtClose();
    void errorBoxEndsSentencesWithAFullStop_data();
    void errorBoxEndsSentencesWithAFullStop();
};

void TestMainWindow::initTestCase()
{
    if (!MessageForm)
        MessageForm = new TMessageForm;
}

void TestMainWindow::startUpShowsTheStartUpValues()
{
    Rig rig;
    QCOMPARE(rig.window->windowTitle(), QStringLiteral("Glimmet"));
    QCOMPARE(rig.window->size(), QSize(518, 350));
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 0);
    QVERIFY(rig.ui().RadioGroup1Item1->isChecked());  // 9 columns show as "10"
    QVERIFY(rig.ui().RadioGroup2Item0->isChecked());
    QVERIFY(rig.ui().RadioButton1->isChecked());
    QVERIFY(!rig.ui().CheckBox1->isChecked());
    QCOMPARE(rig.ui().SpinEdit1->value(), 5);
    QCOMPARE(rig.game().CurrentShape, -1);
    QVERIFY(rig.ui().SoundButton->isChecked());
    QCOMPARE(rig.settings.ColumnCount, 9);
    // The test's folder has no pictures: the first missing one is reported and start-up goes on.
    QCOMPARE(rig.errors, QStringList{QStringLiteral("Cannot open file Intro-p.zcb")});
}

void TestMainWindow::settingsPageShowsTheSettings_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("colours");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<int>("columnItem");
    QTest::addColumn<int>("colourItem");
    QTest::addColumn<int>("shownDifficulty");

    QTest::newRow("5 columns, 5 colours") << 5 << 5 << 3 << 0 << 1 << 3;
    QTest::newRow("15 columns, 7 colours") << 15 << 7 << 9 << 2 << 2 << 9;
    QTest::newRow("20 columns, 10 colours") << 20 << 10 << 1 << 3 << 3 << 1;
    QTest::newRow("9 columns show as 10") << 9 << 3 << 5 << 1 << 0 << 5;
    QTest::newRow("4 colours show as 3") << 10 << 4 << 5 << 1 << 0 << 5;
    QTest::newRow("6 colours show as 3") << 10 << 6 << 5 << 1 << 0 << 5;
    QTest::newRow("8 colours show as 3") << 10 << 8 << 5 << 1 << 0 << 5;
    QTest::newRow("9 colours show as 3") << 10 << 9 << 5 << 1 << 0 << 5;
    QTest::newRow("difficulty 0 shows as 1") << 10 << 3 << 0 << 1 << 0 << 1;
    QTest::newRow("difficulty 12 shows as 9") << 10 << 3 << 12 << 1 << 0 << 9;
}

void TestMainWindow::settingsPageShowsTheSettings()
{
    QFETCH(int, columns);
    QFETCH(int, colours);
    QFETCH(int, difficulty);
    QFETCH(int, columnItem);
    QFETCH(int, colourItem);
    QFETCH(int, shownDifficulty);

    Rig rig;
    rig.settings.ColumnCount = columns;
    rig.settings.ColorCount = colours;
    rig.settings.Difficulty = difficulty;
    rig.settings.ClassicMode = false;
    rig.settings.ExtendedPieces = true;
    rig.window->Notebook1PageChanged();

    QRadioButton* columnItems[] = {rig.ui().RadioGroup1Item0, rig.ui().RadioGroup1Item1,
                                   rig.ui().RadioGroup1Item2, rig.ui().RadioGroup1Item3};
    QRadioButton* colourItems[] = {rig.ui().RadioGroup2Item0, rig.ui().RadioGroup2Item1,
                                   rig.ui().RadioGroup2Item2, rig.ui().RadioGroup2Item3};
    QVERIFY(columnItems[columnItem]->isChecked());
    QVERIFY(colourItems[colourItem]->isChecked());
    QVERIFY(rig.ui().RadioButton2->isChecked());
    QVERIFY(!rig.ui().RadioButton1->isChecked());
    QVERIFY(rig.ui().CheckBox1->isChecked());
    QCOMPARE(rig.ui().SpinEdit1->value(), shownDifficulty);

    // And back: what the page shows is what the next game start stores.
    rig.window->StartGameClick();
    static const int columnValues[] = {5, 10, 15, 20};
    static const int colourValues[] = {3, 5, 7, 10};
    QCOMPARE(rig.settings.ColumnCount, columnValues[columnItem]);
    QCOMPARE(rig.settings.ColorCount, colourValues[colourItem]);
    QCOMPARE(rig.settings.Difficulty, shownDifficulty);
    QVERIFY(!rig.settings.ClassicMode);
    QVERIFY(rig.settings.ExtendedPieces);
}

void TestMainWindow::radioGroupCaptionsSitOnTheirFrames()
{
    Rig rig;
    for (QGroupBox* group : {static_cast<QGroupBox*>(rig.ui().RadioGroup1),
                             static_cast<QGroupBox*>(rig.ui().RadioGroup2)}) {
        const QImage image = group->grab().toImage().scaled(group->size());
        const QColor background = group->palette().color(group->backgroundRole());
        // The frame's top line: the first row where most pixels are not the background.
        int lineRow = -1;
        for (int y = 0; y < image.height() && lineRow < 0; ++y) {
            int marked = 0;
            for (int x = 0; x < image.width(); ++x)
                marked += image.pixelColor(x, y) != background;
            if (marked > image.width() * 6 / 10)
                lineRow = y;
        }
        QVERIFY2(lineRow >= 0, qPrintable(group->objectName()));
        const int captionHeight = QFontMetrics(group->font()).height();
        QVERIFY2(lineRow > 0 && lineRow < captionHeight - 1,
                 qPrintable(QStringLiteral("%1: top line at row %2, caption %3 high")
                                .arg(group->objectName())
                                .arg(lineRow)
                                .arg(captionHeight)));
        for (QRadioButton* item : group->findChildren<QRadioButton*>())
            QVERIFY2(item->geometry().top() > lineRow + 1 &&
                         item->geometry().bottom() < group->height() - 2,
                     qPrintable(item->objectName()));
    }
}

void TestMainWindow::difficultyComesFromTheSpinBoxText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("difficulty");
    QTest::newRow("a number") << "7" << 7;
    QTest::newRow("not a number") << "x" << 1;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("above the range") << "12" << 9;
    QTest::newRow("below the range") << "0" << 1;
}

void TestMainWindow::difficultyComesFromTheSpinBoxText()
{
    QFETCH(QString, text);
    QFETCH(int, difficulty);
    Rig rig;
    rig.ui().SpinEdit1->setValue(4);
    rig.ui().SpinEdit1->findChild<QLineEdit*>()->setText(text);
    rig.window->StartGameClick();
    QCOMPARE(rig.settings.Difficulty, difficulty);
    QCOMPARE(rig.window->timer().interval(), (10 - difficulty) * 100);
}

void TestMainWindow::settingsPageEnterAndEscape_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<bool>("closes");

    QTest::newRow("Enter starts a game")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true << false;
    QTest::newRow("keypad Enter starts a game")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << false;
    QTest::newRow("Escape closes the window")
        << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false << true;
    QTest::newRow("a letter does neither")
        << int(Qt::Key_A) << Qt::KeyboardModifiers() << false << false;
    QTest::newRow("a control key does neither")
        << int(Qt::Key_Insert) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << false;
}

void TestMainWindow::settingsPageEnterAndEscape()
{
    // The window's key handler gives the settings page its two keys, whichever control has the
    // focus: Enter starts a game as the Start picture does, Escape closes the window with its
    // farewell.
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, starts);
    QFETCH(bool, closes);
    Rig rig;
    rig.ui().RadioGroup2Item1->setFocus();

    rig.press(key, modifiers);

    QCOMPARE(rig.ui().Notebook1->currentIndex(), starts ? 1 : 0);
    QCOMPARE(rig.tunes, starts ? std::vector<int>{6} : std::vector<int>{});
    QCOMPARE(rig.window->timer().isEnabled(), starts);
    QCOMPARE(rig.window->isVisible(), !closes);
    QCOMPARE(rig.delays, closes ? std::vector<int>{2000} : std::vector<int>{});
    QCOMPARE(rig.saved.size(), std::size_t(closes ? 1 : 0));
    QVERIFY(rig.game().KeySeen);
}

void TestMainWindow::typedDifficultyCountsAsTheNearerBound_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("difficulty");
    QTest::newRow("two digits") << "12"
                                << "12" << 9;
    QTest::newRow("a leading zero") << "07"
                                    << "07" << 7;
    QTest::newRow("zero") << "0"
                          << "0" << 1;
    QTest::newRow("below zero") << "-3"
                                << "-3" << 1;
    QTest::newRow("longer than any number") << "123456789012"
                                            << "123456789012" << 9;
    QTest::newRow("a letter is refused") << "4x"
                                         << "4" << 4;
}

void TestMainWindow::typedDifficultyCountsAsTheNearerBound()
{
    // Typed key by key into the box, as a player does (the text is not set behind its back):
    // a number outside 1 to 9 stays as typed and starts the game at the nearer bound.
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, difficulty);
    Rig rig;
    QSpinBox* box = rig.ui().SpinEdit1;
    box->setFocus();
    box->selectAll();
    rig.press(Qt::Key_Backspace);
    for (const QChar c : typed)
        rig.press(c.toUpper().unicode());
    QCOMPARE(box->text(), shown);
    rig.press(Qt::Key_Return);
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 1);
    QCOMPARE(rig.settings.Difficulty, difficulty);
    QCOMPARE(rig.window->timer().interval(), (10 - difficulty) * 100);
}

void TestMainWindow::enterStartsAGameInTheChosenWidth_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("left");
    QTest::newRow("5 columns") << 0 << 75 << 129;
    QTest::newRow("10 columns") << 1 << 150 << 91;
    QTest::newRow("15 columns") << 2 << 225 << 54;
    QTest::newRow("20 columns") << 3 << 300 << 16;
}

void TestMainWindow::enterStartsAGameInTheChosenWidth()
{
    QFETCH(int, item);
    QFETCH(int, width);
    QFETCH(int, left);
    Rig rig;
    rig.start(item);

    QCOMPARE(rig.ui().Notebook1->currentIndex(), 1);
    QCOMPARE(rig.ui().GameBox->width(), width);
    QCOMPARE(rig.ui().GameBox->x(), left);
    QCOMPARE(rig.ui().Shape1->geometry(), QRect(left - 9, 8, 9, 339));
    QCOMPARE(rig.ui().Shape2->geometry(), QRect(left + width, 8, 9, 339));
    QCOMPARE(rig.ui().Shape3->geometry(), QRect(left, 338, width, 9));
    QVERIFY(rig.ui().Shape1->hatched());
    QVERIFY(rig.window->timer().isEnabled());
    QCOMPARE(rig.window->timer().interval(), 500);
    QCOMPARE(rig.tunes.front(), 6);
    QCOMPARE(rig.ui().ScoreLabel->text(), QStringLiteral("0"));
    QCOMPARE(rig.ui().LivesLabel->text(), QStringLiteral("1"));
    QCOMPARE(rig.ui().RoundLabel->text(), QStringLiteral("0"));
    QCOMPARE(rig.game().PieceX, width / 15 / 2);
}

void TestMainWindow::cellsArePaintedPixelForPixel()
{
    Rig rig;
    rig.start(1);
    rig.game().DrawCell(0, 21, 2);  // red
    QTest::qWait(1);

    // What the player sees: the widget itself as painted, at the screen's density.
    const QImage shown = rig.ui().GameBox->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    // Qt puts each widget edge on the device pixel nearest to it in the window, so at a
    // fractional density a layout pixel of the box is one or two device pixels wide, and which
    // depends on where the box lies in the window.
    const QPoint place = rig.ui().GameBox->mapTo(rig.window.get(), QPoint(0, 0));
    const auto edge = [&](int origin, int u) {
        return qRound((origin + u) * ratio) - qRound(origin * ratio);
    };
    QCOMPARE(rig.ui().GameBox->image().size(), QSize(edge(place.x(), rig.ui().GameBox->width()),
                                                     edge(place.y(), rig.ui().GameBox->height())));
    // The first device pixel of a layout pixel.
    const auto at = [&](int x, int y) {
        return shown.pixelColor(edge(place.x(), x), edge(place.y(), y));
    };
    const int top = 21 * 15;
    QCOMPARE(at(0, top), QColor(Qt::black));  // outline
    QCOMPARE(at(14, top + 14), QColor(Qt::black));
    QCOMPARE(at(1, top + 1), QColor(255, 0, 0));  // inside
    QCOMPARE(at(13, top + 13), QColor(255, 0, 0));
    QCOMPARE(at(15, top), QColor(192, 192, 192));  // the empty neighbour: plain silver
    QCOMPARE(at(22, top + 7), QColor(192, 192, 192));
    // The last device pixel of the red inside is still red: sharp at any density.
    QCOMPARE(shown.pixelColor(edge(place.x(), 14) - 1, edge(place.y(), top + 7)),
             QColor(255, 0, 0));
    QCOMPARE(rig.game().cell(0, 21), 2);
}

void TestMainWindow::previewCentresTheNextPiece_data()
{
    QTest::addColumn<QList<int>>("cells");
    QTest::addColumn<QRect>("bounds");
    QTest::newRow("classic column") << QList<int>{0, 1, 2} << QRect(QPoint(24, 8), QPoint(39, 55));
    QTest::newRow("square") << QList<int>{5, 6, 9, 10} << QRect(QPoint(16, 16), QPoint(47, 47));
    QTest::newRow("bar") << QList<int>{1, 5, 9, 13} << QRect(QPoint(0, 24), QPoint(63, 39));
}

void TestMainWindow::previewCentresTheNextPiece()
{
    QFETCH(QList<int>, cells);
    QFETCH(QRect, bounds);
    Rig rig;
    rig.start(1);
    rig.game().NextPiece.fill(-1);
    for (int k : cells)
        rig.game().NextPiece[k] = 1;
    rig.game().DrawPreview();
    QImage shown = rig.ui().PreviewBox->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    shown = shown.scaled(rig.ui().PreviewBox->size());  // back to logical pixels
    QCOMPARE(colouredBounds(shown, QColor(192, 192, 192)), bounds);
    Q_UNUSED(ratio);
}

void TestMainWindow::losingTheActivationPausesAndAKeyResumes()
{
    Rig rig;
    rig.start(1);
    QVERIFY(rig.window->timer().isEnabled());
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(!rig.ui().PauseBtn->isEnabled());
    QVERIFY(!rig.window->timer().isEnabled());
    // Losing it again while paused changes nothing.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(!rig.window->timer().isEnabled());

    const int xBefore = rig.game().PieceX;
    rig.press(Qt::Key_Shift);
    QVERIFY(rig.ui().PauseBtn->isEnabled());
    QVERIFY(rig.window->timer().isEnabled());
    QCOMPARE(rig.game().PieceX, xBefore);

    // On the settings page losing the activation does nothing.
    rig.window->gameHost().showPage(Page::Settings);
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(rig.ui().PauseBtn->isEnabled());
}

void TestMainWindow::escapeEndsTheGameButShiftEscapeIsAKey()
{
    Rig rig;
    rig.start(1);
    rig.game().KeySeen = false;
    rig.press(Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(rig.game().KeySeen);
    QCOMPARE(rig.game().LastKey, 0x1B);
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 1);

    rig.game().KeySeen = false;
    rig.press(Qt::Key_Escape);
    QVERIFY(!rig.game().KeySeen);  // pressed the end button, never reached the key handler
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 0);
    QCOMPARE(rig.delays, std::vector<int>{5000});  // the game-over message
    QCOMPARE(rig.tunes.back(), 4);
}

void TestMainWindow::keypadKeysSteerWhateverTheNumLock_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("step");
    QTest::newRow("keypad 4, Num Lock off") << int(Qt::Key_Left) << -1;
    QTest::newRow("keypad 4, Num Lock on") << int(Qt::Key_4) << -1;
    QTest::newRow("keypad 6, Num Lock off") << int(Qt::Key_Right) << 1;
    QTest::newRow("keypad 6, Num Lock on") << int(Qt::Key_6) << 1;
}

void TestMainWindow::keypadKeysSteerWhateverTheNumLock()
{
    QFETCH(int, key);
    QFETCH(int, step);
    Rig rig;
    rig.start(1);
    const int x = rig.game().PieceX;
    rig.press(key, Qt::KeypadModifier);
    QCOMPARE(rig.game().PieceX, x + step);
    // The arrow keys of the main block are not the default controls.
    rig.press(key == Qt::Key_Left || key == Qt::Key_4 ? Qt::Key_Left : Qt::Key_Right);
    QCOMPARE(rig.game().PieceX, x + step);
}

void TestMainWindow::settingsPageSwallowsKeysButTypesCharacters()
{
    Rig rig;
    rig.ui().SpinEdit1->setFocus();
    rig.ui().SpinEdit1->selectAll();
    rig.game().KeySeen = false;
    rig.press(Qt::Key_7);
    QVERIFY(rig.game().KeySeen);
    QCOMPARE(rig.game().LastKey, 0x37);
    QCOMPARE(rig.ui().SpinEdit1->text(), QStringLiteral("7"));
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 0);

    // Arrows move between the radio buttons that hold the focus, and never reach the handler.
    rig.ui().RadioGroup1Item1->setFocus();
    rig.game().KeySeen = false;
    rig.press(Qt::Key_Right);
    QVERIFY(!rig.game().KeySeen);
    QVERIFY(rig.ui().RadioGroup1Item2->isChecked());
    // A keypad arrow is a control key, not navigation.
    rig.press(Qt::Key_Right, Qt::KeypadModifier);
    QVERIFY(rig.game().KeySeen);
    QVERIFY(rig.ui().RadioGroup1Item2->isChecked());
}

void TestMainWindow::difficultyBoxTakesCharactersOnly_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QString>("after");
    using K = QList<QKeyCombination>;
    const auto ctrl = [](Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); };
    // The key handler consumes every key-down on the settings page; the box gets the characters
    // keys type: printable ones, Backspace, and Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z. Keys that type
    // nothing (arrows, Delete, Home, End, the page keys, Ctrl+A) leave it as it was, caret and
    // all. The box takes a second digit too (a number past 9 counts as 9). The caret starts at
    // the end of the text.
    QTest::newRow("backspace, then a digit")
        << "8" << false << K{Qt::Key_Backspace, Qt::Key_3} << "3";
    QTest::newRow("a digit replaces the selection") << "8" << true << K{Qt::Key_5} << "5";
    QTest::newRow("home and delete type nothing")
        << "8" << false << K{Qt::Key_Home, Qt::Key_Delete, Qt::Key_2} << "82";
    QTest::newRow("left and delete type nothing")
        << "1" << false << K{Qt::Key_Left, Qt::Key_Delete, Qt::Key_4} << "14";
    QTest::newRow("delete leaves the selection") << "6" << true << K{Qt::Key_Delete} << "6";
    QTest::newRow("up does not step the value") << "4" << false << K{Qt::Key_Up} << "4";
    QTest::newRow("down does not step the value")
        << "4" << false << K{Qt::Key_Down, Qt::Key_Down} << "4";
    QTest::newRow("page keys do not step the value")
        << "4" << false << K{Qt::Key_PageUp, Qt::Key_PageDown} << "4";
    QTest::newRow("ctrl+a selects nothing")
        << "8" << false << K{ctrl(Qt::Key_A), Qt::Key_5} << "85";
    QTest::newRow("ctrl+c copies, ctrl+v pastes")
        << "6" << true << K{ctrl(Qt::Key_C), Qt::Key_Backspace, ctrl(Qt::Key_V)} << "6";
    QTest::newRow("ctrl+x cuts") << "6" << true << K{ctrl(Qt::Key_X), Qt::Key_2} << "2";
    QTest::newRow("ctrl+z undoes the backspace")
        << "8" << false << K{Qt::Key_Backspace, ctrl(Qt::Key_Z)} << "8";
}

void TestMainWindow::difficultyBoxTakesCharactersOnly()
{
    QFETCH(QString, before);
    QFETCH(bool, selected);
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QString, after);
    Rig rig;
    QSpinBox* box = rig.ui().SpinEdit1;
    box->setValue(before.toInt());
    box->setFocus();
    if (selected)
        box->selectAll();
    else
        box->findChild<QLineEdit*>()->end(false);
    for (const QKeyCombination key : keys) {
        rig.game().KeySeen = false;
        rig.press(key.key(), key.keyboardModifiers());
        // The key handler sees every key-down.
        QVERIFY(rig.game().KeySeen);
    }
    QCOMPARE(box->text(), after);
    QVERIFY(box->hasFocus());
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 0);
    // Enter is still the handler's: it starts a game from the box.
    rig.press(Qt::Key_Return);
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 1);
}

void TestMainWindow::difficultyBoxStepsWithItsButtons()
{
    // The keys do not step the box; its own arrow buttons still do, with the mouse.
    Rig rig;
    QSpinBox* box = rig.ui().SpinEdit1;
    box->setValue(4);
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = box->hasFrame();
    const auto centreOf = [&](QStyle::SubControl part) {
        return box->style()->subControlRect(QStyle::CC_SpinBox, &option, part, box).center();
    };
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, centreOf(QStyle::SC_SpinBoxUp));
    QCOMPARE(box->value(), 5);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, centreOf(QStyle::SC_SpinBoxDown));
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, centreOf(QStyle::SC_SpinBoxDown));
    QCOMPARE(box->value(), 3);
}

void TestMainWindow::keySetUpStoresFiveKeysInItsOwnOrder()
{
    Rig rig;
    // One key per prompt, typed while the prompt waits; Enter and Escape are bindings too.
    const QList<QPair<int, Qt::KeyboardModifiers>> keys = {{Qt::Key_A, Qt::NoModifier},
                                                           {Qt::Key_B, Qt::NoModifier},
                                                           {Qt::Key_Return, Qt::NoModifier},
                                                           {Qt::Key_Escape, Qt::NoModifier},
                                                           {Qt::Key_Clear, Qt::KeypadModifier}};
    QStringList prompts;
    int next = 0;
    QTimer typist;
    connect(&typist, &QTimer::timeout, [&] {
        if (!MessageForm->isVisible() || next >= keys.size())
            return;
        prompts << MessageForm->findChild<QLabel*>(QStringLiteral("Label2"))->text();
        rig.press(keys[next].first, keys[next].second);
        ++next;
    });
    typist.start(10);
    rig.window->ControlsClick();
    typist.stop();

    QCOMPARE(prompts, (QStringList{"posun vlevo", "posun vpravo", "posun dolů", "rotaci objektu",
                                   "rotaci barev"}));
    QCOMPARE(rig.settings.KeyLeft, 0x41);
    QCOMPARE(rig.settings.KeyRight, 0x42);
    QCOMPARE(rig.settings.KeyDrop, 0x0D);
    QCOMPARE(rig.settings.KeyRotate, 0x1B);
    QCOMPARE(rig.settings.KeyColorCycle, 0x65);
    QVERIFY(!MessageForm->isVisible());
    // Enter did not start a game, Escape did not close the window.
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 0);
    QVERIFY(rig.window->isVisible());
    QVERIFY(rig.saved.empty());
}

void TestMainWindow::keySetUpKeysAlsoReachTheFocusedControl()
{
    // A digit typed at a prompt is stored as the key and also types into the difficulty box,
    // which keeps the focus from step to step.
    Rig rig;
    QSpinBox* box = rig.ui().SpinEdit1;
    box->setFocus();
    QVERIFY(box->hasFocus());
    const QList<Qt::Key> keys = {Qt::Key_3, Qt::Key_Backspace, Qt::Key_7, Qt::Key_Backspace,
                                 Qt::Key_2};
    QStringList texts;
    QList<bool> focused;
    int next = 0;
    QTimer typist;
    connect(&typist, &QTimer::timeout, [&] {
        if (!MessageForm->isVisible() || next >= keys.size())
            return;
        focused << box->hasFocus();
        box->findChild<QLineEdit*>()->selectAll();
        rig.press(keys[next++]);
        texts << box->text();
    });
    typist.start(10);
    rig.window->ControlsClick();
    typist.stop();

    QCOMPARE(focused, (QList<bool>{true, true, true, true, true}));
    QVERIFY(box->hasFocus());
    QCOMPARE(texts, (QStringList{"3", "", "7", "", "2"}));
    QCOMPARE(rig.settings.KeyLeft, 0x33);
    QCOMPARE(rig.settings.KeyRight, 0x08);
    QCOMPARE(rig.settings.KeyColorCycle, 0x32);
}

void TestMainWindow::everyKeyReachesTheKeyHandler_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("code");
    QTest::newRow("Num Lock") << int(Qt::Key_NumLock) << 0x90;
    QTest::newRow("Caps Lock") << int(Qt::Key_CapsLock) << 0x14;
    QTest::newRow("Scroll Lock") << int(Qt::Key_ScrollLock) << 0x91;
    QTest::newRow("Pause") << int(Qt::Key_Pause) << 0x13;
    QTest::newRow("Menu") << int(Qt::Key_Menu) << 0x5D;
    QTest::newRow("F24") << int(Qt::Key_F24) << 0x87;
    QTest::newRow("volume up") << int(Qt::Key_VolumeUp) << 0xAF;
    QTest::newRow("volume mute") << int(Qt::Key_VolumeMute) << 0xAD;
    QTest::newRow("play") << int(Qt::Key_MediaPlay) << 0xB3;
    QTest::newRow("browser back") << int(Qt::Key_Back) << 0xA6;
    QTest::newRow("calculator") << int(Qt::Key_Calculator) << 0xB7;
    QTest::newRow("a key without a name") << int(Qt::Key_Eject) << 0xFF;
}

void TestMainWindow::everyKeyReachesTheKeyHandler()
{
    // Whatever the key: it resumes a paused game, a prompt of the key set-up takes it, and the
    // settings keep it.
    QFETCH(int, key);
    QFETCH(int, code);
    Rig rig;
    rig.press(Qt::Key_Return);
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 1);
    rig.ui().PauseBtn->click();
    QVERIFY(!rig.ui().PauseBtn->isEnabled());
    rig.game().KeySeen = false;
    rig.press(key);
    QVERIFY(rig.game().KeySeen);
    QCOMPARE(rig.game().LastKey, code);
    QVERIFY(rig.ui().PauseBtn->isEnabled());

    rig.press(Qt::Key_Escape);
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 0);
    Typist typist(rig, QList<QKeyCombination>(5, QKeyCombination(Qt::Key(key))));
    rig.window->ControlsClick();
    QCOMPARE(typist.prompts, kPrompts);
    for (const int stored : {rig.settings.KeyLeft, rig.settings.KeyRight, rig.settings.KeyDrop,
                             rig.settings.KeyRotate, rig.settings.KeyColorCycle})
        QCOMPARE(stored, code);
    rig.window->close();
    QVERIFY(!rig.saved.empty());
    QCOMPARE(rig.saved.back().KeyLeft, code);
}

void TestMainWindow::keySetUpKeysDoNotPressTheKeyboardStops_data()
{
    QTest::addColumn<QString>("stop");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("code");
    for (const char* stop : {"SoundButton", "ZLBImage3", "ZLBImage7"}) {
        QTest::addRow("Space on %s", stop)
            << QString::fromLatin1(stop) << int(Qt::Key_Space) << 0x20;
        QTest::addRow("Left on %s", stop) << QString::fromLatin1(stop) << int(Qt::Key_Left) << 0x25;
        QTest::addRow("Return on %s", stop)
            << QString::fromLatin1(stop) << int(Qt::Key_Return) << 0x0D;
    }
}

void TestMainWindow::keySetUpKeysDoNotPressTheKeyboardStops()
{
    // The music switch and the two pictures are focus stops for the keyboard's sake: at a prompt
    // a key typed on them is stored and does nothing else (no music switched, no game, no second
    // set-up, the focus stays).
    QFETCH(QString, stop);
    QFETCH(int, key);
    QFETCH(int, code);
    Rig rig;
    auto* focused = rig.window->findChild<QWidget*>(stop);
    QVERIFY(focused);
    focused->setFocus();
    QCOMPARE(QApplication::focusWidget(), focused);
    const bool soundBefore = rig.settings.SoundOn;
    Typist typist(rig, QList<QKeyCombination>(5, QKeyCombination(Qt::Key(key))));
    rig.window->ControlsClick();
    QCOMPARE(typist.prompts, kPrompts);
    QCOMPARE(rig.settings.KeyLeft, code);
    QCOMPARE(rig.settings.KeyColorCycle, code);
    QCOMPARE(rig.settings.SoundOn, soundBefore);
    QCOMPARE(rig.ui().SoundButton->isChecked(), soundBefore);
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 0);
    QVERIFY(!MessageForm->isVisible());
    QCOMPARE(QApplication::focusWidget(), focused);
}

void TestMainWindow::keySetUpAndMusicWithoutAMouse_data()
{
    using K = QList<QKeyCombination>;
    const QKeyCombination alt_o(Qt::AltModifier, Qt::Key_O), alt_h(Qt::AltModifier, Qt::Key_H);
    const K answers = {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E};
    QTest::addColumn<K>("reach");  // keys from the difficulty box to the control
    QTest::addColumn<QKeyCombination>("command");
    QTest::addColumn<K>("answers");    // one key per prompt of the key set-up
    QTest::addColumn<int>("keyLeft");  // stored by the set-up; 0 for the music
    QTest::newRow("Alt+O starts the key set-up") << K{} << alt_o << answers << 0x41;
    QTest::newRow("Space on the key set-up picture")
        << K{Qt::Key_Tab, Qt::Key_Tab} << QKeyCombination(Qt::Key_Space) << answers << 0x41;
    QTest::newRow("Alt+O at a prompt is a key like any other")
        << K{} << alt_o << K{alt_o, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E} << 0x4F;
    QTest::newRow("Alt+H switches the music") << K{} << alt_h << K{} << 0;
    QTest::newRow("Space on the sound switch")
        << K{Qt::Key_Tab} << QKeyCombination(Qt::Key_Space) << K{} << 0;
}

void TestMainWindow::keySetUpAndMusicWithoutAMouse()
{
    QFETCH(QList<QKeyCombination>, reach);
    QFETCH(QKeyCombination, command);
    QFETCH(QList<QKeyCombination>, answers);
    QFETCH(int, keyLeft);
    Rig rig;
    rig.ui().SpinEdit1->setFocus();
    for (QKeyCombination key : reach)
        rig.press(key.key(), key.keyboardModifiers());
    const bool soundBefore = rig.settings.SoundOn;
    Typist typist(rig, answers);
    rig.press(command.key(), command.keyboardModifiers());

    if (keyLeft) {
        QCOMPARE(typist.prompts, kPrompts);
        QCOMPARE(rig.settings.KeyLeft, keyLeft);
        QCOMPARE(rig.settings.KeyColorCycle, 0x45);
        QCOMPARE(rig.settings.SoundOn, soundBefore);
    } else {
        QVERIFY(typist.prompts.isEmpty());
        QCOMPARE(rig.settings.SoundOn, !soundBefore);
        QCOMPARE(rig.ui().SoundButton->isChecked(), rig.settings.SoundOn);
        QCOMPARE(rig.settings.KeyLeft, 0x64);
    }
    QVERIFY(!MessageForm->isVisible());
    // The command went to the command only: no game, nothing typed into the difficulty box.
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 0);
    QCOMPARE(rig.ui().SpinEdit1->text(), QStringLiteral("5"));
}

void TestMainWindow::keyCommandsBelongToTheSettingsPage()
{
    Rig rig;
    // Space typed into any other control of the page is a character, as before.
    rig.ui().CheckBox1->setFocus();
    rig.press(Qt::Key_Space);
    QVERIFY(!rig.ui().CheckBox1->isChecked());
    QVERIFY(rig.settings.SoundOn);

    // Space on the Start picture starts a game, as a click does.
    rig.ui().SpinEdit1->setFocus();
    for (int i = 0; i < 3; ++i)
        rig.press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), rig.ui().ZLBImage3);
    rig.press(Qt::Key_Space);
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 1);
    QCOMPARE(rig.tunes, std::vector<int>{6});

    // In a game the keys are the game's: neither the set-up nor the music.
    Typist typist(rig, {Qt::Key_A, Qt::Key_A, Qt::Key_A, Qt::Key_A, Qt::Key_A});
    rig.press(Qt::Key_O, Qt::AltModifier);
    rig.press(Qt::Key_H, Qt::AltModifier);
    rig.press(Qt::Key_Space);
    QTest::qWait(50);
    QVERIFY(typist.prompts.isEmpty());
    QVERIFY(rig.settings.SoundOn);
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 1);

    // A held Alt+H switches the music once.
    rig.press(Qt::Key_Escape);
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 0);
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : rig.window.get();
    for (bool repeat : {false, true, true}) {
        QKeyEvent held(QEvent::KeyPress, Qt::Key_H, Qt::AltModifier, QString(), repeat);
        QApplication::sendEvent(focus, &held);
    }
    QVERIFY(!rig.settings.SoundOn);
}

void TestMainWindow::tabGoesFromGroupToGroupOnTheCheckedButton()
{
    // A group of radio buttons is one Tab stop, entered on its checked button whichever way Tab
    // goes; the arrows move inside it. The focus starts on the first group's checked button.
    Rig rig;
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.ui().RadioGroup1Item1));
    rig.ui().RadioGroup1Item2->setChecked(true);  // 15 columns
    rig.ui().RadioGroup2Item1->setChecked(true);  // 5 colours
    rig.ui().RadioButton1->setChecked(true);
    rig.ui().SpinEdit1->setFocus();
    const auto name = [] {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    };
    QStringList forward;
    for (int i = 0; i < 8; ++i) {
        rig.press(Qt::Key_Tab);
        forward << name();
    }
    QCOMPARE(forward.join(QLatin1Char(' ')),
             QStringLiteral("SoundButton ZLBImage7 ZLBImage3 RadioGroup1Item2 RadioGroup2Item1 "
                            "RadioButton1 CheckBox1 SpinEdit1"));
    QStringList backward;
    for (int i = 0; i < 8; ++i) {
        rig.press(Qt::Key_Backtab, Qt::ShiftModifier);
        backward << name();
    }
    QCOMPARE(backward.join(QLatin1Char(' ')),
             QStringLiteral("CheckBox1 RadioButton1 RadioGroup2Item1 RadioGroup1Item2 ZLBImage3 "
                            "ZLBImage7 SoundButton SpinEdit1"));
    // Inside a group the arrows still move and choose.
    rig.ui().RadioGroup1Item2->setFocus();
    rig.press(Qt::Key_Right);
    QCOMPARE(name(), QStringLiteral("RadioGroup1Item3"));
    QVERIFY(rig.ui().RadioGroup1Item3->isChecked());
}

void TestMainWindow::focusFrameOnlyWhenTheKeyboardBringsTheFocus()
{
    Rig rig;
    QWidget* picture = rig.ui().ZLBImage7;
    QToolButton* sound = rig.ui().SoundButton;
    // The focus starts where it always did; the new stops come after the difficulty box.
    QWidget* first = QApplication::focusWidget();
    QVERIFY(first);
    for (QWidget* stop :
         {picture, static_cast<QWidget*>(rig.ui().ZLBImage3), static_cast<QWidget*>(sound)})
        QVERIFY2(first != stop, qPrintable(first->objectName()));
    const QImage pictureBefore = picture->grab().toImage();
    const QImage soundBefore = sound->grab().toImage();

    // A click switches the music and leaves no frame.
    QTest::mouseClick(sound, Qt::LeftButton);
    QTest::mouseClick(sound, Qt::LeftButton);
    QVERIFY(rig.settings.SoundOn);
    QVERIFY(!sound->hasFocus());
    QCOMPARE(sound->grab().toImage(), soundBefore);

    rig.ui().SpinEdit1->setFocus();
    QStringList stops;
    for (int i = 0; i < 3; ++i) {
        rig.press(Qt::Key_Tab);
        stops << QApplication::focusWidget()->objectName();
        if (i == 0)
            QVERIFY(sound->grab().toImage() != soundBefore);  // the sound switch shows its focus
        if (i == 1)
            QVERIFY(picture->grab().toImage() != pictureBefore);  // and so does the picture
    }
    QCOMPARE(stops, (QStringList{"SoundButton", "ZLBImage7", "ZLBImage3"}));
    // Gone again with the focus.
    rig.ui().SpinEdit1->setFocus();
    QCOMPARE(picture->grab().toImage(), pictureBefore);
    QCOMPARE(sound->grab().toImage(), soundBefore);
}

void TestMainWindow::screenReaderIsToldWhatTheControlsAre()
{
    Rig rig;
    struct Expected {
        QWidget* widget;
        QAccessible::Role role;
        const char* name;
    };
    const Expected controls[] = {
        {rig.window.get(), QAccessible::Window, "Glimmet"},
        {rig.ui().ZLBImage7, QAccessible::Button, "Ovládání"},
        {rig.ui().ZLBImage3, QAccessible::Button, "Start"},
        {rig.ui().ZLBImage1, QAccessible::Graphic, ""},
        {rig.ui().SoundButton, QAccessible::CheckBox, "Hudba"},
        {rig.ui().SpinEdit1, QAccessible::SpinBox, "Obtížnost"},
        {rig.ui().GameBox, QAccessible::Canvas, "Hrací pole"},
        {rig.ui().PreviewBox, QAccessible::Canvas, "Další kostka"},
        {rig.ui().ScoreLabel, QAccessible::StaticText, "Body: 0"},
        {MessageForm, QAccessible::AlertMessage, ""},  // no lines yet
    };
    MessageForm->setLines(QString(), QString());
    for (const Expected& c : controls) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.widget);
        QVERIFY2(iface, c.widget->objectName().toUtf8());
        QCOMPARE(iface->role(), c.role);
        QCOMPARE(iface->text(QAccessible::Name), QString::fromUtf8(c.name));
    }
    QVERIFY(QAccessible::queryAccessibleInterface(rig.ui().SoundButton)
                ->text(QAccessible::Description)
                .contains(QStringLiteral("Alt+H")));
    QVERIFY(QAccessible::queryAccessibleInterface(rig.ui().ZLBImage7)
                ->text(QAccessible::Description)
                .contains(QStringLiteral("Alt+O")));

    // Pressing the picture through assistive technology starts the key set-up.
    QAccessibleActionInterface* action =
        QAccessible::queryAccessibleInterface(rig.ui().ZLBImage7)->actionInterface();
    QVERIFY(action);
    QVERIFY(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    Typist typist(rig, {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E});
    action->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(typist.prompts.size(), 5);
    QTRY_VERIFY(!MessageForm->isVisible());
    QCOMPARE(rig.settings.KeyLeft, 0x41);
}

void TestMainWindow::screenReaderReadsCountersAndMessages()
{
    // What a screen reader reads of the message box while it is up, and of the counters. That
    // the changes reach the reader as events is shown over AT-SPI (accessibility-atspi.sh):
    // offscreen, Qt tells no one.
    Rig rig;
    QStringList read;
    {
        Typist typist(rig, {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E});
        connect(&typist.timer, &QTimer::timeout, [&] {
            if (MessageForm->isVisible() && read.size() < typist.prompts.size())
                read << accessibleName(MessageForm);
        });
        rig.window->ControlsClick();
    }
    QStringList prompts;
    for (const QString& prompt : kPrompts)
        prompts << QStringLiteral("Stiskni tlačítko pro\n") + prompt;
    QCOMPARE(read, prompts);

    rig.press(Qt::Key_Return);
    QCOMPARE(accessibleName(rig.ui().ScoreLabel), QStringLiteral("Body: 0"));
    QCOMPARE(accessibleName(rig.ui().LivesLabel), QStringLiteral("Životy: 1"));
    QCOMPARE(accessibleName(rig.ui().RoundLabel), QStringLiteral("Kolo: 0"));
    rig.window->gameHost().showCounter(Counter::Score, 120);
    QCOMPARE(accessibleName(rig.ui().ScoreLabel), QStringLiteral("Body: 120"));

    read.clear();
    rig.onDelay = [&](int) { read << accessibleName(MessageForm); };
    rig.game().EndGame();
    rig.window->close();
    // The dots between holder and score are a pause for the ear; a record without holder has none.
    QCOMPARE(read, (QStringList{QStringLiteral("Konec hry, skóre: 120\nRekord: 0"),
                                QStringLiteral("Těšilo mne,\npříště zase nashledanou")}));
    // Hidden, the box keeps its lines and its name, as the labels keep their texts.
    QCOMPARE(accessibleName(MessageForm), read.last());
}

void TestMainWindow::screenReaderHearsWhatTheFocusDoesNotShow()
{
    // The news a screen reader must speak while the keyboard focus stays where the game keeps
    // it. (That each goes out as a notification a screen reader speaks is shown with Orca over
    // AT-SPI, orca-speech.sh: offscreen, Qt tells no one.)
    Rig rig;
    QStringList heard;
    auto* announcer = rig.window->findChild<Announcer*>();
    QVERIFY(announcer);
    connect(announcer, &Announcer::announced, [&](const QString& text) { heard << text; });
    const auto take = [&] {
        const QStringList taken = heard;
        heard.clear();
        return taken;
    };

    rig.press(Qt::Key_H, Qt::AltModifier);
    rig.press(Qt::Key_H, Qt::AltModifier);
    QCOMPARE(take(), (QStringList{"Hudba vypnuta", "Hudba zapnuta"}));

    {
        Typist typist(rig, {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E});
        rig.window->ControlsClick();
    }
    QStringList setUp;
    for (const QString& prompt : kPrompts)
        setUp << QStringLiteral("Stiskni tlačítko pro ") + prompt;
    setUp << QStringLiteral("Klávesy jsou nastaveny");
    QCOMPARE(take(), setUp);

    // A game: the page the focus is on says so.
    rig.press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.ui().Game));
    QCOMPARE(accessibleName(rig.ui().Game), QStringLiteral("Hra"));
    take();
    // A landing without a clear says nothing, however many points the fast drop brought; one
    // with clears says once, as the next piece appears, all that the piece scored.
    GameEngine& game = rig.game();
    const auto landOnTheFloor = [&](std::array<int, 3> colours, int column) {
        game.ErasePiece();
        game.CurrentPiece.fill(-1);
        std::copy(colours.begin(), colours.end(), game.CurrentPiece.begin());
        game.PieceX = column;
        game.PieceY = GameEngine::Rows - 4;
        game.DrawPiece();
        rig.press(Qt::Key_C);   // the drop key, as the set-up above made it
        game.GameTimerTimer();  // one row down
        game.GameTimerTimer();  // landed
    };
    landOnTheFloor({1, 2, 0}, 4);  // turquoise, red, yellow from the top down
    QCOMPARE(game.FScore, 4);
    QCOMPARE(take(), QStringList());
    // Yellow beside the yellow on the floor, with one more: a run of three across, 30 points.
    game.cell(2, GameEngine::Rows - 1) = 0;
    landOnTheFloor({1, 2, 0}, 3);
    QCOMPARE(game.FScore, 38);
    QCOMPARE(take(), QStringList{"Plus 34, skóre 38"});
    rig.game().AddRound(1);
    QCOMPARE(take(), QStringList{"Kolo: 1"});
    // F2 asks for the next piece's colours, from the top down, and changes nothing else.
    rig.game().NextPiece.fill(-1);
    rig.game().NextPiece[0] = 2;
    rig.game().NextPiece[1] = 7;
    rig.game().NextPiece[2] = 0;
    const int x = rig.game().PieceX;
    rig.press(Qt::Key_F2);
    QCOMPARE(take(), QStringList{"Další kostka: červená, modrá, žlutá"});
    QCOMPARE(rig.game().PieceX, x);

    // The record: the score before the name dialog, the holder after it.
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        // The name dialog, once it is up (on a slow machine that takes a while).
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(window);
            auto* field = dialog && dialog->isVisible() ? dialog->findChild<QLineEdit*>() : nullptr;
            if (!field || !field->isVisible())
                continue;
            answer.stop();
            QTest::keyClicks(field, QStringLiteral("Eva"));
            QTest::keyClick(field, Qt::Key_Return);
            return;
        }
    });
    answer.start(20);
    rig.game().EndGame();
    QCOMPARE(take(), (QStringList{"Konec hry, skóre: 38", "Rekord: Eva, 38"}));
}

void TestMainWindow::gameOverLineKeepsTheScoreInSight_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("score");
    QTest::addColumn<bool>("smaller");
    QTest::newRow("20 x W, seven digits")
        << QStringLiteral("WWWWWWWWWWWWWWWWWWWW") << 1234567 << true;
    QTest::newRow("20 x W, no record yet") << QStringLiteral("WWWWWWWWWWWWWWWWWWWW") << 0 << true;
    QTest::newRow("20 x i, seven digits")
        << QStringLiteral("iiiiiiiiiiiiiiiiiiii") << 1234567 << false;
    QTest::newRow("Hráč, seven digits") << QStringLiteral("Hráč") << 1234567 << false;
}

void TestMainWindow::gameOverLineKeepsTheScoreInSight()
{
    // The widest name the record can hold does not fit the line in its own letters: the line is
    // set smaller and shows the whole name and the whole score; a line that fits is left as it is.
    QFETCH(QString, name);
    QFETCH(int, score);
    QFETCH(bool, smaller);
    Rig rig;
    rig.settings.BestName = name.toStdString();
    rig.settings.BestScore = score;
    rig.press(Qt::Key_Return);
    rig.game().EndGame();
    QCOMPARE(MessageForm->lowerLine(), QStringLiteral("Rekord: %1 ... %2").arg(name).arg(score));
    const int pixels = MessageForm->linePixels(1);
    if (smaller) {
        QVERIFY2(pixels >= 9 && pixels < 16, qPrintable(QString::number(pixels)));
        // The largest letters that fit: one pixel more would not.
        auto* line = MessageForm->findChild<TLabel3D*>(QStringLiteral("Label2"));
        QVERIFY(line);
        QVERIFY(QFontMetrics(GameFont(pixels, true)).horizontalAdvance(line->text()) + 1 <=
                line->width());
        QVERIFY(QFontMetrics(GameFont(pixels + 1, true)).horizontalAdvance(line->text()) + 1 >
                line->width());
    } else {
        QCOMPARE(pixels, 16);
    }
    QCOMPARE(MessageForm->linePixels(0), 16);  // "Konec hry, skóre: 0"
    // A line even the smallest letters cannot hold is the engine's to shorten.
    QVERIFY(!MessageForm->lineFits(QString(60, QLatin1Char('W'))));
}

void TestMainWindow::recordNameIsKeptAsTheFileKeepsIt()
{
    Rig rig;
    // Windows-1250 has no "ø" and no "李".
    QCOMPARE(rig.window->gameHost().storedName("Bjørn 李"), std::string("Bj?rn ?"));
    QCOMPARE(rig.window->gameHost().storedName("Žluťoučký kůň"), std::string("Žluťoučký kůň"));
}

void TestMainWindow::timerRestartsOnlyOnRealChanges()
{
    Rig rig;
    PeriodicTimer& timer = rig.window->timer();
    timer.setInterval(900);
    timer.setEnabled(true);
    QTest::qWait(300);
    // Enabling a running timer and giving it its own interval keep the period going...
    timer.setEnabled(true);
    timer.setInterval(900);
    QVERIFY2(timer.remainingTime() <= 700, qPrintable(QString::number(timer.remainingTime())));
    // ...a different interval starts a new one.
    timer.setInterval(800);
    QVERIFY(timer.remainingTime() > 700);
    QVERIFY(timer.isEnabled());
    timer.setEnabled(false);
    QVERIFY(!timer.isEnabled());
    timer.setEnabled(true);
    QVERIFY(timer.remainingTime() > 700);
    QCOMPARE(timer.interval(), 800);
}

void TestMainWindow::closingSavesAndKeepsARecordSetDuringTheFarewell()
{
    Rig rig;
    QString upper, lower;
    rig.onDelay = [&](int) {
        upper = MessageForm->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        lower = MessageForm->findChild<QLabel*>(QStringLiteral("Label2"))->text();
        QVERIFY(MessageForm->isVisible());
        rig.settings.BestScore = 1230;  // a game went on during the farewell
    };
    rig.window->close();
    QCOMPARE(upper, QStringLiteral("Těšilo mne,"));
    QCOMPARE(lower, QStringLiteral("příště zase nashledanou"));
    QCOMPARE(rig.delays, std::vector<int>{2000});
    QVERIFY(!MessageForm->isVisible());
    QCOMPARE(rig.saved.size(), size_t(2));
    QCOMPARE(rig.saved.front().BestScore, 0);
    QCOMPARE(rig.saved.back().BestScore, 1230);
}

void TestMainWindow::closingWritesWhatWasWrittenBefore()
{
    // The record went to the file at the name dialog; the file may be gone or replaced since:
    // the close writes it again all the same, and the save after the farewell, with nothing
    // changed since, does not.
    Rig rig;
    const QStringList startUp = rig.errors;  // the pictures this test runs without
    rig.settings.BestScore = 1230;
    rig.window->saveSettingsNow(TMainForm::SaveReason::NewRecord);
    QCOMPARE(rig.saved.size(), size_t(1));
    rig.window->close();
    QCOMPARE(rig.saved.size(), size_t(2));
    QCOMPARE(rig.saved.back().BestScore, 1230);
    QCOMPARE(rig.errors, startUp);
}

void TestMainWindow::recordThatCannotBeSavedIsToldOnceAndSavedAtClose()
{
    // A full disk at the name dialog: the player hears of it once, and the record is written
    // when the close finds room again.
    Rig rig;
    const QStringList startUp = rig.errors;  // the pictures this test runs without
    rig.saveFails = true;
    rig.settings.BestScore = 1230;
    rig.window->saveSettingsNow(TMainForm::SaveReason::NewRecord);
    QCOMPARE(rig.errors.mid(startUp.size()),
             QStringList{"Rekord se nepodařilo uložit do souboru /games/Glimmet.ini. Hra to zkusí "
                         "znovu, až se bude zavírat."});
    // Another record, still no room: not said again.
    rig.settings.BestScore = 1400;
    rig.window->saveSettingsNow(TMainForm::SaveReason::NewRecord);
    QCOMPARE(rig.errors.size(), startUp.size() + 1);
    rig.saveFails = false;
    rig.window->close();
    QCOMPARE(rig.saved.size(), size_t(3));
    QCOMPARE(rig.saved.back().BestScore, 1400);
    QCOMPARE(rig.errors.size(), startUp.size() + 1);
}

void TestMainWindow::errorBoxEndsSentencesWithAFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends in a letter") << "Cannot open file Intro-p.zcb"
                                      << "Cannot open file Intro-p.zcb.";
    QTest::newRow("ends in a digit") << "I/O error 5"
                                     << "I/O error 5.";
    QTest::newRow("ends in a Czech letter") << "Chyba souboru č"
                                            << "Chyba souboru č.";
    QTest::newRow("has its stop") << "Stream read error."
                                  << "Stream read error.";
    QTest::newRow("ends in a sign") << "What?"
                                    << "What?";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMainWindow::errorBoxEndsSentencesWithAFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(errorBoxText(message), shown);
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
