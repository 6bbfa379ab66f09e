// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The play field: painting and storing cells, making and placing pieces, the collision tests,
// the one-step moves, the quarter turn and the preview. The board is the picture, so most cases
// check both what the board holds and what the field shows.

#include "tests/support/EngineRig.h"
#include "TestText.h"

#include <QTest>

#include <algorithm>

namespace {

// ClassicYAR fills matrix column 0, rows 0 to 2, so PieceX is also its board column and PieceY 19
// puts its lowest cell on row 21, the floor. Many coordinates in the tables below rest on this.
const QStringList ClassicYAR = {"Y...", "A...", "R...", "...."};
// The bar lies on matrix row 1, not row 0: with PieceY 0 its cells are on board row 1, and with
// PieceY 20 they are on the floor.
const QStringList BarYARP = {"....", "YARP", "....", "...."};
}  // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data. Each run builds
// an EngineRig of its own, so no board, script or record carries over and the order of the slots
// does not matter. What the engine did is read back from two sides: its Board, and the paints,
// tunes and timer calls that the rig's host recorded.
class TestPlayField : public QObject {
    Q_OBJECT

private slots:
    void drawCellPaintsAndStores_data();
    void drawCellPaintsAndStores();
    void fullRepaintShowsTheBoard();
    void newPieceStartPosition_data();
    void newPieceStartPosition();
    void newExtendedPieceDrawsShapeBeforeColours();
    void classicPieceKeepsNextShape();
    void newPieceThatCannotEnterEndsTheGame_data();
    void newPieceThatCannotEnterEndsTheGame();
    void movementTests_data();
    void movementTests();
    void barOnFiveColumns_data();
    void barOnFiveColumns();
    void moveErasesOnlyTrailingCells_data();
    void moveErasesOnlyTrailingCells();
    void moveIgnored_data();
    void moveIgnored();
    void eraseTouchesOnlyThePiecesCells();
    void quarterTurn_data();
    void quarterTurn();
    void fourTurnsRestoreThePiece_data();
    void fourTurnsRestoreThePiece();
    void barAlternatesBetweenRowsAndColumns();
    void turnWithoutBoardTestIsNeverRefused();
    void previewCentresThePiece_data();
    void previewCentresThePiece();
};

void TestPlayField::drawCellPaintsAndStores_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("colour");
    QTest::addColumn<bool>("painted");

    QTest::newRow("top left, yellow") << 0 << 0 << 0 << true;
    QTest::newRow("bottom right, grey") << 4 << 21 << 9 << true;
    QTest::newRow("black cell") << 1 << 7 << 8 << true;
    // Emptying a cell goes through the same call as colouring one: -1 is stored in the board and
    // the square is painted in the empty colours, outline included.
    QTest::newRow("empty cell") << 2 << 3 << -1 << true;
    QTest::newRow("left of the field") << -1 << 0 << 0 << false;
    // Board keeps room for columns that are not in play, so column 5 of a 5-column well has an
    // element of its own. The limit that counts here is the rig's column count, not the size of
    // the array.
    QTest::newRow("column beyond the five in play") << 5 << 0 << 0 << false;
    QTest::newRow("above the field") << 0 << -1 << 0 << false;
    QTest::newRow("below the field") << 0 << 22 << 0 << false;
}

void TestPlayField::drawCellPaintsAndStores()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, colour);
    QFETCH(bool, painted);

    EngineRig rig(5);
    rig.engine.Board.fill(2);  // so that storing -1 shows
    // A copy, so that the whole board can be compared afterwards. That matters for row 22 of
    // column 0: its index, 0 * 22 + 22, is that of column 1, row 0, and a store there would show
    // only in a neighbouring column.
    const BoardCells before = rig.engine.Board;

    rig.engine.DrawCell(column, row, colour);

    // A refused cell must leave both the picture and the board alone. The early return is needed
    // too, because front() below requires at least one recorded paint.
    if (!painted) {
        QVERIFY(rig.host.fieldPaints.empty());
        QVERIFY(rig.engine.Board == before);
        return;
    }
    QCOMPARE(rig.host.fieldPaints.size(), std::size_t(1));
    const auto square = rig.host.fieldPaints.front();
    QCOMPARE(square.left, column * 15);
    QCOMPARE(square.top, row * 15);
    QCOMPARE(square.outline, colour == -1 ? Colour::EmptyCell : Colour::PieceOutline);
    QCOMPARE(square.fill, cellColour(colour));
    // Cells are stored column by column: column 4, row 21 is element 4 * 22 + 21 = 109. Changing
    // just this element of the old board proves that no other cell was written.
    BoardCells expected = before;
    expected[column * GameEngine::Rows + row] = colour;
    QVERIFY(rig.engine.Board == expected);
}

