// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "Pictures.h"

#include "Drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>

#include <array>
#include <cmath>
#include <map>
#include <vector>

using namespace Drawing;

namespace Pictures {

namespace {

// The colour cut out of the keyed pictures. The flattening keeps every drawn pixel off it.
constexpr QRgb Key = qRgb(255, 0, 255);

// The heap picks from these by random index, so changing their number or order changes the heap
// that a given seed produces.
const std::array<QColor, 7> PieceColours{Yellow, Aqua, Red, Purple, Lime, Fuchsia, Blue};

QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

// What lies beneath a picture placed at `area` on the title page: the page's background inside
// it, the settings panel's pale yellow below it, and above the page (never seen) its top row.
QImage pageUnder(const QImage& page, const QRect& area)
{
    QImage under(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        const int pageY = area.top() + y;
        for (int x = 0; x < area.width(); ++x) {
            // Columns beyond the page repeat its nearest edge column, so an area that sticks out
            // sideways still reads valid pixels.
            const int pageX = std::clamp(area.left() + x, 0, page.width() - 1);
            // This colour stays for rows at or below the page's height. Negative rows use row 0
            // instead: for an area whose top is -24, its row 10 is page row -14 and takes row 0.
            QRgb pixel = InfoBackground.rgb();
            if (pageY < page.height())
                pixel = page.pixel(pageX, std::max(pageY, 0));
            under.setPixel(x, y, pixel);
        }
    }
    return under;
}

// Widens a shape outwards by half of `width`, since the stroke is centred on the outline: a width
// of 3 adds 1.5 pixels all round. Uniting it with the path keeps the inside filled, and round
// joins keep sharp corners of letters from growing spikes.
QPainterPath stroked(const QPainterPath& path, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(path).united(path);
}

// A caption of a tile: white letters with a dark rim and a soft shadow, readable on the
// purple of the page.
void drawCaption(QPainter& painter, const QString& text, int pixelSize, qreal centreX,
                 qreal baseline)
{
    // The layers go from back to front: blurred shadow, dark rim, then the letters themselves. The
    // rim reaches 1.6 pixels beyond the letters, and as the face is filled last it keeps its full
    // shape.
    const QPainterPath letters = centredTextPath(text, letteringFont(pixelSize), centreX, baseline);
    drawGlow(painter, stroked(letters, 3).translated(1, 2), QColor(20, 0, 30, 230), 5, 2);
    painter.fillPath(stroked(letters, 3.2), QColor(44, 8, 64));
    // The gradient covers roughly the height of the capitals, so its warm end falls on the
    // baseline. At 19 pixels it starts 14.25 above it.
    QLinearGradient face(0, baseline - pixelSize * 0.75, 0, baseline);
    face.setColorAt(0, QColor(255, 255, 255));
    face.setColorAt(0.55, QColor(255, 250, 225));
    face.setColorAt(1, QColor(255, 214, 120));
    painter.fillPath(letters, face);
}

// A piece falling with a streak of its colour behind it.
void drawFallingColumn(QPainter& painter, QPoint topLeft, const std::vector<QColor>& colours,
                       int trail)
{
    // The streak takes the colour of the first cell, so `colours` must not be empty. It ends where
    // the piece begins and is two pixels narrower than the cells on each side.
    QLinearGradient streak(0, topLeft.y() - trail, 0, topLeft.y());
    streak.setColorAt(0, withAlpha(colours.front(), 0));
    streak.setColorAt(1, withAlpha(colours.front(), 90));
    painter.fillRect(QRect(topLeft.x() + 2, topLeft.y() - trail, CellSize - 4, trail), streak);
    // The first colour is the top cell and the others follow downwards: from y 112, three cells
    // start at 112, 127 and 142.
    for (size_t i = 0; i < colours.size(); ++i)
        drawCell(painter, QPointF(topLeft.x(), topLeft.y() + int(i) * CellSize), colours[i]);
}

}  // namespace

// Paints the title page from back to front: sky, halo, rays, stars, well grid, heap, falling
// pieces and the light on the floor. Later layers cover earlier ones, so the order of the blocks
// is part of the picture. The result is also what the title and the two tiles are flattened onto,
// through pageUnder.
QImage introBackground()
{
    const int width = PageSize.width();
    const int height = PageSize.height();
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fixed seed makes the picture come out the same on each run. Stars and heap share this
    // one generator, so adding or removing a draw among the stars also changes the colours of the
    // heap.
    QRandomGenerator random(2024);

    // A night sky going from deep indigo to the purple of the cells and a rosy glow at the floor.
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0.0, QColor(12, 8, 46));
    sky.setColorAt(0.4, QColor(50, 16, 98));
    sky.setColorAt(0.75, QColor(112, 26, 124));
    sky.setColorAt(1.0, QColor(176, 54, 136));
    painter.fillRect(image.rect(), sky);

