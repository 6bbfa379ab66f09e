// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/support/BoardText.h"

#include <stdexcept>
#include <string_view>

namespace {
// Translates boards and pieces to and from rows of letters. A letter's position in this string is
// its colour index in both directions, so 'R', at position 2, reads as 2 and 2 is written as 'R'.
// The text runs row by row while the cells are stored column by column, so the loops below swap
// the two orders.
constexpr std::string_view Letters = "YARPWLFBKG";
}

int colourOfLetter(char letter)
{
    if (letter == '.')
        return -1;
    const auto index = Letters.find(letter);
    if (index == std::string_view::npos)
        throw std::invalid_argument(std::string("no colour is written as '") + letter + "'");
    return static_cast<int>(index);
}

char letterOfColour(int colour)
{
    if (colour == -1)
        return '.';
    // Gives a mark instead of throwing, so a board with a bad cell can still be printed;
    // colourOfLetter rejects '?', so that text cannot be read back.
    if (colour < 0 || colour >= static_cast<int>(Letters.size()))
        return '?';
    return Letters[colour];
}

BoardCells boardFromRows(const std::vector<std::string>& rows)
{
    if (rows.size() > GameEngine::Rows)
        throw std::invalid_argument("a board has 22 rows");
    BoardCells board;
    board.fill(-1);
    // Three rows give 22 - 3 = 19, so they fill rows 19 to 21.
    const int first = GameEngine::Rows - static_cast<int>(rows.size());
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const std::string& text = rows[r];
        if (text.size() > GameEngine::Columns)
            throw std::invalid_argument("a board has 20 columns");
        // Column 2 of row 21 is cell 2 * 22 + 21 = 65; a short line leaves the rest of its row at
        // -1.
        for (int c = 0; c < static_cast<int>(text.size()); ++c)
            board[c * GameEngine::Rows + first + r] = colourOfLetter(text[c]);
    }
    return board;
}

std::vector<std::string> rowsOfBoard(const BoardCells& board, int columnCount, int rowCount)
{
    std::vector<std::string> rows;
    // rowCount must not exceed Rows, or r would start below zero.
    for (int r = GameEngine::Rows - rowCount; r < GameEngine::Rows; ++r) {
        std::string text;
        for (int c = 0; c < columnCount; ++c)
            text += letterOfColour(board[c * GameEngine::Rows + r]);
        rows.push_back(text);
    }
    return rows;
}

GameEngine::Piece pieceFromRows(const std::vector<std::string>& rows)
{
    // Nothing is padded here as on a board: all 16 cells must be written, the empty ones as '.'.
    if (rows.size() != 4)
        throw std::invalid_argument("a piece has four rows");
    GameEngine::Piece piece;
    for (int r = 0; r < 4; ++r) {
        if (rows[r].size() != 4)
            throw std::invalid_argument("a piece row has four cells");
        // Row 1, column 2 goes to cell 2 * 4 + 1 = 9.
        for (int c = 0; c < 4; ++c)
            piece[c * 4 + r] = colourOfLetter(rows[r][c]);
    }
    return piece;
}

std::vector<std::string> rowsOfPiece(const GameEngine::Piece& piece)
{
    std::vector<std::string> rows;
    for (int r = 0; r < 4; ++r) {
        std::string text;
        for (int c = 0; c < 4; ++c)
            text += letterOfColour(piece[c * 4 + r]);
        rows.push_back(text);
    }
    return rows;
}