void TestPlayField::fullRepaintShowsTheBoard()
{
    EngineRig rig(5);
    // The lines are aligned to the floor: the last one is row 21, and the rows above those given
    // are empty.
    rig.setBoard({
        "R....",
        "Y.A..",
        "GKWBL",
    });
    rig.engine.cell(7, 21) = 0;  // outside the columns in play: never painted
    rig.engine.NextPiece = pieceFromRows(lines(ClassicYAR));

    rig.engine.GameBoxPaint();

    // The background has to be the first entry in the log; filled later, it would cover the cells
    // already painted.
    QCOMPARE(rig.host.log.front(), "fill field " + std::to_string(int(Colour::WellBackground)));
    // Empty cells are painted as well, so the count is all 110 cells in play and does not depend
    // on what the board holds.
    QCOMPARE(rig.host.fieldPaints.size(), std::size_t(5 * 22));
    QVERIFY(std::all_of(rig.host.fieldPaints.begin(), rig.host.fieldPaints.end(),
                        [](const auto& square) { return square.left < 75; }));
    QVERIFY(rig.fieldShowsBoard());
    // A full repaint includes the preview: one fill, then one square for each of the three cells
    // of NextPiece.
    QCOMPARE(rig.host.previewFills, 1);
    QCOMPARE(rig.host.previewSquares.size(), std::size_t(3));
}

void TestPlayField::newPieceStartPosition_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("startColumn");

    // The start column is half the column count, cut down: 5 gives 2 and 15 gives 7. It is where
    // matrix column 0 goes, so a wider piece reaches further to the right.
    QTest::newRow("5 columns") << 5 << 2;
    QTest::newRow("10 columns") << 10 << 5;
    QTest::newRow("15 columns") << 15 << 7;
    QTest::newRow("20 columns") << 20 << 10;
}

void TestPlayField::newPieceStartPosition()
{
    QFETCH(int, columns);
    QFETCH(int, startColumn);

    EngineRig rig(columns);
    rig.host.timerOn = true;
    // Each call draws three colours for the piece after the current one. The first call turns 0,
    // 1, 2 into the next piece Y, A, R; the second makes that piece current and turns 2, 2, 1 into
    // R, R, A.
    rig.script = {0, 1, 2, 2, 2, 1};
    rig.engine.NewPiece();
    // Rotation and PieceY are moved off zero between the calls, so the zeros checked below can
    // only come from the second NewPiece.
    rig.engine.Rotation = 3;
    rig.engine.PieceY = 9;
    rig.engine.NewPiece();

    QCOMPARE(q(rowsOfPiece(rig.engine.CurrentPiece)), ClassicYAR);
    QCOMPARE(q(rowsOfPiece(rig.engine.NextPiece)), QStringList({"R...", "R...", "A...", "...."}));
    QCOMPARE(rig.engine.PieceX, startColumn);
    QCOMPARE(rig.engine.PieceY, 0);
    QCOMPARE(rig.engine.Rotation, 0);
    QCOMPARE(q(rig.asked), QList<int>({3, 3, 3, 3, 3, 3}));
    // The new current piece is not painted until it first moves.
    QVERIFY(rig.host.fieldPaints.empty());
    QVERIFY(rig.host.timerOn);
    QCOMPARE(rig.host.previewSquares.size(), std::size_t(3));
    // Stopped and started again each time, so the first tick comes one full period later.
    QCOMPARE(rig.host.timerRestarts, 4);
}

void TestPlayField::newExtendedPieceDrawsShapeBeforeColours()
{
    EngineRig rig;
    rig.settings.ExtendedPieces = true;
    rig.settings.ColorCount = 7;
    // NextShape must pass to CurrentShape before the new draw replaces it: 5 ends up as the
    // current shape and the scripted 3 as the next one.
    rig.engine.NextShape = 5;
    rig.script = {3, 6, 5, 4, 3};

    rig.engine.NewPiece();

    // The shape is one draw and the four colours are the other four. Both limits are 7 here, so it
    // is the distinct script values that show which draw went where.
    QCOMPARE(q(rig.asked), QList<int>({7, 7, 7, 7, 7}));
    QCOMPARE(rig.engine.CurrentShape, 5);
    QCOMPARE(rig.engine.NextShape, 3);
    // Colours go to the shape's cells in matrix order: column by column, top to bottom.
    QCOMPARE(q(rowsOfPiece(rig.engine.NextPiece)), QStringList({"..L.", ".FW.", "..P.", "...."}));
}

