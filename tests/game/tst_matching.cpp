// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Matching, gravity and score: which runs are found and in what order, how far each run is
// cleared, how the columns close up, the bonus for an emptied well, and the speed and colour
// steps that only exact score totals give.

#include "tests/support/EngineRig.h"
#include "TestText.h"

#include <QTest>

#include <array>
#include <random>
#include <vector>

namespace {

// The landing's rules written as plainly as they can be, on a board of their own: scan row by
// row from the top-left corner for the first run of three (to the right before downwards),
// clear it to its end, let every column fall, and scan again from the corner until no run is
// left; then one more fall. A fall that finds the well empty earns 200 and tune 3.
struct PlainRules {
    std::array<int, GameEngine::Columns * GameEngine::Rows> board{};
    int columns = 0;
    int score = 0;
    std::vector<int> tunes;

    int& at(int c, int r) { return board[std::size_t(c * GameEngine::Rows + r)]; }

    bool clearRun(int c, int r, int dc, int dr)
    {
        if (c + 2 * dc >= columns || r + 2 * dr >= GameEngine::Rows)
            return false;
        const int colour = at(c, r);
        if (at(c + dc, r + dr) != colour || at(c + 2 * dc, r + 2 * dr) != colour)
            return false;
        int cleared = 0;
        for (; c < columns && r < GameEngine::Rows && at(c, r) == colour; c += dc, r += dr) {
            at(c, r) = -1;
            ++cleared;
        }
        score += 10 * cleared;
        tunes.push_back(cleared == 3 ? 1 : 2);
        fall();
        return true;
    }

    void fall()
    {
        bool any = false;
        for (int c = 0; c < columns; ++c) {
            std::vector<int> stack;
            for (int r = GameEngine::Rows - 1; r >= 0; --r)
                if (at(c, r) != -1)
                    stack.push_back(at(c, r));
            any = any || !stack.empty();
            for (int r = GameEngine::Rows - 1, i = 0; r >= 0; --r, ++i)
                at(c, r) = i < int(stack.size()) ? stack[std::size_t(i)] : -1;
        }
        if (!any) {
            score += 200;
            tunes.push_back(3);
        }
    }

    bool clearFirstRun()
    {
        for (int r = 0; r < GameEngine::Rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (at(c, r) != -1 && (clearRun(c, r, 1, 0) || clearRun(c, r, 0, 1)))
                    return true;
        return false;
    }

    void landing()
    {
        while (clearFirstRun()) {
        }
        fall();
    }
};

}  // namespace

class TestMatching : public QObject {
    Q_OBJECT

private slots:
    void clearAllRuns_data();
    void clearAllRuns();
    void landingKeepsThePlainRules_data();
    void landingKeepsThePlainRules();
    void columnsCloseUpInOrder();
    void emptiedWellEarnsTheBonusTwice();
    void landingWithoutAClearEarnsNoBonus();
    void progression_data();
    void progression();
    void moreColoursReachTheNextPiece();
};

void TestMatching::clearAllRuns_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("score");
    QTest::addColumn<QList<int>>("tunes");

    QTest::newRow("three across, a cell above falls one row")
        << 5 << QStringList{".A...", "YYYR."} << QStringList{".....", ".A.R."} << 30
        << QList<int>{1};
    QTest::newRow("five across") << 5 << QStringList{"..A..", "RRRRR"}
                                 << QStringList{".....", "..A.."} << 50 << QList<int>{2};
    QTest::newRow("four across, stopped by another colour")
        << 5 << QStringList{"RRRRA"} << QStringList{"....A"} << 40 << QList<int>{2};
    QTest::newRow("three at the right edge of five columns")
        << 5 << QStringList{"Y.RRR"} << QStringList{"Y...."} << 30 << QList<int>{1};
    QTest::newRow("a pair at the right edge")
        << 5 << QStringList{"Y..RR"} << QStringList{"Y..RR"} << 0 << QList<int>{};
    QTest::newRow("three down to the floor")
        << 5 << QStringList{"Y....", "Y....", "YA..."} << QStringList{".....", ".....", ".A..."}
        << 30 << QList<int>{1};
    QTest::newRow("a pair on the floor")
        << 5 << QStringList{"Y....", "YA..."} << QStringList{"Y....", "YA..."} << 0 << QList<int>{};
    QTest::newRow("four down") << 5 << QStringList{"R....", "R....", "R....", "RA..."}
                               << QStringList{".....", ".....", ".....", ".A..."} << 40
                               << QList<int>{2};
    // The column is met first, at its top cell; two cells of the row stay behind.
    QTest::newRow("L of five") << 5 << QStringList{"Y....", "Y....", "YYY.."}
                               << QStringList{".....", ".....", ".YY.."} << 30 << QList<int>{1};
    // Both start at the corner: the row goes first and the column keeps too few cells.
    QTest::newRow("row before column")
        << 4 << QStringList{"YYYA", "Y...", "Y..."} << QStringList{"....", "Y...", "Y..A"} << 30
        << QList<int>{1};
    // The falling cells line up a second run, cleared in the same call.
    QTest::newRow("chain") << 4 << QStringList{".R..", "R.R.", "YYYW"}
                           << QStringList{"....", "....", "...W"} << 60 << QList<int>{1, 1};
    QTest::newRow("chain of three")
        << 5 << QStringList{".Y...", "YRY..", "R.R..", "AAAW."}
        << QStringList{".....", ".....", ".....", "...W."} << 90 << QList<int>{1, 1, 1};
    // The second clear empties the well: its fall earns the bonus, the first one's did not.
    QTest::newRow("chain that empties the well")
        << 5 << QStringList{"RRR..", "YYY.."} << QStringList{".....", "....."} << 260
        << QList<int>{1, 1, 3};
    QTest::newRow("other colours only")
        << 5 << QStringList{"YARYA", "ARYAR"} << QStringList{"YARYA", "ARYAR"} << 0 << QList<int>{};
}

