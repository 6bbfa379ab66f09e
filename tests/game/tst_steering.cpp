// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The keys: the settings page, where the engine only records them, the five control keys on the
// game page, the overlay that lets keys pass untouched, the colour cycles of every kind of piece,
// and turns that are refused at the walls, the floor and settled cells.

#include "tests/support/EngineRig.h"
#include "TestText.h"

#include <QTest>

#include <algorithm>

namespace {
constexpr int Enter = 13;
constexpr int Escape = 27;
// Rows from the top, one letter a cell. The cells fill the box's first column, so PieceX is also
// the board column they lie in: at x 9 they stand in the last of ten columns.
const std::vector<std::string> ClassicYAR = {"Y...", "A...", "R...", "...."};

int occupiedCells(const GameEngine& engine)
{
    return int(std::count_if(engine.Board.begin(), engine.Board.end(),
                             [](int colour) { return colour != -1; }));
}

// True when the board holds the current piece's cells where the piece lies.
bool pieceIsOnBoard(const GameEngine& engine)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            const int colour = engine.CurrentPiece[c * 4 + r];
            if (colour != -1 && engine.cell(engine.PieceX + c, engine.PieceY + r) != colour)
                return false;
        }
    return true;
}
}  // namespace

// Qt Test pairs a slot with the _data slot of the same name and runs it once a row, so the two
// must be renamed together. Each run builds its own EngineRig, so no key, piece or setting carries
// over to the next.
class TestSteering : public QObject {
    Q_OBJECT

private slots:
    void settingsPageKeys_data();
    void settingsPageKeys();
    void overlayLetsKeysPass_data();
    void overlayLetsKeysPass();
    void sidewaysMoves_data();
    void sidewaysMoves();
    void earlierActionWinsASharedKey();
    void rotateKeyLeavesClassicPieceAlone();
    void classicColourCycle();
    void extendedColourCycle_data();
    void extendedColourCycle();
    void refusedTurns_data();
    void refusedTurns();
};

void TestSteering::settingsPageKeys_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("Enter") << Enter;
    QTest::newRow("Escape") << Escape;
    QTest::newRow("a letter") << 0x41;
    QTest::newRow("a control key") << 0x64;
}

void TestSteering::settingsPageKeys()
{
    QFETCH(int, key);

    // On the settings page every key is recorded and consumed, and the engine does nothing more
    // with it: what Enter and Escape mean there is the window's (app_main_window).
    EngineRig rig;
    rig.host.page = 0;
    rig.placePiece(ClassicYAR, 5, 4);
    rig.host.clearRecords();

    QVERIFY(rig.engine.FormKeyDown(key));

    QVERIFY(rig.engine.KeySeen);
    QCOMPARE(rig.engine.LastKey, key);
    QVERIFY(rig.host.log.empty());
    QVERIFY(rig.host.fieldPaints.empty());
    QCOMPARE(rig.engine.PieceX, 5);
}

// Keys that do something when no overlay is up, so that a missing overlay test shows.
void TestSteering::overlayLetsKeysPass_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("key");

    QTest::newRow("Enter on the settings page") << 0 << Enter;
    QTest::newRow("Escape on the settings page") << 0 << Escape;
    QTest::newRow("left key on a paused game") << 1 << 0x64;
    QTest::newRow("drop key on a paused game") << 1 << 0x60;
}

void TestSteering::overlayLetsKeysPass()
{
    QFETCH(int, page);
    QFETCH(int, key);

    // During the key set-up or the end-of-game message a key is only recorded.
    EngineRig rig;
    rig.host.page = page;
    rig.host.overlay = true;
    rig.host.pauseEnabled = false;
    rig.placePiece(ClassicYAR, 5, 4);
    // Cleared after the set-up, so that anything found in the log or among the paints below comes
    // from the key alone.
    rig.host.clearRecords();

    // False is what lets the key travel on to the overlay; without one the same Enter and Escape
    // return true.
    QVERIFY(!rig.engine.FormKeyDown(key));

    QVERIFY(rig.engine.KeySeen);
    QCOMPARE(rig.engine.LastKey, key);
    QVERIFY(rig.host.log.empty());
    QVERIFY(rig.host.fieldPaints.empty());
    QVERIFY(!rig.host.pauseEnabled);
    QVERIFY(!rig.engine.FastDrop);
    QCOMPARE(rig.engine.PieceX, 5);
}

void TestSteering::sidewaysMoves_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<int>("xAfter");

    const QStringList none;
    QTest::newRow("left") << 0x64 << 5 << 10 << none << 4;
    QTest::newRow("left at the wall") << 0x64 << 0 << 10 << none << 0;
    // The single board string is the bottom row, row 21. At y 19 the piece covers rows 19 to 21,
    // so only its lowest cell meets the W beside it, and that is enough to stop the move.
    QTest::newRow("left against a cell") << 0x64 << 5 << 19 << QStringList{"....W"} << 5;
    QTest::newRow("right") << 0x66 << 5 << 10 << none << 6;
    QTest::newRow("right at the wall") << 0x66 << 9 << 10 << none << 9;
    QTest::newRow("right against a cell") << 0x66 << 5 << 19 << QStringList{"......W"} << 5;
    QTest::newRow("any other key") << 0x51 << 5 << 10 << none << 5;
}

