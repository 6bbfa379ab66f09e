// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The colour symbols as they are drawn: ten shapes that a player tells apart without their
// colours, each inside its cell's 13 x 13 inside and clear of the outline, inked to stand out
// against its cell, and drawn at the screen's own pixels (CTest runs this at QT_SCALE_FACTOR 1
// and 2). The paint box keeps a symbol with its square: painting a plain square over it, or
// filling the box, takes it away to the last pixel, and a canvas made afresh draws it again.
#include "app/ColourSymbols.h"
#include "app/EnginePalette.h"
#include "app/PaintBox.h"

#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

// One cell at a density: its 15 x 15 square and 13 x 13 inside in device pixels, edges rounded
// as the paint box rounds them for a box at the window's origin.
struct Cell {
    QSize size;
    QRect inside;
};

Cell cellAt(qreal ratio)
{
    const auto edge = [ratio](int u) { return qRound(u * ratio); };
    return {QSize(edge(15), edge(15)),
            QRect(QPoint(edge(1), edge(1)), QPoint(edge(14) - 1, edge(14) - 1))};
}

// The symbol's pixels (those nearer the ink than the white cell) on a cell at a density.
QImage maskOf(int symbol, qreal ratio)
{
    const Cell cell = cellAt(ratio);
    QImage image(cell.size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    ColourSymbols::draw(p, cell.inside, symbol, Qt::black);
    p.end();
    QImage mask(cell.size, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            mask.setPixel(x, y, qGray(image.pixel(x, y)) < 128 ? 0xFFFFFFFF : 0);
    return mask;
}

int inkedPixels(const QImage& mask, const QImage& other = {})
{
    int count = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            const bool here = qGray(mask.pixel(x, y)) != 0;
            const bool there = !other.isNull() && qGray(other.pixel(x, y)) != 0;
            count += here != there;
        }
    return count;
}

qreal luminance(QColor c)
{
    const auto linear = [](qreal v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

QColor cellRgb(int index)
{
    return EnginePalette::colour(cellColour(index));
}

}  // namespace

class TestColourSymbols : public QObject {
    Q_OBJECT
private slots:
    void everyCellColourHasItsOwnSymbol();
    void inkStandsOutAgainstTheCell();
    void symbolsDifferAndStayInside_data();
    void symbolsDifferAndStayInside();
    void symbolsAreDrawnAtDevicePixels();
    void paintBoxKeepsAndDropsSymbols();
};

void TestColourSymbols::everyCellColourHasItsOwnSymbol()
{
    QSet<int> seen;
    for (int index = 0; index < 10; ++index) {
        const int symbol = ColourSymbols::symbolOf(cellColour(index));
        QVERIFY2(symbol >= 0 && symbol < ColourSymbols::Count, qPrintable(QString::number(index)));
        seen.insert(symbol);
    }
    QCOMPARE(seen.size(), 10);
    // The empty cell carries none, nor does a colour no cell has.
    QCOMPARE(ColourSymbols::symbolOf(cellColour(-1)), -1);
    for (const Colour other :
         {Colour::PieceOutline, Colour::WellBackground, Colour::PreviewBackground})
        QCOMPARE(ColourSymbols::symbolOf(other), -1);
}

void TestColourSymbols::inkStandsOutAgainstTheCell()
{
    // 4.5 : 1 is the contrast ordinary text needs to be read; every cell colour has an ink that
    // reaches it.
    for (int index = 0; index < 10; ++index) {
        const QColor fill = cellRgb(index);
        const QColor ink = ColourSymbols::inkFor(fill);
        QVERIFY(ink == QColor(Qt::black) || ink == QColor(Qt::white));
        const qreal a = luminance(fill), b = luminance(ink);
        const qreal ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("colour %1: %2").arg(index).arg(ratio)));
    }
}

