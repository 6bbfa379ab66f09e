// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/PaintBox.h"

#include "app/ColourSymbols.h"

#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

namespace {

const QColor Silver(192, 192, 192);

// Where the layout pixels 0 .. length of a box that starts at `origin` in its window begin on
// the box's device pixels. Qt rounds each widget edge to the nearest device pixel, in window
// coordinates; rounding the same way puts the box's pixels where Qt would paint them, and at a
// fractional ratio layout pixels come out one or two device pixels wide.
std::vector<int> deviceEdges(int origin, int length, qreal ratio)
{
    std::vector<int> edges(std::size_t(length) + 1);
    const int first = qRound(origin * ratio);
    for (int u = 0; u <= length; ++u)
        edges[std::size_t(u)] = qRound((origin + u) * ratio) - first;
    return edges;
}

// Fills a rectangle of an RGB32 image with one colour.
void fillPixels(QImage& image, const QRect& area, QColor colour)
{
    const QRect inside = area & image.rect();
    const QRgb value = colour.rgb();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line + inside.left(), line + inside.right() + 1, value);
    }
}

}  // namespace

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::ensureCanvas()
{
    const QPoint place = mapTo(window(), QPoint(0, 0));
    const qreal ratio = devicePixelRatioF();
    if (picture.size() == size() && place == placeInWindow && ratio == canvasRatio)
        return;
    if (picture.size() != size()) {
        QImage fresh(size(), QImage::Format_RGB32);
        fresh.fill(Silver);
        if (!picture.isNull()) {
            QPainter p(&fresh);
            p.drawImage(QPoint(0, 0), picture);
        }
        picture = fresh;
    }
    placeInWindow = place;
    canvasRatio = ratio;
    columnEdges = deviceEdges(place.x(), width(), ratio);
    rowEdges = deviceEdges(place.y(), height(), ratio);
    canvas = QImage(columnEdges.back(), rowEdges.back(), QImage::Format_RGB32);
    canvas.setDevicePixelRatio(ratio);
    showOnCanvas(rect());
}

void TPaintBox::showOnCanvas(const QRect& area)
{
    const QRect shown = area & rect();
    for (int v = shown.top(); v <= shown.bottom(); ++v) {
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(v));
        for (int y = rowEdges[std::size_t(v)]; y < rowEdges[std::size_t(v) + 1]; ++y) {
            auto* to = reinterpret_cast<QRgb*>(canvas.scanLine(y));
            for (int u = shown.left(); u <= shown.right(); ++u)
                std::fill(to + columnEdges[std::size_t(u)], to + columnEdges[std::size_t(u) + 1],
                          from[u]);
        }
    }
    if (symbols.empty() || shown.isEmpty())
        return;
    // The painter works on the canvas's device pixels, not on layout pixels.
    canvas.setDevicePixelRatio(1);
    {
        QPainter p(&canvas);
        p.setClipRect(deviceRect(shown));
        for (const Symbol& s : symbols)
            if (s.square.intersects(shown))
                ColourSymbols::draw(p, deviceRect(s.square.adjusted(1, 1, -1, -1)), s.symbol,
                                    ColourSymbols::inkFor(s.fill));
    }
    canvas.setDevicePixelRatio(canvasRatio);
}

QRect TPaintBox::deviceRect(const QRect& area) const
{
    const QRect inside = area & rect();
    if (inside.isEmpty())
        return {};
    const int left = columnEdges[std::size_t(inside.left())];
    const int top = rowEdges[std::size_t(inside.top())];
    return QRect(QPoint(left, top), QPoint(columnEdges[std::size_t(inside.right()) + 1] - 1,
                                           rowEdges[std::size_t(inside.bottom()) + 1] - 1));
}

void TPaintBox::paintSquare(const QRect& square, QColor outline, QColor fill, int symbol)
{
    ensureCanvas();
    fillPixels(picture, square, outline);
    fillPixels(picture, square.adjusted(1, 1, -1, -1), fill);
    std::erase_if(symbols, [&square](const Symbol& s) { return s.square.intersects(square); });
    if (symbol >= 0)
        symbols.push_back({square, symbol, fill});
    showOnCanvas(square);
    // One layout pixel more on every side: on its way to the screen Qt rounds an update's
    // position and size apart, and at a fractional ratio the far edge can come out a device
    // pixel short of the square's.
    update(square.adjusted(-1, -1, 1, 1));
}

void TPaintBox::fill(QColor colour)
{
    ensureCanvas();
    symbols.clear();
    picture.fill(colour);
    canvas.fill(colour);
    update();
}

QColor TPaintBox::pixel(int x, int y) const
{
    return picture.pixelColor(x, y);
}

void TPaintBox::paintEvent(QPaintEvent* event)
{
    ensureCanvas();
    QPainter p(this);
    const QTransform toDevice = p.deviceTransform();
    const QPoint origin(qRound(toDevice.dx()), qRound(toDevice.dy()));
    const QRect exposed = toDevice.mapRect(QRectF(event->rect())).toAlignedRect();
    // From here on the painter works in device pixels, and the canvas is copied as it is.
    p.setWorldTransform(toDevice.inverted());
    const QRect source = exposed.translated(-origin) & canvas.rect();
    p.drawImage(source.translated(origin), canvas, source);
}

void TPaintBox::resizeEvent(QResizeEvent*)
{
    ensureCanvas();
}
