// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "core/Settings.h"
#include "game/GameHost.h"

#include <array>
#include <cstdint>
#include <functional>
#include <random>

// The rules of the game: the board, the pieces, the game cycle, steering, matching, gravity,
// score and the end of a game. It owns all game state and knows the window only through
// GameHost; it reads and changes the program-wide settings in place. There is one game at a time.
class GameEngine {
public:
    // A step of the falling piece, by its direction code.
    enum class Move { Down = 0, Left = 1, Right = 2 };

    static constexpr int Columns = 20;  // Board always has 20 columns
    static constexpr int Rows = 22;
    static constexpr int CellSize = 15;

    // The score, as the rules tell the player: each cell of a cleared run, each tick of a fast
    // drop (the landing's too), each pass of gravity that finds the well empty. A score that
    // reaches an exact multiple of SpeedUpEvery raises Difficulty, up to MostDifficulty, and one of
    // ColourUpEvery raises ColorCount, up to MostColours.
    static constexpr int PointsPerCell = 10;
    static constexpr int FastDropPoints = 2;
    static constexpr int WellEmptiedBonus = 200;
    static constexpr int SpeedUpEvery = 10000;
    static constexpr int MostDifficulty = 9;
    static constexpr int ColourUpEvery = 20000;
    static constexpr int MostColours = 10;

    using Piece = std::array<std::int32_t, 16>;  // element column * 4 + row, -1 = no cell
    static const std::array<std::array<std::int32_t, 16>, 7> Shapes;

    GameEngine(GameHost& host, Settings& settings);
    // The default random source refers to this object.
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;

    // The pseudo-random source: uniform 0 .. n - 1. Tests replace it.
    std::function<int(int n)> random;
    // Reseeds the default source from the clock; called at every game start.
    std::function<void()> reseed;

    // Play field
    void DrawCell(int column, int row, int colour);
    void GameBoxPaint();
    void NewPiece();
    void DrawPiece();
    void ErasePiece();
    void DrawPreview();
    bool PieceFits() const;
    bool CanMoveDown() const;
    bool CanMoveLeft() const;
    bool CanMoveRight() const;
    void MovePiece(Move direction);
    void RotatePiece(bool boardTest);

    // Game cycle. StartGame is the game start proper, run after the window has copied the
    // settings page's controls into the settings.
    void StartGame();
    void GameTimerTimer();
    void PauseBtnClick();
    void EndBtnClick();
    void ApplicationDeactivate();

    // Steering: the window's key handler hands every key here first. The key is recorded for the
    // key set-up; in a game it steers the piece or resumes a paused game. Returns true when the
    // key is consumed: always, unless the overlay is up. On the settings page the engine does
    // nothing more; the keys there are the window's.
    bool FormKeyDown(int key);

    // Matching, gravity and score
    bool TryClearRun(int column, int row, int columnStep, int rowStep);
    void ClearAllRuns();
    void CompactBoard();
    void AddScore(int amount);
    void AddLives(int amount);
    void AddRound(int amount);

    // Game end and record
    void EndGame();

    int& cell(int column, int row) { return Board[column * Rows + row]; }
    int cell(int column, int row) const { return Board[column * Rows + row]; }

    // Game state, named as the rules name it.
    std::array<std::int32_t, Columns * Rows> Board{};
    Piece CurrentPiece{};
    Piece NextPiece{};
    std::int32_t PieceX = 0;
    std::int32_t PieceY = 0;
    std::int32_t CurrentShape = -1;
    std::int32_t NextShape = 0;
    std::int32_t Rotation = 0;
    std::int32_t FScore = 0;
    std::int32_t FLives = 0;
    std::int32_t FRound = 0;
    bool FastDrop = false;
    bool KeySeen = false;
    std::int32_t LastKey = 0;

private:
    // ClearAllRuns looks again only where a run may have appeared: a word per row, a bit per
    // column, set for a cell whose run to the right or downwards has not been looked for since
    // a cell of it last changed. Kept while ClearAllRuns runs.
    using CellBits = std::array<std::uint32_t, Rows>;
    static_assert(Columns <= 32);
    void markRunStartsAround(int column, int row);
    void markEveryRunStart();
    // Clears the first run a scan of the board in reading order meets, among the marked places;
    // false when there is none. Only inside ClearAllRuns, which keeps the marks.
    bool ClearFirstRun();

    GameHost& host;
    Settings& settings;
    std::mt19937 generator;
    bool inTick = false;
    int scoreAtPieceStart = 0;  // FScore when the falling piece appeared
    int clearingRuns = 0;       // ClearAllRuns calls under way (a host callback may nest one)
    CellBits runStartsToCheck{};
    // While ClearAllRuns runs, after its first fall: the columns whose cells changed since the
    // last fall, and those holding any cell, so that a fall looks at the changed columns only.
    bool columnsKnown = false;
    std::uint32_t columnsChanged = 0;
    std::uint32_t columnsOccupied = 0;
};
