// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// What the gamepads cost while nobody plays: the real main window (TMainForm) on the offscreen
// platform with its gamepads started, in one process with SDL's virtual pad. Processor time of
// the whole process (CLOCK_PROCESS_CPUTIME_ID, all threads) over each window: the settings page
// with no pad, then with a virtual pad plugged in and left alone (the game reads it every
// Gamepad::kPollMs), then a paused game page with that pad.
//
//   glimmet_bench_gamepad [--seconds S, default 10] [--runs N, default 3]

#include "app/Main.h"
#include "platform/Gamepad.h"
#include "tests/support/VirtualPad.h"
#include "ui/Message.h"
#include "ui_Main.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The event loop as the game runs it (QTest::qWait would wake every 10 ms itself).
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuPercentOver(int seconds)
{
    const double before = cpuSeconds();
    idle(seconds * 1000);
    return 100.0 * (cpuSeconds() - before) / seconds;
}

void row(const std::string& name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double v : values)
        sum += v;
    std::printf("| %s | %.3f %% (%.3f–%.3f, n=%zu) | ≤ 0.2 %% |\n", name.c_str(),
                sum / double(values.size()), values.front(), values.back(), values.size());
}

}  // namespace

int main(int argc, char** argv)
{
    int seconds = 10, runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::atoi(argv[i + 1]);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    MessageForm = new TMessageForm;

    std::vector<double> noPad, padIdle, padPaused;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir devices;
        Settings settings;
        TMainForm::Services services;
        services.loadSettings = [](Settings&) { return true; };
        services.showError = [](const QString&) {};
        services.delay = [](int) {};
        services.makeGamepad = [&] { return std::make_unique<Gamepad>(devices.path()); };
        TMainForm window(settings, std::move(services));
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window) ||
            !QTest::qWaitFor([&] { return window.gamepad() && window.gamepad()->started(); })) {
            std::fprintf(stderr, "the window or its gamepads did not start\n");
            return 1;
        }
        idle(1500);  // the start-up's own deferred work done
        noPad.push_back(cpuPercentOver(seconds));

        VirtualPad pad;
        VirtualPad::touchFolder(devices.path());
        if (!QTest::qWaitFor([&] { return window.gamepad()->names().size() == 1; })) {
            std::fprintf(stderr, "the virtual pad was not taken\n");
            return 1;
        }
        // The settling looks after the folder changed are over before the count starts.
        idle(Gamepad::kSettleMs * Gamepad::kSettleLooks + 500);
        padIdle.push_back(cpuPercentOver(seconds));

        window.StartGameClick();
        window.game().PauseBtnClick();
        idle(1000);
        padPaused.push_back(cpuPercentOver(seconds));
        window.game().EndBtnClick();
    }
    const std::string over = ", " + std::to_string(seconds) + " s";
    row("idle CPU, settings page, gamepads on, no pad" + over, noPad);
    row("idle CPU, settings page, a virtual pad plugged in and untouched" + over, padIdle);
    row("idle CPU, paused game page, a virtual pad plugged in and untouched" + over, padPaused);
    delete MessageForm;
    return 0;
}
