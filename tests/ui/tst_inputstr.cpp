// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The name dialog, driven as the player drives it: keys go to the dialog's window while its
// modal loop runs, through the focus, so the key preview is what decides. Guards: Escape gives
// the empty text even with text in the field, Enter (either Enter key, also with the focus on
// the hidden button) gives the field's text unchanged, the password prefix, the layout with no
// close box, and the dialog being gone after the call.

#include "ui/InputStr.h"
#include "ui/Label3D.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

// What the driver saw of the dialog while it was up.
struct Seen {
    QPointer<TInputStrDlg> dialog;
    bool editFocused = false;
    bool accepted = false;
    QString caption;
    QString prompt;
    QString shown;  // the field as displayed
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QPoint centre;
};

void typeInto(QWindow* window, const QString& text)
{
    for (QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Once the dialog is up, types text into it through its window and ends with the key, then
// reports what it saw. Keys sent to the dialog widget itself skip the focus.
void drive(Seen& seen, QString text, Qt::Key key, Qt::KeyboardModifiers modifiers,
           bool toDialogWidget = false, bool tabFirst = false)
{
    QTimer::singleShot(0, [=, &seen] {
        TInputStrDlg* dialog = InputStrDlg;
        if (!dialog || !dialog->isVisible()) {
            drive(seen, text, key, modifiers, toDialogWidget, tabFirst);
            return;
        }
        seen.dialog = dialog;
        QObject::connect(dialog, &QDialog::accepted, [&seen] { seen.accepted = true; });
        seen.editFocused = dialog->focusWidget() == dialog->edit();
        seen.caption = dialog->windowTitle();
        seen.prompt = dialog->prompt()->text();
        seen.echo = dialog->edit()->echoMode();
        seen.centre = dialog->frameGeometry().center();
        QWindow* window = dialog->windowHandle();
        typeInto(window, text);
        seen.shown = dialog->edit()->displayText();
        if (tabFirst)
            QTest::keyClick(window, Qt::Key_Tab);
        if (toDialogWidget)
            QTest::keyClick(dialog, key, modifiers);
        else
            QTest::keyClick(window, key, modifiers);
        // Nothing else closes it; a wrong key handling must not hang the test.
        QTimer::singleShot(2000, dialog, [dialog] { dialog->done(QDialog::Rejected + 7); });
    });
}

}  // namespace

class TestInputStr : public QObject {
    Q_OBJECT

private slots:
    void dialogIsLaidOutAsDesigned();
    void answers_data();
    void answers();
    void opensCentredWithThePromptAndTheFieldFocused();
    void fieldIsNamedByThePrompt();
};

void TestInputStr::dialogIsLaidOutAsDesigned()
{
    TInputStrDlg dialog;
    QCOMPARE(dialog.size(), QSize(249, 89));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QCOMPARE(dialog.font().pixelSize(), 11);
    QVERIFY(dialog.font().bold());

    auto* bevel = dialog.findChild<QFrame*>(QStringLiteral("Bevel1"));
    QVERIFY(bevel);
    QCOMPARE(bevel->geometry(), QRect(8, 8, 233, 73));
    QCOMPARE(bevel->frameShadow(), QFrame::Sunken);

    TLabel3D* label = dialog.prompt();
    QCOMPARE(label->geometry(), QRect(24, 24, 201, 13));
    QVERIFY(!label->Transparent());
    QCOMPARE(label->ShadowColor(), TLabel3D::defaultShadowColor());
    QCOMPARE(label->textColour(), QColor(Qt::black));

    QLineEdit* edit = dialog.edit();
    QCOMPARE(edit->geometry(), QRect(24, 43, 199, 23));
    QCOMPARE(edit->font().pixelSize(), 15);
    QVERIFY(!edit->font().bold());
    QCOMPARE(edit->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(edit->maxLength(), 32767);

    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("Button1"));
    QVERIFY(button);
    QCOMPARE(button->geometry(), QRect(248, 88, 25, 25));
    QVERIFY(button->isDefault());
}

void TestInputStr::answers_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<bool>("toDialogWidget");
    QTest::addColumn<bool>("tabFirst");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("accepted");

    const int enter = Qt::Key_Return;
    const int escape = Qt::Key_Escape;
    QTest::newRow("Enter gives the name")
        << QString() << "Pepa" << enter << false << false << false << "Pepa" << true;
    QTest::newRow("keypad Enter gives the name")
        << QString() << "Pepa" << int(Qt::Key_Enter) << true << false << false << "Pepa" << true;
    QTest::newRow("Enter on an empty field accepts an empty name")
        << QString() << QString() << enter << false << false << false << QString() << true;
    QTest::newRow("Escape gives nothing even with text")
        << QString() << "Pepa" << escape << false << false << false << QString() << false;
    QTest::newRow("Escape drops the initial text too")
        << "Jan" << QString() << escape << false << false << false << QString() << false;
    QTest::newRow("initial text is kept")
        << "Jan" << QString() << enter << false << false << false << "Jan" << true;
    // The field opens with its text selected, so typing replaces it.
    QTest::newRow("typing replaces the initial text")
        << "Jan"
        << "Eva" << enter << false << false << false << "Eva" << true;
    QTest::newRow("spaces are not trimmed") << QString() << "  Jan Novak  " << enter << false
                                            << false << false << "  Jan Novak  " << true;
    QTest::newRow("a 25-character name comes back whole")
        << QString() << "abcdefghijklmnopqrstuvwxy" << enter << false << false << false
        << "abcdefghijklmnopqrstuvwxy" << true;
    QTest::newRow("password prefix is dropped") << QString(QChar(0)) + "tajne" << QString() << enter
                                                << false << false << false << "tajne" << true;
    QTest::newRow("Enter with the focus on the button")
        << QString() << "Eva" << enter << false << false << true << "Eva" << true;
    QTest::newRow("Enter sent to the dialog itself")
        << QString() << "Eva" << enter << false << true << false << "Eva" << true;
    QTest::newRow("Escape sent to the dialog itself")
        << QString() << "Eva" << escape << false << true << false << QString() << false;
}

