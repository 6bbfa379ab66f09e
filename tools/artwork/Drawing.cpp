// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "Drawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Drawing {

namespace {

// Paints cells, lettering outlines, glows and twinkles with QPainter and turns layered drawings
// into finished images. A glow runs through a chain: drawGlow fills the shape on a fresh
// transparent canvas, blurred sends that layer through boxPass, and the result is stamped onto the
// caller's painter. Blurring and flattening work directly on 32-bit premultiplied pixels, so both
// convert their input first. The blend just below interpolates alpha along with the colour, which
// drawCell has to allow for. No state is kept between calls.
QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// One pass of a box blur along rows (or, transposed, columns) of premultiplied pixels.
void boxPass(std::vector<quint32>& pixels, int width, int height, int radius, bool alongRows)
{
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const int step = alongRows ? 1 : width;
    // The line is copied out first because results are written back into the same pixels; without
    // the copy the sliding window would read values that are already blurred.
    std::vector<quint32> line(length);
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        const int start = alongRows ? l * width : l;
        for (int i = 0; i < length; ++i)
            line[i] = pixels[start + i * step];
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            // Positions past either end add nothing but still count in the divisor, so the picture
            // fades out at its edges as if surrounded by transparency.
            if (i < 0 || i >= length)
                return;
            const quint32 p = line[i];
            for (int c = 0; c < 4; ++c)
                sum[c] += sign * int((p >> (8 * c)) & 0xff);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        // The window slides instead of being summed afresh, so the cost does not grow with the
        // radius. With radius 1, the channel values 0, 0, 255, 0, 0 become 0, 85, 85, 85, 0.
        for (int i = 0; i < length; ++i) {
            quint32 out = 0;
            for (int c = 0; c < 4; ++c)
                out |= quint32(std::min(255, sum[c] / window)) << (8 * c);
            pixels[start + i * step] = out;
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

}  // namespace

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the fill is what makes the surface transparent.
    image.fill(Qt::transparent);
    return image;
}

void drawCell(QPainter& painter, QPointF topLeft, const QColor& colour, qreal size)
{
    const QRectF outer(topLeft, QSizeF(size, size));
    painter.fillRect(outer, QColor(0, 0, 0, colour.alpha()));
    // The outline grows with the cell but never falls below one pixel: size 15 gives 1, size 60
    // gives 3.
    const qreal border = std::max<qreal>(1.0, std::round(size / 20.0));
    const QRectF inner = outer.adjusted(border, border, -border, -border);
    QLinearGradient face(inner.topLeft(), inner.bottomRight());
    face.setColorAt(0.0, mix(colour, White, 0.45));
    face.setColorAt(0.45, colour);
    face.setColorAt(1.0, mix(colour, Black, 0.3));
    painter.fillRect(inner, face);
    // A bevel: lit edges at the top and left, shaded ones at the bottom and right.
    const qreal edge = std::max<qreal>(1.0, std::round(size / 18.0));
    QColor light = mix(colour, White, 0.7);
    QColor shade = mix(colour, Black, 0.45);
    // The blend with opaque White or Black also raises the alpha, so the edges are set back to the
    // cell's own.
    light.setAlpha(colour.alpha());
    shade.setAlpha(colour.alpha());
    painter.fillRect(QRectF(inner.left(), inner.top(), inner.width(), edge), light);
    painter.fillRect(QRectF(inner.left(), inner.top(), edge, inner.height()), light);
    // The shaded strips come after the lit ones and win the two corners they share, top right and
    // bottom left.
    painter.fillRect(QRectF(inner.left(), inner.bottom() - edge, inner.width(), edge), shade);
    painter.fillRect(QRectF(inner.right() - edge, inner.top(), edge, inner.height()), shade);
}

QFont letteringFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    // A size in pixels keeps the lettering independent of the screen's resolution, and leaving out
    // hinting keeps the outlines from being fitted to the pixel grid.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPainterPath textPath(const QString& text, const QFont& font, QPointF baseline)
{
    QPainterPath path;
    path.addText(baseline, font, text);
    return path;
}

QPainterPath centredTextPath(const QString& text, const QFont& font, qreal centreX, qreal baseline)
{
    QPainterPath path = textPath(text, font, {0, baseline});
    const QRectF box = path.boundingRect();
    // Centring goes by the drawn outline, not the text's advance width. A box from 2 to 42 has its
    // middle at 22, so for centreX 100 it moves by 78; the baseline stays put.
    path.translate(centreX - box.center().x(), 0);
    return path;
}

QImage blurred(const QImage& image, int radius)
{
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    std::vector<quint32> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(reinterpret_cast<const quint32*>(source.constScanLine(y)), width,
                    pixels.begin() + y * width);
    // Three box passes each way come close to a Gaussian blur.
    const int passRadius = std::max(1, radius / 2);
    // Each pass spreads colour by passRadius, so radius 8 gives passes of 4 with a window of 9
    // pixels and a total reach of 12.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(pixels, width, height, passRadius, true);
        boxPass(pixels, width, height, passRadius, false);
    }
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + y * width, width, reinterpret_cast<quint32*>(out.scanLine(y)));
    return out;
}