void TestColourSymbols::symbolsDifferAndStayInside_data()
{
    QTest::addColumn<qreal>("ratio");
    for (qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
        QTest::addRow("%g", ratio) << ratio;
}

void TestColourSymbols::symbolsDifferAndStayInside()
{
    QFETCH(qreal, ratio);
    const Cell cell = cellAt(ratio);
    // A device pixel of the cell's colour stays between a symbol and the outline.
    const QRect allowed = cell.inside.adjusted(1, 1, -1, -1);
    std::vector<QImage> masks;
    for (int symbol = 0; symbol < ColourSymbols::Count; ++symbol) {
        const QImage mask = maskOf(symbol, ratio);
        const int inked = inkedPixels(mask);
        // Big enough to be seen: at least a tenth of the inside.
        QVERIFY2(inked * 10 >= cell.inside.width() * cell.inside.height(),
                 qPrintable(QStringLiteral("symbol %1 has %2 pixels").arg(symbol).arg(inked)));
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                if (qGray(mask.pixel(x, y)) != 0)
                    QVERIFY2(
                        allowed.contains(x, y),
                        qPrintable(QStringLiteral("symbol %1 at %2,%3").arg(symbol).arg(x).arg(y)));
        masks.push_back(mask);
    }
    // Any two differ in a good part of their pixels, not in a detail: a tenth of the inside.
    const int clear = cell.inside.width() * cell.inside.height() / 10;
    for (int a = 0; a < ColourSymbols::Count; ++a)
        for (int b = a + 1; b < ColourSymbols::Count; ++b) {
            const int apart = inkedPixels(masks[std::size_t(a)], masks[std::size_t(b)]);
            QVERIFY2(apart >= clear,
                     qPrintable(QStringLiteral("symbols %1 and %2 differ in %3 pixels")
                                    .arg(a)
                                    .arg(b)
                                    .arg(apart)));
        }
}

void TestColourSymbols::symbolsAreDrawnAtDevicePixels()
{
    // At twice the density a curved symbol has its own finer outline: it is no copy of the
    // symbol at 1 with every pixel doubled. Straight-edged ones fall on whole pixels at both
    // densities, with no blended pixel at their edges.
    const int disc = ColourSymbols::symbolOf(cellColour(0));
    const QImage single = maskOf(disc, 1);
    const QImage doubled =
        single.scaled(single.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QVERIFY(inkedPixels(maskOf(disc, 2), doubled) > 0);

    const int square = ColourSymbols::symbolOf(cellColour(2));  // a hollow square
    for (qreal ratio : {1.0, 2.0}) {
        const Cell cell = cellAt(ratio);
        QImage image(cell.size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        ColourSymbols::draw(p, cell.inside, square, Qt::black);
        p.end();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y) & 0xFFFFFF;
                QVERIFY2(px == 0 || px == 0xFFFFFF,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
    }
}

void TestColourSymbols::paintBoxKeepsAndDropsSymbols()
{
    QWidget window;
    window.resize(100, 60);
    auto* box = new TPaintBox(&window);
    box->setGeometry(10, 10, 45, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QColor yellow(255, 255, 0);                         // a disc, inked at the centre
    const int disc = ColourSymbols::symbolOf(cellColour(0));  // yellow's
    const QRect square(15, 15, 15, 15);
    box->fill(QColor(192, 192, 192));
    box->paintSquare(square, Qt::black, yellow);
    const QImage plain = box->image().copy();
    QCOMPARE(plain.devicePixelRatio(), window.devicePixelRatioF());

    box->paintSquare(square, Qt::black, yellow, disc);
    const QImage marked = box->image().copy();
    // The symbol's device pixels lie inside the square's inside, in the ink of a yellow cell; the
    // outline and every other square stay as they were.
    const qreal r = window.devicePixelRatioF();
    const auto edge = [r](int u, int origin) {
        return qRound((origin + u) * r) - qRound(origin * r);
    };
    const QRect inside(QPoint(edge(16, 10), edge(16, 10)),
                       QPoint(edge(29, 10) - 1, edge(29, 10) - 1));
    const QRgb ink = ColourSymbols::inkFor(yellow).rgb();
    int changed = 0;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x) {
            if (marked.pixel(x, y) == plain.pixel(x, y))
                continue;
            ++changed;
            QVERIFY2(inside.contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    QVERIFY(changed > 0);
    QVERIFY(marked.pixel(inside.center()) == ink);
    // And they are the symbol drawn at device pixels, not a picture of it made at layout pixels
    // and enlarged.
    QImage expected = plain.copy();
    expected.setDevicePixelRatio(1);
    QPainter p(&expected);
    ColourSymbols::draw(p, inside, disc, ColourSymbols::inkFor(yellow));
    p.end();
    QImage shown = marked.copy();
    shown.setDevicePixelRatio(1);
    QCOMPARE(shown, expected);

    // Made afresh (the box moved within its window, so its pixels round anew), the canvas still
    // shows the symbol.
    box->move(11, 10);
    box->move(10, 10);
    QCOMPARE(box->image(), marked);

    // A plain square over it, or a fill, leaves no trace.
    box->paintSquare(square, Qt::black, yellow);
    QCOMPARE(box->image(), plain);
    box->paintSquare(square, Qt::black, yellow, disc);
    box->fill(QColor(192, 192, 192));
    box->paintSquare(square, Qt::black, yellow);
    QCOMPARE(box->image(), plain);
}

QTEST_MAIN(TestColourSymbols)
#include "tst_colour_symbols.moc"
