// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/GameEngine.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

constexpr int Empty = -1;

constexpr GameEngine::Piece shapeOf(std::initializer_list<int> elements)
{
    GameEngine::Piece shape{};
    for (int k : elements)
        shape[k] = 1;
    return shape;
}

// The path along which the colour-cycle key moves the colours of each shape, as
// (column, row) at its made orientation: the first cell's colour goes to the second, and so on.
struct CycleCell {
    int column;
    int row;
};
constexpr std::array<std::array<CycleCell, 4>, 7> ColourCycles = {{
    {{{0, 2}, {0, 1}, {1, 1}, {2, 1}}},
    {{{0, 1}, {0, 2}, {1, 2}, {2, 2}}},
    {{{1, 1}, {1, 2}, {2, 2}, {2, 1}}},
    {{{1, 1}, {2, 0}, {2, 1}, {2, 2}}},
    {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
    {{{0, 1}, {1, 1}, {1, 2}, {2, 2}}},
    {{{0, 2}, {1, 2}, {1, 1}, {2, 1}}},
}};

constexpr int at(int column, int row)
{
    return column * 4 + row;
}

// The first `count` characters of a UTF-8 text; a character is one code point, however many
// bytes it takes.
std::string firstCharacters(const std::string& text, std::size_t count)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == count)
            return text.substr(0, i);
    }
    return text;
}

std::size_t characterCount(const std::string& text)
{
    std::size_t characters = 0;
    for (const char byte : text)
        characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return characters;
}

// The lowest and the topmost occupied row of a piece column, or -1 when it holds no cell.
int lowestRow(const GameEngine::Piece& piece, int column)
{
    for (int row = 3; row >= 0; --row)
        if (piece[at(column, row)] != Empty)
            return row;
    return -1;
}

int topmostRow(const GameEngine::Piece& piece, int column)
{
    for (int row = 0; row < 4; ++row)
        if (piece[at(column, row)] != Empty)
            return row;
    return -1;
}

int leftmostColumn(const GameEngine::Piece& piece, int row)
{
    for (int column = 0; column < 4; ++column)
        if (piece[at(column, row)] != Empty)
            return column;
    return -1;
}

int rightmostColumn(const GameEngine::Piece& piece, int row)
{
    for (int column = 3; column >= 0; --column)
        if (piece[at(column, row)] != Empty)
            return column;
    return -1;
}

// Ticks never nest: a modal box opened inside a tick (a music error) lets further ticks arrive.
class TickGuard {
public:
    explicit TickGuard(bool& flag) : flag(flag), entered(!flag) { flag = true; }
    ~TickGuard()
    {
        if (entered)
            flag = false;
    }
    TickGuard(const TickGuard&) = delete;
    TickGuard& operator=(const TickGuard&) = delete;
    bool nested() const { return !entered; }

private:
    bool& flag;
    bool entered;
};

}  // namespace

const std::array<std::array<std::int32_t, 16>, 7> GameEngine::Shapes = {
    shapeOf({1, 2, 5, 9}),   // .... / XXX. / X... / ....
    shapeOf({1, 2, 6, 10}),  // .... / X... / XXX. / ....
    shapeOf({5, 6, 9, 10}),  // .... / .XX. / .XX. / ....
    shapeOf({5, 8, 9, 10}),  // ..X. / .XX. / ..X. / ....
    shapeOf({1, 5, 9, 13}),  // .... / XXXX / .... / ....
    shapeOf({1, 5, 6, 10}),  // .... / XX.. / .XX. / ....
    shapeOf({2, 5, 6, 9}),   // .... / .XX. / XX.. / ....
};

GameEngine::GameEngine(GameHost& host, Settings& settings) : host(host), settings(settings)
{
    random = [this](int n) { return std::uniform_int_distribution<int>(0, n - 1)(generator); };
    reseed = [this] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        generator = std::mt19937(static_cast<std::mt19937::result_type>(now));
    };
}

void GameEngine::DrawCell(int column, int row, int colour)
{
    if (column < 0 || column >= settings.ColumnCount || row < 0 || row >= Rows)
        return;
    host.paintFieldSquare(column * CellSize, row * CellSize,
                          colour == Empty ? Colour::EmptyCell : Colour::PieceOutline,
                          cellColour(colour));
    int& stored = cell(column, row);
    if (clearingRuns > 0 && stored != colour) {
        markRunStartsAround(column, row);
        columnsChanged |= std::uint32_t(1) << column;
    }
    stored = colour;
}