void TestPlayField::classicPieceKeepsNextShape()
{
    EngineRig rig;
    rig.engine.NextShape = 4;
    // Three values are enough for a classic piece: it draws colours but no shape, so NextShape
    // stays at 4 and is still handed on to CurrentShape.
    rig.script = {0, 0, 0};

    rig.engine.NewPiece();

    QCOMPARE(rig.engine.NextShape, 4);
    QCOMPARE(rig.engine.CurrentShape, 4);
}

void TestPlayField::newPieceThatCannotEnterEndsTheGame_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("ends");

    // On 10 columns the piece enters at column 5, row 0.
    QTest::newRow("classic: a cell under it") << false << 5 << 3 << true;
    QTest::newRow("classic: a cell on its bottom cell") << false << 5 << 2 << true;
    QTest::newRow("classic: a cell on its top cell") << false << 5 << 0 << true;
    // The piece covers rows 0 to 2. A cell on row 4 leaves row 3 free for one step, which is
    // enough for the game to go on; a cell on row 3 is not.
    QTest::newRow("classic: room for one step") << false << 5 << 4 << false;
    QTest::newRow("classic: a cell beside it") << false << 6 << 3 << false;
    // The bar covers columns 5 to 8 of row 1. The cell at (6, 0) is inside its 4 x 4 matrix but on
    // none of its cells, so it must not end the game, and neither must (9, 1) beside it.
    QTest::newRow("bar: a cell under its right end") << true << 8 << 2 << true;
    QTest::newRow("bar: a cell on it") << true << 7 << 1 << true;
    QTest::newRow("bar: a cell above it") << true << 6 << 0 << false;
    QTest::newRow("bar: a cell right of it") << true << 9 << 1 << false;
}

void TestPlayField::newPieceThatCannotEnterEndsTheGame()
{
    QFETCH(bool, extended);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(bool, ends);

    EngineRig rig;
    rig.settings.ExtendedPieces = extended;
    rig.settings.BestScore = 100;  // no record, so no name is asked for
    rig.engine.NextPiece = pieceFromRows(lines(extended ? BarYARP : ClassicYAR));
    rig.engine.NextShape = extended ? 4 : 0;
    rig.engine.cell(column, row) = 2;
    // An extended piece takes five draws, the shape and four colours; a classic one takes three.
    rig.script = extended ? std::deque<int>{2, 0, 0, 0, 0} : std::deque<int>{0, 0, 0};

    rig.engine.NewPiece();

    // Page 0 is the settings page and page 1 the game. An ended game shows page 0 and plays one
    // tune; a piece that gets in leaves the page and the tunes alone.
    QCOMPARE(rig.host.page, ends ? 0 : 1);
    QCOMPARE(rig.host.tunes.size(), std::size_t(ends ? 1 : 0));
    // A game that has ended still gets the next piece's preview and its timer switched on: the
    // ticks find the settings page.
    QVERIFY(rig.host.timerOn);
    QCOMPARE(rig.host.previewSquares.size(), std::size_t(extended ? 4 : 3));
}

