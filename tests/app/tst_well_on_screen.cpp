// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// What the window really shows of the well while a game is played, at every screen density the
// suite runs it at (CTest runs this file at 1, 1.25, 1.5, 1.75 and 2 through QT_SCALE_FACTOR).
// Each move paints only the cells it changes, so a cell that does not reach every device pixel
// it painted before leaves a trail behind: at 1.5 a falling piece used to leave thin black
// lines in the well. The screen after the moves must equal, pixel for pixel, the screen after
// a full repaint of the same board, and hold only the cell colours, never a blend of two; the
// walls and the floor keep a whole black outline.
//
// QWidget::grab() paints the widget afresh and cannot see a trail; QScreen::grabWindow() reads
// what the window shows. On the offscreen platform that is the window's backing store, painted
// update by update; under X (well-on-x11.sh) it is what reached the X server through the
// window's flushes.
#include "app/EnginePalette.h"
#include "app/Main.h"
#include "app/PaintBox.h"
#include "app/Shape.h"
#include "tests/support/WindowRig.h"
#include "ui/Message.h"
#include "ui_Main.h"

#include <QBackingStore>
#include <QDir>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QTest>

namespace {

struct Rig : WindowRig {
    Rig() : WindowRig(Shown::Exposed) {}

    // The window as it stands on the screen, at device pixels.
    QImage screen()
    {
        QCoreApplication::processEvents();  // the posted updates, as before the next input
        const QImage grabbed = window->screen()->grabWindow(window->winId()).toImage();
        if (grabbed.size() == window->size() * grabbed.devicePixelRatio())
            return grabbed;
        // Qt 6.4's offscreen screen crops its grab to the window's size in layout pixels. What
        // it reads is the window's backing store: take the whole of it, and check that the two
        // agree where the grab reaches.
        QPaintDevice* store = window->backingStore()->paintDevice();
        if (store->devType() != QInternal::Image)
            return {};
        QImage shown = static_cast<QImage*>(store)->copy();
        if (shown.copy(QRect(QPoint(0, 0), grabbed.size())).convertToFormat(grabbed.format()) !=
            grabbed)
            return {};
        return shown;
    }
    // The screen after the well is painted afresh from the board and the window repainted.
    QImage freshScreen()
    {
        game().GameBoxPaint();
        window->repaint();
        return screen();
    }
};

// The device pixels that lie wholly inside a logical rectangle of the window.
QRect innerDevicePixels(const QRect& logical, qreal ratio)
{
    const int left = int(std::ceil(logical.left() * ratio));
    const int top = int(std::ceil(logical.top() * ratio));
    const int right = int(std::floor((logical.right() + 1) * ratio));
    const int bottom = int(std::floor((logical.bottom() + 1) * ratio));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Where two screens differ, said in the well's logical pixels, with both images kept for a look.
QString difference(const QImage& shown, const QImage& fresh, const QRect& well, qreal ratio)
{
    int count = 0;
    QPoint first;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != fresh.pixel(x, y) && count++ == 0)
                first = QPoint(x, y);
    const QPointF inWell = QPointF(first) / ratio - QPointF(well.topLeft());
    const QString stem =
        QDir::temp().filePath(QStringLiteral("well-%1-%2")
                                  .arg(ratio)
                                  .arg(QString::fromLatin1(QTest::currentDataTag())
                                           .replace(QLatin1Char(' '), QLatin1Char('_'))));
    shown.save(stem + QStringLiteral("-shown.png"));
    fresh.save(stem + QStringLiteral("-fresh.png"));
    return QStringLiteral(
               "%1 device pixels differ; the first at device (%2, %3), well (%4, %5): "
               "shown %6, fresh %7; images %8-*.png")
        .arg(count)
        .arg(first.x())
        .arg(first.y())
        .arg(inWell.x())
        .arg(inWell.y())
        .arg(QColor(shown.pixel(first)).name(), QColor(fresh.pixel(first)).name(), stem);
}

}  // namespace

class TestWellOnScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void movesLeaveNoTrace_data();
    void movesLeaveNoTrace();
};

void TestWellOnScreen::initTestCase()
{
    if (!MessageForm)
        MessageForm = new TMessageForm;
}

void TestWellOnScreen::movesLeaveNoTrace_data()
{
    QTest::addColumn<int>("columnItem");  // 5, 10, 15 or 20 columns: the well at another place
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QList<int>>("draws");  // what the random source returns, over and over
    // l, r: the move keys; c: the colour-cycle key; t: the turn key; d: one tick;
    // f: ticks until the piece has landed and the next one is made.
    QTest::addColumn<QString>("steps");

    const QList<int> mixed = {3, 0, 2, 1, 2, 0, 1, 4, 2};
    QTest::newRow("classic, 5 columns") << 0 << false << mixed << "dddlldrrrrdcdcf";
    QTest::newRow("classic, 10 columns") << 1 << false << mixed << "ddlldlrrrdcdcdf";
    QTest::newRow("classic, 15 columns") << 2 << false << mixed << "ddldlrdrrdcdcdf";
    QTest::newRow("classic, 20 columns") << 3 << false << mixed << "ddlllldrrdcrcdf";
    QTest::newRow("extended, 5 columns") << 0 << true << mixed << "dtdltdtrdcdtcf";
    QTest::newRow("extended, 10 columns") << 1 << true << mixed << "dtltdtdrrtdcdcf";
    QTest::newRow("extended, 15 columns") << 2 << true << mixed << "dtltlddtrrdcdcf";
    QTest::newRow("extended, 20 columns") << 3 << true << mixed << "dttltdlrtdcrcdf";
    // One colour only: every landed piece is a run and is cleared.
    QTest::newRow("cleared, 10 columns") << 1 << false << QList<int>{0} << "ldfrrdfdf";
    QTest::newRow("cleared extended, 5 columns") << 0 << true << QList<int>{0, 4} << "tldfrdfdf";
}