void GameEngine::GameBoxPaint()
{
    host.fillField(Colour::WellBackground);
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < settings.ColumnCount; ++column)
            DrawCell(column, row, cell(column, row));
    DrawPreview();
}

void GameEngine::NewPiece()
{
    CurrentPiece = NextPiece;
    CurrentShape = NextShape;
    Rotation = 0;
    scoreAtPieceStart = FScore;
    host.setTimerEnabled(false);
    NextPiece.fill(Empty);
    if (settings.ExtendedPieces) {
        const int shape = random(7);
        NextShape = shape;
        for (int k = 0; k < 16; ++k)
            if (Shapes[shape][k] != 0)
                NextPiece[k] = random(settings.ColorCount);
    } else {
        for (int row = 0; row < 3; ++row)
            NextPiece[at(0, row)] = random(settings.ColorCount);
    }
    PieceX = settings.ColumnCount / 2;
    PieceY = 0;
    if (!PieceFits() || !CanMoveDown())
        EndGame();
    // The game may have ended above; the preview and the timer go on all the same, and the
    // ticks find the settings page.
    DrawPreview();
    host.setTimerEnabled(true);
}

void GameEngine::DrawPiece()
{
    // Empty matrix cells above a column's lowest cell are painted empty too: that is what
    // clears the trail of a piece that has just stepped down.
    for (int column = 0; column < 4; ++column) {
        const int lowest = lowestRow(CurrentPiece, column);
        for (int row = lowest; row >= 0; --row)
            DrawCell(PieceX + column, PieceY + row, CurrentPiece[at(column, row)]);
    }
}

void GameEngine::ErasePiece()
{
    for (int column = 0; column < 4; ++column)
        for (int row = lowestRow(CurrentPiece, column); row >= 0; --row)
            if (CurrentPiece[at(column, row)] != Empty)
                DrawCell(PieceX + column, PieceY + row, Empty);
}

void GameEngine::DrawPreview()
{
    host.fillPreview(Colour::PreviewBackground);
    const int width = host.previewWidth();
    const int height = host.previewHeight();
    const int size = width / 4;
    int minColumn = 4, maxColumn = -1, minRow = 4, maxRow = -1;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (NextPiece[at(column, row)] != Empty) {
                minColumn = std::min(minColumn, column);
                maxColumn = std::max(maxColumn, column);
                minRow = std::min(minRow, row);
                maxRow = std::max(maxRow, row);
            }
    if (maxColumn < 0)
        return;
    // Centre the occupied cells, wherever they lie in the matrix.
    const int offsetX = (width - (maxColumn - minColumn + 1) * size) / 2;
    const int offsetY = (height - (maxRow - minRow + 1) * size) / 2;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            const int colour = NextPiece[at(column, row)];
            if (colour != Empty)
                host.paintPreviewSquare(offsetX + (column - minColumn) * size,
                                        offsetY + (row - minRow) * size, size, Colour::PieceOutline,
                                        cellColour(colour));
        }
}

// The tests look only at the board cells just outside the piece, so the piece's own cells,
// which are on the board while it falls, never block it.

bool GameEngine::PieceFits() const
{
    // No bounds: the starting place keeps the matrix inside the 20 columns of the array.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (CurrentPiece[at(column, row)] != Empty &&
                cell(PieceX + column, PieceY + row) != Empty)
                return false;
    return true;
}

bool GameEngine::CanMoveDown() const
{
    for (int column = 0; column < 4; ++column) {
        const int lowest = lowestRow(CurrentPiece, column);
        if (lowest < 0)
            continue;
        const int y = PieceY + lowest;
        if (y >= Rows - 1 || cell(PieceX + column, y + 1) != Empty)
            return false;
    }
    return true;
}

bool GameEngine::CanMoveLeft() const
{
    for (int row = 0; row < 4; ++row) {
        const int leftmost = leftmostColumn(CurrentPiece, row);
        if (leftmost < 0)
            continue;
        const int x = PieceX + leftmost;
        if (x <= 0 || cell(x - 1, PieceY + row) != Empty)
            return false;
    }
    return true;
}

bool GameEngine::CanMoveRight() const
{
    for (int row = 0; row < 4; ++row) {
        const int rightmost = rightmostColumn(CurrentPiece, row);
        if (rightmost < 0)
            continue;
        const int x = PieceX + rightmost;
        if (x >= settings.ColumnCount - 1 || cell(x + 1, PieceY + row) != Empty)
            return false;
    }
    return true;
}

