// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The game's music device: a tune with its rendering beside it (made from that very tune and
// SoundFont) plays from the rendering; everything else goes to the synthesizer, errors and all.
// The synthesizer is the cue tests' fake, the sound server a fake output that logs.
#include "audio/MusicCues.h"
#include "audio/PcmOutput.h"
#include "audio/RenderedTune.h"
#include "audio/TunePlayer.h"
#include "core/Settings.h"
#include "FakeMidiPlayer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct OutputLog {
    QStringList log;
    PcmOutput::Server server = PcmOutput::Server::Ready;  // what connect() and play() find
};

class FakeOutput : public PcmOutput {
public:
    explicit FakeOutput(OutputLog& shared) : shared(shared) {}
    Server connect() override
    {
        shared.log << QStringLiteral("connect");
        return shared.server;
    }
    Server play(const QString& path, qint64 offset, qint64 frames, int rate) override
    {
        shared.log << QStringLiteral("play %1 from %2, %3 frames at %4")
                          .arg(QFileInfo(path).fileName())
                          .arg(offset)
                          .arg(frames)
                          .arg(rate);
        return shared.server;
    }
    void stop() override { shared.log << QStringLiteral("stop"); }
    void release() override { shared.log << QStringLiteral("release"); }

private:
    OutputLog& shared;
};

// Bytes of a literal, the zero bytes in it included.
template <std::size_t N>
QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A tune folder: n.mid with a rendering n.wav of `musicMs` of music and a 200 ms tail, made
// from it and from the SoundFont "Glimmet.sf2".
struct Folder {
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    void addTune(int n, int musicMs = 300)
    {
        const QByteArray midi =
            raw("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0") + QByteArray::number(n);
        writeFile(path(QStringLiteral("%1.mid").arg(n)), midi);
        const auto font = RenderedTune::checksumOfFile(path("Glimmet.sf2"));
        QVERIFY(font);
        RenderedTune::Header header;
        header.sampleRate = 44100;
        header.musicFrames = 441 * (musicMs / 10);
        header.totalTicks = 960;
        const auto tune = RenderedTune::checksumOf(midi);
        header.midiSize = tune.size;
        header.midiCrc = tune.crc;
        header.soundFontSize = font->size;
        header.soundFontCrc = font->crc;
        std::vector<qint16> samples(std::size_t(header.musicFrames + 8820) * 2, qint16(n));
        writeFile(path(QStringLiteral("%1.wav").arg(n)), RenderedTune::wavFile(samples, header));
    }

    Folder() { writeFile(path("Glimmet.sf2"), QByteArray("RIFF....sfbk the game's sounds", 30)); }
};

}  // namespace

class TestTunePlayer : public QObject {
    Q_OBJECT

private slots:
    void renderingPlaysInsteadOfTheSynthesizer();
    void otherPiecesGoToTheSynthesizer_data();
    void otherPiecesGoToTheSynthesizer();
    void noOutputAtAllUntilTheServerComes();
    void errorsOfTheSynthesizerStay();
    void positionLengthAndEnd();
    void serverNotAnsweringKeepsTheCues();
    void lostServerToldOnce_data();
    void lostServerToldOnce();
    void cuesReplaceAndRepeat();
    void renderingFileReadBack();
};

namespace {

struct Rig {
    Folder folder;
    OutputLog output;
    FakeMidiPlayer* synth = nullptr;
    int outputsMade = 0;
    std::unique_ptr<TunePlayer> player;

    explicit Rig(int outputIdleMs = 3000, bool module = true)
    {
        auto fake = std::make_unique<FakeMidiPlayer>();
        synth = fake.get();
        TunePlayer::Parts parts;
        parts.synthesizer = std::move(fake);
        if (module)
            parts.makeOutput = [this] {
                ++outputsMade;
                return std::unique_ptr<PcmOutput>(new FakeOutput(output));
            };
        parts.soundFont = folder.path("Glimmet.sf2");
        parts.outputIdleMs = outputIdleMs;
        player = std::make_unique<TunePlayer>(std::move(parts));
    }

    void openAndPlay(int n)
    {
        player->setFileName(folder.path(QStringLiteral("%1.mid").arg(n)));
        player->open();
        player->play();
    }
};

}  // namespace

