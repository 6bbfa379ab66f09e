// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// How long the rules take without a window: the landing sequence over a whole board, and the
// steering keys. The engine runs on a host that draws nothing, so the figures are the rules'
// own cost.

#include "core/Settings.h"
#include "game/GameEngine.h"
#include "TableReporter.h"
#include "tests/support/NullHost.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// The game page, always shown, on a host that counts what the figures need and draws nothing.
class CountingHost : public NullHost {
public:
    int runs = 0;     // one tune for each cleared run
    int bonuses = 0;  // one tune for each emptied well
    long paints = 0;  // cell squares painted

    CountingHost()
    {
        page = int(Page::Game);
        timerOn = true;
        interval = 500;
    }
    void paintFieldSquare(int /*left*/, int /*top*/, Colour /*outline*/, Colour /*fill*/) override
    {
        ++paints;
    }
    void showPage(Page /*shown*/) override {}
    void playTune(Tune tune) override
    {
        if (tune == Tune::RunOfThree || tune == Tune::LongerRun)
            ++runs;
        else if (tune == Tune::WellEmptied)
            ++bonuses;
    }
};

struct Game {
    CountingHost host;
    Settings settings;
    GameEngine engine{host, settings};

    Game()
    {
        settings.Difficulty = 5;
        settings.ColorCount = 3;
        settings.ColumnCount = GameEngine::Columns;
        engine.Board.fill(-1);
    }
};

using Cells = decltype(GameEngine::Board);

// Every cell occupied, no three alike in a row or a column: the scan finds nothing.
Cells fullBoardWithoutRuns()
{
    Cells board;
    for (int c = 0; c < GameEngine::Columns; ++c)
        for (int r = 0; r < GameEngine::Rows; ++r)
            board[c * GameEngine::Rows + r] = c % 2 + 2 * (r % 2);
    return board;
}

// Every cell occupied by one of three colours at random (always the same board): runs all over,
// and each clear lets cells fall into new ones.
Cells fullBoardOfChains()
{
    std::mt19937 generator(20240601);
    std::uniform_int_distribution<int> colour(0, 2);
    Cells board;
    for (auto& cell : board)
        cell = colour(generator);
    return board;
}

void landing(benchmark::State& state, const Cells& start)
{
    Game game;
    int points = 0, runs = 0, bonuses = 0;
    long paints = 0;
    for (auto _ : state) {
        game.engine.Board = start;
        game.engine.FScore = 0;
        game.host.runs = game.host.bonuses = 0;
        game.host.paints = 0;
        game.engine.ClearAllRuns();
        game.engine.CompactBoard();
        points = game.engine.FScore;
        runs = game.host.runs;
        bonuses = game.host.bonuses;
        paints = game.host.paints;
        benchmark::DoNotOptimize(game.engine.Board.data());
    }
    // Squares painted: each cleared cell, and each cell whose colour a fall changed.
    state.counters["paints"] = double(paints);
    state.counters["runs"] = runs;
    state.counters["cells"] = (points - 200 * bonuses) / 10;
}

void BM_LandingFullBoardNoRuns(benchmark::State& state)
{
    landing(state, fullBoardWithoutRuns());
}
BENCHMARK(BM_LandingFullBoardNoRuns);

void BM_LandingFullBoardOfChains(benchmark::State& state)
{
    landing(state, fullBoardOfChains());
}
BENCHMARK(BM_LandingFullBoardOfChains);

// A piece in the open, half-way down a 20-column well with settled cells below it.
void placePiece(Game& game, const GameEngine::Piece& piece, int shape)
{
    for (int c = 0; c < GameEngine::Columns; ++c)
        for (int r = 15; r < GameEngine::Rows; ++r)
            game.engine.cell(c, r) = (c + r) % 2;
    game.engine.CurrentPiece = piece;
    game.engine.CurrentShape = shape;
    game.engine.Rotation = 0;
    game.engine.PieceX = 8;
    game.engine.PieceY = 5;
    game.engine.DrawPiece();
}

GameEngine::Piece makePiece(int shape)
{
    GameEngine::Piece piece;
    for (int k = 0; k < 16; ++k)
        piece[k] = GameEngine::Shapes[shape][k] ? k % 3 : -1;
    return piece;
}

void BM_MoveSideways(benchmark::State& state)
{
    Game game;
    game.settings.ExtendedPieces = true;
    placePiece(game, makePiece(0), 0);
    bool left = true;
    for (auto _ : state) {
        game.engine.FormKeyDown(left ? game.settings.KeyLeft : game.settings.KeyRight);
        left = !left;
        benchmark::DoNotOptimize(game.engine.PieceX);
    }
}
BENCHMARK(BM_MoveSideways);

void BM_Turn(benchmark::State& state)
{
    Game game;
    game.settings.ExtendedPieces = true;
    placePiece(game, makePiece(0), 0);
    for (auto _ : state) {
        game.engine.FormKeyDown(game.settings.KeyRotate);
        benchmark::DoNotOptimize(game.engine.Rotation);
    }
}
BENCHMARK(BM_Turn);

void BM_ColourCycleClassic(benchmark::State& state)
{
    Game game;
    GameEngine::Piece piece;
    piece.fill(-1);
    piece[0] = 0;
    piece[1] = 1;
    piece[2] = 2;
    placePiece(game, piece, 0);
    for (auto _ : state) {
        game.engine.FormKeyDown(game.settings.KeyColorCycle);
        benchmark::DoNotOptimize(game.engine.CurrentPiece.data());
    }
}
BENCHMARK(BM_ColourCycleClassic);

// Turned once, the longest way: three turns back, the cycle, one turn on.
void BM_ColourCycleTurnedShape(benchmark::State& state)
{
    Game game;
    game.settings.ExtendedPieces = true;
    placePiece(game, makePiece(0), 0);
    game.engine.FormKeyDown(game.settings.KeyRotate);
    for (auto _ : state) {
        game.engine.FormKeyDown(game.settings.KeyColorCycle);
        benchmark::DoNotOptimize(game.engine.CurrentPiece.data());
    }
}
BENCHMARK(BM_ColourCycleTurnedShape);

}  // namespace

int main(int argc, char** argv)
{
    const bool table = takeTableFlag(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!table) {
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.row("engine: landing, full 20 x 22 board, no runs", "BM_LandingFullBoardNoRuns", "",
                 "≤ 20 µs");
    reporter.row("engine: landing, full 20 x 22 board of chains", "BM_LandingFullBoardOfChains", "",
                 "≤ 20 µs");
    reporter.row("engine: one move", "BM_MoveSideways", "", "-");
    reporter.row("engine: one turn", "BM_Turn", "", "-");
    reporter.row("engine: one colour cycle, classic piece", "BM_ColourCycleClassic", "", "-");
    reporter.row("engine: one colour cycle, turned shape", "BM_ColourCycleTurnedShape", "", "-");
    return 0;
}