void TestPlayField::movementTests_data()
{
    QTest::addColumn<QStringList>("piece");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");

    const QStringList shape0 = {"....", "YAR.", "P...", "...."};
    const QStringList square = {"....", ".YA.", ".RP.", "...."};
    const QStringList none;

    QTest::newRow("free") << ClassicYAR << 4 << 10 << none << true << true << true;
    QTest::newRow("left wall") << ClassicYAR << 0 << 10 << none << true << false << true;
    QTest::newRow("right wall") << ClassicYAR << 9 << 10 << none << true << true << false;
    QTest::newRow("on the floor") << ClassicYAR << 4 << 19 << none << false << true << true;
    QTest::newRow("one row above the floor")
        << ClassicYAR << 4 << 18 << none << true << true << true;
    QTest::newRow("on a settled cell")
        << ClassicYAR << 4 << 18 << QStringList{"....W"} << false << true << true;
    QTest::newRow("one row above a settled cell")
        << ClassicYAR << 4 << 17 << QStringList{"....W"} << true << true << true;
    QTest::newRow("settled cell on the left")
        << ClassicYAR << 4 << 19 << QStringList{"...W"} << false << false << true;
    QTest::newRow("settled cell on the right")
        << ClassicYAR << 4 << 19 << QStringList{".....W"} << false << true << false;
    // The piece ends on row 20 and both settled cells are on row 21, in columns 3 and 5. Each
    // direction looks only at the cell straight next to a piece cell, so none of the three moves
    // is blocked.
    QTest::newRow("settled cell diagonally below")
        << ClassicYAR << 4 << 18 << QStringList{"...W.W"} << true << true << true;
    // The piece's own cells beside and below each other are no obstacles.
    QTest::newRow("shape 0 in the open") << shape0 << 3 << 10 << none << true << true << true;
    QTest::newRow("shape 0 on the floor") << shape0 << 3 << 19 << none << false << true << true;
    // The right arm is at (5, 18) and the settled cell at (5, 19), while the lower left end at (3,
    // 19) still has room. One blocked matrix column is enough to stop the fall, so looking below
    // the piece's lowest row alone would miss this.
    QTest::newRow("shape 0, a cell under its right arm")
        << shape0 << 3 << 17 << QStringList{".....W", "", ""} << false << true << true;
    // Empty matrix columns are skipped: the square's left column is matrix column 1.
    QTest::newRow("square at the left wall") << square << -1 << 10 << none << true << false << true;
    // PieceX is the place of the matrix, not of the first filled column. The square fills matrix
    // columns 1 and 2, so -1 puts it on board columns 0 and 1, and 7 puts it on columns 8 and 9.
    QTest::newRow("square at the right wall") << square << 7 << 10 << none << true << true << false;
}

void TestPlayField::movementTests()
{
    QFETCH(QStringList, piece);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QStringList, board);
    QFETCH(bool, down);
    QFETCH(bool, left);
    QFETCH(bool, right);

    EngineRig rig;
    rig.setBoard(lines(board));
    rig.placePiece(lines(piece), x, y);

    QCOMPARE(rig.engine.CanMoveDown(), down);
    QCOMPARE(rig.engine.CanMoveLeft(), left);
    QCOMPARE(rig.engine.CanMoveRight(), right);
}

void TestPlayField::barOnFiveColumns_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("rows");  // the top four rows and the bottom row

    QTest::newRow("as it enters") << "none"
                                  << QStringList{".....", "..YAR", ".....", ".....", "....."};
    // The cell P, outside until now, comes into view on column 4: being cut off at the wall
    // affects painting and storing, but the piece itself keeps all four cells.
    QTest::newRow("one step left")
        << "left" << QStringList{".....", ".YARP", ".....", ".....", "....."};
    // The turn moves matrix row 1 to matrix column 1, which is board column 3, so all four cells
    // are inside and P shows at the top.
    QTest::newRow("turned") << "turn" << QStringList{"...P.", "...R.", "...A.", "...Y.", "....."};
    QTest::newRow("landed where it entered")
        << "land" << QStringList{".....", ".....", ".....", ".....", "..YAR"};
}

void TestPlayField::barOnFiveColumns()
{
    QFETCH(QString, action);
    QFETCH(QStringList, rows);

    // The four-cell bar enters on columns 2 to 5 of a 5-column well: its last cell is outside,
    // never painted, never stored and never in the way.
    EngineRig rig(5);
    rig.settings.ExtendedPieces = true;
    rig.engine.NextPiece = pieceFromRows(lines(BarYARP));
    rig.engine.NextShape = 4;
    rig.script = {2, 0, 0, 0, 0};
    rig.engine.NewPiece();
    QCOMPARE(rig.engine.PieceX, 2);
    QVERIFY(!rig.engine.CanMoveRight());
    QVERIFY(rig.engine.CanMoveLeft());

    // NewPiece leaves the piece unpainted, so it is drawn here before the board is read or the
    // piece is moved.
    rig.engine.DrawPiece();
    if (action == "left") {
        rig.engine.MovePiece(GameEngine::Move::Left);
    } else if (action == "turn") {
        // RotatePiece changes the matrix and paints nothing. The old cells must be erased while
        // the matrix still describes them; after the turn ErasePiece would go to the new places.
        rig.engine.ErasePiece();
        rig.engine.RotatePiece(true);
        rig.engine.DrawPiece();
        QCOMPARE(rig.engine.Rotation, 1);
    } else if (action == "land") {
        // Landing brings in another extended piece, which takes five more draws.
        rig.script.insert(rig.script.end(), {0, 0, 0, 0, 0});
        // Twenty steps down, then the tick that finds it on the floor.
        for (int tick = 0; tick < 21; ++tick)
            rig.engine.GameTimerTimer();
        QCOMPARE(rig.engine.PieceY, 0);  // the next piece has entered
        // Three different colours on the floor form no run, and the next piece finds room, so
        // neither a clear nor the end of the game plays a tune.
        QVERIFY(rig.host.tunes.empty());
    }

    const QStringList board = q(rowsOfBoard(rig.engine.Board, 5, 22));
    QCOMPARE(board.mid(0, 4) << board.last(), rows);
    // Column 5 exists in Board although it is out of play, so a stored P would be found here.
    for (int row = 0; row < GameEngine::Rows; ++row)
        QCOMPARE(rig.engine.cell(5, row), -1);
    QVERIFY(std::all_of(rig.host.fieldPaints.begin(), rig.host.fieldPaints.end(),
                        [](const auto& square) { return square.left < 75; }));
}

