// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QSpinBox>

// A box of whole numbers between its bounds that takes any number typed into it: "12" in a box
// of 1 to 9 stays as typed and counts as the nearer bound, 9 (a plain spin box would refuse the
// second digit and keep "1"). What it counts as is its value; the text is brought into the
// range once the box is left.
class TSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    // What the text shown counts as: a whole number as itself brought into the bounds, any other
    // text as the lower bound.
    int textValue() const { return valueFromText(cleanText()); }

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
};
