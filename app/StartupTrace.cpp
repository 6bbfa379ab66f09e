// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/StartupTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 12 s and 345678901 ns make 12345.678901 ms, which mark() prints as 12345.679.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Trace {
    bool on = false;
    double origin = 0;

    Trace()
    {
        const char* value = std::getenv("GLIMMET_TRACE_STARTUP");
        // Nothing but the exact text 1 turns tracing on: unset, empty or "true" leaves it off.
        on = value && std::strcmp(value, "1") == 0;
        origin = monotonicMs();
    }
};

// Built on the first call of enabled() or mark(), which is the moment the second column counts
// from.
Trace& trace()
{
    static Trace one;
    return one;
}

}  // namespace

namespace StartupTrace {

bool enabled()
{
    return trace().on;
}

void mark(const char* what)
{
    mark(what, nullptr);
}

void mark(const char* what, const char* detail)
{
    Trace& t = trace();
    if (!t.on)
        return;
    const double now = monotonicMs();
    std::fprintf(stderr, "glimmet-startup %.3f %8.3f %s%s%s\n", now, now - t.origin, what,
                 detail ? " " : "", detail ? detail : "");
}

}  // namespace StartupTrace
