// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The end of a game: the game-over message with the record line cut by characters (not bytes)
// and its name shortened where the line is too narrow for it, the new-record path that insists
// on a name and keeps its first 20 characters as the record file keeps them, and an end button
// pressed again while the message is still up.

#include "tests/support/EngineRig.h"
#include "TestText.h"

#include <QTest>

namespace {
// 25 characters, 33 bytes in UTF-8.
const QString LongName = QStringLiteral("Příliš žluťoučký kůň úpěl");
const QString LongNameCut = QStringLiteral("Příliš žluťoučký kůň");
// Exactly 20 characters.
const QString TwentyCharacters = QStringLiteral("Žluťoučký kůň úpěl x");
}  // namespace

class TestGameEnd : public QObject {
    Q_OBJECT

private slots:
    void gameOverMessage_data();
    void gameOverMessage();
    void newRecordAsksForAName_data();
    void newRecordAsksForAName();
    void endButtonDuringTheMessage();
};

void TestGameEnd::gameOverMessage_data()
{
    QTest::addColumn<QString>("bestName");
    QTest::addColumn<int>("bestScore");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<int>("lineCharacters");  // what fits on a line of the message box

    // No record yet: two blanks between the colon and the dots.
    QTest::newRow("first game at 0")
        << "" << 0 << 0 << QStringLiteral("Konec hry, skóre: 0") << "Rekord:  ... 0" << 1000;
    QTest::newRow("below the record")
        << QStringLiteral("Hráč") << 5000 << 1230 << QStringLiteral("Konec hry, skóre: 1230")
        << QStringLiteral("Rekord: Hráč ... 5000") << 1000;
    QTest::newRow("equal to the record is no record")
        << QStringLiteral("Hráč") << 5000 << 5000 << QStringLiteral("Konec hry, skóre: 5000")
        << QStringLiteral("Rekord: Hráč ... 5000") << 1000;
    QTest::newRow("a name of 20 characters is shown whole")
        << TwentyCharacters << 123456 << 40 << QStringLiteral("Konec hry, skóre: 40")
        << "Rekord: " + TwentyCharacters + " ... 123456" << 1000;
    QTest::newRow("a longer name shows its first 20")
        << LongName << 100 << 20 << QStringLiteral("Konec hry, skóre: 20")
        << "Rekord: " + LongNameCut + " ... 100" << 1000;
    QTest::newRow("a name with per cent signs is shown as typed")
        << QStringLiteral("Eva %2 %1") << 900 << 10 << QStringLiteral("Konec hry, skóre: 10")
        << QStringLiteral("Rekord: Eva %2 %1 ... 900") << 1000;
    // A line that does not fit shows the score whole and shortens the name, by characters.
    QTest::newRow("a name too wide for the line is shortened, not the score")
        << TwentyCharacters << 1234567 << 40 << QStringLiteral("Konec hry, skóre: 40")
        << QStringLiteral("Rekord: Žluťoučký… ... 1234567") << 30;
    QTest::newRow("a line that just fits stays as it is")
        << TwentyCharacters << 1234567 << 40 << QStringLiteral("Konec hry, skóre: 40")
        << "Rekord: " + TwentyCharacters + " ... 1234567" << 40;
    QTest::newRow("no room for the name at all")
        << TwentyCharacters << 1234567 << 40 << QStringLiteral("Konec hry, skóre: 40")
        << QStringLiteral("Rekord: … ... 1234567") << 10;
}

void TestGameEnd::gameOverMessage()
{
    QFETCH(QString, bestName);
    QFETCH(int, bestScore);
    QFETCH(int, score);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(int, lineCharacters);

    EngineRig rig;
    rig.host.infoLineCharacters = std::size_t(lineCharacters);
    rig.settings.BestName = bestName.toStdString();
    rig.settings.BestScore = bestScore;
    rig.host.timerOn = true;
    rig.engine.FScore = score;
    rig.engine.AddScore(0);  // what ScoreLabel shows
    // While the message waits: no tick falls, the tune has been asked for, the message is up
    // over the game page and its last well.
    bool waitedAsTheMessageStands = false;
    rig.host.onDelay = [&](int) {
        waitedAsTheMessageStands = !rig.host.timerOn && rig.host.tunes == std::vector<int>{4} &&
                                   rig.host.overlay && rig.host.page == 1;
    };

    rig.engine.EndGame();

    QCOMPARE(rig.host.infos.size(), std::size_t(1));
    QCOMPARE(q(rig.host.infos.front().first), upper);
    QCOMPARE(q(rig.host.infos.front().second), lower);
    QCOMPARE(rig.host.delays, std::vector<int>{5000});
    QVERIFY(waitedAsTheMessageStands);
    QVERIFY(!rig.host.overlay);
    QVERIFY(!rig.host.timerOn);
    QCOMPARE(rig.host.page, 0);
    QCOMPARE(q(rig.settings.BestName), bestName);
    QCOMPARE(rig.settings.BestScore, bestScore);
}