void TestSteering::sidewaysMoves()
{
    QFETCH(int, key);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QStringList, board);
    QFETCH(int, xAfter);

    EngineRig rig;
    rig.setBoard(lines(board));
    rig.placePiece(ClassicYAR, x, y);
    const int occupied = occupiedCells(rig.engine);

    // True is expected in every row, also for a blocked move and for a key with no action.
    QVERIFY(rig.engine.FormKeyDown(key));

    QCOMPARE(rig.engine.PieceX, xAfter);
    QCOMPARE(rig.engine.PieceY, y);
    QVERIFY(pieceIsOnBoard(rig.engine));
    // The old place must be emptied: a move that only painted the new one would leave six cells
    // instead of three.
    QCOMPARE(occupiedCells(rig.engine), occupied);
    QVERIFY(!rig.engine.FastDrop);
}

void TestSteering::earlierActionWinsASharedKey()
{
    EngineRig rig;
    rig.settings.ExtendedPieces = true;
    rig.settings.KeyRotate = rig.settings.KeyLeft;
    rig.placePiece({"....", "YARP", "....", "...."}, 3, 10, 4);

    // One press matches both actions. The piece hangs in mid-air where a turn would fit, so a
    // Rotation still at 0 means that no turn was tried after the move, not that it was refused.
    rig.engine.FormKeyDown(rig.settings.KeyRotate);

    QCOMPARE(rig.engine.PieceX, 2);
    QCOMPARE(rig.engine.Rotation, 0);
}

void TestSteering::rotateKeyLeavesClassicPieceAlone()
{
    EngineRig rig;
    rig.placePiece(ClassicYAR, 5, 10);
    const BoardCells before = rig.engine.Board;
    rig.host.clearRecords();

    QVERIFY(rig.engine.FormKeyDown(rig.settings.KeyRotate));

    QCOMPARE(q(rowsOfPiece(rig.engine.CurrentPiece)), q(ClassicYAR));
    QCOMPARE(rig.engine.Rotation, 0);
    QVERIFY(rig.engine.Board == before);
    // Stricter than for a refused turn, where the piece may be taken off and painted back: here
    // nothing may be painted at all.
    QVERIFY(rig.host.fieldPaints.empty());
}

void TestSteering::classicColourCycle()
{
    // Top to bottom A, B, C becomes C, A, B; three cycles bring it back.
    EngineRig rig;
    rig.engine.GameBoxPaint();
    rig.placePiece(ClassicYAR, 5, 10);

    rig.engine.FormKeyDown(rig.settings.KeyColorCycle);
    QCOMPARE(q(rowsOfPiece(rig.engine.CurrentPiece)),
             QStringList({"R...", "Y...", "A...", "...."}));
    QVERIFY(pieceIsOnBoard(rig.engine));
    QCOMPARE(occupiedCells(rig.engine), 3);
    QVERIFY(rig.fieldShowsBoard());

    // With the press above this makes three: YAR, RYA, ARY and YAR again, read from the top.
    rig.engine.FormKeyDown(rig.settings.KeyColorCycle);
    rig.engine.FormKeyDown(rig.settings.KeyColorCycle);
    QCOMPARE(q(rowsOfPiece(rig.engine.CurrentPiece)), q(ClassicYAR));
    QCOMPARE(rig.engine.PieceX, 5);
    QCOMPARE(rig.engine.PieceY, 10);
}

// In the unturned shapes each colour moves to the next cell in reading order and the last returns
// to the first; only the square goes round instead, top left to bottom left to bottom right to top
// right.
void TestSteering::extendedColourCycle_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("x");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("shape 4: one to the right, the last to the front")
        << 4 << 0 << 6 << QStringList{"....", "YARP", "....", "...."}
        << QStringList{"....", "PYAR", "....", "...."};
    QTest::newRow("shape 2: round the square")
        << 2 << 0 << 6 << QStringList{"....", ".YA.", ".RP.", "...."}
        << QStringList{"....", ".AP.", ".YR.", "...."};
    QTest::newRow("shape 0") << 0 << 0 << 6 << QStringList{"....", "YAR.", "P...", "...."}
                             << QStringList{"....", "PYA.", "R...", "...."};
    // The same cycle as above, on the piece turned once: the colours follow the turned shape.
    QTest::newRow("shape 0 turned once")
        << 0 << 1 << 6 << QStringList{"....", ".R..", ".A..", ".YP."}
        << QStringList{"....", ".A..", ".Y..", ".PR."};
    QTest::newRow("shape 6") << 6 << 0 << 6 << QStringList{"....", ".YA.", "RP..", "...."}
                             << QStringList{"....", ".PY.", "AR..", "...."};
    // Upright in the last column: on its way round it lies across the right wall for a moment.
    QTest::newRow("shape 4 turned three times, at the wall")
        << 4 << 3 << 7 << QStringList{"..Y.", "..A.", "..R.", "..P."}
        << QStringList{"..P.", "..Y.", "..A.", "..R."};
}

