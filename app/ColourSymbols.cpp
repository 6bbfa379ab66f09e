// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/ColourSymbols.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace ColourSymbols {

namespace {

// The symbol of each colour index (the colours are the engine's). At 9 pixels compact filled
// shapes run together (a disc, a filled square, a diamond, a plus): there is one of them, and the
// others are hollow, pointed or split, so that any two differ in a good part of their pixels.
enum Shape { Disc, Triangle, Frame, Cross, Ring, TriangleDown, Checker, Hourglass, Bars, Bar };

constexpr std::array<Shape, Count> Shapes = {{
    Disc,          // yellow
    Triangle,      // aqua
    Frame,         // red
    Cross,         // purple
    Ring,          // white
    TriangleDown,  // lime
    Checker,       // fuchsia
    Hourglass,     // blue
    Bars,          // black
    Bar,           // grey
}};

// The shapes are laid out on a grid of 9 x 9 units, edges on whole units where they are straight,
// so that at a density of 1 or 2 they fall on whole device pixels.
constexpr qreal Grid = 9;

QPainterPath outline(Shape shape)
{
    QPainterPath path;
    switch (shape) {
    case Disc: path.addEllipse(QRectF(0, 0, 9, 9)); break;
    case Ring:
        path.addEllipse(QRectF(0, 0, 9, 9));
        path.addEllipse(QRectF(1.5, 1.5, 6, 6));
        break;
    case Frame:
        path.addRect(QRectF(0, 0, 9, 9));
        path.addRect(QRectF(2, 2, 5, 5));
        break;
    case Triangle:
        path.moveTo(4.5, 0);
        path.lineTo(9, 8);
        path.lineTo(0, 8);
        path.closeSubpath();
        break;
    case TriangleDown:
        path.moveTo(0, 1);
        path.lineTo(9, 1);
        path.lineTo(4.5, 9);
        path.closeSubpath();
        break;
    case Cross: {
        // Two bars 2.5 units wide from corner to corner: their edges meet the sides of the
        // grid this far from each corner.
        const qreal d = 1.25 * std::sqrt(2.0);
        path.moveTo(0, d);
        path.lineTo(d, 0);
        path.lineTo(9, 9 - d);
        path.lineTo(9 - d, 9);
        path.closeSubpath();
        path.moveTo(9 - d, 0);
        path.lineTo(9, d);
        path.lineTo(d, 9);
        path.lineTo(0, 9 - d);
        path.closeSubpath();
        path.setFillRule(Qt::WindingFill);
        break;
    }
    case Bars:
        path.addRect(QRectF(0, 1, 9, 2.5));
        path.addRect(QRectF(0, 5.5, 9, 2.5));
        break;
    case Hourglass:
        path.moveTo(0, 0);
        path.lineTo(9, 0);
        path.lineTo(0, 9);
        path.lineTo(9, 9);
        path.closeSubpath();
        break;
    case Checker:
        path.addRect(QRectF(0, 0, 4, 4));
        path.addRect(QRectF(5, 5, 4, 4));
        break;
    case Bar: path.addRect(QRectF(3, 0, 3, 9)); break;
    }
    return path;
}

// Relative luminance of an sRGB colour, and the contrast ratio of two luminances.
qreal luminance(QColor c)
{
    const auto linear = [](qreal v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

qreal contrast(qreal a, qreal b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace

QColor inkFor(QColor fill)
{
    const qreal l = luminance(fill);
    return contrast(l, 0.0) >= contrast(l, 1.0) ? QColor(Qt::black) : QColor(Qt::white);
}

void draw(QPainter& painter, const QRect& inside, int symbol, QColor ink)
{
    if (symbol < 0 || symbol >= Count || inside.isEmpty())
        return;
    // Two of the cell's 13 pixels on each side stay free, so the symbol never touches the
    // outline and two neighbouring cells' symbols never run together.
    const int side = std::min(inside.width(), inside.height());
    const int margin = std::max(1, int(std::lround(side * 2.0 / 13.0)));
    const int box = side - 2 * margin;
    if (box <= 0)
        return;
    // From a whole pixel, so the symbol's strokes are as crisp as the cell's edges.
    const int left = inside.left() + (inside.width() - box) / 2;
    const int top = inside.top() + (inside.height() - box) / 2;
    const QPointF corner(left, top);
    painter.save();
    painter.setClipRect(inside, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.translate(corner);
    painter.scale(box / Grid, box / Grid);
    painter.drawPath(outline(Shapes[std::size_t(symbol)]));
    painter.restore();
}

}  // namespace ColourSymbols