void TestTunePlayer::renderingPlaysInsteadOfTheSynthesizer()
{
    Rig rig;
    rig.folder.addTune(3);
    rig.openAndPlay(3);
    QVERIFY(rig.player->playingRendering());
    QCOMPARE(rig.player->error(), 0);
    QCOMPARE(rig.output.log, QStringList({"connect", "play 3.wav from 88, 22050 frames at 44100"}));
    // The synthesizer was only told the name.
    QCOMPARE(rig.synth->log, QStringList());
    // Playing on: no new start.
    rig.player->play();
    QCOMPARE(rig.output.log.size(), 2);
    rig.player->close();
    QCOMPARE(rig.output.log.last(), QStringLiteral("stop"));
    QVERIFY(!rig.player->playingRendering());
}

void TestTunePlayer::otherPiecesGoToTheSynthesizer_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("the player's own tune") << "tune";
    QTest::newRow("another SoundFont") << "soundfont";
    QTest::newRow("no rendering") << "no wav";
    QTest::newRow("a damaged rendering") << "damaged wav";
    QTest::newRow("a rendering of a tune of the same size") << "same size";
    QTest::newRow("no sound server") << "no server";
    QTest::newRow("no output module") << "no module";
}

void TestTunePlayer::otherPiecesGoToTheSynthesizer()
{
    QFETCH(QString, change);
    Rig rig(3000, change != "no module");
    rig.folder.addTune(2);
    const QString midi = rig.folder.path("2.mid");
    const QString wav = rig.folder.path("2.wav");
    if (change == "tune")
        writeFile(midi, raw("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0 a tune of my own"));
    else if (change == "soundfont")
        writeFile(rig.folder.path("Glimmet.sf2"), "RIFF....sfbk other sounds");
    else if (change == "no wav")
        QVERIFY(QFile::remove(wav));
    else if (change == "damaged wav") {
        QFile file(wav);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(20);
        file.write("\3\0", 2);  // not PCM
    } else if (change == "same size") {
        QFile file(midi);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(22);
        file.write("9", 1);
    } else if (change == "no server")
        rig.output.server = PcmOutput::Server::Absent;
    rig.openAndPlay(2);
    QVERIFY(!rig.player->playingRendering());
    QCOMPARE(rig.synth->log, QStringList({"open 2.mid", "play 2.mid: start"}));
    QVERIFY(!rig.output.log.contains(QRegularExpression("^play")));
    // Without a sound server every tune looks for it again, and plays from its rendering once
    // it is there; the output's module is loaded once.
    if (change == "no server") {
        rig.folder.addTune(4);
        rig.openAndPlay(4);
        QCOMPARE(rig.output.log, QStringList({"connect", "connect"}));
        QVERIFY(!rig.player->playingRendering());
        rig.output.server = PcmOutput::Server::Ready;
        rig.openAndPlay(2);
        QVERIFY(rig.player->playingRendering());
        QCOMPARE(rig.output.log.last(),
                 QStringLiteral("play 2.wav from 88, 22050 frames at 44100"));
        QCOMPARE(rig.outputsMade, 1);
    }
}

void TestTunePlayer::noOutputAtAllUntilTheServerComes()
{
    // No sound server at the first tune, and the synthesizer finds no output of its own either
    // (the server was not up yet when the game started): the tunes keep their time silently and
    // without a word, and are heard as soon as the server is there, whichever tune comes next.
    Rig rig(50);
    for (int n : {1, 4, 6})
        rig.folder.addTune(n, 100);
    rig.output.server = PcmOutput::Server::Absent;
    rig.synth->openFailures["6.mid"] = MidiPlayer::NoOutputDevice;
    Settings settings;
    QStringList boxes;
    MusicCues cues(
        settings, *rig.player, [&](const QString& text) { boxes << text; }, rig.folder.dir.path());
    cues.PlayTune(6);
    QVERIFY(rig.player->playingRendering());
    QCOMPARE(rig.player->error(), 0);
    QCOMPARE(rig.player->length(), 960);
    QCOMPARE(rig.synth->log, QStringList({"open 6.mid"}));
    // Later cues, the same tune and others: the synthesizer is not asked again, the server is.
    QTRY_VERIFY_WITH_TIMEOUT(rig.player->playedToEnd(), 2000);
    cues.PlayTune(6);
    cues.PlayTune(1);
    QVERIFY(rig.player->playingRendering());
    QCOMPARE(rig.synth->log, QStringList({"open 6.mid"}));
    QCOMPARE(rig.output.log.filter(QRegularExpression("^play")).size(), 3);
    QCOMPARE(rig.output.log.count("connect"), 2);
    // The server comes: the next cue is heard.
    rig.output.server = PcmOutput::Server::Ready;
    cues.PlayTune(4);
    QCOMPARE(rig.output.log.last(), QStringLiteral("play 4.wav from 88, 13230 frames at 44100"));
    QCOMPARE(rig.player->error(), 0);
    // A server that was never there has not been lost: nothing was told.
    QCOMPARE(boxes, QStringList());
}

