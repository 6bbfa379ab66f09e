// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The rules window: it shows RTF and, failing that, plain Windows-1250 text in its bold blue
// default; a missing rules file is reported with its full path before any window appears; the
// text fills the window and the OK button keeps to the bottom right whatever the window's size.
// The shipped rules never let a line break inside a number, and the score they state in either
// language is the engine's.

#include "core/GlimmetError.h"
#include "game/GameEngine.h"
#include "ui/Pravidla.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QTextEdit* textView(TRulesForm& form)
{
    return form.findChild<QTextEdit*>(QStringLiteral("RichEdit1"));
}

QPushButton* okButton(TRulesForm& form)
{
    return form.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
}

// A number with its groups of three digits joined the language's way.
QString grouped(int number, const QString& separator)
{
    QString digits = QString::number(number);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, separator);
    return digits;
}

QRect geometryIn(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// The look of the first character of a word in the text view.
QTextCharFormat formatOf(QTextEdit* view, const QString& word)
{
    QTextCursor cursor = view->document()->find(word);
    cursor.setPosition(cursor.selectionStart() + 1);
    return cursor.charFormat();
}

}  // namespace

class TestRulesForm : public QObject {
    Q_OBJECT

private slots:
    void loadsRtf();
    void plainTextFallback();
    void missingFile();
    void showRulesWithoutFile();
    void showRulesShowsTheManual();
    void okButtonCloses();
    void arrowsMoveACaretThroughTheRules();
    void manualKeepsNumbersWhole_data();
    void manualKeepsNumbersWhole();
    void manualStatesTheEnginesScore_data();
    void manualStatesTheEnginesScore();
    void layoutFollowsSize_data();
    void layoutFollowsSize();
};

void TestRulesForm::arrowsMoveACaretThroughTheRules()
{
    // The text cannot be changed, but Down and Up move a caret from line to line (which a screen
    // reader follows, reading each line), and the keys change nothing.
    QTemporaryDir dir;
    const QString path =
        writeFile(dir, u"rules.rtf"_s, R"({\rtf1\ansi Prvn\'ed\par Druh\'fd\par T\'f8et\'ed\par})");
    TRulesForm form;
    form.loadFile(path);
    form.show();
    QTextEdit* text = textView(form);
    text->setFocus();
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->textCursor().blockNumber(), 0);
    QTest::keyClick(text, Qt::Key_Down);
    QCOMPARE(text->textCursor().blockNumber(), 1);
    QCOMPARE(text->textCursor().block().text(), u"Druhý"_s);
    QTest::keyClick(text, Qt::Key_Down);
    QTest::keyClick(text, Qt::Key_Up);
    QCOMPARE(text->textCursor().blockNumber(), 1);
    QTest::keyClicks(text, u"x"_s);
    QTest::keyClick(text, Qt::Key_Delete);
    QCOMPARE(text->toPlainText(), u"První\nDruhý\nTřetí"_s);
}

void TestRulesForm::loadsRtf()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, u"rules.rtf"_s,
                                   R"({\rtf1\ansicpg1250{\colortbl;\red255\green0\blue0;})"
                                   R"(Hra {\cf1\b0 \'e8erven\'e1} modr\'e1\par})");
    TRulesForm form;
    form.loadFile(path);
    QCOMPARE(textView(form)->toPlainText(), u"Hra červená modrá"_s);

    // Text the file leaves unformatted takes the window's default: bold, blue, 16 pixels.
    const QTextCharFormat plain = formatOf(textView(form), u"modrá"_s);
    const QFont plainFont = plain.font().resolve(textView(form)->document()->defaultFont());
    QCOMPARE(plain.foreground().color(), QColor(0, 0, 255));
    QVERIFY(plainFont.bold());
    QCOMPARE(plainFont.pixelSize(), 16);
    QCOMPARE(plainFont.families().value(0), u"Liberation Sans"_s);

    const QTextCharFormat red = formatOf(textView(form), u"červená"_s);
    QCOMPARE(red.foreground().color(), QColor(255, 0, 0));
    QVERIFY(!red.font().resolve(textView(form)->document()->defaultFont()).bold());
}

void TestRulesForm::plainTextFallback()
{
    QTemporaryDir dir;
    const QString path =
        writeFile(dir, u"Manual.rtf"_s, "Pravidla hry\r\nK\xf9\xf2 \xe8\x65rn\xfd {\\b}\r\n");
    TRulesForm form;
    form.loadFile(path);
    QCOMPARE(textView(form)->toPlainText(), u"Pravidla hry\nKůň černý {\\b}\n"_s);

    const QTextCharFormat format = formatOf(textView(form), u"Kůň"_s);
    QCOMPARE(format.foreground().color(), QColor(0, 0, 255));
    QVERIFY(format.font().resolve(textView(form)->document()->defaultFont()).bold());
}