    // A warm halo where the title will shine.
    painter.save();
    painter.translate(width / 2.0, 52);
    // Squeezing the vertical axis turns the circle of radius 270 into a flat ellipse about 113
    // high from its middle. The restore below is needed, or everything drawn afterwards would be
    // squeezed and shifted too.
    painter.scale(1.0, 0.42);
    QRadialGradient halo(QPointF(0, 0), 270);
    halo.setColorAt(0.0, QColor(255, 196, 96, 120));
    halo.setColorAt(0.45, QColor(255, 120, 90, 45));
    halo.setColorAt(1.0, QColor(255, 80, 120, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(QPointF(0, 0), 270, 270);
    painter.restore();

    // Faint rays fanning out from behind the title.
    painter.save();
    painter.translate(width / 2.0, 40);
    for (int i = 0; i < 14; ++i) {
        // The fourteen angles run from -80 to 79.9 degrees. Each ray is a thin wedge with edges
        // 2.2 degrees to either side of its angle, starting at the translated origin.
        const qreal angle = -80 + i * 12.3;
        QPainterPath ray;
        ray.moveTo(0, 0);
        ray.lineTo(360 * std::cos(qDegreesToRadians(angle - 2.2)),
                   360 * std::sin(qDegreesToRadians(angle - 2.2)) + 180);
        ray.lineTo(360 * std::cos(qDegreesToRadians(angle + 2.2)),
                   360 * std::sin(qDegreesToRadians(angle + 2.2)) + 180);
        ray.closeSubpath();
        QRadialGradient fade(QPointF(0, 0), 300);
        fade.setColorAt(0, QColor(255, 230, 180, 34));
        fade.setColorAt(1, QColor(255, 230, 180, 0));
        painter.fillPath(ray, fade);
    }
    painter.restore();

    // Stars, denser and brighter towards the top.
    for (int i = 0; i < 130; ++i) {
        const qreal x = random.bounded(double(width));
        // The power pulls the even spread towards the top: a draw of 0.5 becomes about 0.33, and
        // with the factor 0.8 the star sits at 26 percent of the height. No star falls below 80
        // percent.
        const qreal y = std::pow(random.generateDouble(), 1.6) * height * 0.8;
        const qreal r = 0.4 + random.generateDouble() * 0.9;
        // The random share shrinks with depth: at the top alpha ranges from 70 to 240, at 80
        // percent of the height from 70 to 104.
        const int alpha = int(70 + 170 * (1.0 - y / height) * random.generateDouble());
        // The test for seven comes first, so star 35, a multiple of both, is tinted blue-green and
        // not yellow.
        const QColor tint = i % 7 == 0   ? QColor(190, 255, 255)
                            : i % 5 == 0 ? QColor(255, 240, 170)
                                         : White;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(tint, std::min(alpha, 255)));
        painter.drawEllipse(QPointF(x, y), r, r);
    }
    for (const auto& [centre, size] : std::vector<std::pair<QPointF, qreal>>{{{24, 22}, 7},
                                                                             {{500, 64}, 6},
                                                                             {{470, 14}, 4},
                                                                             {{140, 190}, 4},
                                                                             {{38, 66}, 3.5},
                                                                             {{402, 180}, 3.5},
                                                                             {{262, 112}, 4.5}})
        drawTwinkle(painter, centre, size, QColor(255, 240, 200));

    // A faint grid of the well behind the heap, fading upwards.
    const int wellLeft = 140;
    const int wellColumns = 16;
    // Grid and cells lie on whole pixels; without antialiasing their one-pixel lines stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int c = 0; c < wellColumns; ++c) {
        for (int r = 1; r <= 7; ++r) {
            // The lowest row gets alpha 30 and the seventh 6, so the value stays positive for the
            // rows drawn here. More than eight rows would take it below zero.
            const int alpha = 34 - r * 4;
            painter.setPen(QColor(220, 200, 255, alpha));
            painter.setBrush(Qt::NoBrush);
            // An outline drawn with a one-pixel pen covers one pixel more than the given width, so
            // CellSize - 1 fills exactly one cell and neighbouring outlines do not overlap.
            painter.drawRect(wellLeft + c * CellSize, height - r * CellSize, CellSize - 1,
                             CellSize - 1);
        }
    }

