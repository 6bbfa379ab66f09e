// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The rules of the music cues, played against a fake device: which device commands a sequence of
// game events issues, which error boxes appear, and what the sound switch shows. They guard the
// behaviour a player hears: a tune asked for again while it plays must not restart, an ended tune
// must start from its beginning, a failure must be told once and then keep the music silent, and
// a missing output device must never show a box.

#include "audio/MusicCues.h"
#include "core/Settings.h"
#include "FakeMidiPlayer.h"

#include <QtTest>

namespace {
const QString Folder = QStringLiteral("/games/Glimmet");
}

class TestMusicCues : public QObject {
    Q_OBJECT

private slots:
    void events_data();
    void events();
    void tuneFileNames_data();
    void tuneFileNames();
    void musicOffTouchesNothing();
    void cueDuringTheErrorBoxStaysSilent();
};

void TestMusicCues::events_data()
{
    QTest::addColumn<QStringList>(
        "script");  // "1".."6": a cue; "end", "report": the device; "click": the switch
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<bool>("noDevice");
    QTest::addColumn<int>("playFailure");
    QTest::addColumn<QString>("playingBefore");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QList<bool>>("pressed");

    const QStringList none;
    using L = QStringList;

    QTest::newRow("the same tune while it plays plays on")
        << L{"1", "1"} << none << false << 0 << QString()
        << L{"open 1.mid", "play 1.mid: start", "play 1.mid: plays on"} << none << QList<bool>{};
    QTest::newRow("an ended tune starts again from its beginning")
        << L{"1", "end", "1"} << none << false << 0 << QString()
        << L{"open 1.mid", "play 1.mid: start", "ends 1.mid", "play 1.mid: rewind, start"} << none
        << QList<bool>{};
    QTest::newRow("another tune stops the one playing")
        << L{"6", "1", "2", "1"} << none << false << 0 << QString()
        << L{"open 6.mid",        "play 6.mid: start", "close 6.mid",      "open 1.mid",
             "play 1.mid: start", "close 1.mid",       "open 2.mid",       "play 2.mid: start",
             "close 2.mid",       "open 1.mid",        "play 1.mid: start"}
        << none << QList<bool>{};
    QTest::newRow("a missing tune is told once, then every tune is silent")
        << L{"1", "3", "3", "1", "6", "end", "2"} << L{"3.mid"} << false << 0 << QString()
        << L{"open 1.mid", "play 1.mid: start", "close 1.mid", "open 3.mid"}
        << L{"error 2 for 3.mid"} << QList<bool>{};
    QTest::newRow("a missing tune on the first cue")
        << L{"3", "1"} << L{"3.mid"} << false << 0 << QString() << L{"open 3.mid"}
        << L{"error 2 for 3.mid"} << QList<bool>{};
    QTest::newRow("no output device: no box, and silence")
        << L{"1", "2", "1", "click", "click"} << none << true << 0 << QString() << L{"open 1.mid"}
        << none << QList<bool>{false, true};
    QTest::newRow("a report clears a failed play while the device is open")
        << L{"1", "2", "report", "2"} << none << false << int(MidiPlayer::DeviceFailed) << QString()
        << L{"open 1.mid", "play 1.mid: fails", "close 1.mid", "open 2.mid", "play 2.mid: start"}
        << L{"error 4 for 1.mid"} << QList<bool>{};
    QTest::newRow("a report does not clear a failed open")
        << L{"1", "3", "report", "1"} << L{"3.mid"} << false << 0 << QString()
        << L{"open 1.mid", "play 1.mid: start", "close 1.mid", "open 3.mid"}
        << L{"error 2 for 3.mid"} << QList<bool>{};
    QTest::newRow("switching off and on plays tune 1 only when on")
        << L{"click", "click"} << none << false << 0 << QString()
        << L{"open 1.mid", "play 1.mid: start"} << none << QList<bool>{false, true};
    QTest::newRow("switching off lets the playing tune go on")
        << L{"5", "click", "4"} << none << false << 0 << QString()
        << L{"open 5.mid", "play 5.mid: start"} << none << QList<bool>{false};
    QTest::newRow("switching off and on does not end the silence of a failure")
        << L{"3", "click", "click", "1"} << L{"3.mid"} << false << 0 << QString() << L{"open 3.mid"}
        << L{"error 2 for 3.mid"} << QList<bool>{false, true};
    QTest::newRow("file names are compared exactly")
        << L{"1"} << none << false << 0 << Folder + "/1.MID"
        << L{"close 1.MID", "open 1.mid", "play 1.mid: start"} << none << QList<bool>{};
}