void TestPlayField::moveErasesOnlyTrailingCells_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QStringList>("rows");  // rows 17 to 21
    QTest::addColumn<int>("paints");

    // Shape 0 at (3, 17): three cells on row 18, one below its left end. The piece is repainted
    // whole; besides that, one cell per column (down) or per row (sideways) is painted empty.
    QTest::newRow("down") << 0 << 3 << 18
                          << QStringList{"..........", "..........", "...YAR....", "...P......",
                                         ".........."}
                          << 3 + 7;
    // On row 18 the piece goes from columns 3 to 5 to columns 2 to 4, so only column 5 falls
    // empty; on row 19 its single cell leaves column 3. That makes one emptied cell for each of
    // the two rows.
    QTest::newRow("left") << 1 << 2 << 17
                          << QStringList{"..........", "..YAR.....", "..P.......", "..........",
                                         ".........."}
                          << 2 + 7;
    QTest::newRow("right") << 2 << 4 << 17
                           << QStringList{"..........", "....YAR...", "....P.....", "..........",
                                          ".........."}
                           << 2 + 7;
}

void TestPlayField::moveErasesOnlyTrailingCells()
{
    QFETCH(int, direction);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QStringList, rows);
    QFETCH(int, paints);

    EngineRig rig;
    // The whole field is painted first, because fieldShowsBoard at the end also covers the cells
    // the move does not touch. The records are cleared only after the piece is placed, so the
    // count holds the move's paints alone.
    rig.engine.GameBoxPaint();
    rig.placePiece({"....", "YAR.", "P...", "...."}, 3, 17);
    rig.host.clearRecords();

    rig.engine.MovePiece(GameEngine::Move(direction));

    QCOMPARE(rig.engine.PieceX, x);
    QCOMPARE(rig.engine.PieceY, y);
    QCOMPARE(q(rig.board(5)), rows);
    QCOMPARE(int(rig.host.fieldPaints.size()), paints);
    QVERIFY(rig.fieldShowsBoard());
}

void TestPlayField::moveIgnored_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("direction");

    QTest::newRow("settings page") << 0 << 1;
    QTest::newRow("settings page, down") << 0 << 0;
    // On the game page only 0, 1 and 2 are directions. A value on either side of that range must
    // change nothing and must not be taken for one of the three.
    QTest::newRow("direction 3") << 1 << 3;
    QTest::newRow("direction -1") << 1 << -1;
}

void TestPlayField::moveIgnored()
{
    QFETCH(int, page);
    QFETCH(int, direction);

    EngineRig rig;
    rig.placePiece(lines(ClassicYAR), 4, 5);
    const BoardCells before = rig.engine.Board;
    rig.host.clearRecords();
    // The page is changed only after the piece is in place and the records are cleared, so all
    // that is compared below is the effect of MovePiece.
    rig.host.page = page;

    rig.engine.MovePiece(GameEngine::Move(direction));

    QCOMPARE(rig.engine.PieceX, 4);
    QCOMPARE(rig.engine.PieceY, 5);
    QVERIFY(rig.engine.Board == before);
    QVERIFY(rig.host.fieldPaints.empty());
}

