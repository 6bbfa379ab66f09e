// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// How soon a key press shows: the real main window (TMainForm) with a game of 20 columns on the
// offscreen platform, the game timer stopped so that only keys move the piece. Each sample is one
// key press (keypad 4 or 6, alternately) delivered to the focused control as the player types it,
// timed from the key event to the moved piece's cells painted in the well's retained image, and
// on to the well's paint event having copied them to the window.
//
//   glimmet_bench_input [--table] [presses, default 20000]

#include "app/EnginePalette.h"
#include "app/Main.h"
#include "app/PaintBox.h"
#include "ui/Message.h"
#include "ui_Main.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Notes that the well got its paint event; the time is taken once the events that came with it
// (the paint, then the window's flush) have all been handled.
class PaintWatch : public QObject {
public:
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return false;
    }
};

struct Stats {
    double median, p99, min, max;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const auto at = [&v](double q) {
        return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
    };
    return {at(0.5), at(0.99), v.front(), v.back()};
}

}  // namespace

int main(int argc, char** argv)
{
    bool table = false;
    int presses = 20000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table") == 0)
            table = true;
        else
            presses = std::atoi(argv[i]);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    Settings settings;
    int errors = 0;
    TMainForm::Services services;
    services.loadSettings = [](Settings&) { return true; };
    services.showError = [&errors](const QString&) { ++errors; };  // no pictures here
    TMainForm window(settings, std::move(services));
    MessageForm = new TMessageForm;
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "the window did not become active\n");
        return 1;
    }

    window.form().RadioGroup1Item3->setChecked(true);  // 20 columns
    window.StartGameClick();
    window.timer().setEnabled(false);
    GameEngine& engine = window.game();
    for (int i = 0; i < 6; ++i)
        engine.GameTimerTimer();  // the piece in the open, rows below the top
    window.timer().setEnabled(false);
    QCoreApplication::processEvents();

    TPaintBox* well = window.form().GameBox;
    PaintWatch watch;
    well->installEventFilter(&watch);
    const QImage& image = well->image();
    const qreal ratio = image.devicePixelRatio();

    std::vector<double> toImage, toScreen;
    toImage.reserve(std::size_t(presses));
    toScreen.reserve(std::size_t(presses));
    int wrong = 0;
    for (int i = 0; i < presses; ++i) {
        const bool left = i % 2 == 0;
        const int before = engine.PieceX;
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        watch.seen = false;

        const auto pressed = Clock::now();
        QTest::keyPress(target, left ? Qt::Key_4 : Qt::Key_6, Qt::KeypadModifier);
        const auto drawn = Clock::now();
        // Delivering what the key asked for: the update of the moved cells, then their paint.
        for (int round = 0; !watch.seen && round < 1000; ++round)
            QCoreApplication::processEvents();
        const auto shown = Clock::now();
        QTest::keyRelease(target, left ? Qt::Key_4 : Qt::Key_6, Qt::KeypadModifier);

        // The piece moved, and each of its cells shows its colour in the image.
        bool right = engine.PieceX == before + (left ? -1 : 1);
        for (int k = 0; k < 16 && right; ++k) {
            const int colour = engine.CurrentPiece[k];
            if (colour < 0)
                continue;
            const int x = (engine.PieceX + k / 4) * GameEngine::CellSize + 7;
            const int y = (engine.PieceY + k % 4) * GameEngine::CellSize + 7;
            const QRgb want = EnginePalette::colour(cellColour(colour)).rgb();
            right = image.pixel(int(x * ratio), int(y * ratio)) == want;
        }
        wrong += !right || !watch.seen;
        toImage.push_back(std::chrono::duration<double, std::micro>(drawn - pressed).count());
        toScreen.push_back(std::chrono::duration<double, std::micro>(shown - pressed).count());
    }
    if (wrong) {
        std::fprintf(stderr, "%d of %d presses did not show the moved piece\n", wrong, presses);
        return 1;
    }

    const Stats a = stats(toImage), b = stats(toScreen);
    if (table) {
        std::printf(
            "| input: key event to the moved cells in the well's image (n=%d) | median %.1f µs, "
            "p99 %.1f µs (%.1f–%.1f) | - | - | ≤ 1 ms |\n",
            presses, a.median, a.p99, a.min, a.max);
        std::printf(
            "| input: key event to the well's paint event done (n=%d) | median %.1f µs, "
            "p99 %.1f µs (%.1f–%.1f) | - | - | - |\n",
            presses, b.median, b.p99, b.min, b.max);
    } else {
        std::printf("%d presses; key to image: median %.1f us, p99 %.1f us, min %.1f, max %.1f\n",
                    presses, a.median, a.p99, a.min, a.max);
        std::printf("key to paint done: median %.1f us, p99 %.1f us, min %.1f, max %.1f\n",
                    b.median, b.p99, b.min, b.max);
    }
    delete MessageForm;
    return 0;
}
