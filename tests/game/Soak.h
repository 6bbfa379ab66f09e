// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A headless player for long runs of the engine: it plays game after game on a host that keeps
// only what the checks need, pressing random keys between the ticks (the five control keys,
// other keys, the pause button, now and then the end button), over all four widths, all four
// colour counts and both piece sets. After every landing it checks what must always hold:
//
// - every cell holds -1 to 9, and the columns at or beyond ColumnCount hold -1;
// - the field shows exactly what the board holds;
// - with the classic pieces no run of three equal colours is left on the board;
// - the score is even and equals 10 per cleared cell + 2 per fast-drop tick + 200 per pass that
//   found the well empty (each with its tune 3), counted here from the board and the ticks;
// - the well is empty after a landing exactly when that landing earned a bonus;
// - Difficulty is at most 9 and ColorCount at most 10.
//
// The test suite runs a short soak; the benchmark runs a long one.

#include "core/Settings.h"
#include "game/GameEngine.h"
#include "tests/support/NullHost.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

namespace soak {

// What a game needs of a window, and no more: the null host's page, timer, pause mark, overlay
// and score counter, the field as painted, and the tunes and names asked for.
class Host : public NullHost {
public:
    std::array<int, GameEngine::Columns * GameEngine::Rows> shown{};
    long bonusTunes = 0;  // tune 3: the well has been emptied
    long runTunes = 0;    // tunes 1 and 2: a run has been cleared
    long names = 0;       // records that asked for a name

