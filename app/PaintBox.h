// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

// A paint surface that keeps what was drawn on it: the well and the preview. What is painted
// goes into a picture at layout pixels, and from there into the device pixels the box covers on
// the screen, each device pixel showing the layout pixel it falls in (rounded as Qt rounds the
// edges of widgets, so the box's picture meets its neighbours without a seam). Painting a square
// asks for an update of its device pixels only; a paint event copies the damaged device pixels
// as they are, never scaled, so a cell painted over another covers it to the last device pixel.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);

    // A square whose outermost 1-pixel ring has the outline colour and whose inside the fill;
    // with a colour symbol (0 to 9, see ColourSymbols) the inside carries it too, drawn at device
    // pixels. A square painted over another takes its symbol away.
    void paintSquare(const QRect& square, QColor outline, QColor fill, int symbol = -1);
    void fill(QColor colour);
    // The colour painted at a layout pixel (for tests and checks).
    QColor pixel(int x, int y) const;
    // What the box shows, at device pixels; its devicePixelRatio() is the screen's.
    const QImage& image() const { return canvas; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Makes the device pixels again when the box's size, its place in the window (which decides
    // how the layout pixels round to device pixels) or the pixel ratio changed.
    void ensureCanvas();
    // Redraws the device pixels of a rectangle of layout pixels from the picture, with the
    // symbols of the squares it meets.
    void showOnCanvas(const QRect& area);
    QRect deviceRect(const QRect& area) const;

    // A symbol lives on the canvas only, at device pixels: the picture keeps the plain square.
    struct Symbol {
        QRect square;
        int symbol;
        QColor fill;
    };

    QImage picture;  // one pixel per layout pixel: what was painted
    QImage canvas;   // the picture at device pixels
    // Where each layout column and row begins on the canvas, and one entry for the far edge.
    std::vector<int> columnEdges;
    std::vector<int> rowEdges;
    // What the canvas was made for.
    QPoint placeInWindow;
    qreal canvasRatio = 0;
    std::vector<Symbol> symbols;
};
