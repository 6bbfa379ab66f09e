// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ui/SpinEdit.h"

#include <algorithm>

namespace {

// The digits of a whole number, with a sign in front or not; a number too long for an int is
// still a number, above or below every bound.
bool wholeNumber(QStringView text, bool& negative)
{
    negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        text = text.mid(1);
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {}

QValidator::State TSpinEdit::validate(QString& input, int&) const
{
    const QString text = input.trimmed();
    bool negative = false;
    if (wholeNumber(text, negative))
        return QValidator::Acceptable;
    // On the way to a number, or cleared to type one anew.
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+"))
        return QValidator::Intermediate;
    return QValidator::Invalid;
}

int TSpinEdit::valueFromText(const QString& text) const
{
    const QString trimmed = text.trimmed();
    bool negative = false;
    if (!wholeNumber(trimmed, negative))
        return minimum();
    bool fits = false;
    const qlonglong number = trimmed.toLongLong(&fits);
    if (!fits)
        return negative ? minimum() : maximum();
    return int(std::clamp<qlonglong>(number, minimum(), maximum()));
}