void TestRulesForm::missingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Manual.rtf"_s);
    TRulesForm form;
    try {
        form.loadFile(path);
        QFAIL("a missing file was loaded");
    } catch (const GlimmetError& error) {
        QCOMPARE(QString::fromStdString(error.what()), u"Cannot open file "_s + path);
    }
}

void TestRulesForm::showRulesWithoutFile()
{
    const QString path = QCoreApplication::applicationDirPath() + u"/Manual.rtf"_s;
    QVERIFY2(!QFile::exists(path), "the test folder holds no rules file");

    QWidget parent;
    bool shown = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget()) {
            shown = true;
            QApplication::activeModalWidget()->close();
        }
    });
    watch.start(0);
    try {
        ShowRules(&parent);
        QFAIL("ShowRules returned without its file");
    } catch (const GlimmetError& error) {
        QCOMPARE(QString::fromStdString(error.what()), u"Cannot open file "_s + path);
    }
    QVERIFY(!shown);
    QVERIFY(parent.findChildren<TRulesForm*>().isEmpty());
}

void TestRulesForm::showRulesShowsTheManual()
{
    const QString path = QCoreApplication::applicationDirPath() + u"/Manual.rtf"_s;
    QFile::remove(path);
    QVERIFY(QFile::copy(QStringLiteral(MANUAL_RTF), path));
    const auto cleanup = qScopeGuard([&] { QFile::remove(path); });

    QWidget parent;
    QString caption, text;
    QRect outer, area;
    bool closedByEscape = true;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TRulesForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        watch.stop();
        caption = form->windowTitle();
        outer = form->frameGeometry();
        area = form->screen()->availableGeometry();
        text = textView(*form)->toPlainText();
        // Escape leaves the rules up; Enter where the focus is presses the default button.
        QWidget* focus = form->focusWidget();
        QTest::keyClick(focus ? focus : form, Qt::Key_Escape);
        QApplication::processEvents();
        closedByEscape = !form->isVisible();
        QTest::keyClick(focus ? focus : form, Qt::Key_Return);
    });
    watch.start(10);
    ShowRules(&parent);

    QCOMPARE(caption, u"Pravidla hry"_s);
    // 572 x 385 with the frame the platform reports (2 pixels all round offscreen), and the
    // whole window in the middle of the screen.
    QVERIFY(outer.size() != QSize(0, 0));
    QCOMPARE(outer.size(), QSize(572, 385));
    QCOMPARE(outer.topLeft(),
             area.topLeft() + QPoint((area.width() - 572) / 2, (area.height() - 385) / 2));
    QVERIFY(!closedByEscape);
    QVERIFY(text.startsWith(u"Pravidla hry Glimmet"_s));
    // Destroyed after its one showing.
    QVERIFY(parent.findChildren<TRulesForm*>().isEmpty());
}