void TestTunePlayer::errorsOfTheSynthesizerStay()
{
    // A tune without its file: the synthesizer's open fails, with its code and text.
    Rig rig;
    rig.synth->openFailures["5.mid"] = MidiPlayer::CannotOpenFile;
    rig.player->setFileName(rig.folder.path("5.mid"));
    QVERIFY_THROWS_EXCEPTION(MidiPlayerError, rig.player->open());
    QCOMPARE(rig.player->error(), int(MidiPlayer::CannotOpenFile));
    QCOMPARE(rig.player->errorText(), rig.synth->errorText());
}

void TestTunePlayer::positionLengthAndEnd()
{
    Rig rig(50);
    rig.folder.addTune(1, 300);
    rig.player->setFileName(rig.folder.path("1.mid"));
    rig.player->open();
    QCOMPARE(rig.player->length(), 0);
    QCOMPARE(rig.player->position(), 0);
    rig.player->play();
    QCOMPARE(rig.player->length(), 960);
    QTest::qWait(120);
    const int early = rig.player->position();
    QVERIFY2(early > 0 && early < 960, qPrintable(QString::number(early)));
    QVERIFY(!rig.player->playedToEnd());
    QTRY_VERIFY_WITH_TIMEOUT(rig.player->playedToEnd(), 2000);
    QCOMPARE(rig.player->position(), 960);
    QCOMPARE(rig.player->error(), 0);
    // Played out: the same piece starts again from its beginning.
    rig.player->play();
    QCOMPARE(rig.output.log.count(QStringLiteral("play 1.wav from 88, 22050 frames at 44100")), 2);
    QVERIFY(!rig.player->playedToEnd());
    QVERIFY(rig.player->position() < 960);
    // Once it has rung out (its 200 ms tail) and the idle time has passed, the output goes.
    QTRY_VERIFY_WITH_TIMEOUT(rig.output.log.contains("release"), 3000);
    QCOMPARE(rig.output.log.last(), QStringLiteral("release"));
}

void TestTunePlayer::serverNotAnsweringKeepsTheCues()
{
    // A server that has not answered yet (stopped, or waking) keeps the renderings: the piece
    // keeps its time by the clock, silent or not, and nothing goes to the synthesizer, which
    // would wait for the same server.
    Rig rig(50);
    rig.folder.addTune(2, 300);
    rig.output.server = PcmOutput::Server::Connecting;
    Settings settings;
    QStringList boxes;
    MusicCues cues(
        settings, *rig.player, [&](const QString& text) { boxes << text; }, rig.folder.dir.path());
    cues.PlayTune(2);
    QVERIFY(rig.player->playingRendering());
    QCOMPARE(rig.player->error(), 0);
    QCOMPARE(rig.player->length(), 960);
    QTest::qWait(120);
    const int early = rig.player->position();
    QVERIFY2(early > 0 && early < 960, qPrintable(QString::number(early)));
    cues.PlayTune(2);  // plays on
    QCOMPARE(rig.output.log.count(QStringLiteral("play 2.wav from 88, 22050 frames at 44100")), 1);
    QTRY_VERIFY_WITH_TIMEOUT(rig.player->playedToEnd(), 2000);
    // Played out, the same cue tries the server again.
    cues.PlayTune(2);
    QCOMPARE(rig.output.log.count(QStringLiteral("play 2.wav from 88, 22050 frames at 44100")), 2);
    QCOMPARE(rig.synth->log, QStringList());
    QCOMPARE(boxes, QStringList());
}

