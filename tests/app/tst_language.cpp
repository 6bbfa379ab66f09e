// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The game in the desktop's language, as the program starts it: the translators installed from
// the run folder for the language of the environment (run by CTest with LANGUAGE, LC_ALL and LANG
// set several ways; GLIMMET_EXPECTED_LANGUAGE says which language that must give). Every text of
// the window, the message box, the name dialog and the rules window is checked against its Czech
// and English versions, and every one must fit its fixed control in the game's fonts: a
// translation that is too long for its box fails here. The rules file of the language, with
// Manual.rtf standing in for a missing translation, and the language read from the desktop's
// list are checked in every run.
#include "app/EngineTexts.h"
#include "app/Main.h"
#include "tests/support/WindowRig.h"
#include "ui/GameLanguage.h"
#include "ui/InputStr.h"
#include "ui/Label3D.h"
#include "ui/Message.h"
#include "ui/Pravidla.h"
#include "ui_Main.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

Language expectedLanguage()
{
    return qEnvironmentVariable("GLIMMET_EXPECTED_LANGUAGE") == QLatin1String("en")
               ? Language::English
               : Language::Czech;
}

bool english()
{
    return expectedLanguage() == Language::English;
}

// The text as drawn: a single '&' marks the accelerator and takes no room.
QString shown(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    return text;
}

// The test's folder has no pictures: the errors of their loading are collected, not shown.
using Rig = WindowRig;

// How wide a control's text may be, and how wide it is, in the control's own font.
struct Room {
    int needed = 0;
    int available = 0;
};

Room roomFor(QWidget* widget)
{
    QStyle* style = widget->style();
    const QFontMetrics metrics(widget->font());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // The shadowed label's copy lies one pixel right of the letters.
        const int shadow = qobject_cast<TLabel3D*>(widget) ? 1 : 0;
        return {metrics.horizontalAdvance(shown(label->text())) + shadow,
                label->contentsRect().width()};
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        // The caption sits on the frame and must end inside it.
        return {label.right() + 1, box->contentsRect().right() + 1};
    }
    if (qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget)) {
        auto* button = static_cast<QAbstractButton*>(widget);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const auto element = qobject_cast<QRadioButton*>(widget) ? QStyle::SE_RadioButtonContents
                                                                 : QStyle::SE_CheckBoxContents;
        return {metrics.horizontalAdvance(shown(button->text())),
                style->subElementRect(element, &option, button).width()};
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return {icon + metrics.horizontalAdvance(shown(button->text())),
                style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width()};
    }
    return {};
}

bool hasText(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return !label->text().isEmpty();
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return !box->title().isEmpty();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return !button->text().isEmpty() && !qobject_cast<QToolButton*>(widget);
    return false;
}

QString writeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("{\\rtf1 x}") != 9)
        return {};
    return path;
}

}  // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void languageFromTheDesktopsList_data();
    void languageFromTheDesktopsList();
    void theEnvironmentGivesTheLanguage();
    void windowTexts_data();
    void windowTexts();
    void messageBoxTexts();
    void nameDialogTexts();
    void engineMessages_data();
    void engineMessages();
    void rulesWindowTexts();
    void keySetUpPictureOfTheLanguage();
    void keyboardCommandsKeepTheirLetters();
    void everyTextFitsItsControl();
    void settingsHeadingIsCentredInItsBar();
    void rulesFileOfTheLanguage_data();
    void rulesFileOfTheLanguage();

private:
    Language installed = Language::Czech;
};

void TestLanguage::initTestCase()
{
    if (!MessageForm)
        MessageForm = new TMessageForm;
    // As the program does on start: its translation lies in the run folder.
    installed =
        GameLanguage::install(*qApp, GameLanguage::fromSystem(), QStringLiteral(GLIMMET_RUN_DIR));
}

