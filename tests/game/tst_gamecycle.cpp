// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The game cycle: the game start, the fall tick and the landing, the fast drop and its points,
// pausing (by the button and by losing the activation) and resuming, and ticks that never nest
// even when a box opened inside a tick lets another one arrive.

#include "tests/support/EngineRig.h"
#include "TestText.h"

#include <QTest>

#include <algorithm>
#include <stdexcept>

namespace {
// Rows of a piece's 4x4 grid from the top, '.' being an empty square. Its letters match the
// colours 0, 1 and 2, so a script that begins 0, 1, 2 builds this very piece.
const std::vector<std::string> ClassicYAR = {"Y...", "A...", "R...", "...."};

// Gives the position of the first equal entry, or log.size() when there is none. In an order check
// such as indexOf(a) < indexOf(b), a missing left-hand entry therefore makes the check fail, since
// no position is greater than the size.
std::size_t indexOf(const std::vector<std::string>& log, const std::string& entry)
{
    return std::find(log.begin(), log.end(), entry) - log.begin();
}
}  // namespace

// Each test builds its own EngineRig, sets the engine and host fields directly and then calls the
// engine's handlers by hand, so a tick happens just where GameTimerTimer() is called. Qt Test runs
// the private slots and pairs them by name: a slot ending in _data fills the table, and its
// partner runs once for each row. Page 1 is the game page and page 0 the settings page.
class TestGameCycle : public QObject {
    Q_OBJECT

private slots:
    void gameStart_data();
    void gameStart();
    void firstTickShowsThePieceOnRowOne();
    void tickOnTheSettingsPageDoesNothing();
    void fastDropEarnsTwoPointsPerTick_data();
    void fastDropEarnsTwoPointsPerTick();
    void raisedDifficultyWaitsForAFastDropLanding();
    void anyKeyResumesAPause_data();
    void anyKeyResumesAPause();
    void losingTheActivation_data();
    void losingTheActivation();
    void pauseMarkOutlivesTheGame();
    void endButtonEndsAPausedGame();
    void nestedTickIsIgnored();
    void tickGuardSurvivesAnException();
};

void TestGameCycle::gameStart_data()
{
    // Column names and types must match the QFETCH calls in gameStart().
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<int>("interval");

    // The interval is 1000 - 100 * difficulty milliseconds: speed 1 gives 900 and speed 9 gives
    // 100. The widths vary along with it to test the layout and the entry column.
    QTest::newRow("5 columns, speed 1") << 5 << 1 << 900;
    QTest::newRow("10 columns, speed 5") << 10 << 5 << 500;
    QTest::newRow("15 columns, speed 9") << 15 << 9 << 100;
    QTest::newRow("20 columns, speed 3") << 20 << 3 << 700;
}