void drawGlow(QPainter& painter, const QPainterPath& shape, const QColor& colour, int radius,
              int strength, QSize canvasSize)
{
    // The default QSize is invalid and stands for the whole device. The layer ignores the
    // painter's transform while the shape is filled, yet is placed at the painter's origin, so
    // shape and painter should share untransformed coordinates.
    if (!canvasSize.isValid())
        canvasSize = QSize(painter.device()->width(), painter.device()->height());
    QImage layer = canvas(canvasSize.width(), canvasSize.height());
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, colour);
    }
    const QImage glow = blurred(layer, radius);
    // Repeated drawing builds up opacity: a pixel half covered by one layer is three quarters
    // covered after two. A strength of zero draws nothing.
    for (int i = 0; i < strength; ++i)
        painter.drawImage(0, 0, glow);
}

void drawTwinkle(QPainter& painter, QPointF centre, qreal size, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient halo(centre, size * 0.6);
    QColor inner = colour;
    inner.setAlpha(170);
    QColor outer = colour;
    outer.setAlpha(0);
    halo.setColorAt(0, inner);
    halo.setColorAt(1, outer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(centre, size * 0.6, size * 0.6);
    QPainterPath star;
    // The round core overlaps the star; under the default odd-even rule the overlap would be cut
    // out as a hole.
    star.setFillRule(Qt::WindingFill);
    const qreal w = size * 0.13;
    star.moveTo(centre.x() - size, centre.y());
    // With the centre as control point each side bows inwards, which leaves four thin points.
    star.quadTo(centre, QPointF(centre.x(), centre.y() - size));
    star.quadTo(centre, QPointF(centre.x() + size, centre.y()));
    star.quadTo(centre, QPointF(centre.x(), centre.y() + size));
    star.quadTo(centre, QPointF(centre.x() - size, centre.y()));
    star.addEllipse(centre, w, w);
    painter.setBrush(White);
    painter.drawPath(star);
    painter.restore();
}

QImage flattenKeyed(const QImage& art, const QImage& background, QRgb key)
{
    const QImage drawing = art.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The background is read at the same x and y as the drawing, so it must be at least as large.
    const QImage beneath = background.convertToFormat(QImage::Format_RGB32);
    QImage out(drawing.size(), QImage::Format_RGB32);
    key |= 0xff000000;
    for (int y = 0; y < drawing.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(beneath.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < drawing.width(); ++x) {
            const int alpha = qAlpha(a[x]);
            // Below this the drawing is too faint to see; the control shows what lies beneath.
            if (alpha < 10) {
                o[x] = key;
                continue;
            }
            // The drawing's channels are already multiplied by alpha, so only the background is
            // weighted; adding 127 rounds to nearest. Alpha 128 with red 128 over red 100 gives
            // 128 + 50 = 178.
            const int rest = 255 - alpha;
            QRgb pixel = qRgb(qRed(a[x]) + (qRed(b[x]) * rest + 127) / 255,
                              qGreen(a[x]) + (qGreen(b[x]) * rest + 127) / 255,
                              qBlue(a[x]) + (qBlue(b[x]) * rest + 127) / 255);
            if (pixel == key)
                pixel ^= 0x000001;  // one step of blue away: drawn, not keyed
            o[x] = pixel;
        }
    }
    // Set after the loop, so it replaces whatever was drawn in that corner.
    out.setPixel(0, out.height() - 1, key);
    return out;
}

QImage opaque(const QImage& image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    // The black base shows through wherever the image is transparent.
    out.fill(Black);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

}  // namespace Drawing