void TestGameEnd::newRecordAsksForAName_data()
{
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<int>("oldScore");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("name");
    // When the program is asked to end: 0 never, N while the N-th name dialog is up, -1 before
    // the first (in a box the record's tune opened).
    QTest::addColumn<int>("endsAt");

    QTest::newRow("first game ever")
        << "" << 0 << QStringList{QStringLiteral("Hráč")} << QStringLiteral("Hráč") << 0;
    QTest::newRow("a better score") << "Eva" << 1000 << QStringList{"Ota"} << "Ota" << 0;
    QTest::newRow("cancelled twice, then a name")
        << "Eva" << 1000 << QStringList{"", "", "Ota"} << "Ota" << 0;
    QTest::newRow("blanks are a name") << "Eva" << 1000 << QStringList{"  "} << "  " << 0;
    QTest::newRow("25 characters keep the first 20")
        << "Eva" << 1000 << QStringList{LongName} << LongNameCut << 0;
    QTest::newRow("exactly 20 characters")
        << "Eva" << 1000 << QStringList{TwentyCharacters} << TwentyCharacters << 0;
    // The record file's code page has no "ø": the name is kept as the file keeps it.
    QTest::newRow("a name as the file keeps it")
        << "Eva" << 1000 << QStringList{QStringLiteral("Bjørn")} << QStringLiteral("Bj?rn") << 0;
    // The program asked to end while the dialog is up: what it held is the holder's name, and
    // the dialog does not come back even when it held nothing.
    QTest::newRow("ending: the name typed so far")
        << "Eva" << 1000 << QStringList{"Ad"} << "Ad" << 1;
    QTest::newRow("ending: nothing typed") << "Eva" << 1000 << QStringList{""} << "" << 1;
    QTest::newRow("ending in the second dialog")
        << "Eva" << 1000 << QStringList{"", "Bo"} << "Bo" << 2;
    // Asked to end before any dialog: none opens, and the record is kept without a name.
    QTest::newRow("ending before the dialog") << "Eva" << 1000 << QStringList{} << "" << -1;
}

void TestGameEnd::newRecordAsksForAName()
{
    QFETCH(QString, oldName);
    QFETCH(int, oldScore);
    QFETCH(QStringList, answers);
    QFETCH(QString, name);
    QFETCH(int, endsAt);

    EngineRig rig;
    rig.host.onTune = [&](int tune) {
        if (tune == 5 && endsAt < 0)
            rig.host.endRequested = true;
    };
    rig.host.onInput = [&] {
        if (int(rig.host.questions.size()) == endsAt)
            rig.host.endRequested = true;
    };
    rig.settings.BestName = oldName.toStdString();
    rig.settings.BestScore = oldScore;
    rig.engine.FScore = 1230;
    for (const auto& answer : answers)
        rig.host.answers.push_back(answer.toStdString());
    rig.host.storeName = [](const std::string& typed) {
        QString stored = QString::fromStdString(typed);
        stored.replace(QChar(0xF8), QLatin1Char('?'));
        return stored.toStdString();
    };

    // The dialog is asked with the timer stopped and the record tune asked for; the record goes
    // to the file once, as soon as it has its holder.
    bool askedWithTheTimerStopped = true;
    std::vector<std::string> savedNames;
    rig.host.onCall = [&](const std::string& call) {
        if (call == "input")
            askedWithTheTimerStopped = askedWithTheTimerStopped && !rig.host.timerOn &&
                                       rig.host.tunes == std::vector<int>{5};
        if (call == "record saved") {
            QCOMPARE(rig.settings.BestScore, 1230);
            QCOMPARE(int(rig.host.questions.size()), int(answers.size()));
            savedNames.push_back(rig.settings.BestName);
        }
    };

    rig.engine.EndGame();

    QCOMPARE(q(rig.settings.BestName), name);
    QCOMPARE(rig.settings.BestScore, 1230);
    QVERIFY(askedWithTheTimerStopped);
    QCOMPARE(savedNames, std::vector<std::string>{name.toStdString()});
    QCOMPARE(rig.host.page, 0);
    QCOMPARE(int(rig.host.questions.size()), int(answers.size()));
    for (const auto& question : rig.host.questions) {
        QCOMPARE(q(question.caption), QStringLiteral("Nejlepší skóre!"));
        QCOMPARE(q(question.prompt), QStringLiteral("Zadej své jméno"));
        QCOMPARE(q(question.initial), QString());
    }
    QVERIFY(rig.host.infos.empty());
}

void TestGameEnd::endButtonDuringTheMessage()
{
    // The wait handles events, so "Konec hry" can be clicked again: the whole end runs again
    // inside the first one.
    EngineRig rig;
    rig.settings.BestName = "Eva";
    rig.settings.BestScore = 5000;
    rig.engine.FScore = 70;
    rig.engine.AddScore(0);
    rig.host.onDelay = [&](int) {
        if (rig.host.delays.size() == 1)
            rig.engine.EndBtnClick();
    };

    rig.engine.EndBtnClick();

    // Two whole ends, the second inside the first one's wait, each with its tune, message and
    // wait; the settings page and no message once both are done.
    QCOMPARE(rig.host.tunes, (std::vector<int>{4, 4}));
    QCOMPARE(rig.host.delays, (std::vector<int>{5000, 5000}));
    QCOMPARE(rig.host.infoHides, 2);
    QVERIFY(!rig.host.overlay);
    QCOMPARE(rig.host.page, 0);
    QCOMPARE(rig.host.infos.size(), std::size_t(2));
    QVERIFY(rig.host.infos[0] == rig.host.infos[1]);
    QCOMPARE(q(rig.host.infos[0].second), QStringLiteral("Rekord: Eva ... 5000"));
}

QTEST_APPLESS_MAIN(TestGameEnd)
#include "tst_gameend.moc"