void TestGameCycle::gameStart()
{
    QFETCH(int, columns);
    QFETCH(int, difficulty);
    QFETCH(int, interval);

    // What the last game left behind: a full board, a score, a fast drop, a leftover next piece.
    EngineRig rig(columns);
    rig.settings.Difficulty = difficulty;
    rig.host.page = 0;
    rig.host.interval = 50;
    // Every value set here differs from what a new game must show, so a field that StartGame()
    // forgot to reset would be noticed below.
    rig.engine.Board.fill(2);
    rig.engine.FScore = 1234;
    rig.engine.FLives = 7;
    rig.engine.FRound = 3;
    rig.engine.FastDrop = true;
    rig.engine.NextPiece = pieceFromRows({"KKK.", "....", "....", "...."});
    // Reseeding is no host call, so it writes its own entry to the host's log; only then can its
    // place among the host calls be compared.
    rig.engine.reseed = [&rig] { rig.host.log.push_back("reseed"); };
    // Six colours for two pieces: the first three become CurrentPiece from top to bottom, the last
    // three NextPiece.
    rig.script = {0, 1, 2, 2, 1, 0};

    rig.engine.StartGame();

    const auto& log = rig.host.log;
    QCOMPARE(rig.host.tunes, std::vector<int>{6});
    // These checks form a chain: tune, reseed, page, layout, field fill. Each middle entry stands
    // once on the left, so its absence breaks the chain too.
    QVERIFY(indexOf(log, "tune 6") < indexOf(log, "reseed"));
    QVERIFY(indexOf(log, "reseed") < indexOf(log, "page 1"));
    QVERIFY(indexOf(log, "page 1") < indexOf(log, "layout " + std::to_string(columns)));
    QVERIFY(indexOf(log, "layout " + std::to_string(columns)) <
            indexOf(log, "fill field " + std::to_string(int(Colour::WellBackground))));
    QVERIFY(indexOf(log, "interval " + std::to_string(interval)) <
            indexOf(log, "repaint side panel"));
    // The timer must come last, so that no tick can meet a half-prepared game.
    QCOMPARE(log.back(), std::string("timer on"));
    QCOMPARE(rig.host.sidePanelRepaints, 1);

    QCOMPARE(rig.host.page, 1);
    QCOMPARE(rig.host.laidOutColumns, columns);
    // -1 marks an empty cell; 0 and up are colours.
    QVERIFY(std::all_of(rig.engine.Board.begin(), rig.engine.Board.end(),
                        [](int color) { return color == -1; }));
    QVERIFY(rig.fieldShowsBoard());
    QVERIFY(!rig.engine.FastDrop);
    QCOMPARE(rig.engine.FScore, 0);
    QCOMPARE(rig.engine.FLives, 1);
    QCOMPARE(rig.engine.FRound, 0);
    QCOMPARE(rig.host.counters[Counter::Score], 0);
    QCOMPARE(rig.host.counters[Counter::Lives], 1);
    QCOMPARE(rig.host.counters[Counter::Round], 0);
    QCOMPARE(rig.host.interval, interval);
    QVERIFY(rig.host.timerOn);

    // Both pieces are made in this game; the leftover one is discarded unseen.
    QCOMPARE(q(rowsOfPiece(rig.engine.CurrentPiece)), q(ClassicYAR));
    QCOMPARE(q(rowsOfPiece(rig.engine.NextPiece)), QStringList({"R...", "A...", "Y...", "...."}));
    // Integer division: 5 columns give column 2, 15 give column 7.
    QCOMPARE(rig.engine.PieceX, columns / 2);
    QCOMPARE(rig.engine.PieceY, 0);
    // The new piece is in CurrentPiece but not yet on the field, so nothing except empty squares
    // may have been painted.
    QVERIFY(std::all_of(rig.host.fieldPaints.begin(), rig.host.fieldPaints.end(),
                        [](const auto& square) { return square.fill == Colour::EmptyCell; }));
}

// StartGame() leaves the piece at row 0 unpainted; the first tick moves it to row 1 before it is
// seen. PieceY is the row of its top square, so the three colours lie in rows 1 to 3 of column 5,
// the middle of 10 columns.
void TestGameCycle::firstTickShowsThePieceOnRowOne()
{
    EngineRig rig;
    rig.host.page = 0;
    rig.script = {0, 1, 2, 0, 0, 0};
    rig.engine.StartGame();
    rig.host.clearRecords();

    rig.engine.GameTimerTimer();

    QCOMPARE(rig.engine.PieceY, 1);
    QCOMPARE(rig.engine.cell(5, 0), -1);
    QCOMPARE(rig.engine.cell(5, 1), 0);
    QCOMPARE(rig.engine.cell(5, 2), 1);
    QCOMPARE(rig.engine.cell(5, 3), 2);
    QVERIFY(rig.fieldShowsBoard());
    QCOMPARE(rig.engine.FScore, 0);
}