void TestPlayField::eraseTouchesOnlyThePiecesCells()
{
    EngineRig rig;
    rig.placePiece({"....", "YAR.", "P...", "...."}, 3, 10);
    rig.engine.cell(4, 10) = 7;  // inside the matrix, above the piece: not the piece's
    rig.host.clearRecords();

    rig.engine.ErasePiece();

    QCOMPARE(rig.engine.cell(4, 10), 7);
    // Every cell but one is empty again: the four cells of the piece are gone and the foreign cell
    // is the one left. Clearing the whole 4 x 4 matrix would fail here and in the paint count.
    QCOMPARE(std::count(rig.engine.Board.begin(), rig.engine.Board.end(), -1),
             std::ptrdiff_t(rig.engine.Board.size() - 1));
    QCOMPARE(rig.host.fieldPaints.size(), std::size_t(4));
    for (const auto& square : rig.host.fieldPaints)
        QCOMPARE(square.fill, Colour::EmptyCell);
}

void TestPlayField::quarterTurn_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    // A quarter turn anticlockwise about the matrix centre: (c, r) goes to (r, 3 - c).
    QTest::newRow("shape 0") << QStringList{"....", "YAR.", "P...", "...."}
                             << QStringList{"....", ".R..", ".A..", ".YP."};
    // The square covers the same four cells after the turn, so only the colours can show it: A
    // goes from (2, 1) to (1, 1), and Y from (1, 1) to (1, 2).
    QTest::newRow("square: colours move anticlockwise")
        << QStringList{"....", ".YA.", ".RP.", "...."}
        << QStringList{"....", ".AP.", ".YR.", "...."};
    QTest::newRow("shape 3") << QStringList{"..Y.", ".AR.", "..P.", "...."}
                             << QStringList{"....", "YRP.", ".A..", "...."};
}

void TestPlayField::quarterTurn()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    EngineRig rig;
    rig.engine.CurrentPiece = pieceFromRows(lines(before));
    // With false the turn is made without looking at the board, so the piece need not be placed
    // first.
    rig.engine.RotatePiece(false);

    QCOMPARE(q(rowsOfPiece(rig.engine.CurrentPiece)), after);
    QCOMPARE(rig.engine.Rotation, 1);
    QVERIFY(rig.host.fieldPaints.empty());  // turning paints nothing
}

void TestPlayField::fourTurnsRestoreThePiece_data()
{
    QTest::addColumn<int>("shape");
    for (int shape = 0; shape < 7; ++shape)
        QTest::addRow("shape %d", shape) << shape;
}

void TestPlayField::fourTurnsRestoreThePiece()
{
    QFETCH(int, shape);

    // Each cell its own colour, so that a turn that mixes colours up shows.
    EngineRig rig;
    GameEngine::Piece piece;
    int next = 0;
    // The filled cells get the colours 0 to 3 in matrix order. The check that follows makes sure
    // there are four of them, which the cell count inside the loop relies on.
    for (int k = 0; k < 16; ++k)
        piece[k] = GameEngine::Shapes[shape][k] ? next++ : -1;
    QCOMPARE(next, 4);
    // Columns 3 to 6 and rows 10 to 13 are well inside the empty field, so the board test has no
    // reason to refuse any of the four turns.
    rig.placePiece(rowsOfPiece(piece), 3, 10);

    // Erase, turn, draw is the order that keeps the board right: exactly four filled cells after
    // each round show that no old cell stayed behind and no new one was lost. Rotation counts 1,
    // 2, 3 and then returns to 0.
    for (int turn = 1; turn <= 4; ++turn) {
        rig.engine.ErasePiece();
        rig.engine.RotatePiece(true);
        rig.engine.DrawPiece();
        QCOMPARE(rig.engine.Rotation, turn % 4);
        QCOMPARE(std::count_if(rig.engine.Board.begin(), rig.engine.Board.end(),
                               [](int colour) { return colour != -1; }),
                 4);
    }
    QVERIFY(rig.engine.CurrentPiece == piece);
}

void TestPlayField::barAlternatesBetweenRowsAndColumns()
{
    EngineRig rig;
    rig.engine.CurrentPiece = pieceFromRows(lines(BarYARP));
    // Each entry starts from the one before. As the turn is about the matrix centre, between
    // cells, the bar goes from row 1 to column 1, row 2, column 2 and back to row 1, and its
    // colours read backwards half the time.
    const QList<QStringList> expected = {
        {".P..", ".R..", ".A..", ".Y.."},
        {"....", "....", "PRAY", "...."},
        {"..Y.", "..A.", "..R.", "..P."},
        {"....", "YARP", "....", "...."},
    };
    for (const auto& rows : expected) {
        rig.engine.RotatePiece(false);
        QCOMPARE(q(rowsOfPiece(rig.engine.CurrentPiece)), rows);
    }
}

