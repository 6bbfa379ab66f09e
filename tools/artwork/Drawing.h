// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QString>

class QPainter;

// The tools the game's pictures are drawn with: the colours of the cells, a cell as the pictures
// show it, lettering, soft glows and the flattening of a drawing onto a keyed background.
namespace Drawing {

// The colours of the cells in play, as the well shows them.
inline const QColor Yellow{255, 255, 0};
inline const QColor Aqua{0, 255, 255};
inline const QColor Red{255, 0, 0};
inline const QColor Purple{128, 0, 128};
inline const QColor White{255, 255, 255};
inline const QColor Lime{0, 255, 0};
inline const QColor Fuchsia{255, 0, 255};
inline const QColor Blue{0, 0, 255};
inline const QColor Black{0, 0, 0};
inline const QColor Grey{128, 128, 128};
inline const QColor Silver{192, 192, 192};
// The pale yellow of the settings panel beneath the title picture.
inline const QColor InfoBackground{255, 255, 225};

constexpr int CellSize = 15;

// A transparent drawing surface.
QImage canvas(int width, int height);

// A coloured cell: a black 1-pixel outline around its colour, lit from the top left.
void drawCell(QPainter& painter, QPointF topLeft, const QColor& colour, qreal size = CellSize);

// The lettering font: Liberation Sans bold, DejaVu Sans where it is missing.
QFont letteringFont(int pixelSize, bool bold = true);

// The outline of `text` with its left end of the baseline at `baseline`.
QPainterPath textPath(const QString& text, const QFont& font, QPointF baseline);
// The same, centred horizontally on `centreX`.
QPainterPath centredTextPath(const QString& text, const QFont& font, qreal centreX, qreal baseline);

// A soft copy of `image` (premultiplied), blurred over about `radius` pixels.
QImage blurred(const QImage& image, int radius);

// A glow: `shape` filled with `colour`, blurred by `radius` and drawn `strength` times.
void drawGlow(QPainter& painter, const QPainterPath& shape, const QColor& colour, int radius,
              int strength = 1, QSize canvasSize = {});

// A four-pointed twinkle, the glint of the game's name.
void drawTwinkle(QPainter& painter, QPointF centre, qreal size, const QColor& colour);

// `art` laid over `background` as the keyed picture control will show it: where the drawing is
// all but transparent, the key colour; elsewhere the drawing over the background, never exactly
// the key colour. The bottom-left pixel is always the key.
QImage flattenKeyed(const QImage& art, const QImage& background, QRgb key);

// `image` without transparency, as a 24-bit picture.
QImage opaque(const QImage& image);

}  // namespace Drawing
