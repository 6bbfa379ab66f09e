// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The long soak: the test suite's headless player (tests/game/Soak.h) over all widths, colour
// counts and piece sets, every landing checked, for as many landings as asked.
//
//   glimmet_bench_soak [landings, default 100000] [seed, default 1]
//
// Prints the figures, then one table row; exits non-zero when a check failed.

#include "tests/game/Soak.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    soak::Options options;
    options.landings = argc > 1 ? std::atol(argv[1]) : 100000;
    options.seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const soak::Figures f = soak::run(options);

    std::printf(
        "soak: seed %llu, %ld landings in %ld games (%ld classic, %ld extended; "
        "5/10/15/20 columns: %ld/%ld/%ld/%ld; 3/5/7/10 colours: %ld/%ld/%ld/%ld)\n",
        static_cast<unsigned long long>(options.seed), f.landings, f.games, f.gamesOfPieceSet[0],
        f.gamesOfPieceSet[1], f.gamesOfWidth[0], f.gamesOfWidth[1], f.gamesOfWidth[2],
        f.gamesOfWidth[3], f.gamesOfColours[0], f.gamesOfColours[1], f.gamesOfColours[2],
        f.gamesOfColours[3]);
    std::printf(
        "soak: %ld ticks, %ld keys, %ld pauses, %ld cells cleared in %ld runs, %ld bonuses, "
        "%ld fast-drop ticks, %ld records, best score %d, %ld speed-ups, %ld more colours\n",
        f.ticks, f.keys, f.pauses, f.clearedCells, f.runs, f.bonuses, f.fastDropTicks, f.records,
        f.bestScore, f.speedUps, f.colourRaises);
    std::printf("soak: %.2f s, %.0f landings/s: %s\n", f.seconds, f.landings / f.seconds,
                f.failure.empty() ? "every check held" : f.failure.c_str());
    std::printf("| soak: %ld landings, every one checked | %s in %.1f s | - | - | no failure |\n",
                f.landings, f.failure.empty() ? "no failure" : "FAILED", f.seconds);
    return f.failure.empty() ? 0 : 1;
}