void TestWellOnScreen::movesLeaveNoTrace()
{
    QFETCH(int, columnItem);
    QFETCH(bool, extended);
    QFETCH(QList<int>, draws);
    QFETCH(QString, steps);

    Rig rig;
    rig.settings.ExtendedPieces = extended;
    rig.window->Notebook1PageChanged();
    qsizetype next = 0;
    rig.game().random = [&](int n) { return draws[next++ % draws.size()] % n; };
    QRadioButton* items[] = {rig.ui().RadioGroup1Item0, rig.ui().RadioGroup1Item1,
                             rig.ui().RadioGroup1Item2, rig.ui().RadioGroup1Item3};
    items[columnItem]->setChecked(true);
    rig.window->StartGameClick();
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 1);
    rig.window->timer().setEnabled(false);  // only the steps move the piece

    TPaintBox* box = rig.ui().GameBox;
    const QRect well(box->mapTo(rig.window.get(), QPoint(0, 0)), box->size());
    QImage shown = rig.screen();
    const qreal ratio = shown.devicePixelRatio();
    QCOMPARE(shown.size(), rig.window->size() * ratio);

    for (qsizetype i = 0; i < steps.size(); ++i) {
        switch (steps[i].toLatin1()) {
        case 'l': rig.window->FormKeyDown(rig.settings.KeyLeft); break;
        case 'r': rig.window->FormKeyDown(rig.settings.KeyRight); break;
        case 'c': rig.window->FormKeyDown(rig.settings.KeyColorCycle); break;
        case 't': rig.window->FormKeyDown(rig.settings.KeyRotate); break;
        case 'd': rig.game().GameTimerTimer(); break;
        case 'f': {
            const int made = int(next);
            for (int tick = 0; tick < GameEngine::Rows && int(next) == made; ++tick)
                rig.game().GameTimerTimer();
            QVERIFY2(int(next) > made, "the piece did not land");
            break;
        }
        }
        // A new piece starts the timer again; a tick of its own between the two pictures below
        // (a slow build takes the timer's whole period for them) would move the piece.
        rig.window->timer().setEnabled(false);
        shown = rig.screen();
        const QImage fresh = rig.freshScreen();
        if (shown != fresh)
            QFAIL(qPrintable(QStringLiteral("after step %1 (%2): ").arg(i).arg(steps[i]) +
                             difference(shown, fresh, well, ratio)));
    }
    QCOMPARE(rig.ui().Notebook1->currentIndex(), 1);  // the game went on throughout

    // Crisp: inside the well only the cell colours and the outlines' black, no blend of two.
    QSet<QRgb> palette = {qRgb(0, 0, 0)};
    for (int colour = -1; colour <= 9; ++colour)
        palette.insert(EnginePalette::colour(cellColour(colour)).rgb());
    const QRect inside = innerDevicePixels(well, ratio);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!palette.contains(shown.pixel(x, y)))
                QFAIL(qPrintable(QStringLiteral("a blended colour %1 at device (%2, %3)")
                                     .arg(QColor(shown.pixel(x, y)).name())
                                     .arg(x)
                                     .arg(y)));

    // The walls and the floor are outlined in black all the way round: every device pixel that
    // lies wholly in the outermost layout pixels of one, so no edge of the well shows through.
    for (const TShape* wall : {rig.ui().Shape1, rig.ui().Shape2, rig.ui().Shape3}) {
        const QRect outer(wall->mapTo(rig.window.get(), QPoint(0, 0)), wall->size());
        const QRect whole = innerDevicePixels(outer, ratio);
        for (int y = whole.top(); y <= whole.bottom(); ++y)
            for (int x = whole.left(); x <= whole.right(); ++x) {
                // Wholly in the ring: clear of the inside, which begins one layout pixel in.
                const bool inRing = x + 1 <= std::floor((outer.left() + 1) * ratio) ||
                                    y + 1 <= std::floor((outer.top() + 1) * ratio) ||
                                    x >= std::ceil(outer.right() * ratio) ||
                                    y >= std::ceil(outer.bottom() * ratio);
                if (inRing && shown.pixel(x, y) != qRgb(0, 0, 0))
                    QFAIL(qPrintable(QStringLiteral("%1's outline is %2 at device (%3, %4)")
                                         .arg(wall->objectName(), QColor(shown.pixel(x, y)).name())
                                         .arg(x)
                                         .arg(y)));
            }
    }
}

QTEST_MAIN(TestWellOnScreen)
#include "tst_well_on_screen.moc"