void TestTunePlayer::lostServerToldOnce_data()
{
    // Each step a cue of tune 1 or 2 and what the sound server does at its play: "ready" plays,
    // "gone" finds no server, "waiting" finds one that does not answer; a "report" step lets the
    // reports of the plays before it come. The server was there at the first tune (without it the
    // tunes go to the synthesizer).
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("boxes");

    using L = QStringList;
    QTest::newRow("gone: told at the first cue, silent at the next ones")
        << L{"1 ready", "2 gone", "report", "1 gone", "report", "2 gone", "1 gone"} << L{"2.mid"};
    QTest::newRow("back, then gone again: told again")
        << L{"1 ready", "2 gone", "report", "1 gone", "report",
             "2 ready", "1 gone", "report", "2 gone"}
        << L{"2.mid", "1.mid"};
    QTest::newRow("not answering is no end of the loss")
        << L{"1 ready", "2 gone", "report", "1 waiting", "report", "2 gone"} << L{"2.mid"};
    QTest::newRow("not answering is not told")
        << L{"1 waiting", "report", "2 waiting", "report", "1 ready"} << L{};
}

void TestTunePlayer::lostServerToldOnce()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, boxes);

    Rig rig;
    for (int n : {1, 2})
        rig.folder.addTune(n);
    Settings settings;
    // The tune each box names.
    QStringList shown;
    MusicCues cues(
        settings, *rig.player,
        [&](const QString& text) {
            QCOMPARE(text, rig.player->errorText());
            QCOMPARE(rig.player->error(), int(MidiPlayer::OutputLost));
            shown << QRegularExpression("/(\\d\\.mid) ").match(text).captured(1);
        },
        rig.folder.dir.path());
    for (const QString& step : script) {
        if (step == "report") {
            QTest::qWait(1);
            QCoreApplication::processEvents();
            continue;
        }
        const QString answer = step.section(' ', 1);
        rig.output.server = answer == "ready"     ? PcmOutput::Server::Ready
                            : answer == "waiting" ? PcmOutput::Server::Connecting
                                                  : PcmOutput::Server::Absent;
        const int before = rig.output.log.size();
        cues.PlayTune(step.section(' ', 0, 0).toInt());
        // Every cue asks the server again (to find it back), also while it is gone.
        QVERIFY2(rig.output.log.mid(before).filter(QRegularExpression("^play")).size() == 1,
                 qPrintable(step));
        // A cue gone silent still plays by the clock.
        QVERIFY(rig.player->playingRendering());
        QCOMPARE(rig.player->length(), 960);
    }
    QCOMPARE(shown, boxes);
    QCOMPARE(rig.synth->log, QStringList());
}

void TestTunePlayer::cuesReplaceAndRepeat()
{
    Rig rig;
    for (int n : {1, 2})
        rig.folder.addTune(n);
    Settings settings;
    QStringList boxes;
    MusicCues cues(
        settings, *rig.player, [&](const QString& text) { boxes << text; }, rig.folder.dir.path());
    cues.PlayTune(1);
    cues.PlayTune(1);  // plays on
    cues.PlayTune(2);  // replaces it at once
    QCOMPARE(rig.output.log,
             QStringList({"connect", "play 1.wav from 88, 22050 frames at 44100", "stop", "connect",
                          "play 2.wav from 88, 22050 frames at 44100"}));
    // A tune of the player's own in place of tune 1 goes to the synthesizer.
    writeFile(rig.folder.path("1.mid"),
              raw("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0 mine"));
    cues.PlayTune(1);
    QCOMPARE(rig.output.log.last(), QStringLiteral("stop"));
    QCOMPARE(rig.synth->log, QStringList({"open 1.mid", "play 1.mid: start"}));
    QCOMPARE(boxes, QStringList());
}

void TestTunePlayer::renderingFileReadBack()
{
    Folder folder;
    folder.addTune(4, 500);
    const auto header = RenderedTune::readHeader(folder.path("4.wav"));
    QVERIFY(header);
    QCOMPARE(header->dataOffset, qint64(88));
    QCOMPARE(header->frames, qint64(22050 + 8820));
    QCOMPARE(header->musicFrames, qint64(22050));
    QCOMPARE(header->totalTicks, 960);
    QCOMPARE(RenderedTune::wavNameFor("/games/glimmet/4.mid"),
             QStringLiteral("/games/glimmet/4.wav"));
    QCOMPARE(RenderedTune::wavNameFor("/games/glim.met/tune"),
             QStringLiteral("/games/glim.met/tune.wav"));
    // Cut short: the samples it promises are not all there.
    QFile file(folder.path("4.wav"));
    QVERIFY(file.resize(file.size() - 4));
    QVERIFY(!RenderedTune::readHeader(folder.path("4.wav")));
}

QTEST_GUILESS_MAIN(TestTunePlayer)
#include "tst_tune_player.moc"