    // The heap at the bottom of the well; one run of three lights up as it is cleared.
    const std::array<int, wellColumns> heights{2, 3, 1, 2, 3, 2, 2, 2, 3, 1, 3, 2, 2, 4, 2, 1};
    // Indexed as heap[column][row] with row 0 at the floor; each column is as long as its entry in
    // `heights`.
    std::vector<std::vector<QColor>> heap(wellColumns);
    for (int c = 0; c < wellColumns; ++c)
        for (int r = 0; r < heights[c]; ++r)
            heap[c].push_back(PieceColours[random.bounded(int(PieceColours.size()))]);
    // The run being cleared: columns 6 to 8 of the second row. No other three in a row may stand
    // in the heap, or the picture would show a well the game would already have cleared.
    auto isRun = [](int c, int r) { return r == 1 && c >= 6 && c <= 8; };
    // This relies on columns 6 to 8 being at least two cells high; they are 2, 2 and 3. Lowering
    // one of them to 1 would write past the end of its column.
    for (int c = 6; c <= 8; ++c)
        heap[c][1] = Yellow;
    // Gives no cell for a position outside the heap, so the comparisons below can look past edges
    // and above short columns without checks of their own.
    auto at = [&](int c, int r) -> const QColor* {
        if (c < 0 || c >= wellColumns || r < 0 || r >= heights[c])
            return nullptr;
        return &heap[c][r];
    };
    // Sweeps repeat until one changes nothing, because a new colour can form a run with cells that
    // were already checked in the same sweep.
    for (bool changed = true; changed;) {
        changed = false;
        for (int c = 0; c < wellColumns; ++c) {
            for (int r = 0; r < heights[c]; ++r) {
                // The lit run is never recoloured, so its neighbours have to give way: a yellow
                // cell at column 5 of the second row sees columns 6 and 7 and is drawn again.
                if (isRun(c, r))
                    continue;
                const QColor& colour = heap[c][r];
                auto same = [&](int dc, int dr) {
                    const QColor* other = at(c + dc, r + dr);
                    return other && *other == colour;
                };
                // The cell may be either end or the middle of a run, along its row or its column,
                // which makes six cases.
                const bool inRun = (same(-1, 0) && same(-2, 0)) || (same(-1, 0) && same(1, 0)) ||
                                   (same(1, 0) && same(2, 0)) || (same(0, -1) && same(0, -2)) ||
                                   (same(0, -1) && same(0, 1)) || (same(0, 1) && same(0, 2));
                if (inRun) {
                    // The draw may return the same colour again. Marking the change regardless
                    // makes the next sweep look at the cell once more.
                    heap[c][r] = PieceColours[random.bounded(int(PieceColours.size()))];
                    changed = true;
                }
            }
        }
    }
    for (int c = 0; c < wellColumns; ++c)
        for (int r = 0; r < heights[c]; ++r)
            drawCell(painter, QPointF(wellLeft + c * CellSize, height - (r + 1) * CellSize),
                     heap[c][r]);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF run(wellLeft + 6 * CellSize, height - 2 * CellSize, 3 * CellSize, CellSize);
    QPainterPath runShape;
    runShape.addRect(run);
    // The glow also falls on the run itself, so the three cells are drawn again on top of it. This
    // leaves them clear with the light around them.
    drawGlow(painter, stroked(runShape, 4), QColor(255, 255, 190, 255), 10, 3);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int c = 0; c < 3; ++c)
        drawCell(painter, run.topLeft() + QPointF(c * CellSize, 0), Yellow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 230), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel outwards puts the one-pixel pen on the centres of the pixels just outside the
    // run, so the frame is crisp and hides nothing of the cells.
    painter.drawRect(run.adjusted(-0.5, -0.5, 0.5, 0.5));
    drawTwinkle(painter, run.topLeft() + QPointF(8, 3), 6, White);
    drawTwinkle(painter, run.topRight() + QPointF(-6, 8), 4.5, White);

    // Pieces falling into the well, and two far off in the corners.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The x values keep to the well's columns: 170 is two cells from the left edge at 140, and 335
    // is thirteen.
    drawFallingColumn(painter, {170, 112}, {Red, Yellow, Aqua}, 54);
    drawFallingColumn(painter, {335, 96}, {Lime, Fuchsia, Blue}, 62);
    // A T of the extended pieces, turning as it falls.
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // The origin is the middle of the T's centre cell, which spans -7.5 to 7.5 both ways. The
        // piece therefore turns about that point, and its streak tilts along with it.
        painter.translate(262, 132);
        painter.rotate(-14);
        QLinearGradient streak(0, -58, 0, 0);
        streak.setColorAt(0, withAlpha(Aqua, 0));
        streak.setColorAt(1, withAlpha(Aqua, 80));
        painter.fillRect(QRectF(-21, -58, 42, 58), streak);
        for (const QPointF cell :
             {QPointF(-22.5, -7.5), QPointF(-7.5, -7.5), QPointF(7.5, -7.5), QPointF(-7.5, 7.5)})
            drawCell(painter, cell, Aqua);
        painter.restore();
    }
    // Opacity applies to everything drawn until it is changed, so it has to return to 1.0 before
    // the light on the floor.
    painter.setOpacity(0.55);
    drawFallingColumn(painter, {30, 30}, {Fuchsia, Lime, Yellow}, 30);
    painter.setOpacity(0.45);
    drawFallingColumn(painter, {478, 6}, {Aqua, Red, Yellow}, 24);
    painter.setOpacity(1.0);

    // A soft rosy light along the floor, where the page meets the settings panel.
    QLinearGradient floor(0, height - 40, 0, height);
    floor.setColorAt(0, QColor(255, 200, 230, 0));
    floor.setColorAt(1, QColor(255, 200, 230, 50));
    painter.fillRect(QRect(0, height - 40, width, 40), floor);
    return image;
}

// Draws the lettering on a transparent canvas and flattens it onto the part of the page it will
// cover, so its soft edges already hold the right background colours. `page` should be the picture
// from introBackground, at the same size.
QImage introTitle(const QImage& page)
{
    // The top of -24 means that row 24 of the drawing is row 0 of the page. The other vertical
    // positions in this method count from the top of the drawing.
    const QRect area(56, -24, 401, 129);
    QImage art = canvas(area.width(), area.height());
    QPainter painter(&art);
    painter.setRenderHint(QPainter::Antialiasing);

    const QFont font = letteringFont(84);
    const qreal baseline = 101;
    const QPainterPath letters = centredTextPath("Glimmet", font, area.width() / 2.0, baseline);
    const QRectF box = letters.boundingRect();

    // A warm glow and a deep shadow behind the lettering.
    drawGlow(painter, letters.translated(3, 5), QColor(30, 0, 40, 220), 8, 2);
    drawGlow(painter, stroked(letters, 6), QColor(255, 170, 40, 190), 14, 2);

    // Depth: the letters extruded towards the bottom right in shades of red.
    for (int i = 5; i >= 1; --i) {
        // The copies are drawn from the farthest to the nearest, so each covers most of the one
        // behind it. Step 5 is the darkest, red 100, shifted by 3.5 and 5; step 1 has red 172 and
        // is shifted by 0.7 and 1.
        const qreal t = i / 5.0;
        painter.fillPath(stroked(letters, 4).translated(i * 0.7, i),
                         QColor(int(190 - 90 * t), 0, int(30 + 20 * t)));
    }
    painter.fillPath(stroked(letters, 4), QColor(80, 0, 36));

    // The face: light gold at the top to orange at the foot.
    QLinearGradient face(0, box.top(), 0, box.bottom());
    face.setColorAt(0.0, QColor(255, 255, 214));
    face.setColorAt(0.3, QColor(255, 240, 70));
    face.setColorAt(0.62, QColor(255, 196, 0));
    face.setColorAt(1.0, QColor(246, 110, 0));
    painter.fillPath(letters, face);

    // A gloss over the upper half of every letter.
    painter.save();
    // The clip keeps the gloss inside the letters. It must be lifted again before the glints,
    // which reach beyond the outlines.
    painter.setClipPath(letters);
    QPainterPath gloss;
    // The ellipse is much wider than the word and ends 40 pixels below its top, so the lower edge
    // of the gloss crosses the letters as a gentle curve.
    gloss.addEllipse(QRectF(box.left() - 40, box.top() - 70, box.width() + 80, 110));
    QLinearGradient sheen(0, box.top(), 0, box.top() + 40);
    sheen.setColorAt(0, QColor(255, 255, 255, 150));
    sheen.setColorAt(1, QColor(255, 255, 255, 20));
    painter.fillPath(gloss, sheen);
    painter.restore();

    // Glints on the G and on the dot of the i.
    const QFontMetricsF metrics(font);
    // centredTextPath returns just the moved outline, so the distance it moved is recovered by
    // comparing its left edge with that of the unmoved text. Added to the advance of "Gl", it
    // gives the place where the i starts.
    const qreal shift = box.left() - textPath("Glimmet", font, {0, baseline}).boundingRect().left();
    const QRectF iBox =
        textPath("i", font, {shift + metrics.horizontalAdvance("Gl"), baseline}).boundingRect();
    drawTwinkle(painter, {iBox.center().x(), iBox.top() + iBox.width() / 2}, 12,
                QColor(255, 255, 230));
    drawTwinkle(painter, {box.left() + 14, box.top() + 12}, 9, QColor(255, 255, 230));
    drawTwinkle(painter, {box.right() - 6, box.top() + 14}, 6, QColor(255, 255, 230));

    // The top 24 rows lie above the page: the glow fades out before it reaches them.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // In this mode the drawing is kept in proportion to the alpha of the gradient: nothing down to
    // row 24, half at row 30, all from row 36. It has to follow all other drawing, since it fades
    // whatever is already on the canvas. The emptied rows then turn into the key colour when
    // flattened.
    QLinearGradient fade(0, 24, 0, 36);
    fade.setColorAt(0, QColor(0, 0, 0, 0));
    fade.setColorAt(1, QColor(0, 0, 0, 255));
    painter.fillRect(art.rect(), fade);
    // Painting must be finished before the image is read for flattening.
    painter.end();

    return flattenKeyed(art, pageUnder(page, area), Key);
}

