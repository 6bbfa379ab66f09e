// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "game/GameEngine.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Boards and pieces written as rows of text, so that a test reads like the picture it
// describes. One letter per colour index: Y yellow 0, A aqua 1, R red 2, P purple 3, W white 4,
// L lime 5, F fuchsia 6, B blue 7, K black 8, G grey 9; '.' is an empty cell.
using BoardCells = std::array<std::int32_t, GameEngine::Columns * GameEngine::Rows>;

int colourOfLetter(char letter);
char letterOfColour(int colour);

// The rows are the bottom rows of the well, the last one on row 21; every cell not written,
// above them or to their right, is empty.
BoardCells boardFromRows(const std::vector<std::string>& rows);
// The bottom `rowCount` rows of the first `columnCount` columns, in the same notation.
std::vector<std::string> rowsOfBoard(const BoardCells& board, int columnCount, int rowCount);

// A piece matrix from four rows of four letters, row 0 first.
GameEngine::Piece pieceFromRows(const std::vector<std::string>& rows);
std::vector<std::string> rowsOfPiece(const GameEngine::Piece& piece);