void TestPlayField::turnWithoutBoardTestIsNeverRefused()
{
    // The bar lies on the bottom row: turned, its cells would reach two rows below the floor.
    EngineRig rig;
    rig.placePiece(lines(BarYARP), 3, 20);
    // With true the turn is tested against the board and refused, and Rotation stays 0. The same
    // turn with false then goes through, so the flag alone makes the difference.
    rig.engine.RotatePiece(true);
    QCOMPARE(rig.engine.Rotation, 0);
    rig.engine.RotatePiece(false);
    QCOMPARE(rig.engine.Rotation, 1);
}

void TestPlayField::previewCentresThePiece_data()
{
    QTest::addColumn<QStringList>("piece");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("bounds");

    // The bounds are inclusive corners, and centring counts only the filled rows and columns.
    // Cells are 64 / 4 = 16 wide, so a piece of 1 x 3 cells starts at (64 - 16) / 2 = 24 and (64 -
    // 48) / 2 = 8, and ends at 39 and 55.
    QTest::newRow("classic") << ClassicYAR << 64 << 64 << QRect(QPoint(24, 8), QPoint(39, 55));
    QTest::newRow("square") << QStringList{"....", ".YA.", ".RP.", "...."} << 64 << 64
                            << QRect(QPoint(16, 16), QPoint(47, 47));
    QTest::newRow("bar") << BarYARP << 64 << 64 << QRect(QPoint(0, 24), QPoint(63, 39));
    QTest::newRow("shape 3") << QStringList{"..Y.", ".AR.", "..P.", "...."} << 64 << 64
                             << QRect(QPoint(16, 8), QPoint(47, 55));
    // Cells of width div 4; odd leftovers are cut toward zero.
    QTest::newRow("classic in a 50 x 40 box")
        << ClassicYAR << 50 << 40 << QRect(QPoint(19, 2), QPoint(30, 37));
}

void TestPlayField::previewCentresThePiece()
{
    QFETCH(QStringList, piece);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRect, bounds);

    EngineRig rig;
    rig.host.previewW = width;
    rig.host.previewH = height;
    rig.engine.NextPiece = pieceFromRows(lines(piece));
    rig.engine.DrawPreview();

    // The log must hold this one fill and nothing else, so drawing the preview leaves the field's
    // background alone.
    QCOMPARE(rig.host.log, std::vector<std::string>{
                               "fill preview " + std::to_string(int(Colour::PreviewBackground))});
    const auto next = rig.engine.NextPiece;
    const auto& squares = rig.host.previewSquares;
    QCOMPARE(int(squares.size()),
             int(std::count_if(next.begin(), next.end(), [](int colour) { return colour != -1; })));
    // Both start at 4, one more than the highest matrix index, so the first filled cell replaces
    // them.
    int minColumn = 4, minRow = 4;
    for (int k = 0; k < 16; ++k)
        if (next[k] != -1) {
            minColumn = std::min(minColumn, k / 4);
            minRow = std::min(minRow, k % 4);
        }
    QRect covered;
    for (const auto& square : squares) {
        // The cell size comes from the width alone, even when the box is lower than it is wide.
        QCOMPARE(square.size, width / 4);
        QCOMPARE(square.outline, Colour::PieceOutline);
        covered |= QRect(square.left, square.top, square.size, square.size);
        // Each cell keeps its colour and its place relative to the others.
        const int column = minColumn + (square.left - bounds.left()) / square.size;
        // This turns the pixel position back into a matrix cell. In the 50 x 40 box the second
        // square is at top 2 + 12 = 14, and 0 + (14 - 2) / 12 gives row 1, whose colour the square
        // must have.
        const int row = minRow + (square.top - bounds.top()) / square.size;
        QCOMPARE(square.fill, cellColour(next[column * 4 + row]));
    }
    QCOMPARE(covered, bounds);
}

// These tests run without an application object. The class is declared in this source file, so its
// generated moc code has to be included after it.
QTEST_APPLESS_MAIN(TestPlayField)
#include "tst_playfield.moc"