namespace {

// Builds a key from stacked shapes: a dark copy 2.5 pixels lower as its side, a dark top, a
// coloured face inset by one pixel so that a rim remains, and a light strip. The key therefore
// reaches 2.5 pixels below `rect`, and rows need a gap larger than that.
void drawKey(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    const qreal radius = 4;
    QPainterPath side;
    side.addRoundedRect(rect.translated(0, 2.5), radius, radius);
    painter.fillPath(side, QColor(20, 12, 30));
    QPainterPath top;
    top.addRoundedRect(rect, radius, radius);
    QLinearGradient face(rect.topLeft(), rect.bottomLeft());
    face.setColorAt(0, colour.lighter(135));
    face.setColorAt(0.5, colour);
    face.setColorAt(1, colour.darker(135));
    painter.fillPath(top, QColor(20, 12, 30));
    QPainterPath inner;
    inner.addRoundedRect(rect.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    painter.fillPath(inner, face);
    QPainterPath shine;
    shine.addRoundedRect(QRectF(rect.left() + 3, rect.top() + 2, rect.width() - 6, 4), 2, 2);
    painter.fillPath(shine, QColor(255, 255, 255, 110));
}

// The triangle is laid out pointing right around the origin and then turned by `angle` in degrees.
// As y grows downwards, angles run clockwise: 0 is right, 90 down, 180 left.
QPainterPath arrow(QPointF centre, qreal size, qreal angle)
{
    QPainterPath path;
    path.moveTo(size * 0.55, 0);
    path.lineTo(-size * 0.35, -size * 0.5);
    path.lineTo(-size * 0.35, size * 0.5);
    path.closeSubpath();
    QTransform turn;
    // The last transform added is applied first, so the shape turns about its own origin and is
    // then moved to `centre`. The other order would swing it around the corner of the picture.
    turn.translate(centre.x(), centre.y());
    turn.rotate(angle);
    return turn.map(path);
}

QPainterPath turnArrow(QPointF centre, qreal size)
{
    QPainterPath path;
    const QRectF ring(centre.x() - size / 2, centre.y() - size / 2, size, size);
    // Arc angles count anticlockwise from three o'clock, so a sweep of -280 runs clockwise from
    // 120 to -160 degrees and leaves a gap of 80.
    path.arcMoveTo(ring, 120);
    path.arcTo(ring, 120, -280);
    QPainterPathStroker stroker;
    stroker.setWidth(size * 0.22);
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath shape = stroker.createStroke(path);
    // The arrow head at the end of the arc.
    const qreal end = qDegreesToRadians(120.0 - 280.0);
    // The sine is subtracted because arc angles treat up as positive while y grows downwards. For
    // size 11 the arc ends about 5.2 left of the centre and 1.9 below it.
    const QPointF tip(centre.x() + size / 2 * std::cos(end), centre.y() - size / 2 * std::sin(end));
    shape.addPath(arrow(tip, size * 0.5, -(120.0 - 280.0) + 90 + 180));
    return shape.simplified();
}

}  // namespace

// Draws the keypad and its caption, then flattens the tile onto the page. The symbols are placed
// with the same `cell` helper as the key caps, so moving an entry of the table means moving its
// symbol as well.
QImage controlsTile(const QImage& page, const QString& caption)
{
    const QRect area(2, 80, 124, 137);
    QImage art = canvas(area.width(), area.height());
    QPainter painter(&art);
    painter.setRenderHint(QPainter::Antialiasing);

    // The keypad: seven, eight, nine; four, five, six; one, two, three; a wide nought.
    const qreal key = 21;
    const qreal gap = 4;
    // The plate is worked out from the keys: three of 21 with two gaps of 4 make 71, plus 7 on
    // each side gives 85, starting at 19.5. That centres it on 62, half the tile's width.
    const QRectF plate(62 - (3 * key + 2 * gap) / 2 - 7, 5, 3 * key + 2 * gap + 14,
                       4 * key + 3 * gap + 16);
    QPainterPath plateShape;
    plateShape.addRoundedRect(plate, 9, 9);
    drawGlow(painter, plateShape.translated(2, 4), QColor(10, 0, 20, 200), 8, 2);
    QLinearGradient plateFace(plate.topLeft(), plate.bottomLeft());
    plateFace.setColorAt(0, QColor(92, 80, 140));
    plateFace.setColorAt(1, QColor(36, 28, 66));
    painter.fillPath(plateShape, QColor(200, 190, 240));
    QPainterPath plateInner;
    plateInner.addRoundedRect(plate.adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
    painter.fillPath(plateInner, plateFace);

    const qreal left = plate.left() + 7;
    const qreal top = plate.top() + 6;
    // A wide key also takes in the gaps it bridges: a span of 2 is 2 * 21 + 4 = 46 wide.
    auto cell = [&](int column, int row, int span = 1) {
        return QRectF(left + column * (key + gap), top + row * (key + gap),
                      span * key + (span - 1) * gap, key);
    };
    const QFont digits = letteringFont(12);
    const QColor ink(40, 24, 60);
    // An empty digit marks a key whose symbol is painted after the loop, once its cap is in place.
    struct KeyCap {
        int column, row, span;
        QColor colour;
        QString digit;
    };
    const std::vector<KeyCap> keys{
        {0, 0, 1, Silver, "7"}, {1, 0, 1, Silver, "8"}, {2, 0, 1, Silver, "9"},
        {0, 1, 1, Aqua, {}},    {1, 1, 1, Fuchsia, {}}, {2, 1, 1, Aqua, {}},
        {0, 2, 1, Lime, {}},    {1, 2, 1, Silver, "2"}, {2, 2, 1, Silver, "3"},
        {0, 3, 2, Yellow, {}},  {2, 3, 1, Silver, "."},
    };
    for (const KeyCap& k : keys) {
        const QRectF rect = cell(k.column, k.row, k.span);
        drawKey(painter, rect, k.colour);
        if (!k.digit.isEmpty())
            painter.fillPath(
                centredTextPath(k.digit, digits, rect.center().x(), rect.center().y() + 4.5),
                QColor(96, 96, 110));
    }
    // Left, right, the colour cycle, turning and the drop.
    painter.fillPath(arrow(cell(0, 1).center(), 12, 180), ink);
    painter.fillPath(arrow(cell(2, 1).center(), 12, 0), ink);
    {
        const QPointF c = cell(1, 1).center();
        const std::array<QColor, 3> dots{Yellow, Red, Aqua};
        for (int i = 0; i < 3; ++i) {
            // Starting at -90 degrees puts the first dot at the top. The centres are about 8 apart
            // and each dot is 7.6 across with its outline, so they do not touch.
            const qreal a = qDegreesToRadians(-90.0 + i * 120.0);
            const QPointF at(c.x() + 4.6 * std::cos(a), c.y() + 4.6 * std::sin(a));
            painter.setPen(QPen(ink, 1.2));
            painter.setBrush(dots[i]);
            painter.drawEllipse(at, 3.2, 3.2);
        }
    }
    painter.fillPath(turnArrow(cell(0, 2).center(), 11), ink);
    painter.fillPath(arrow(cell(0, 3, 2).center(), 12, 90), ink);

    // The caption comes last: the plate ends at 117, and letters that rise above that line must
    // lie over it.
    drawCaption(painter, caption, 19, area.width() / 2.0, 128);
    painter.end();
    return flattenKeyed(art, pageUnder(page, area), Key);
}

// Builds the round button from discs laid on top of each other, adds the triangle and the gloss,
// and flattens the result like the other tile. Both tiles are 124 by 137 and start at the same
// height on the page.
QImage startTile(const QImage& page)
{
    const QRect area(392, 80, 124, 137);
    QImage art = canvas(area.width(), area.height());
    QPainter painter(&art);
    painter.setRenderHint(QPainter::Antialiasing);

    const QPointF centre(62, 55);
    const qreal radius = 47;
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    drawGlow(painter, disc.translated(2, 5), QColor(10, 0, 20, 210), 9, 2);
    drawGlow(painter, disc, QColor(160, 255, 120, 150), 10, 1);

    // A metal ring around a glossy green button.
    QLinearGradient ring(centre.x(), centre.y() - radius, centre.x(), centre.y() + radius);
    ring.setColorAt(0, QColor(255, 255, 255));
    ring.setColorAt(0.5, QColor(170, 170, 190));
    ring.setColorAt(1, QColor(70, 60, 90));
    painter.setPen(Qt::NoPen);
    // Each smaller disc leaves a ring of the one beneath: radii 47, 45.5, 41 and 40 give a dark
    // rim of 1.5, metal of 4.5 and a dark line of 1 around the green.
    painter.setBrush(QColor(24, 16, 36));
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(ring);
    painter.drawEllipse(centre, radius - 1.5, radius - 1.5);
    QRadialGradient button(centre + QPointF(-12, -16), radius * 1.2);
    button.setColorAt(0.0, QColor(170, 255, 150));
    button.setColorAt(0.35, QColor(20, 230, 20));
    button.setColorAt(0.8, QColor(0, 140, 20));
    button.setColorAt(1.0, QColor(0, 80, 20));
    painter.setBrush(QColor(24, 16, 36));
    painter.drawEllipse(centre, radius - 6, radius - 6);
    painter.setBrush(button);
    painter.drawEllipse(centre, radius - 7, radius - 7);

    // The play triangle, rounded, with a shadow of its own.
    QPainterPath triangle;
    // The point reaches 24 to the right and the back 13 to the left, which puts the triangle's
    // centre of mass within a pixel of the button's centre. Stroking it by 7 then adds 3.5 all
    // round and rounds the corners.
    triangle.moveTo(centre + QPointF(-13, -21));
    triangle.lineTo(centre + QPointF(24, 0));
    triangle.lineTo(centre + QPointF(-13, 21));
    triangle.closeSubpath();
    const QPainterPath rounded = stroked(triangle, 7);
    drawGlow(painter, rounded.translated(2, 3), QColor(0, 50, 0, 230), 4, 1);
    QLinearGradient triangleFace(0, centre.y() - 24, 0, centre.y() + 24);
    triangleFace.setColorAt(0, QColor(255, 255, 255));
    triangleFace.setColorAt(1, QColor(255, 240, 150));
    painter.fillPath(rounded, triangleFace);

    // The gloss of the button.
    QPainterPath gloss;
    gloss.addEllipse(QRectF(centre.x() - 30, centre.y() - 38, 60, 34));
    // The sheen reaches zero alpha at the lower end of the ellipse, so no edge shows there.
    QLinearGradient sheen(0, centre.y() - 38, 0, centre.y() - 4);
    sheen.setColorAt(0, QColor(255, 255, 255, 150));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(gloss, sheen);
    drawTwinkle(painter, centre + QPointF(-26, -28), 7, White);

    drawCaption(painter, "Start", 24, area.width() / 2.0, 130);
    painter.end();
    return flattenKeyed(art, pageUnder(page, area), Key);
}

// Layers blurred clouds, a quilt of cells and a fine grain over a pink gradient. The seed is
// fixed, so the picture repeats from run to run. logo later takes a piece of this picture as its
// background.
QImage pinkBackground()
{
    const int width = 183;
    const int height = 173;
    QRandomGenerator random(1250);

    // Soft clouds of lighter and deeper pink.
    QImage clouds = canvas(width, height);
    {
        QPainter painter(&clouds);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 40; ++i) {
            const QPointF at(random.bounded(double(width)), random.bounded(double(height)));
            const qreal r = 10 + random.bounded(24.0);
            painter.setBrush(i % 2 ? QColor(255, 236, 244, 70) : QColor(214, 108, 160, 55));
            painter.drawEllipse(at, r, r * 0.8);
        }
    }
    // Radius 18 gives three passes of 9, so the ellipses melt into each other over up to 27
    // pixels. Towards the borders the clouds thin out and the plain gradient shows through.
    clouds = blurred(clouds, 18);

    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient base(0, 0, width, height);
    base.setColorAt(0, QColor(246, 176, 206));
    base.setColorAt(1, QColor(234, 150, 190));
    painter.fillRect(image.rect(), base);
    painter.drawImage(0, 0, clouds);

    // A quilt of soft cells, each slightly lighter or darker, pressed into the cloth.
    for (int y = -4; y < height; y += CellSize) {
        // The quilt starts outside the picture, so the first column shows 9 pixels of its cells
        // and the first row 11; the painter clips the rest.
        for (int x = -6; x < width; x += CellSize) {
            // The upper bound is exclusive, so shades run from -12 to 12 and the alpha below
            // reaches 24 at most. Zero takes the second colour with alpha 0 and changes nothing.
            const int shade = random.bounded(-12, 13);
            painter.fillRect(
                QRect(x + 1, y + 1, CellSize - 2, CellSize - 2),
                shade > 0 ? QColor(255, 255, 255, shade * 2) : QColor(150, 40, 90, -shade * 2));
            painter.fillRect(QRect(x, y, CellSize, 1), QColor(255, 240, 248, 60));
            painter.fillRect(QRect(x, y, 1, CellSize), QColor(255, 240, 248, 60));
            painter.fillRect(QRect(x, y + CellSize - 1, CellSize, 1), QColor(160, 60, 110, 40));
            painter.fillRect(QRect(x + CellSize - 1, y, 1, CellSize), QColor(160, 60, 110, 40));
        }
    }
    painter.end();

    // A fine grain, so the surface reads as paper rather than plastic.
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // One value from -5 to 5 is added to all three channels, which varies the brightness
            // and leaves the tint nearly alone. The clamp keeps a channel from wrapping into its
            // neighbour.
            const int grain = random.bounded(-5, 6);
            line[x] = qRgb(std::clamp(qRed(line[x]) + grain, 0, 255),
                           std::clamp(qGreen(line[x]) + grain, 0, 255),
                           std::clamp(qBlue(line[x]) + grain, 0, 255));
        }
    }
    return image;
}

