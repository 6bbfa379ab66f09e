// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A timeline of the program's start, for finding where the time to the first frame goes. Off
// unless the environment has GLIMMET_TRACE_STARTUP=1; then every mark writes one line on
// stderr:
//
//   glimmet-startup <CLOCK_MONOTONIC in ms> <ms since main> <what has just been done>
//
// The first column lets a launcher that read the same clock just before it started the process
// place the marks after the process start (bench/desktop_bench.cpp --timeline does).
namespace StartupTrace {

bool enabled();
void mark(const char* what);
// The same for a text made at run time (a picture's file name).
void mark(const char* what, const char* detail);

}  // namespace StartupTrace
