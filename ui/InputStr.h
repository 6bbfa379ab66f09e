// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class TLabel3D;

namespace Ui {
class TInputStrDlg;
}

// The small dialog that asks for one line of text: the record holder's name at the end of a
// game. It has a dialog border without a close box and shows no buttons; Enter accepts it and
// Escape cancels it. InputString creates one for each question and destroys it afterwards.
class TInputStrDlg : public QDialog {
    Q_OBJECT

public:
    explicit TInputStrDlg(QWidget* parent = nullptr);
    ~TInputStrDlg() override;

    TLabel3D* prompt() const;
    QLineEdit* edit() const;

    // Sees every typed character before the focused control: Enter (13) accepts the dialog,
    // Escape (27) cancels it, anything else goes on to the edit field. Key is left unchanged.
    void FormKeyPress(QObject* Sender, QChar& Key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TInputStrDlg> ui;
};

// The dialog of the InputString call in progress, null outside one.
extern TInputStrDlg* InputStrDlg;

// Asks modally for one line of text under the caption, with the prompt above the field and the
// initial text in it. An initial text starting with the character U+0000 asks for a password:
// that character is dropped and the field shows asterisks. Returns the text as entered (neither
// trimmed nor shortened) when the dialog is accepted, and an empty text when it is cancelled.
QString InputString(const QString& caption, const QString& prompt, const QString& initial);