void TestGameCycle::tickOnTheSettingsPageDoesNothing()
{
    EngineRig rig;
    rig.placePiece(ClassicYAR, 5, 19);  // on the floor: a tick on the game page would land it
    rig.engine.FastDrop = true;
    rig.host.clearRecords();
    rig.host.page = 0;
    const BoardCells before = rig.engine.Board;

    rig.engine.GameTimerTimer();

    QVERIFY(rig.host.log.empty());
    QVERIFY(rig.host.fieldPaints.empty());
    QVERIFY(rig.engine.Board == before);
    QCOMPARE(rig.engine.FScore, 0);
    // A landing would have cleared the fast drop, so the flag still being set is one more sign
    // that the tick did nothing.
    QVERIFY(rig.engine.FastDrop);
}

void TestGameCycle::fastDropEarnsTwoPointsPerTick_data()
{
    QTest::addColumn<int>("rowsToFall");

    QTest::newRow("already on the floor") << 0;
    QTest::newRow("one row") << 1;
    QTest::newRow("five rows") << 5;
    QTest::newRow("from the top") << 19;
}

void TestGameCycle::fastDropEarnsTwoPointsPerTick()
{
    QFETCH(int, rowsToFall);

    EngineRig rig;
    rig.host.interval = 500;
    rig.host.timerOn = true;
    // A three-square piece rests on the floor with its top at row 19, so starting rowsToFall rows
    // higher gives exactly that many falling ticks.
    rig.placePiece(ClassicYAR, 3, 19 - rowsToFall);
    // Colours for the one piece that the landing makes.
    rig.script = {0, 0, 0};

    QVERIFY(rig.engine.FormKeyDown(rig.settings.KeyDrop));
    QVERIFY(rig.engine.FastDrop);
    QCOMPARE(rig.host.interval, 50);
    // The <= adds the landing tick. With 5 rows the piece starts at row 14, falls for five ticks
    // and lands on the sixth, for 12 points.
    for (int tick = 0; tick <= rowsToFall; ++tick)
        rig.engine.GameTimerTimer();

    // 2 points for each row it fell and 2 for the landing tick.
    QCOMPARE(rig.engine.FScore, 2 * (rowsToFall + 1));
    QCOMPARE(rig.host.counters[Counter::Score], 2 * (rowsToFall + 1));
    QCOMPARE(q(rig.board(3)), QStringList({"...Y......", "...A......", "...R......"}));
    QVERIFY(!rig.engine.FastDrop);
    // Landing ends the fast drop and brings back the ordinary speed in place of the 50 ms one.
    QCOMPARE(rig.host.interval, 500);
    QCOMPARE(rig.engine.PieceY, 0);  // the next piece has entered
}

// A changed difficulty reaches the timer only when a fast drop ends, because that is when the
// interval is worked out again. The first landing here is ordinary and keeps 500; the second ends
// a fast drop and gives 1000 - 100 * 7 = 300.
void TestGameCycle::raisedDifficultyWaitsForAFastDropLanding()
{
    EngineRig rig;
    rig.host.interval = 500;
    rig.host.timerOn = true;
    // Column 0 keeps this piece out of the way of the next one, which enters in the middle and
    // needs a free fall to the floor.
    rig.placePiece(ClassicYAR, 0, 19);
    rig.engine.NextPiece = pieceFromRows(ClassicYAR);
    // Two landings, each making one piece of three colours.
    rig.script = {1, 2, 0, 0, 0, 0};
    rig.settings.Difficulty = 7;  // as the score would raise it

    rig.engine.GameTimerTimer();  // an ordinary landing keeps the speed
    QCOMPARE(rig.engine.PieceY, 0);
    QCOMPARE(rig.host.interval, 500);

    rig.engine.FormKeyDown(rig.settings.KeyDrop);
    // From row 0, 19 ticks reach row 19 and the twentieth lands the piece; PieceY is 0 again
    // because its successor has entered.
    for (int tick = 0; tick < 20; ++tick)
        rig.engine.GameTimerTimer();
    QCOMPARE(rig.engine.PieceY, 0);
    QCOMPARE(rig.host.interval, 300);
}

