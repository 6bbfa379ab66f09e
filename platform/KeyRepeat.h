// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>

// The repeat of a held control, as a desktop keyboard repeats a held key: the first repeat
// kDelay after the press, then kRate a second. Like a keyboard's, only the last repeating control
// pressed repeats, and letting it go ends the repeat even while an earlier one is still held. (A
// pad's other buttons do not repeat, and pressing one leaves the repeat going: the colours can be
// cycled while the piece slides.) The times
// come from the caller, so tests run it on a clock of their own.
//
// The repeats keep to their schedule counted from the press, so a late wake-up does not shift
// the ones after it; one that comes so late that repeats were missed gives one repeat, never a
// burst that would throw the piece across the well.
class KeyRepeat {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kDelay{500};
    static constexpr int kRate = 30;  // a second
    static constexpr std::chrono::microseconds kInterval{1'000'000 / kRate};

    void press(int control, Clock::time_point now)
    {
        held = control;
        pressedAt = now;
        repeated = 0;
    }
    void release(int control)
    {
        if (control == held)
            held = kNone;
    }

    bool active() const { return held != kNone; }
    int control() const { return held; }

    // When the next repeat falls due.
    Clock::time_point next() const { return pressedAt + kDelay + repeated * kInterval; }

    // Whether a repeat is due at `now`; the schedule moves past it.
    bool due(Clock::time_point now)
    {
        if (!active() || now < next())
            return false;
        // Every repeat whose time has come counts as given.
        repeated = 1 + (now - pressedAt - kDelay) / kInterval;
        return true;
    }

private:
    static constexpr int kNone = -1;
    int held = kNone;
    Clock::time_point pressedAt;
    long long repeated = 0;  // the repeats given or passed over since the press
};
