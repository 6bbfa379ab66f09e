// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDialog>
#include <QMargins>
#include <QString>

#include <memory>

namespace Ui {
class TRulesForm;
}

// The rules window: the game's rules from Manual.rtf in a read-only text view with an OK button
// at the bottom right. Only that button and the close box of the border close it: Escape does not. ShowRules creates one for a single modal showing and destroys it after.
class TRulesForm : public QDialog {
    Q_OBJECT

public:
    explicit TRulesForm(QWidget* parent = nullptr);
    ~TRulesForm() override;

    // Shows the file in the text view: as rich text when it is RTF, otherwise as plain
    // Windows-1250 text. Throws GlimmetError "Cannot open file <path>" when it cannot be read.
    void loadFile(const QString& path);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Makes the window, frame included, 572 x 385 and centres that on the screen, once the
    // platform tells the frame's size (a window manager only does after the window is shown).
    void fitOuterSize();

    std::unique_ptr<Ui::TRulesForm> ui;
    bool fitted = false;
    QMargins fittedMargins;
};

// Shows the rules from Manual.rtf beside the executable (Manual.en.rtf when the game speaks
// English and that file is there), modally. A rules file that cannot be opened throws
// GlimmetError before the window appears.
void ShowRules(QWidget* parent = nullptr);