// Draws the small lettering, flattens it onto the pink beneath it and reduces the result to an
// indexed picture of sixteen colours. `pink` should cover the area from 12, 16 to the logo's size
// of 161 by 36, since that piece is the background of the soft edges.
QImage logo(const QImage& pink)
{
    const QSize size(161, 36);
    QImage art = canvas(size.width(), size.height());
    {
        QPainter painter(&art);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = letteringFont(37);
        const QPainterPath letters = centredTextPath("Glimmet", font, size.width() / 2.0, 31);
        const QRectF box = letters.boundingRect();
        painter.fillPath(stroked(letters, 3).translated(1.5, 1.5), QColor(90, 0, 20));
        painter.fillPath(stroked(letters, 3), QColor(110, 0, 0));
        QLinearGradient face(0, box.top(), 0, box.bottom());
        face.setColorAt(0, QColor(255, 110, 100));
        face.setColorAt(0.45, QColor(255, 0, 0));
        face.setColorAt(1, QColor(170, 0, 0));
        painter.fillPath(letters, face);
        painter.save();
        painter.setClipPath(letters);
        // A faint white band over the top 30 percent of the lettering, held inside the letters by
        // the clip.
        painter.fillRect(QRectF(0, box.top(), size.width(), box.height() * 0.3),
                         QColor(255, 255, 255, 60));
        painter.restore();
    }
    // The logo lies on the side panel's pink at 12, 16.
    const QImage flat = flattenKeyed(art, pink.copy(QRect(QPoint(12, 16), size)), Key);

    // Sixteen colours: the key and fifteen found from the drawing (a few rounds of k-means).
    std::vector<QRgb> pixels;
    for (int y = 0; y < flat.height(); ++y)
        for (int x = 0; x < flat.width(); ++x)
            if ((flat.pixel(x, y) | 0xff000000) != (Key | 0xff000000))
                pixels.push_back(flat.pixel(x, y));
    // Sorting by brightness lets the starting colours be picked at even steps from the darkest
    // pixel to the lightest. The key is left out above, so it cannot pull a centre towards itself.
    std::sort(pixels.begin(), pixels.end(), [](QRgb a, QRgb b) { return qGray(a) < qGray(b); });
    const int clusters = 15;
    std::vector<std::array<double, 3>> centres(clusters);
    for (int k = 0; k < clusters; ++k) {
        // The index runs from the first pixel to the last: with 1001 pixels, k = 7 picks number
        // 500. There must be at least one drawn pixel, or the size minus one would wrap around.
        const QRgb seed = pixels[(pixels.size() - 1) * k / (clusters - 1)];
        centres[k] = {double(qRed(seed)), double(qGreen(seed)), double(qBlue(seed))};
    }
    auto nearest = [&](QRgb p) {
        int best = 0;
        double bestDistance = 1e30;
        for (int k = 0; k < clusters; ++k) {
            const double dr = qRed(p) - centres[k][0];
            const double dg = qGreen(p) - centres[k][1];
            const double db = qBlue(p) - centres[k][2];
            // Differences in green weigh most and those in blue least: 10 steps of green count
            // 400, 10 of blue 100. On a tie the lower index stays.
            const double d = 2 * dr * dr + 4 * dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = k;
            }
        }
        return best;
    };
    // A round assigns each pixel with the centres of the round before and moves the centres only
    // afterwards, so the order of the pixels does not affect the assignment.
    for (int round = 0; round < 12; ++round) {
        std::vector<std::array<double, 4>> sums(clusters, {0, 0, 0, 0});
        for (QRgb p : pixels) {
            auto& s = sums[nearest(p)];
            s[0] += qRed(p);
            s[1] += qGreen(p);
            s[2] += qBlue(p);
            s[3] += 1;
        }
        // A centre that attracted no pixels stays where it is, which also avoids a division by
        // zero.
        for (int k = 0; k < clusters; ++k)
            if (sums[k][3] > 0)
                centres[k] = {sums[k][0] / sums[k][3], sums[k][1] / sums[k][3],
                              sums[k][2] / sums[k][3]};
    }
    QImage indexed(size, QImage::Format_Indexed8);
    indexed.setColorCount(16);
    // Entry 0 is kept for the key, so centre k sits at entry k + 1.
    indexed.setColor(0, Key);
    for (int k = 0; k < clusters; ++k) {
        QRgb c = qRgb(qRound(centres[k][0]), qRound(centres[k][1]), qRound(centres[k][2]));
        // An average could round to the key colour itself; one step of blue keeps a drawn colour
        // from being cut out.
        if (c == Key)
            c ^= 1;
        indexed.setColor(k + 1, c);
    }
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = flat.pixel(x, y);
            indexed.setPixel(x, y, (p | 0xff000000) == (Key | 0xff000000) ? 0 : nearest(p) + 1);
        }
    return indexed;
}

