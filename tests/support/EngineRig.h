// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "core/Settings.h"
#include "game/GameEngine.h"
#include "tests/support/BoardText.h"
#include "tests/support/RecordingHost.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

// One engine on a recording host, on the game page, with its random numbers taken from a
// script: `script` holds the numbers to hand out, `asked` the ranges they were asked for.
struct EngineRig {
    Settings settings;
    RecordingHost host;
    GameEngine engine{host, settings};
    std::deque<int> script;
    std::vector<int> asked;
    int reseeds = 0;

    explicit EngineRig(int columnCount = 10)
    {
        settings.Difficulty = 5;
        settings.ColorCount = 3;
        settings.ColumnCount = columnCount;
        settings.ClassicMode = true;
        settings.ExtendedPieces = false;
        host.page = 1;
        engine.Board.fill(-1);
        engine.random = [this](int n) {
            asked.push_back(n);
            if (script.empty())
                throw std::logic_error("more random numbers were drawn than the test scripted");
            const int value = script.front();
            script.pop_front();
            return value;
        };
        engine.reseed = [this] { ++reseeds; };
    }
    EngineRig(const EngineRig&) = delete;
    EngineRig& operator=(const EngineRig&) = delete;

    void setBoard(const std::vector<std::string>& rows) { engine.Board = boardFromRows(rows); }
    std::vector<std::string> board(int rowCount) const
    {
        return rowsOfBoard(engine.Board, settings.ColumnCount, rowCount);
    }

    // Makes `piece` the current piece at (x, y) and puts it on the board, as a first move would.
    void placePiece(const std::vector<std::string>& piece, int x, int y, int shape = 0,
                    int rotation = 0)
    {
        engine.CurrentPiece = pieceFromRows(piece);
        engine.PieceX = x;
        engine.PieceY = y;
        engine.CurrentShape = shape;
        engine.Rotation = rotation;
        engine.DrawPiece();
    }

    // True when every cell in play shows on the field what the board holds.
    bool fieldShowsBoard() const
    {
        for (int c = 0; c < settings.ColumnCount; ++c)
            for (int r = 0; r < GameEngine::Rows; ++r)
                if (host.shownColour(c, r) != engine.cell(c, r))
                    return false;
        return true;
    }
};