void TestGameCycle::anyKeyResumesAPause_data()
{
    QTest::addColumn<bool>("fastDrop");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("fastDropAfter");
    QTest::addColumn<int>("intervalAfter");
    QTest::addColumn<int>("xAfter");

    // The key codes are written out, so 0x60 and 0x64 must stay equal to the rig's KeyDrop and
    // KeyLeft settings. Shift has no game function and shows the bare resume.
    QTest::newRow("Shift only resumes") << false << 0x10 << false << 500 << 5;
    // A pause keeps the fast drop, so resuming goes on at 50 ms.
    QTest::newRow("during a fast drop") << true << 0x10 << true << 50 << 5;
    QTest::newRow("drop key resumes and drops") << false << 0x60 << true << 50 << 5;
    QTest::newRow("left key resumes and moves") << false << 0x64 << false << 500 << 4;
}

void TestGameCycle::anyKeyResumesAPause()
{
    QFETCH(bool, fastDrop);
    QFETCH(int, key);
    QFETCH(bool, fastDropAfter);
    QFETCH(int, intervalAfter);
    QFETCH(int, xAfter);

    EngineRig rig;
    rig.host.timerOn = true;
    rig.host.interval = fastDrop ? 50 : 500;
    rig.engine.FastDrop = fastDrop;
    rig.placePiece(ClassicYAR, 5, 4);

    rig.engine.PauseBtnClick();
    QVERIFY(!rig.host.timerOn);
    QVERIFY(!rig.host.pauseEnabled);
    QCOMPARE(rig.host.notebookFocused, 1);

    // The key counts as handled even when all it does is resume.
    QVERIFY(rig.engine.FormKeyDown(key));
    QVERIFY(rig.host.timerOn);
    QVERIFY(rig.host.pauseEnabled);
    QCOMPARE(rig.engine.FastDrop, fastDropAfter);
    QCOMPARE(rig.host.interval, intervalAfter);
    QCOMPARE(rig.engine.PieceX, xAfter);
}

void TestGameCycle::losingTheActivation_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QStringList>("log");

    // Both game rows expect the same calls: deactivation runs the whole pause again even if the
    // game is already paused. The settings page expects none.
    QTest::newRow("running game") << 1 << false
                                  << QStringList{"timer off", "pause disabled", "focus notebook"};
    QTest::newRow("paused game") << 1 << true
                                 << QStringList{"timer off", "pause disabled", "focus notebook"};
    QTest::newRow("settings page") << 0 << false << QStringList{};
}

void TestGameCycle::losingTheActivation()
{
    QFETCH(int, page);
    QFETCH(bool, paused);
    QFETCH(QStringList, log);

    EngineRig rig;
    rig.host.page = page;
    rig.host.timerOn = !paused;
    rig.host.pauseEnabled = !paused;
    // Taken after the setup, so that only changes made by ApplicationDeactivate() are counted.
    const int restarts = rig.host.timerRestarts;

    rig.engine.ApplicationDeactivate();

    QCOMPARE(q(rig.host.log), log);
    // Only the settings page row keeps its timer running and its button enabled.
    QCOMPARE(rig.host.timerOn, page == 0 && !paused);
    QCOMPARE(rig.host.pauseEnabled, page == 0 && !paused);
    // A pause of a paused game does not touch the stopped timer.
    QCOMPARE(rig.host.timerRestarts, restarts + (page == 1 && !paused ? 1 : 0));
}