void TestMusicCues::events()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, missing);
    QFETCH(bool, noDevice);
    QFETCH(int, playFailure);
    QFETCH(QString, playingBefore);

    Settings settings;
    FakeMidiPlayer player;
    for (const QString& name : missing)
        player.openFailures.insert(name, MidiPlayer::CannotOpenFile);
    player.noDevice = noDevice;
    player.playFailure = playFailure;
    if (!playingBefore.isEmpty())
        player.alreadyPlaying(playingBefore);
    QStringList boxes;
    MusicCues cues(
        settings, player, [&](const QString& text) { boxes << text; }, Folder);
    QList<bool> shown;
    cues.setShowPressed([&](bool pressed) { shown << pressed; });

    QList<bool> returned;
    for (const QString& step : script) {
        if (step == "end")
            player.pieceEnds();
        else if (step == "report")
            player.report();
        else if (step == "click")
            returned << cues.SoundButtonClick();
        else
            cues.PlayTune(step.toInt());
    }

    QTEST(player.log, "log");
    QTEST(boxes, "boxes");
    QTEST(shown, "pressed");
    QTEST(returned, "pressed");
}

void TestMusicCues::tuneFileNames_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("tune");
    QTest::addColumn<QString>("name");

    QTest::newRow("folder without separator") << "/games/Glimmet" << 3 << "/games/Glimmet/3.mid";
    QTest::newRow("folder with separator") << "/games/Glimmet/" << 6 << "/games/Glimmet/6.mid";
    QTest::newRow("root folder") << "/" << 1 << "/1.mid";
}

void TestMusicCues::tuneFileNames()
{
    QFETCH(QString, folder);
    QFETCH(int, tune);
    QFETCH(QString, name);

    Settings settings;
    FakeMidiPlayer player;
    MusicCues cues(settings, player, {}, folder);
    cues.PlayTune(tune);
    QCOMPARE(player.fileName(), name);
    QCOMPARE(player.log, QStringList({"open " + QFileInfo(name).fileName(),
                                      "play " + QFileInfo(name).fileName() + ": start"}));
}

void TestMusicCues::musicOffTouchesNothing()
{
    // Whatever state the device is in, a cue with the music off does not even ask it.
    Settings settings;
    settings.SoundOn = false;
    FakeMidiPlayer player;
    player.alreadyPlaying(Folder + "/2.mid");
    player.playFailure = MidiPlayer::DeviceFailed;
    int boxes = 0;
    MusicCues cues(
        settings, player, [&](const QString&) { ++boxes; }, Folder);
    for (int tune = 1; tune <= 6; ++tune)
        cues.PlayTune(tune);
    QCOMPARE(player.calls, 0);
    QCOMPARE(boxes, 0);
}

void TestMusicCues::cueDuringTheErrorBoxStaysSilent()
{
    // The error box runs events while it is open: a game tick inside it may ask for a tune.
    // That cue finds the failure recorded and returns without a command or a second box.
    Settings settings;
    FakeMidiPlayer player;
    player.openFailures.insert("3.mid", MidiPlayer::NotMidiFile);
    QStringList boxes;
    MusicCues* self = nullptr;
    MusicCues cues(
        settings, player,
        [&](const QString& text) {
            boxes << text;
            self->PlayTune(1);
            self->PlayTune(3);
        },
        Folder);
    self = &cues;
    cues.PlayTune(3);
    QCOMPARE(boxes, QStringList{"error 3 for 3.mid"});
    QCOMPARE(player.log, QStringList{"open 3.mid"});
}

QTEST_APPLESS_MAIN(TestMusicCues)
#include "tst_music_cues.moc"
