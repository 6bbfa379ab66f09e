// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ui/InputStr.h"

#include "platform/WindowPlacement.h"
#include "ui/Label3D.h"
#include "ui_InputStr.h"

#include <QKeyEvent>
#include <QProxyStyle>
#include <QScreen>

TInputStrDlg* InputStrDlg = nullptr;

namespace {

// Password entry shows every character as an asterisk, whatever the style's own mask is.
class AsteriskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The character a key press types, as the key preview sees it: Enter on either keyboard part
// is 13, Escape 27; a key that types nothing gives a null character.
QChar typedCharacter(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    default: return event.text().isEmpty() ? QChar() : event.text().at(0);
    }
}

}  // namespace

TInputStrDlg::TInputStrDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(std::make_unique<Ui::TInputStrDlg>())
{
    ui->setupUi(this);
    // The field is named by the prompt above it, as a screen reader reads it.
    ui->Label1->setBuddy(ui->Edit1);
    setFixedSize(249, 89);
    setFont(GameFont(11, true));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    ui->Edit1->setFont(GameFont(15, false));
    QPalette field = ui->Edit1->palette();
    field.setColor(QPalette::Base, Qt::white);
    field.setColor(QPalette::Text, Qt::black);
    ui->Edit1->setPalette(field);
    auto* asterisks = new AsteriskStyle;
    asterisks->setParent(this);
    ui->Edit1->setStyle(asterisks);
    ui->Edit1->setFocus();

    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);

    // Key preview: the dialog sees the keys of its controls first.
    installEventFilter(this);
    ui->Edit1->installEventFilter(this);
    ui->Button1->installEventFilter(this);
}

TInputStrDlg::~TInputStrDlg() = default;

TLabel3D* TInputStrDlg::prompt() const
{
    return ui->Label1;
}

QLineEdit* TInputStrDlg::edit() const
{
    return ui->Edit1;
}

void TInputStrDlg::FormKeyPress(QObject*, QChar& Key)
{
    if (Key == QChar(13))
        done(QDialog::Accepted);
    else if (Key == QChar(27))
        done(QDialog::Rejected);
}

bool TInputStrDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        QChar key = typedCharacter(*static_cast<QKeyEvent*>(event));
        if (!key.isNull()) {
            const bool wasVisible = isVisible();
            FormKeyPress(this, key);
            // A key that closed the dialog goes no further.
            if (wasVisible && !isVisible())
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TInputStrDlg::showEvent(QShowEvent* event)
{
    // Centred on the screen as a window of its own; shown inside the main window, it is placed
    // with the frame around it.
    if (!event->spontaneous() && isWindow()) {
        if (const QScreen* where = screen())
            move(where->availableGeometry().center() - frameGeometry().center() + pos());
    }
    QDialog::showEvent(event);
}

QString InputString(const QString& caption, const QString& prompt, const QString& initial)
{
    TInputStrDlg dialog;
    TInputStrDlg* const outer = InputStrDlg;
    InputStrDlg = &dialog;
    struct Restore {
        TInputStrDlg* outer;
        ~Restore() { InputStrDlg = outer; }
    } restore{outer};

    dialog.setWindowTitle(caption);
    dialog.prompt()->setText(prompt);
    QString text = initial;
    if (!text.isEmpty() && text.at(0) == QChar(0)) {
        text.remove(0, 1);
        dialog.edit()->setEchoMode(QLineEdit::Password);
    }
    dialog.edit()->setText(text);
    const bool accepted = WindowPlacement::exec(dialog) == QDialog::Accepted;
    return accepted ? dialog.edit()->text() : QString();
}