void TestGameCycle::pauseMarkOutlivesTheGame()
{
    // A game ended while paused leaves PauseBtn disabled; the next game runs with it so until
    // the first key enables it, and that key then does its usual work.
    EngineRig rig;
    // With the score at 0 this keeps the end below the record, so no name is asked for.
    rig.settings.BestScore = 100;
    rig.engine.PauseBtnClick();
    rig.engine.EndBtnClick();
    QCOMPARE(rig.host.page, 0);
    QVERIFY(!rig.host.pauseEnabled);

    rig.script = {0, 1, 2, 0, 1, 2};
    rig.engine.StartGame();
    QVERIFY(!rig.host.pauseEnabled);
    QVERIFY(rig.host.timerOn);
    // Counted after StartGame() has switched the timer on, so the comparison below sees the key
    // press alone.
    const int restarts = rig.host.timerRestarts;

    QVERIFY(rig.engine.FormKeyDown(rig.settings.KeyLeft));
    QVERIFY(rig.host.pauseEnabled);
    QCOMPARE(rig.host.timerRestarts, restarts);  // the timer was already on
    QCOMPARE(rig.engine.PieceX, 4);
}

void TestGameCycle::endButtonEndsAPausedGame()
{
    EngineRig rig;
    rig.settings.BestScore = 100;
    rig.host.timerOn = true;
    rig.engine.FastDrop = true;
    rig.host.interval = 50;
    rig.engine.PauseBtnClick();

    rig.engine.EndBtnClick();

    QCOMPARE(rig.host.page, 0);
    QVERIFY(!rig.host.timerOn);
    // Tune 4 is the one for a game that ends without a new record.
    QCOMPARE(rig.host.tunes, std::vector<int>{4});
    // Nothing of the game is reset here; the next start does that.
    QVERIFY(rig.engine.FastDrop);
    QCOMPARE(rig.host.interval, 50);
}

void TestGameCycle::nestedTickIsIgnored()
{
    // A music error box opened by a tune inside the landing lets the timer fire again.
    EngineRig rig;
    rig.host.timerOn = true;
    rig.host.interval = 50;
    rig.engine.FastDrop = true;
    // Three equal squares on the floor, so the landing clears them and plays several tunes, each a
    // chance for a nested tick.
    rig.placePiece({"Y...", "Y...", "Y...", "...."}, 0, 19);
    rig.script = {0, 1, 2};  // one new piece: a nested tick would land it again and want more
    int tunesHeard = 0;
    rig.host.onTune = [&](int) {
        // The limit stops the recursion if the guard ever fails: the test then ends with wrong
        // numbers instead of overflowing the stack.
        if (++tunesHeard <= 3)
            rig.engine.GameTimerTimer();
    };

    rig.engine.GameTimerTimer();

    QCOMPARE(tunesHeard, 3);
    QCOMPARE(rig.host.tunes, std::vector<int>({1, 3, 3}));
    // The 2 is the fast drop's share for one tick; a nested tick that got through would change the
    // sum.
    QCOMPARE(rig.engine.FScore, 2 + 30 + 400);
    QCOMPARE(rig.engine.PieceY, 0);
    // Exactly one piece was made, from all three colours.
    QVERIFY(rig.script.empty());
}

// The guard must be released when a tick is left by an exception too. If it stayed set, each later
// tick would pass for a nested one and the piece would stop falling for good.
void TestGameCycle::tickGuardSurvivesAnException()
{
    EngineRig rig;
    rig.placePiece({"Y...", "Y...", "Y...", "...."}, 0, 19);
    rig.host.onTune = [&](int) {
        rig.host.onTune = nullptr;
        throw std::runtime_error("no sound");
    };

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, rig.engine.GameTimerTimer());

    // A fresh piece in mid-air, away from the interrupted landing in column 0. An ordinary tick
    // takes it from row 4 to row 5; with the guard stuck it would stay at 4.
    rig.placePiece(ClassicYAR, 5, 4);
    rig.engine.GameTimerTimer();
    QCOMPARE(rig.engine.PieceY, 5);
}

// Makes a main() without an application object, which is enough as no test needs an event loop.
// The .moc include after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(TestGameCycle)
#include "tst_gamecycle.moc"