void TestMatching::clearAllRuns()
{
    QFETCH(int, columns);
    QFETCH(QStringList, board);
    QFETCH(QStringList, after);
    QFETCH(int, score);
    QFETCH(QList<int>, tunes);

    EngineRig rig(columns);
    rig.setBoard(lines(board));
    rig.engine.GameBoxPaint();

    rig.engine.ClearAllRuns();

    QCOMPARE(q(rig.board(after.size())), after);
    QCOMPARE(rig.engine.FScore, score);
    QCOMPARE(rig.host.counters[Counter::Score], score);
    QCOMPARE(q(rig.host.tunes), tunes);
    QVERIFY(rig.fieldShowsBoard());
}

void TestMatching::columnsCloseUpInOrder()
{
    EngineRig rig(4);
    rig.setBoard({
        "R...",
        "Y...",
        "....",
        "A..B",
    });
    rig.engine.GameBoxPaint();
    rig.host.clearRecords();

    rig.engine.CompactBoard();

    QCOMPARE(q(rig.board(4)), QStringList({"....", "R...", "Y...", "A..B"}));
    QVERIFY(rig.host.tunes.empty());
    QCOMPARE(rig.engine.FScore, 0);
    QVERIFY(rig.fieldShowsBoard());
    // Cells that do not move are not repainted.
    for (const auto& square : rig.host.fieldPaints)
        QVERIFY(!(square.top == 21 * 15 && (square.left == 0 || square.left == 45)));
}

void TestMatching::landingKeepsThePlainRules_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("colours");
    QTest::addColumn<int>("gapPercent");  // chance of an empty cell below the top of a column

    for (int columns : {5, 10, 15, 20}) {
        QTest::addRow("%d columns, 3 colours, settled", columns) << columns << 3 << 0;
        QTest::addRow("%d columns, 3 colours, with gaps", columns) << columns << 3 << 20;
        QTest::addRow("%d columns, 6 colours, with gaps", columns) << columns << 6 << 10;
        QTest::addRow("%d columns, 2 colours, full", columns) << columns << 2 << -1;
    }
}

void TestMatching::landingKeepsThePlainRules()
{
    // Random boards, many of them long chains: the engine's landing (which looks again only
    // where cells changed) must clear the same runs in the same order as the plain scan.
    QFETCH(int, columns);
    QFETCH(int, colours);
    QFETCH(int, gapPercent);

    std::mt19937 random(std::uint32_t(columns * 1000 + colours * 100 + gapPercent + 1));
    for (int trial = 0; trial < 300; ++trial) {
        EngineRig rig(columns);
        PlainRules plain;
        plain.columns = columns;
        plain.board.fill(-1);
        for (int c = 0; c < columns; ++c) {
            const bool full = gapPercent < 0;
            const int top = full ? 0 : int(random() % (GameEngine::Rows + 1));
            for (int r = top; r < GameEngine::Rows; ++r)
                if (full || int(random() % 100) >= gapPercent)
                    plain.at(c, r) = int(random() % unsigned(colours));
        }
        rig.engine.Board = plain.board;
        rig.engine.GameBoxPaint();
        rig.host.clearRecords();

        rig.engine.ClearAllRuns();
        rig.engine.CompactBoard();
        plain.landing();

        const QByteArray where = "trial " + QByteArray::number(trial);
        QVERIFY2(rig.engine.Board == plain.board, where);
        QVERIFY2(rig.engine.FScore == plain.score, where);
        QVERIFY2(rig.host.tunes == plain.tunes, where);
        QVERIFY2(rig.fieldShowsBoard(), where);
    }
}