void GameEngine::MovePiece(Move direction)
{
    if (!host.gamePageShown())
        return;
    // Only the trailing cell of each column or row is erased; the repaint overwrites the rest.
    switch (direction) {
    case Move::Down:
        for (int column = 0; column < 4; ++column) {
            const int top = topmostRow(CurrentPiece, column);
            if (top >= 0)
                DrawCell(PieceX + column, PieceY + top, Empty);
        }
        ++PieceY;
        break;
    case Move::Left:
        for (int row = 0; row < 4; ++row) {
            const int rightmost = rightmostColumn(CurrentPiece, row);
            if (rightmost >= 0)
                DrawCell(PieceX + rightmost, PieceY + row, Empty);
        }
        --PieceX;
        break;
    case Move::Right:
        for (int row = 0; row < 4; ++row) {
            const int leftmost = leftmostColumn(CurrentPiece, row);
            if (leftmost >= 0)
                DrawCell(PieceX + leftmost, PieceY + row, Empty);
        }
        ++PieceX;
        break;
    default: return;
    }
    DrawPiece();
}

void GameEngine::RotatePiece(bool boardTest)
{
    // (column c, row r) goes to (column r, row 3 - c): a quarter turn anticlockwise on screen.
    Piece turned;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const int colour = CurrentPiece[at(i, j)];
            turned[at(j, 3 - i)] = colour;
            if (boardTest && colour != Empty) {
                const int x = PieceX + j;
                const int y = PieceY + 3 - i;
                if (x < 0 || x >= settings.ColumnCount || y > Rows - 1 || cell(x, y) != Empty)
                    return;
            }
        }
    CurrentPiece = turned;
    Rotation = (Rotation + 1) % 4;
}

void GameEngine::StartGame()
{
    host.playTune(Tune::GameStart);
    reseed();
    FastDrop = false;
    FScore = 0;
    FRound = 0;
    FLives = 1;
    host.showPage(Page::Game);
    host.layoutField(settings.ColumnCount);
    Board.fill(Empty);  // all 20 columns, also those out of play
    if (clearingRuns > 0)
        markEveryRunStart();
    GameBoxPaint();
    AddScore(0);
    AddLives(0);
    AddRound(0);
    host.setTimerInterval((10 - settings.Difficulty) * 100);
    // The first call only discards the piece left from the last game and makes a fresh next
    // piece; the second makes that one current.
    NewPiece();
    host.repaintSidePanel();
    NewPiece();
}

void GameEngine::GameTimerTimer()
{
    const TickGuard guard(inTick);
    if (guard.nested())
        return;
    if (!host.gamePageShown())
        return;
    if (FastDrop)
        AddScore(FastDropPoints);  // also on the tick on which the piece lands
    if (CanMoveDown()) {
        MovePiece(Move::Down);
        return;
    }
    // Landed: the piece's cells are already on the board.
    if (FastDrop)
        host.setTimerInterval((10 - settings.Difficulty) * 100);
    FastDrop = false;
    const int scoreBeforeClears = FScore;
    ClearAllRuns();
    CompactBoard();
    const bool cleared = FScore != scoreBeforeClears;  // a bonus comes only with a clear
    const int scored = FScore - scoreAtPieceStart;
    NewPiece();
    // Told once the next piece is in, and only while the game goes on: a landing after which no
    // piece can enter leaves the word to the game's end.
    if (cleared && host.gamePageShown())
        host.landingScored(scored, FScore);
}

void GameEngine::PauseBtnClick()
{
    host.setTimerEnabled(false);
    host.setPauseButtonEnabled(false);
    host.focusNotebook();
}

void GameEngine::EndBtnClick()
{
    EndGame();
}

void GameEngine::ApplicationDeactivate()
{
    if (host.gamePageShown())
        PauseBtnClick();
}