void TestLanguage::languageFromTheDesktopsList_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<bool>("english");
    QTest::newRow("English") << QStringList{"en", "en-Latn-US", "en-US"} << true;
    QTest::newRow("British") << QStringList{"en-GB", "en-Latn-GB"} << true;
    QTest::newRow("Czech") << QStringList{"cs-CZ", "cs-Latn-CZ", "cs"} << false;
    QTest::newRow("C") << QStringList{"C"} << false;
    QTest::newRow("POSIX") << QStringList{"POSIX"} << false;
    QTest::newRow("nothing") << QStringList{} << false;
    QTest::newRow("German") << QStringList{"de-DE", "de"} << false;
    QTest::newRow("German, then English") << QStringList{"de", "de-DE", "en", "en-US"} << true;
    QTest::newRow("German, Czech, English") << QStringList{"de", "cs", "en"} << false;
    QTest::newRow("Czech before English") << QStringList{"cs", "en"} << false;
    QTest::newRow("English before Czech") << QStringList{"en-US", "cs-CZ"} << true;
}

void TestLanguage::languageFromTheDesktopsList()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(bool, english);
    QCOMPARE(GameLanguage::fromUiLanguages(uiLanguages),
             english ? Language::English : Language::Czech);
}

void TestLanguage::theEnvironmentGivesTheLanguage()
{
    QCOMPARE(GameLanguage::fromSystem(), expectedLanguage());
    // English only when its translation was found in the run folder.
    QCOMPARE(installed, expectedLanguage());
    QCOMPARE(GameLanguage::current(), expectedLanguage());
    // Qt's own texts (the text fields' menus) follow: Czech where Qt's Czech is installed.
    const QString undo = QCoreApplication::translate("QLineEdit", "&Undo");
    if (english())
        QCOMPARE(undo, u"&Undo"_s);
    else if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_cs.qm"_s))
        QCOMPARE(undo, u"&Zpět"_s);
}

void TestLanguage::windowTexts_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("czech");
    QTest::addColumn<QString>("english");
    const auto row = [](const char* widget, const char* property, const char* czech,
                        const char* english) {
        QTest::newRow((QByteArray(widget) + ' ' + property).constData())
            << QString::fromLatin1(widget) << QByteArray(property) << QString::fromUtf8(czech)
            << QString::fromUtf8(english);
    };
    row("TMainForm", "windowTitle", "Glimmet", "Glimmet");
    row("ZLBImage7", "toolTip", "Ovládání", "Controls");
    row("ZLBImage3", "toolTip", "Start", "Start");
    row("Label3D2", "text", "Nastavení parametrů hry", "Game settings");
    row("RadioGroup1", "title", " Počet &sloupců ", " Number of &columns ");
    row("RadioGroup2", "title", " Počet &barev ", " Number of colou&rs ");
    row("RadioGroup1Item1", "text", "10", "10");
    row("RadioButton1", "text", "&Glimmet", "&Glimmet");
    row("RadioButton2", "text", "G&limmet II", "G&limmet II");
    row("CheckBox1", "text", "&Rozšířené kostky", "&Extended pieces");
    row("Label1", "text", "Ob&tížnost", "&Difficulty");
    row("SoundButton", "toolTip", "Hudba", "Music");
    row("Label3D1", "text", "Body:", "Score:");
    row("Label3D4", "text", "Životy:", "Lives:");
    row("Label3D3", "text", "Kolo:", "Stage:");
    row("PauseBtn", "text", "Pausa", "Pause");
    row("EndBtn", "text", "Konec hry", "End game");
}

void TestLanguage::windowTexts()
{
    QFETCH(QString, widget);
    QFETCH(QByteArray, property);
    QFETCH(QString, czech);
    QFETCH(QString, english);
    Rig rig;
    QObject* control = widget == QLatin1String("TMainForm")
                           ? static_cast<QObject*>(rig.window.get())
                           : rig.window->findChild<QObject*>(widget);
    QVERIFY(control);
    QCOMPARE(control->property(property.constData()).toString(), ::english() ? english : czech);
}

