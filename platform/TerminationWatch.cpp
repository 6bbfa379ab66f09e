// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/TerminationWatch.h"

#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace {

int signalPipe[2] = {-1, -1};
volatile sig_atomic_t signalsSeen = 0;

void onSignal(int signal)
{
    // A second request ends the program at once, the way it would have ended without a handler:
    // whatever kept the first one from closing the window (a box that asks again) must not keep
    // the program alive for good.
    if (signalsSeen) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    signalsSeen = 1;
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

TerminationWatch::TerminationWatch()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        [[maybe_unused]] auto got = ::read(signalPipe[0], &byte, 1);
        requested = true;
        WindowPlacement::answerDialogsAtOnce();
        // The window first: a dialog answered now must not be asked again.
        if (endWindow)
            endWindow();
        const QList<QDialog*> dialogs = WindowPlacement::runningDialogs();
        for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
            (*it)->accept();
        // Innermost first; a box that will not close is not tried for ever.
        for (int tries = 0; tries < 8; ++tries) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || dialogs.contains(modal))
                break;
            modal->close();
        }
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

bool TerminationWatch::attach(std::function<void()> end)
{
    endWindow = std::move(end);
    return requested;
}