bool GameEngine::FormKeyDown(int key)
{
    KeySeen = true;
    LastKey = key;
    // While the overlay is up (key set-up, end-of-game message, farewell) a key only gets
    // recorded, and the focused control still sees it.
    if (host.overlayVisible())
        return false;
    if (!host.gamePageShown())
        return true;
    // Any key resumes a paused game and then does what it always does.
    if (!host.pauseButtonEnabled()) {
        host.setTimerEnabled(true);
        host.setPauseButtonEnabled(true);
    }
    // The first matching key wins: two actions on one key leave the later one out of reach.
    if (key == settings.KeyLeft) {
        if (CanMoveLeft())
            MovePiece(Move::Left);
    } else if (key == settings.KeyRight) {
        if (CanMoveRight())
            MovePiece(Move::Right);
    } else if (key == settings.KeyColorCycle) {
        if (settings.ExtendedPieces) {
            // Cycle along the shape's path as it lies unturned, then turn it back: four quarter
            // turns in all bring every cell to where it was, so no board test is needed.
            const int turns = Rotation;
            while (Rotation != 0)
                RotatePiece(false);
            const auto& path = ColourCycles[CurrentShape];
            const int last = CurrentPiece[at(path[3].column, path[3].row)];
            for (int k = 3; k > 0; --k)
                CurrentPiece[at(path[k].column, path[k].row)] =
                    CurrentPiece[at(path[k - 1].column, path[k - 1].row)];
            CurrentPiece[at(path[0].column, path[0].row)] = last;
            while (Rotation != turns)
                RotatePiece(false);
        } else {
            const int bottom = CurrentPiece[at(0, 2)];
            CurrentPiece[at(0, 2)] = CurrentPiece[at(0, 1)];
            CurrentPiece[at(0, 1)] = CurrentPiece[at(0, 0)];
            CurrentPiece[at(0, 0)] = bottom;
        }
        DrawPiece();
    } else if (key == settings.KeyDrop) {
        FastDrop = true;
        host.setTimerInterval(50);
    } else if (key == settings.KeyRotate) {
        if (settings.ExtendedPieces) {
            // Off the board first, so that the piece's own cells do not refuse the turn.
            ErasePiece();
            RotatePiece(true);
            DrawPiece();
        }
    }
    return true;
}

bool GameEngine::TryClearRun(int column, int row, int columnStep, int rowStep)
{
    const int farColumn = column + 2 * columnStep;
    const int farRow = row + 2 * rowStep;
    if (farColumn < 0 || farColumn >= settings.ColumnCount || farRow < 0 || farRow >= Rows)
        return false;
    const int colour = cell(column, row);
    if (cell(column + columnStep, row + rowStep) != colour || cell(farColumn, farRow) != colour)
        return false;
    // Forward only: the scan always meets a run at its leftmost or topmost cell. One AddScore
    // per cell, so the progression sees every intermediate total.
    int cleared = 0;
    if (rowStep == 0) {
        for (int i = column; i < settings.ColumnCount && cell(i, row) == colour; ++i, ++cleared) {
            DrawCell(i, row, Empty);
            AddScore(PointsPerCell);
        }
    } else {
        for (int i = row; i < Rows && cell(column, i) == colour; ++i, ++cleared) {
            DrawCell(column, i, Empty);
            AddScore(PointsPerCell);
        }
    }
    host.playTune(cleared == 3 ? Tune::RunOfThree : Tune::LongerRun);
    CompactBoard();
    return true;
}

void GameEngine::ClearAllRuns()
{
    // Each clear lets the board fall, and the next run is the first one a scan from the top-left
    // corner meets. A place where a scan found no run keeps having none until one of the three
    // cells to its right or below it changes, so after the first scan ClearFirstRun looks again
    // only at the places next to changed cells (DrawCell marks them): on a board of chains that
    // is a few dozen places a clear instead of the whole well.
    struct Depth {
        int& count;
        explicit Depth(int& c) : count(c) { ++count; }
        ~Depth() { --count; }
    } depth(clearingRuns);
    markEveryRunStart();
    while (ClearFirstRun()) {
    }
}

void GameEngine::markEveryRunStart()
{
    columnsKnown = false;
    runStartsToCheck.fill((std::uint32_t(1) << settings.ColumnCount) - 1);
}

void GameEngine::markRunStartsAround(int column, int row)
{
    // Runs to the right through this cell start up to two columns to its left, runs downwards
    // up to two rows above it.
    runStartsToCheck[std::size_t(row)] |= (std::uint32_t(7) << column) >> 2;
    for (int above = std::max(0, row - 2); above < row; ++above)
        runStartsToCheck[std::size_t(above)] |= std::uint32_t(1) << column;
}

bool GameEngine::ClearFirstRun()
{
    // The marked places in the order the scan meets them: row by row, top to bottom, each row
    // left to right; at each occupied one a run to the right first, then one downwards.
    for (int row = 0; row < Rows; ++row) {
        std::uint32_t& marked = runStartsToCheck[std::size_t(row)];
        while (marked != 0) {
            const int column = std::countr_zero(marked);
            if (cell(column, row) != Empty &&
                (TryClearRun(column, row, 1, 0) || TryClearRun(column, row, 0, 1)))
                return true;  // the clear marked the place again: its cells changed
            marked &= marked - 1;
        }
    }
    return false;
}