void TestLanguage::messageBoxTexts()
{
    Rig rig;
    QList<QStringList> seen;
    const auto lines = [] {
        return QStringList{MessageForm->upperLine(), MessageForm->lowerLine()};
    };

    // The key set-up: one prompt per key, a key typed at each.
    QTimer typist;
    connect(&typist, &QTimer::timeout, [&] {
        if (!MessageForm->isVisible())
            return;
        seen << lines();
        rig.press(Qt::Key_A);
    });
    typist.start(10);
    rig.window->ControlsClick();
    typist.stop();

    // A game that ends below the record, then the farewell.
    rig.settings.BestScore = 4560;
    rig.settings.BestName = "Eva";
    rig.onDelay = [&](int) { seen << lines(); };
    rig.press(Qt::Key_Return);
    QVERIFY(rig.ui().Notebook1->currentIndex() == 1);
    rig.window->game().EndGame();
    rig.window->close();

    const QList<QStringList> czech = {
        {"Stiskni tlačítko pro", "posun vlevo"},    {"Stiskni tlačítko pro", "posun vpravo"},
        {"Stiskni tlačítko pro", "posun dolů"},     {"Stiskni tlačítko pro", "rotaci objektu"},
        {"Stiskni tlačítko pro", "rotaci barev"},   {"Konec hry, skóre: 0", "Rekord: Eva ... 4560"},
        {"Těšilo mne,", "příště zase nashledanou"},
    };
    const QList<QStringList> english = {
        {"Press the key for", "moving left"},
        {"Press the key for", "moving right"},
        {"Press the key for", "moving down"},
        {"Press the key for", "turning the piece"},
        {"Press the key for", "cycling the colours"},
        {"Game over, score: 0", "Record: Eva ... 4560"},
        {"It was a pleasure,", "see you again next time"},
    };
    QCOMPARE(seen, ::english() ? english : czech);
}

void TestLanguage::nameDialogTexts()
{
    // A score above the record asks for the holder's name.
    Rig rig;
    rig.settings.BestScore = -1;
    QString caption, prompt;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        if (!InputStrDlg || !InputStrDlg->isVisible())
            return;
        caption = InputStrDlg->windowTitle();
        prompt = InputStrDlg->prompt()->text();
        InputStrDlg->edit()->setText(QStringLiteral("Eva"));
        InputStrDlg->accept();
    });
    answer.start(10);
    rig.press(Qt::Key_Return);
    rig.window->game().EndGame();
    answer.stop();
    QCOMPARE(rig.settings.BestName, std::string("Eva"));
    QCOMPARE(caption, ::english() ? u"High score!"_s : u"Nejlepší skóre!"_s);
    QCOMPARE(prompt, ::english() ? u"Enter your name"_s : u"Zadej své jméno"_s);
}

void TestLanguage::engineMessages_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("czech");
    QTest::addColumn<QString>("english");

    QTest::newRow("game over") << int(MessageId::GameOver) << QStringList{"1230"}
                               << u"Konec hry, skóre: 1230"_s << u"Game over, score: 1230"_s;
    QTest::newRow("record") << int(MessageId::Record) << QStringList{"Eva", "4560"}
                            << u"Rekord: Eva ... 4560"_s << u"Record: Eva ... 4560"_s;
    QTest::newRow("no record yet") << int(MessageId::Record) << QStringList{"", "0"}
                                   << u"Rekord:  ... 0"_s << u"Record:  ... 0"_s;
    QTest::newRow("record, name shortened")
        << int(MessageId::RecordShortened) << QStringList{u"Žluťoučký"_s, "1234567"}
        << u"Rekord: Žluťoučký… ... 1234567"_s << u"Record: Žluťoučký… ... 1234567"_s;
    // A name is shown as typed, per cent signs and all.
    QTest::newRow("a name with %2 in it")
        << int(MessageId::Record) << QStringList{"Eva %2", "77"} << u"Rekord: Eva %2 ... 77"_s
        << u"Record: Eva %2 ... 77"_s;
    QTest::newRow("name dialog caption") << int(MessageId::NewRecordTitle) << QStringList{}
                                         << u"Nejlepší skóre!"_s << u"High score!"_s;
    QTest::newRow("name dialog prompt") << int(MessageId::EnterName) << QStringList{}
                                        << u"Zadej své jméno"_s << u"Enter your name"_s;
}