    void paintFieldSquare(int left, int top, Colour /*outline*/, Colour fill) override
    {
        const int piece = pieceColourIndex(fill);
        // -2: a colour that is no cell's
        const int colour = fill == Colour::EmptyCell ? -1 : piece >= 0 ? piece : -2;
        shown[(left / GameEngine::CellSize) * GameEngine::Rows + top / GameEngine::CellSize] =
            colour;
    }
    void fillField(Colour /*colour*/) override { shown.fill(-1); }
    void playTune(Tune tune) override
    {
        if (tune == Tune::WellEmptied)
            ++bonusTunes;
        else if (tune == Tune::RunOfThree || tune == Tune::LongerRun)
            ++runTunes;
    }
    std::string inputString(const Message& /*caption*/, const Message& /*prompt*/,
                            const std::string& /*initial*/) override
    {
        ++names;
        return "Soak";
    }
};

struct Options {
    std::uint64_t seed = 1;
    long landings = 1000;         // the run ends after this many landings
    int columns = 0;              // 5, 10, 15 or 20; 0 picks one at random for each game
    int pieceSet = -1;            // 0 classic, 1 extended; -1 picks one at random for each game
    long landingsPerGame = 5000;  // a game still on after this many landings is ended by its button
};

struct Figures {
    long games = 0;
    long landings = 0;
    long ticks = 0;
    long keys = 0;
    long pauses = 0;
    long clearedCells = 0;
    long runs = 0;
    long bonuses = 0;
    long fastDropTicks = 0;
    long records = 0;
    long speedUps = 0;      // Difficulty raised by the score
    long colourRaises = 0;  // ColorCount raised by the score
    int bestScore = 0;
    std::array<long, 4> gamesOfWidth{};     // 5, 10, 15, 20 columns
    std::array<long, 4> gamesOfColours{};   // 3, 5, 7, 10 colours at the start
    std::array<long, 2> gamesOfPieceSet{};  // classic, extended
    double seconds = 0;
    std::string failure;  // empty when every check held
};

inline int occupiedCells(const GameEngine& engine)
{
    int count = 0;
    for (int cell : engine.Board)
        count += cell != -1;
    return count;
}

// The first thing wrong with the board after a landing, or an empty text.
inline std::string checkBoard(const GameEngine& engine, const Settings& settings, const Host& host)
{
    std::ostringstream out;
    for (int c = 0; c < GameEngine::Columns; ++c)
        for (int r = 0; r < GameEngine::Rows; ++r) {
            const int cell = engine.cell(c, r);
            if (cell < -1 || cell > 9)
                out << "cell (" << c << ", " << r << ") holds " << cell;
            else if (c >= settings.ColumnCount && cell != -1)
                out << "cell (" << c << ", " << r << ") beyond " << settings.ColumnCount
                    << " columns holds " << cell;
            else if (c < settings.ColumnCount && host.shown[c * GameEngine::Rows + r] != cell)
                out << "cell (" << c << ", " << r << ") holds " << cell << " but shows "
                    << host.shown[c * GameEngine::Rows + r];
            if (out.tellp() > 0)
                return out.str();
        }
    if (!settings.ExtendedPieces) {
        for (int c = 0; c < settings.ColumnCount; ++c)
            for (int r = 0; r < GameEngine::Rows; ++r) {
                const int cell = engine.cell(c, r);
                if (cell == -1)
                    continue;
                const bool across = c + 2 < settings.ColumnCount && engine.cell(c + 1, r) == cell &&
                                    engine.cell(c + 2, r) == cell;
                const bool down = r + 2 < GameEngine::Rows && engine.cell(c, r + 1) == cell &&
                                  engine.cell(c, r + 2) == cell;
                if (across || down) {
                    out << "a run of colour " << cell << " is left at (" << c << ", " << r << ")";
                    return out.str();
                }
            }
    }
    return {};
}

// Where the player steers the new piece: the column and the number of colour cycles that put
// its bottom cell on a cell of the same colour, next to one or on a low stack. Keeps games going
// long enough for the score to raise the speed and the colours.
struct Aim {
    int column = 0;
    int cycles = 0;
};

inline Aim aimPiece(const GameEngine& engine, const Settings& settings)
{
    Aim best;
    int bestValue = -1000;
    // The bottom cell of each matrix column after 0, 1 or 2 cycles (the cycle moves each colour
    // one cell down along the piece, the bottom one to the top).
    for (int cycles = 0; cycles < (settings.ExtendedPieces ? 1 : 3); ++cycles) {
        const int bottom = engine.CurrentPiece[(2 - cycles + 3) % 3];
        for (int x = 0; x < settings.ColumnCount; ++x) {
            int top = 0;  // the topmost occupied row, or Rows for an empty column
            while (top < GameEngine::Rows && engine.cell(x, top) == -1)
                ++top;
            const int landingRow = top - 1;
            if (landingRow < 3)
                continue;
            int value = top / 4;
            if (!settings.ExtendedPieces) {
                if (top < GameEngine::Rows && engine.cell(x, top) == bottom)
                    value += 6;
                for (int side : {x - 1, x + 1})
                    if (side >= 0 && side < settings.ColumnCount &&
                        engine.cell(side, landingRow) == bottom)
                        value += 4;
            }
            if (value > bestValue) {
                bestValue = value;
                best = {x, cycles};
            }
        }
    }
    return best;
}

inline Figures run(const Options& options)
{
    constexpr int widths[] = {5, 10, 15, 20};
    constexpr int colourCounts[] = {3, 5, 7, 10};

    Figures figures;
    std::mt19937_64 player(options.seed);
    const auto chance = [&player](int outOf) { return player() % outOf == 0; };
    const auto started = std::chrono::steady_clock::now();

    Settings settings;
    settings.ClassicMode = true;
    Host host;
    GameEngine engine(host, settings);
    std::mt19937 pieces(static_cast<std::mt19937::result_type>(options.seed ^ 0x5eed));
    engine.random = [&pieces](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(pieces);
    };
    engine.reseed = [] {};

    const auto fail = [&](const std::string& what) {
        std::ostringstream out;
        out << "seed " << options.seed << ", game " << figures.games << " (" << settings.ColumnCount
            << " columns, " << (settings.ExtendedPieces ? "extended" : "classic")
            << " pieces), landing " << figures.landings << ": " << what;
        figures.failure = out.str();
    };

    while (figures.landings < options.landings && figures.failure.empty()) {
        // A new game with settings as the settings page would give them.
        const int widthChoice = options.columns ? -1 : int(player() % 4);
        settings.ColumnCount = options.columns ? options.columns : widths[widthChoice];
        const int colourChoice = int(player() % 4);
        settings.ColorCount = colourCounts[colourChoice];
        settings.ExtendedPieces = options.pieceSet < 0 ? player() % 2 == 1 : options.pieceSet == 1;
        settings.Difficulty = 1 + int(player() % 9);
        for (int w = 0; w < 4; ++w)
            figures.gamesOfWidth[w] += widths[w] == settings.ColumnCount;
        ++figures.gamesOfColours[colourChoice];
        ++figures.gamesOfPieceSet[settings.ExtendedPieces];
        ++figures.games;
        engine.StartGame();

        long cleared = 0, fastTicks = 0, bonuses = 0, landingsThisGame = 0;
        Aim aim = aimPiece(engine, settings);
        while (host.page == 1 && figures.failure.empty()) {
            // Between two ticks: a few keys, mostly towards a place where the piece makes a
            // run, now and then any key, the pause or the end button.
            for (int k = int(player() % 4); k > 0; --k) {
                static constexpr int others[] = {13, 27, 0x41, 0x20, 0x25, 0x67};
                int key = 0;
                if (player() % 5 != 0) {
                    if (aim.cycles > 0) {
                        key = settings.KeyColorCycle;
                        --aim.cycles;
                    } else if (engine.PieceX > aim.column) {
                        key = settings.KeyLeft;
                    } else if (engine.PieceX < aim.column) {
                        key = settings.KeyRight;
                    } else if (chance(3)) {
                        key = settings.KeyDrop;
                    }
                } else {
                    const int which = int(player() % 12);
                    key = which < 2    ? settings.KeyLeft
                          : which < 4  ? settings.KeyRight
                          : which < 6  ? settings.KeyColorCycle
                          : which < 8  ? settings.KeyRotate
                          : which == 8 ? settings.KeyDrop
                                       : others[player() % 6];
                }
                if (key == 0)
                    continue;
                engine.FormKeyDown(key);
                ++figures.keys;
            }
            if (chance(500)) {
                engine.PauseBtnClick();
                ++figures.pauses;
            }
            if (!host.timerOn) {
                // Paused: the next key resumes, as it would in the window.
                engine.FormKeyDown(player() % 2 ? settings.KeyLeft : 0x41);
                ++figures.keys;
            }
            if (landingsThisGame >= options.landingsPerGame || chance(20000)) {
                engine.EndBtnClick();
                break;
            }

            // One tick of the game timer.
            const bool landing = !engine.CanMoveDown();
            const bool fast = engine.FastDrop;
            const int before = occupiedCells(engine);
            const long bonusesBefore = host.bonusTunes;
            const long runsBefore = host.runTunes;
            const int difficultyBefore = settings.Difficulty;
            const int coloursBefore = settings.ColorCount;
            engine.GameTimerTimer();
            ++figures.ticks;
            fastTicks += fast;
            if (!landing)
                continue;
            aim = aimPiece(engine, settings);

            ++figures.landings;
            ++landingsThisGame;
            const int removed = before - occupiedCells(engine);
            const long earned = host.bonusTunes - bonusesBefore;
            cleared += removed;
            bonuses += earned;
            figures.clearedCells += removed;
            figures.bonuses += earned;
            figures.runs += host.runTunes - runsBefore;
            figures.fastDropTicks += fast;
            figures.speedUps += settings.Difficulty - difficultyBefore;
            figures.colourRaises += settings.ColorCount - coloursBefore;

            std::string wrong = checkBoard(engine, settings, host);
            const long expected = 10 * cleared + 2 * fastTicks + 200 * bonuses;
            if (wrong.empty() && (engine.FScore % 2 != 0 || engine.FScore != expected)) {
                wrong = "the score is " + std::to_string(engine.FScore) +
                        ", the cells, ticks and "
                        "bonuses make " +
                        std::to_string(expected);
            }
            if (wrong.empty() && host.shownScore != engine.FScore)
                wrong = "the score shown is " + std::to_string(host.shownScore);
            if (wrong.empty() && (occupiedCells(engine) == 0) != (earned > 0))
                wrong = "the well is " + std::string(earned ? "not " : "") +
                        "empty after a "
                        "landing with " +
                        std::to_string(earned) + " bonuses";
            if (wrong.empty() && (settings.Difficulty > 9 || settings.Difficulty < 1))
                wrong = "Difficulty is " + std::to_string(settings.Difficulty);
            if (wrong.empty() && (settings.ColorCount > 10 || settings.ColorCount < 3))
                wrong = "ColorCount is " + std::to_string(settings.ColorCount);
            if (!wrong.empty())
                fail(wrong);
            if (figures.landings >= options.landings)
                break;
        }
        if (engine.FScore > figures.bestScore)
            figures.bestScore = engine.FScore;
        if (host.page == 1)
            engine.EndBtnClick();
    }
    figures.records = host.names;
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return figures;
}

}  // namespace soak
