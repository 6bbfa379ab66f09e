// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>

#include <functional>

// A termination signal (SIGTERM, SIGINT, SIGHUP) asks the program to end the normal way, so the
// settings and the record are saved as on any close: the boxes the program waits in are ended
// first, since it cannot end while one of them is up. The game's own dialogs are answered as if
// confirmed (the record's name dialog gives the name typed so far, an error box its OK); other
// boxes (the rules) are closed. A signal that comes before the window exists is kept until
// attach(). A second signal ends the program without more ado.
class TerminationWatch : public QObject {
public:
    TerminationWatch();

    // `endWindow` closes the main window once the event being handled is done. Returns true
    // when the program was asked to end before it was attached.
    bool attach(std::function<void()> endWindow);

private:
    std::function<void()> endWindow;
    bool requested = false;
};