void TestLanguage::engineMessages()
{
    // What the engine says, by id, in the game's language; in Czech as the engine itself has it.
    QFETCH(int, id);
    QFETCH(QStringList, arguments);
    QFETCH(QString, czech);
    QFETCH(QString, english);

    Message message{MessageId(id), {}};
    for (const QString& argument : arguments)
        message.arguments.push_back(argument.toStdString());
    QCOMPARE(QString::fromStdString(czechText(message)), czech);
    QCOMPARE(engineText(message), ::english() ? english : czech);
}

void TestLanguage::rulesWindowTexts()
{
    TRulesForm form;
    QCOMPARE(form.windowTitle(), ::english() ? u"Game rules"_s : u"Pravidla hry"_s);
    auto* ok = form.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), u"O&K"_s);
    // The rules laid out in the run folder, in the language.
    form.loadFile(
        GameLanguage::rulesFile(QStringLiteral(GLIMMET_RUN_DIR), GameLanguage::current()));
    const QString text = form.findChild<QTextEdit*>(QStringLiteral("RichEdit1"))->toPlainText();
    const QString title = ::english() ? u"Rules of Glimmet"_s : u"Pravidla hry Glimmet"_s;
    QVERIFY2(text.startsWith(title), qPrintable(text.left(40)));
    QVERIFY(text.contains(::english() ? u"exact multiple of 10,000 points"_s
                                      : u"přesně násobku 10 000 bodů"_s));
}

void TestLanguage::keySetUpPictureOfTheLanguage()
{
    // The key set-up picture carries its caption in its pixels: the run folder has one for each
    // language, and the Czech one stays the picture the game always had.
    const QString run = QStringLiteral(GLIMMET_RUN_DIR);
    QVERIFY(QFile::exists(run + u"/Controls.en.zcb"_s));
    QCOMPARE(GameLanguage::fileFor(run + u"/Controls.zcb"_s, GameLanguage::current()),
             run + (::english() ? u"/Controls.en.zcb"_s : u"/Controls.zcb"_s));
}

void TestLanguage::keyboardCommandsKeepTheirLetters()
{
    // Alt+H and Alt+O are the settings page's own commands in every language: a control whose
    // mnemonic took one of the letters would get the key first.
    Rig rig;
    const bool soundBefore = rig.settings.SoundOn;
    rig.press(Qt::Key_H, Qt::AltModifier);
    QCOMPARE(rig.settings.SoundOn, !soundBefore);

    int prompts = 0;
    QTimer typist;
    connect(&typist, &QTimer::timeout, [&] {
        if (!MessageForm->isVisible())
            return;
        ++prompts;
        rig.press(Qt::Key_A);
    });
    typist.start(10);
    rig.press(Qt::Key_O, Qt::AltModifier);
    typist.stop();
    QCOMPARE(prompts, 5);
}