void TestInputStr::answers()
{
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(bool, toDialogWidget);
    QFETCH(bool, tabFirst);
    QFETCH(QString, result);
    QFETCH(bool, accepted);

    Seen seen;
    drive(seen, typed, Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier, toDialogWidget,
          tabFirst);
    const QString answer =
        InputString(QStringLiteral("Nejlepší skóre!"), QStringLiteral("Zadej své jméno"), initial);
    QCOMPARE(answer, result);
    QCOMPARE(seen.accepted, accepted);
    QVERIFY(seen.editFocused);
    // Destroyed before the call returned.
    QVERIFY(seen.dialog.isNull());
    QCOMPARE(InputStrDlg, nullptr);

    const bool password = initial.startsWith(QChar(0));
    QCOMPARE(seen.echo, password ? QLineEdit::Password : QLineEdit::Normal);
    const QString entered = typed.isEmpty() ? initial.mid(password ? 1 : 0) : typed;
    QCOMPARE(seen.shown, password ? QString(entered.size(), QLatin1Char('*')) : entered);
}

void TestInputStr::opensCentredWithThePromptAndTheFieldFocused()
{
    Seen seen;
    drive(seen, QString(), Qt::Key_Escape, Qt::NoModifier);
    InputString(QStringLiteral("Nejlepší skóre!"), QStringLiteral("Zadej své jméno"), QString());
    QCOMPARE(seen.caption, QStringLiteral("Nejlepší skóre!"));
    QCOMPARE(seen.prompt, QStringLiteral("Zadej své jméno"));
    QVERIFY(seen.editFocused);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY((seen.centre - screenCentre).manhattanLength() <= 1);
}

void TestInputStr::fieldIsNamedByThePrompt()
{
    // A screen reader names the field by the prompt above it, whatever the prompt says.
    TInputStrDlg dialog;
    dialog.prompt()->setText(QStringLiteral("Zadej své jméno"));
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(dialog.edit());
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Zadej své jméno"));
    const auto labels = field->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.front().first->object(), dialog.prompt());
    dialog.prompt()->setText(QStringLiteral("Heslo"));
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Heslo"));
}

QTEST_MAIN(TestInputStr)
#include "tst_inputstr.moc"