void TestRulesForm::okButtonCloses()
{
    TRulesForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(okButton(form)->text(), u"O&K"_s);
    QTest::mouseClick(okButton(form), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

void TestRulesForm::manualKeepsNumbersWhole_data()
{
    // A group of three digits after a space is a number the window may break across two lines.
    // Czech joins the groups with a no-break space; English writes a comma and no space at all.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("broken");  // a number split where a line may end
    QTest::addColumn<QString>("whole");   // a number the text carries, written the language's way
    QTest::newRow("Czech") << QStringLiteral(MANUAL_RTF) << u"\\d \\d{3}(?!\\d)"_s
                           << u"z 9\u00a0998 rovnou na 10\u00a0008"_s;
    QTest::newRow("English") << QStringLiteral(MANUAL_EN_RTF)
                             << u"\\d[ \u00a0\u2009\u202f]\\d{3}(?!\\d)"_s
                             << u"from 9,998 straight to 10,008"_s;
}

void TestRulesForm::manualKeepsNumbersWhole()
{
    QFETCH(QString, path);
    QFETCH(QString, broken);
    QFETCH(QString, whole);
    TRulesForm form;
    form.loadFile(path);
    // The raw text keeps the no-break spaces that the plain text turns into spaces.
    const QString text = textView(form)->document()->toRawText();
    QVERIFY2(text.contains(whole), qPrintable(whole));
    const QRegularExpression pattern(broken);
    QVERIFY(pattern.isValid());
    const QRegularExpressionMatch split = pattern.match(text);
    QVERIFY2(!split.hasMatch(),
             qPrintable(u"a number split at a space: \""_s +
                        text.mid(qMax(0, int(split.capturedStart()) - 20), 40) + u'"'));
}

void TestRulesForm::manualStatesTheEnginesScore_data()
{
    // What the rules say a player scores, sentence by sentence as the rules window shows them,
    // with the engine's figures put in: a change of the scoring without the rules fails here.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("sentences");
    using E = GameEngine;
    const int justBelow = E::SpeedUpEvery - E::FastDropPoints;  // the rules' jump past a step
    const QString cs = u" "_s;
    QTest::newRow("Czech")
        << QStringLiteral(MANUAL_RTF)
        << QStringList{
               u"Každé políčko, které zmizí: %1 bodů."_s.arg(E::PointsPerCell),
               u"Rychlý pád: %1 body za každý řádek"_s.arg(E::FastDropPoints),
               u"a další %1 body při dopadu."_s.arg(E::FastDropPoints),
               u"Vyprázdněné hrací pole: 2 × %1 bodů."_s.arg(E::WellEmptiedBonus),
               u"přinese prémii %1 bodů dvakrát."_s.arg(E::WellEmptiedBonus),
               u"přesně násobku %1 bodů (%1, %2, %3…), hra se zrychlí"_s.arg(
                   grouped(E::SpeedUpEvery, cs), grouped(2 * E::SpeedUpEvery, cs),
                   grouped(3 * E::SpeedUpEvery, cs)),
               u"nejvýše na stupeň %1."_s.arg(E::MostDifficulty),
               u"přesně násobku %1 bodů, přibude jedna barva"_s.arg(grouped(E::ColourUpEvery, cs)),
               u"nejvýše do %1 barev"_s.arg(E::MostColours),
               u"z %1 rovnou na %2"_s.arg(grouped(justBelow, cs),
                                          grouped(justBelow + E::PointsPerCell, cs)),
           };
    const QString en = u","_s;
    QTest::newRow("English")
        << QStringLiteral(MANUAL_EN_RTF)
        << QStringList{
               u"Each cell that vanishes: %1 points."_s.arg(E::PointsPerCell),
               u"Fast drop: %1 points for each row"_s.arg(E::FastDropPoints),
               u"and another %1 points when it lands."_s.arg(E::FastDropPoints),
               u"An emptied playing field: 2 × %1 points."_s.arg(E::WellEmptiedBonus),
               u"earns the %1-point bonus twice."_s.arg(E::WellEmptiedBonus),
               u"exact multiple of %1 points (%1, %2, %3…), the game speeds up"_s.arg(
                   grouped(E::SpeedUpEvery, en), grouped(2 * E::SpeedUpEvery, en),
                   grouped(3 * E::SpeedUpEvery, en)),
               u"up to level %1."_s.arg(E::MostDifficulty),
               u"exact multiple of %1 points, one colour is added"_s.arg(
                   grouped(E::ColourUpEvery, en)),
               u"up to %1 colours"_s.arg(E::MostColours),
               u"from %1 straight to %2"_s.arg(grouped(justBelow, en),
                                               grouped(justBelow + E::PointsPerCell, en)),
           };
}

void TestRulesForm::manualStatesTheEnginesScore()
{
    QFETCH(QString, path);
    QFETCH(QStringList, sentences);
    TRulesForm form;
    form.loadFile(path);
    // One space for every run of white space, no-break spaces and line and paragraph ends among
    // it (that numbers are kept whole is manualKeepsNumbersWhole's).
    QString text = textView(form)->document()->toRawText();
    text.replace(QRegularExpression(u"[ \t\n\u00a0\u2028\u2029]+"_s), u" "_s);
    for (const QString& sentence : sentences)
        QVERIFY2(text.contains(sentence), qPrintable(u"the rules do not say: "_s + sentence));
}

void TestRulesForm::layoutFollowsSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("as designed") << QSize(572, 385);
    QTest::newRow("larger") << QSize(900, 700);
    QTest::newRow("smaller") << QSize(400, 220);
}

void TestRulesForm::layoutFollowsSize()
{
    QFETCH(QSize, size);
    TRulesForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(size);
    QTRY_COMPARE(form.size(), size);

    const int w = size.width(), h = size.height();
    // The 33-pixel strip with its 1-pixel frame, the 89-pixel panel at its right, the button at
    // 12, 2 within that panel.
    QCOMPARE(geometryIn(okButton(form), &form), QRect(w - 1 - 89 + 12, h - 33 + 1 + 2, 61, 27));
    // The text fills the rest inside the panel's 1-pixel frame and 5-pixel border.
    QCOMPARE(geometryIn(textView(form), &form), QRect(6, 6, w - 12, h - 33 - 12));
}

QTEST_MAIN(TestRulesForm)
#include "tst_rules_form.moc"