void GameEngine::CompactBoard()
{
    // Inside ClearAllRuns every column but those its last clear changed has already fallen.
    const bool changedOnly = clearingRuns > 0 && columnsKnown;
    for (int x = 0; x < settings.ColumnCount; ++x) {
        const std::uint32_t bit = std::uint32_t(1) << x;
        if (changedOnly && !(columnsChanged & bit))
            continue;
        // The column's cells fall to its bottom in their order, and the cells above them are
        // emptied. Only a square whose colour changes is painted: painting the same colour again
        // shows nothing new, and on a board of chains it would be most of the landing's work.
        const int* column = &Board[std::size_t(x) * Rows];
        // The settled stack at the bottom stays; a column with nothing above its first gap has
        // nothing to fall.
        int to = Rows - 1;
        while (to >= 0 && column[to] != Empty)
            --to;
        int y = to;
        while (y >= 0 && column[y] == Empty)
            --y;
        if (to < Rows - 1 || y >= 0)
            columnsOccupied |= bit;
        else
            columnsOccupied &= ~bit;
        if (y < 0)
            continue;
        for (; y >= 0; --y) {
            const int colour = column[y];
            if (colour == Empty)
                continue;
            // `to` never passes `y`, so no cell is written before it has been read.
            if (column[to] != colour)
                DrawCell(x, to, colour);
            --to;
        }
        // The cells the fall left are emptied.
        for (; to >= 0; --to)
            if (column[to] != Empty)
                DrawCell(x, to, Empty);
    }
    const std::uint32_t inPlay = (std::uint32_t(1) << settings.ColumnCount) - 1;
    const bool occupied = (columnsOccupied & inPlay) != 0;
    if (clearingRuns > 0) {
        columnsKnown = true;
        columnsChanged = 0;
    }
    if (!occupied) {
        AddScore(WellEmptiedBonus);
        host.playTune(Tune::WellEmptied);
    }
}

void GameEngine::AddScore(int amount)
{
    FScore += amount;
    host.showCounter(Counter::Score, FScore);
    // Exact totals only: a total that jumps past a multiple gives no step.
    if (FScore > 0 && FScore % SpeedUpEvery == 0 && settings.Difficulty < MostDifficulty)
        ++settings.Difficulty;
    if (FScore > 0 && FScore % ColourUpEvery == 0 && settings.ColorCount < MostColours)
        ++settings.ColorCount;
}

void GameEngine::AddLives(int amount)
{
    FLives += amount;
    host.showCounter(Counter::Lives, FLives);
}

void GameEngine::AddRound(int amount)
{
    FRound += amount;
    host.showCounter(Counter::Round, FRound);
}

void GameEngine::EndGame()
{
    host.setTimerEnabled(false);
    // The dialogs below run event loops; everything is read again after each of them.
    if (FScore > settings.BestScore) {
        host.playTune(Tune::NewRecord);
        settings.BestScore = FScore;
        // A cancelled or empty answer asks again: the record must have a holder. Only a program
        // that is being ended keeps what the dialog held when it closed, and one asked to end
        // before the dialog (in a box the tune opened) asks nothing: the record stays nameless.
        std::string name;
        while (!host.ending()) {
            name = host.storedName(firstCharacters(
                host.inputString({MessageId::NewRecordTitle, {}}, {MessageId::EnterName, {}}, ""),
                20));
            if (!name.empty())
                break;
        }
        settings.BestName = name;
        host.recordMade();
    } else {
        host.playTune(Tune::GameOver);
        // The name as the record line holds it: at most 20 characters.
        const std::string name = firstCharacters(settings.BestName, 20);
        const std::string best = std::to_string(settings.BestScore);
        Message lower{MessageId::Record, {name, best}};
        // The score must stay in sight: a name too wide for the line is shortened instead.
        for (std::size_t keep = characterCount(name); !host.infoLineFits(lower) && keep > 0;) {
            --keep;
            lower = {MessageId::RecordShortened, {firstCharacters(name, keep), best}};
        }
        host.showInfo({MessageId::GameOver, {host.scoreText()}}, lower);
        host.delay(5000);
        host.hideInfo();
    }
    host.showPage(Page::Settings);
}
