// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ui/Label3D.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace {

// The first n characters (code points) of text; a surrogate pair is never split.
QString firstCharacters(const QString& text, int n)
{
    qsizetype end = 0;
    for (int count = 0; count < n && end < text.size(); ++count)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                text.at(end + 1).isLowSurrogate())
                   ? 2
                   : 1;
    return text.left(end);
}

}  // namespace

TLabel3D::TLabel3D(QWidget* parent) : TLabel3D(QString(), parent) {}

TLabel3D::TLabel3D(const QString& text, QWidget* parent)
    : QLabel(text, parent),
      shadowColor(defaultShadowColor())
{
    // One pixel more each way than a plain label, for the shadow; a size from a form replaces it.
    setGeometry(x(), y(), width() + 1, height() + 1);
}

QColor TLabel3D::defaultShadowColor()
{
    const QColor light = QApplication::palette().color(QPalette::Active, QPalette::Light);
    return light.isValid() && light.lightness() >= 200 ? light : QColor(Qt::white);
}

void TLabel3D::setShadowColor(const QColor& colour)
{
    if (colour == shadowColor)
        return;
    shadowColor = colour;
    update();
}

void TLabel3D::setTransparent(bool on)
{
    if (on == transparent)
        return;
    transparent = on;
    update();
}

void TLabel3D::setShowAccelChar(bool on)
{
    if (on == showAccelChar)
        return;
    showAccelChar = on;
    update();
}

QColor TLabel3D::textColour() const
{
    return palette().color(QPalette::Active, QPalette::WindowText);
}

void TLabel3D::setTextColour(const QColor& colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
}

void TLabel3D::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!transparent)
        painter.fillRect(rect(), palette().color(QPalette::Window));

    int flags = Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignTop |
                (alignment() & Qt::AlignHorizontal_Mask);
    if (showAccelChar)
        flags |= Qt::TextShowMnemonic;
    const QString shown = firstCharacters(text(), MaxTextLength);
    const QRect area = contentsRect();

    painter.setFont(font());
    // The shadow: the whole rectangle moved, so it is cut where the text meets the right or
    // bottom edge.
    painter.setPen(shadowColor);
    painter.drawText(area.translated(1, 1), flags, shown);
    painter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : QColor(GrayText));
    painter.drawText(area, flags, shown);

    drawFrame(&painter);
}
