// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Two readers of the first frame a program puts on an X display (Xvfb, no window manager), each
// with its own connection to the display and its own thread, so that one can be checked against
// the other on the very same start:
//
// - settled picture, polled: the program's window (the first one mapped whose _NET_WM_PID is the
//   program's, or that has none) is read every 0.5 ms for 1.5 s after it is mapped (every 5 ms
//   once it has not changed for 250 ms); the first frame is the first read equal to the last
//   one, within a text caret's worth of pixels. A picture that still changed in the last 0.5 s
//   of the watch has not settled and gives no figure (an animated window).
// - first drawn frame, on X damage: every drawing on the screen is reported to the reader (the
//   DAMAGE extension on the root window); the first top-level window mapped after the start is
//   read at each report that touches it, and every 5 ms once one has, and the first frame is
//   the first read whose pixels are not all of one colour. (Before anything is drawn into it, a
//   window without a background shows whatever the screen showed there.) It knows nothing of
//   the program's process.
//
// Each time is taken just before the read that saw the frame, after the moment the program was
// started.

#include <X11/Xlib.h>

#include <sys/types.h>
#include <chrono>
#include <memory>

struct FirstFrames {
    Window window = 0;  // the settled reader's window (the program's)
    int width = 0, height = 0;
    double settledMs = -1;     // -1: no settled picture
    double firstDrawnMs = -1;  // -1: no frame drawn
};

class FirstFrameWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Connects both readers to the display named by DISPLAY; each sees every window mapped from
    // now on. Throws std::runtime_error when the display or one of its extensions is missing.
    FirstFrameWatch();
    ~FirstFrameWatch();
    FirstFrameWatch(const FirstFrameWatch&) = delete;
    FirstFrameWatch& operator=(const FirstFrameWatch&) = delete;

    // Both readers on the program started at `started` as process `pid`; returns once both are
    // done (about 1.5 s after the window is mapped, at most `limit`).
    FirstFrames read(pid_t pid, Clock::time_point started, Clock::duration limit);

    struct Reader;

private:
    std::unique_ptr<Reader> settled, firstDrawn;
};