void TestMatching::emptiedWellEarnsTheBonusTwice()
{
    // The clear that empties the well earns 200 in its own fall, and the landing's fall 200 more.
    EngineRig rig;
    rig.placePiece({"Y...", "Y...", "Y...", "...."}, 0, 19);
    rig.engine.NextPiece = pieceFromRows({"Y...", "A...", "R...", "...."});
    rig.script = {0, 1, 2};

    rig.engine.GameTimerTimer();

    QCOMPARE(rig.engine.FScore, 30 + 400);
    QCOMPARE(rig.host.tunes, std::vector<int>({1, 3, 3}));
    QCOMPARE(rig.engine.PieceY, 0);
}

void TestMatching::landingWithoutAClearEarnsNoBonus()
{
    EngineRig rig;
    rig.placePiece({"Y...", "A...", "R...", "...."}, 0, 19);
    rig.engine.NextPiece = pieceFromRows({"Y...", "A...", "R...", "...."});
    rig.script = {0, 1, 2};

    rig.engine.GameTimerTimer();

    QCOMPARE(rig.engine.FScore, 0);
    QVERIFY(rig.host.tunes.empty());
    QCOMPARE(q(rig.board(3)), QStringList({"Y.........", "A.........", "R........."}));
}

void TestMatching::progression_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<int>("colours");
    QTest::addColumn<bool>("fastDropTick");  // 2 points instead of a run of three
    QTest::addColumn<int>("difficultyAfter");
    QTest::addColumn<int>("coloursAfter");

    QTest::newRow("10 below 10000") << 9990 << 5 << 3 << false << 6 << 3;
    QTest::newRow("2 below 10000: the cells pass it") << 9998 << 5 << 3 << false << 5 << 3;
    QTest::newRow("2 below 10000, a fast-drop tick") << 9998 << 5 << 3 << true << 6 << 3;
    QTest::newRow("10 below 20000: both") << 19990 << 5 << 3 << false << 6 << 4;
    QTest::newRow("20 below 20000: the run's second cell") << 19980 << 5 << 3 << false << 6 << 4;
    QTest::newRow("30000: speed only") << 29990 << 5 << 3 << false << 6 << 3;
    QTest::newRow("40000: both") << 39990 << 2 << 7 << false << 3 << 8;
    QTest::newRow("speed at its top") << 19990 << 9 << 5 << false << 9 << 6;
    QTest::newRow("both at their top") << 19990 << 9 << 10 << false << 9 << 10;
    QTest::newRow("no multiple") << 12340 << 5 << 3 << false << 5 << 3;
}

void TestMatching::progression()
{
    QFETCH(int, score);
    QFETCH(int, difficulty);
    QFETCH(int, colours);
    QFETCH(bool, fastDropTick);
    QFETCH(int, difficultyAfter);
    QFETCH(int, coloursAfter);

    EngineRig rig(4);
    rig.settings.Difficulty = difficulty;
    rig.settings.ColorCount = colours;
    rig.host.timerOn = true;
    rig.host.interval = 500;
    rig.engine.FScore = score;
    rig.setBoard({"YYYA"});

    if (fastDropTick)
        rig.engine.AddScore(2);
    else
        QVERIFY(rig.engine.TryClearRun(0, 21, 1, 0));

    QCOMPARE(rig.engine.FScore, score + (fastDropTick ? 2 : 30));
    QCOMPARE(rig.settings.Difficulty, difficultyAfter);
    QCOMPARE(rig.settings.ColorCount, coloursAfter);
    // The running timer keeps its pace.
    QCOMPARE(rig.host.interval, 500);
    QCOMPARE(rig.host.timerRestarts, 0);
}

void TestMatching::moreColoursReachTheNextPiece()
{
    EngineRig rig(4);
    rig.engine.FScore = 19990;
    rig.setBoard({"YYYA"});
    rig.engine.ClearAllRuns();
    QCOMPARE(rig.settings.ColorCount, 4);

    rig.script = {3, 3, 3};
    rig.engine.NewPiece();
    QCOMPARE(q(rig.asked), QList<int>({4, 4, 4}));
    QCOMPARE(q(rowsOfPiece(rig.engine.NextPiece)), QStringList({"P...", "P...", "P...", "...."}));
}

QTEST_APPLESS_MAIN(TestMatching)
#include "tst_matching.moc"