// Draws on a grid of 24 units that is scaled to `size`, so pen widths grow with the picture: at 48
// pixels all measures double. The crown and the side button come first, and the case then covers
// their inner ends.
QImage stopwatch(int size)
{
    QImage image = canvas(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    const QColor rim(36, 36, 52);

    // The crown and the side button.
    painter.setPen(QPen(rim, 1));
    painter.setBrush(QColor(200, 200, 214));
    painter.drawRoundedRect(QRectF(9.5, 0.8, 5, 2.6), 1, 1);
    painter.fillRect(QRectF(11, 3, 2, 2.5), rim);
    painter.save();
    painter.translate(12, 13.5);
    // Turning about the middle of the dial carries a button drawn straight above it to the upper
    // right, about 10 units from the centre.
    painter.rotate(45);
    painter.drawRoundedRect(QRectF(-1.3, -11.4, 2.6, 2.6), 0.6, 0.6);
    painter.restore();

    // The case and the dial.
    QLinearGradient metal(0, 4, 0, 23);
    metal.setColorAt(0, QColor(240, 240, 248));
    metal.setColorAt(1, QColor(120, 120, 140));
    painter.setPen(QPen(rim, 1.1));
    painter.setBrush(metal);
    painter.drawEllipse(QPointF(12, 13.5), 9.6, 9.6);
    QRadialGradient dial(QPointF(10.5, 11.5), 9);
    dial.setColorAt(0, QColor(255, 255, 255));
    dial.setColorAt(1, QColor(222, 226, 240));
    painter.setPen(QPen(QColor(90, 90, 110), 0.6));
    painter.setBrush(dial);
    painter.drawEllipse(QPointF(12, 13.5), 7.7, 7.7);
    painter.setPen(QPen(rim, 1.0, Qt::SolidLine, Qt::RoundCap));
    // The step of 3 leaves four marks, at twelve, three, six and nine. Sine for x and minus cosine
    // for y make zero point upwards and the angle run clockwise.
    for (int i = 0; i < 12; i += 3) {
        const qreal a = qDegreesToRadians(i * 30.0);
        painter.drawLine(QPointF(12 + 6.2 * std::sin(a), 13.5 - 6.2 * std::cos(a)),
                         QPointF(12 + 7.2 * std::sin(a), 13.5 - 7.2 * std::cos(a)));
    }
    // The hands: the minute at twelve, the red second hand sweeping.
    painter.setPen(QPen(rim, 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(12, 13.5), QPointF(12, 8.2));
    painter.setPen(QPen(Red, 1.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(12, 13.5), QPointF(16.6, 10.6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(rim);
    // The hub is drawn after the hands and hides the place where they meet.
    painter.drawEllipse(QPointF(12, 13.5), 1.2, 1.2);
    return image;
}

// Uses the same grid of 24 units as the stopwatch. The bright spot of the disc lies off centre at
// 9, 8 for light from the top left, and the gloss ends at 9, just above the white bar that begins
// at 9.8.
QImage noEntry(int size)
{
    QImage image = canvas(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    QRadialGradient face(QPointF(9, 8), 14);
    face.setColorAt(0, QColor(255, 120, 110));
    face.setColorAt(0.5, QColor(236, 0, 0));
    face.setColorAt(1, QColor(170, 0, 0));
    painter.setPen(QPen(QColor(110, 0, 0), 1.2));
    painter.setBrush(face);
    painter.drawEllipse(QPointF(12, 12), 10.6, 10.6);
    painter.setPen(QPen(QColor(120, 0, 0), 0.8));
    painter.setBrush(White);
    painter.drawRoundedRect(QRectF(5, 9.8, 14, 4.4), 1, 1);
    QPainterPath gloss;
    gloss.addEllipse(QRectF(5.5, 2.6, 13, 6.4));
    QLinearGradient sheen(0, 2.6, 0, 9);
    sheen.setColorAt(0, QColor(255, 255, 255, 140));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(gloss, sheen);
    return image;
}

// Works on a grid of 16 units, so at 16 pixels one unit is one pixel.
QImage speaker(int size)
{
    QImage image = canvas(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 16.0;
    painter.scale(s, s);
    const QColor ink(20, 20, 36);
    QPainterPath body;
    body.moveTo(1.5, 5.5);
    body.lineTo(4.5, 5.5);
    body.lineTo(8.5, 2);
    body.lineTo(8.5, 14);
    body.lineTo(4.5, 10.5);
    body.lineTo(1.5, 10.5);
    body.closeSubpath();
    QLinearGradient metal(0, 2, 0, 14);
    metal.setColorAt(0, QColor(150, 160, 200));
    metal.setColorAt(1, QColor(50, 56, 96));
    // Dividing by the scale fixes the outline in real pixels: 1 wide below size 32 and 1.5 from
    // there on. At 48 the scale is 3, so the pen is 0.5 units. The waves below use plain units and
    // do grow with the picture.
    painter.setPen(
        QPen(ink, 1.0 / s * (size >= 32 ? 1.5 : 1.0), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(metal);
    painter.drawPath(body);
    // Two waves of sound.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 60, 190), 1.3, Qt::SolidLine, Qt::RoundCap));
    for (const qreal r : {3.0, 5.6}) {
        QPainterPath wave;
        const QRectF ring(8.6 - r, 8 - r, 2 * r, 2 * r);
        wave.arcMoveTo(ring, 48);
        // The sweep of -96 runs clockwise from 48 degrees above the axis to 48 below it, so both
        // arcs open evenly to the right around the height of 8.
        wave.arcTo(ring, 48, -96);
        painter.drawPath(wave);
    }
    return image;
}

// Draws four cells two by two, by separate paths for small and large sizes, because gradients and
// bevels would blur away in a few pixels. Counting goes left to right, then down: yellow and red
// above, aqua and lime below.
QImage icon(int size)
{
    QImage image = canvas(size, size);
    QPainter painter(&image);
    const std::array<QColor, 4> colours{Yellow, Red, Aqua, Lime};
    if (size <= 16) {
        // At this size every pixel counts: four flat cells of eight.
        const int cell = size / 2;
        // Each cell is filled black and then coloured one pixel further in: at size 16 that is 6
        // by 6 of colour inside 8 by 8.
        for (int i = 0; i < 4; ++i) {
            const QRect r((i % 2) * cell, (i / 2) * cell, cell, cell);
            painter.fillRect(r, Black);
            painter.fillRect(r.adjusted(1, 1, -1, -1), colours[i]);
        }
        return image;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounding down gives whole-pixel cells, and the rest is shared between the margins: size 32
    // has cells of 13 and a margin of 3, size 48 cells of 20 and a margin of 4.
    const int cell = int(size * 0.42);
    const qreal origin = (size - 2 * cell) / 2.0;
    QPainterPath block;
    block.addRect(QRectF(origin, origin, 2 * cell, 2 * cell));
    drawGlow(painter, block.translated(size / 40.0, size / 24.0), QColor(0, 0, 0, 150),
             std::max(2, size / 24));
    for (int i = 0; i < 4; ++i)
        drawCell(painter, QPointF(origin + (i % 2) * cell, origin + (i / 2) * cell), colours[i],
                 cell);
    // The glint sits on the upper right cell and is left out below 32 pixels.
    if (size >= 32)
        drawTwinkle(painter, QPointF(origin + 2 * cell - cell * 0.28, origin + cell * 0.3),
                    cell * 0.32, White);
    return image;
}

}  // namespace Pictures