void TestLanguage::everyTextFitsItsControl()
{
    QStringList overflows;
    const auto check = [&](QWidget* widget, const QString& where) {
        const Room room = roomFor(widget);
        if (room.needed > room.available)
            overflows << QStringLiteral("%1 %2: %3 px in %4 px")
                             .arg(where, widget->objectName())
                             .arg(room.needed)
                             .arg(room.available);
    };

    // Both pages of the main window.
    Rig rig;
    int checked = 0;
    for (QWidget* widget : rig.window->findChildren<QWidget*>()) {
        if (!hasText(widget))
            continue;
        check(widget, QStringLiteral("main window"));
        ++checked;
    }
    QVERIFY(checked >= 14);

    // Every line of the message box, with a seven-digit score on the game-over line.
    for (const QString& line : {QCoreApplication::translate("TMainForm", "Stiskni tlačítko pro"),
                                QCoreApplication::translate("TMainForm", "posun vlevo"),
                                QCoreApplication::translate("TMainForm", "posun vpravo"),
                                QCoreApplication::translate("TMainForm", "posun dolů"),
                                QCoreApplication::translate("TMainForm", "rotaci objektu"),
                                QCoreApplication::translate("TMainForm", "rotaci barev"),
                                QCoreApplication::translate("TMainForm", "Těšilo mne,"),
                                QCoreApplication::translate("TMainForm", "příště zase nashledanou"),
                                engineText({MessageId::GameOver, {"1234567"}})}) {
        if (!MessageForm->lineFits(line))
            overflows << QStringLiteral("message box line: %1").arg(line);
    }

    // The name dialog's prompt, as the end of a game sets it.
    TInputStrDlg dialog;
    dialog.prompt()->setText(engineText({MessageId::EnterName, {}}));
    check(dialog.prompt(), QStringLiteral("name dialog"));

    // The rules window's button.
    TRulesForm rules;
    check(rules.findChild<QPushButton*>(QStringLiteral("BitBtn1")), QStringLiteral("rules window"));

    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(QLatin1String("; "))));
}

void TestLanguage::settingsHeadingIsCentredInItsBar()
{
    // The heading's box was laid out for the Czech heading, which nearly fills it and is drawn
    // from its left edge as it always was; the shorter English one is centred on the yellow bar
    // (drawn from its box's left it would sit about 43 pixels left of the middle).
    Rig rig;
    QFrame* bar = rig.ui().Panel3;
    const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inside = bar->contentsRect();
    const QRgb yellow = image.pixel(inside.topLeft());
    int first = image.width(), last = -1;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (image.pixel(x, y) != yellow) {
                first = qMin(first, x);
                last = qMax(last, x);
            }
    QVERIFY2(last >= first, "the heading draws nothing");
    const QString described = QStringLiteral("\"%1\" drawn from %2 to %3")
                                  .arg(rig.ui().Label3D2->text())
                                  .arg(first)
                                  .arg(last);
    if (!::english()) {
        QCOMPARE(rig.ui().Label3D2->geometry(), QRect(160, 4, 196, 20));
        QVERIFY2(first <= 160 + 1, qPrintable(described));
        return;
    }
    // The ink's middle, less the half pixel the shadow adds at the right, against the bar's.
    const double ink = (first + last) / 2.0 - 0.5;
    const double middle = (inside.left() + inside.right()) / 2.0;
    QVERIFY2(qAbs(ink - middle) <= 1.0,
             qPrintable(QStringLiteral("%1: its middle %2 is %3 pixels from the bar's %4")
                            .arg(described)
                            .arg(ink)
                            .arg(ink - middle)
                            .arg(middle)));
}

void TestLanguage::rulesFileOfTheLanguage_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("czechThere");
    QTest::addColumn<bool>("englishThere");
    QTest::addColumn<QString>("expected");
    QTest::newRow("English") << true << true << true << "Manual.en.rtf";
    QTest::newRow("English missing") << true << true << false << "Manual.rtf";
    QTest::newRow("Czech") << false << true << true << "Manual.rtf";
    // Nothing there: the Czech name, which the rules window reports as missing.
    QTest::newRow("none") << true << false << false << "Manual.rtf";
}

void TestLanguage::rulesFileOfTheLanguage()
{
    QFETCH(bool, english);
    QFETCH(bool, czechThere);
    QFETCH(bool, englishThere);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    if (czechThere)
        QVERIFY(!writeFile(dir.filePath(u"Manual.rtf"_s)).isEmpty());
    if (englishThere)
        QVERIFY(!writeFile(dir.filePath(u"Manual.en.rtf"_s)).isEmpty());
    const Language language = english ? Language::English : Language::Czech;
    QCOMPARE(GameLanguage::rulesFile(dir.path(), language), dir.filePath(expected));
    // A picture by its bare name, in the current folder, the same way.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString picture = GameLanguage::fileFor(u"Manual.rtf"_s, language);
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(picture, expected);
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