void TestSteering::extendedColourCycle()
{
    QFETCH(int, shape);
    QFETCH(int, rotation);
    QFETCH(int, x);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    // The cycle turns the piece while it is on the board, without the board test: a tested turn
    // would be refused by the piece's own cells (and by the wall).
    EngineRig rig;
    rig.settings.ExtendedPieces = true;
    rig.engine.GameBoxPaint();
    rig.placePiece(lines(before), x, 15, shape, rotation);

    QVERIFY(rig.engine.FormKeyDown(rig.settings.KeyColorCycle));

    QCOMPARE(q(rowsOfPiece(rig.engine.CurrentPiece)), after);
    // The turns made on the way must add up to a full circle, so only the colours differ
    // afterwards.
    QCOMPARE(rig.engine.Rotation, rotation);
    QCOMPARE(rig.engine.PieceX, x);
    QCOMPARE(rig.engine.PieceY, 15);
    QVERIFY(pieceIsOnBoard(rig.engine));
    QCOMPARE(occupiedCells(rig.engine), 4);
    QVERIFY(rig.fieldShowsBoard());
}

// A turn is a quarter anticlockwise inside the 4 x 4 box: the left end of the flat piece goes to
// the bottom of the box's second column. The positions are chosen so that the piece fits before
// the turn and only the turned one may not.
void TestSteering::refusedTurns_data()
{
    QTest::addColumn<QStringList>("piece");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<QStringList>("turned");  // empty when the turn is refused

    const QStringList flat = {"....", "YARP", "....", "...."};
    const QStringList upright = {".P..", ".R..", ".A..", ".Y.."};       // flat, turned once
    const QStringList rightUpright = {"..Y.", "..A.", "..R.", "..P."};  // turned three times
    const QStringList none;

    // The third column of the box at x -2 is board column 0; lying flat, the piece would cover
    // columns -2 to 1.
    QTest::newRow("would leave at the left") << rightUpright << 3 << -2 << 10 << none << none;
    QTest::newRow("fits at the left wall") << rightUpright << 3 << 0 << 10 << none << flat;
    // Upright in column 9, the last one; flat it would need columns 8 to 11.
    QTest::newRow("would leave at the right") << upright << 1 << 8 << 10 << none << none;
    // The flat piece lies in row 21, the lowest; upright it would reach from row 20 to 23.
    QTest::newRow("would go below the floor") << flat << 0 << 3 << 20 << none << none;
    // Upright, the piece would stand in column 4, rows 18 to 21, and the R is at column 4, row 21.
    // One row higher, as in the last case, it ends at row 20 and fits.
    QTest::newRow("would cover a settled cell")
        << flat << 0 << 3 << 18 << QStringList{"....R"} << none;
    // Its own cells are off the board while it turns, so they never refuse it.
    QTest::newRow("free") << flat << 0 << 3 << 17 << QStringList{"....R"} << upright;
}

void TestSteering::refusedTurns()
{
    QFETCH(QStringList, piece);
    QFETCH(int, rotation);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QStringList, board);
    QFETCH(QStringList, turned);

    EngineRig rig;
    rig.settings.ExtendedPieces = true;
    rig.setBoard(lines(board));
    rig.engine.GameBoxPaint();
    rig.placePiece(lines(piece), x, y, 4, rotation);
    // Taken with the piece already on the board, so a refused turn has to restore the piece's own
    // cells as well.
    const BoardCells before = rig.engine.Board;

    QVERIFY(rig.engine.FormKeyDown(rig.settings.KeyRotate));

    if (turned.isEmpty()) {
        QCOMPARE(q(rowsOfPiece(rig.engine.CurrentPiece)), piece);
        QCOMPARE(rig.engine.Rotation, rotation);
        QVERIFY(rig.engine.Board == before);  // painted back as it was
    } else {
        QCOMPARE(q(rowsOfPiece(rig.engine.CurrentPiece)), turned);
        // The count wraps: the piece that fits at the left wall goes from rotation 3 to 0.
        QCOMPARE(rig.engine.Rotation, (rotation + 1) % 4);
        QVERIFY(pieceIsOnBoard(rig.engine));
        // Four cells of the piece plus the settled ones, 5 with "....R". Only the letter R is
        // counted, so a row with other colours on its board needs a different count here.
        QCOMPARE(occupiedCells(rig.engine), 4 + int(board.join("").count('R')));
    }
    QVERIFY(rig.fieldShowsBoard());
    // A turn never shifts the piece to make room, whether it is refused or not.
    QCOMPARE(rig.engine.PieceX, x);
    QCOMPARE(rig.engine.PieceY, y);
}

// No application object is created, so tests added here cannot use widgets.
QTEST_APPLESS_MAIN(TestSteering)
#include "tst_steering.moc"
