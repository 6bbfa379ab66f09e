// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ui/RadioGroup.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent) {}

void TRadioGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int lineY = metrics.height() / 2;
    // The etched frame: a dark line with a light one inside it, one pixel down and right.
    qDrawShadeRect(&painter, QRect(0, lineY, width(), height() - lineY), palette(), true, 1, 0);

    const QString caption = title();
    if (caption.isEmpty())
        return;
    constexpr int kCaptionLeft = 8;
    const QRect text = style()->itemTextRect(
        metrics, QRect(kCaptionLeft, 0, width(), metrics.height()),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, isEnabled(), caption);
    painter.fillRect(text, palette().color(backgroundRole()));
    style()->drawItemText(&painter, text, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic,
                          palette(), isEnabled(), caption, foregroundRole());
}

TUncaptionedGroup::TUncaptionedGroup(QWidget* parent)
    : QGroupBox(parent),
      untitled(new QGroupBox(this))
{
    untitled->hide();
}

void TUncaptionedGroup::paintEvent(QPaintEvent*)
{
    // As the group box draws itself, without the title.
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    option.text.clear();
    option.subControls &= ~QStyle::SC_GroupBoxLabel;
    style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, untitled);
}
