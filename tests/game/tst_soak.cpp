// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Many games played through the engine by a headless player with random keys, every landing
// checked (see Soak.h): one row per width and piece set, all colour counts within each. The
// benchmark runs the same player for far longer (tools/bench.sh --soak).

#include "Soak.h"

#include <QTest>

class TestSoak : public QObject {
    Q_OBJECT

private slots:
    void everyLandingKeepsTheRules_data();
    void everyLandingKeepsTheRules();
    void theChecksSeeABrokenBoard_data();
    void theChecksSeeABrokenBoard();
};

void TestSoak::everyLandingKeepsTheRules_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("pieceSet");

    for (int columns : {5, 10, 15, 20}) {
        QTest::addRow("%d columns, classic pieces", columns) << columns << 0;
        QTest::addRow("%d columns, extended pieces", columns) << columns << 1;
    }
}

void TestSoak::everyLandingKeepsTheRules()
{
    QFETCH(int, columns);
    QFETCH(int, pieceSet);

    soak::Options options;
    options.seed = 1000 + 10 * columns + pieceSet;
    options.landings = 2500;
    options.columns = columns;
    options.pieceSet = pieceSet;
    const soak::Figures figures = soak::run(options);

    QVERIFY2(figures.failure.empty(), figures.failure.c_str());
    QCOMPARE(figures.landings, options.landings);
    // The player plays: games end and start again, runs and fast drops happen, colours vary.
    QVERIFY(figures.games > 3);
    QVERIFY(figures.clearedCells > 0);
    QVERIFY(figures.runs > 0);
    QVERIFY(figures.fastDropTicks > 0);
    for (long games : figures.gamesOfColours)
        QVERIFY(games > 0);
    qInfo(
        "%ld games, %ld landings, %ld ticks, %ld keys, %ld cells in %ld runs, %ld bonuses, "
        "best score %d, %ld speed-ups, %ld more colours, %.2f s",
        figures.games, figures.landings, figures.ticks, figures.keys, figures.clearedCells,
        figures.runs, figures.bonuses, figures.bestScore, figures.speedUps, figures.colourRaises,
        figures.seconds);
}

void TestSoak::theChecksSeeABrokenBoard_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("colour");
    QTest::addColumn<bool>("paint");  // paint the change as DrawCell would
    QTest::addColumn<QString>("found");

    QTest::newRow("colour out of range") << true << 2 << 21 << 10 << false << "holds 10";
    QTest::newRow("a cell beyond the columns") << true << 12 << 21 << 1 << false << "beyond 10";
    QTest::newRow("the field shows something else") << true << 3 << 20 << 2 << false << "shows -1";
    QTest::newRow("a run left, classic pieces")
        << false << 4 << 21 << 1 << true << "run of colour 1";
    QTest::newRow("the same run, extended pieces") << true << 4 << 21 << 1 << true << "";
}

void TestSoak::theChecksSeeABrokenBoard()
{
    QFETCH(bool, extended);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, colour);
    QFETCH(bool, paint);
    QFETCH(QString, found);

    Settings settings;
    settings.ColumnCount = 10;
    settings.ExtendedPieces = extended;
    soak::Host host;
    GameEngine engine(host, settings);
    engine.Board.fill(-1);
    host.shown.fill(-1);
    // Two cells of colour 1 beside the one the row changes: a run once it is colour 1 too.
    for (int c : {2, 3}) {
        engine.cell(c, 21) = 1;
        host.shown[c * GameEngine::Rows + 21] = 1;
    }
    QCOMPARE(QString::fromStdString(soak::checkBoard(engine, settings, host)), QString());

    engine.cell(column, row) = colour;
    if (paint)
        host.shown[column * GameEngine::Rows + row] = colour;
    const QString report = QString::fromStdString(soak::checkBoard(engine, settings, host));
    if (found.isEmpty())
        QCOMPARE(report, QString());
    else
        QVERIFY2(report.contains(found), qPrintable(report));
}

QTEST_APPLESS_MAIN(TestSoak)
#include "tst_soak.moc"
