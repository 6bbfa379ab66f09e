// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/Shape.h"

#include <QPainter>

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::setHatched(bool hatched)
{
    if (crossHatch == hatched)
        return;
    crossHatch = hatched;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    if (crossHatch) {
        // The hatch lies over whatever the panel shows beneath. Its lines are layout pixels, so
        // the walls look alike at every screen density.
        p.setRenderHint(QPainter::NonCosmeticBrushPatterns);
        p.fillRect(inside, QBrush(QColor(128, 128, 128), Qt::DiagCrossPattern));
    } else {
        p.fillRect(inside, Qt::white);
    }
    // The outline filled, not stroked: at a fractional density a 1-pixel pen covers only part of
    // the outermost layout pixels, and the edge of the well beneath the floor showed through.
    for (const QRect& strip : QRegion(rect()) - QRegion(inside))
        p.fillRect(strip, Qt::black);
}
