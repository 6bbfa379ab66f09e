// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The music against a sound server that stops answering and one that goes away, through the
// game's own output module (libglimmet_pcm.so) and through FluidSynth's pulseaudio driver. A
// server that has stopped is a socket of the test's that takes connections and never says a
// word, or a private PulseAudio stopped with SIGSTOP; one that goes away is a private PulseAudio
// killed while a tune plays. Each cue is timed: the game's thread must come back from it at once
// whatever the server does, and from closing the music too. A lost server is told once, in the
// game's language (GLIMMET_EXPECTED_LANGUAGE says which the environment must give); a stopped
// one not at all.
#include "audio/FluidSynthPlayer.h"
#include "audio/MusicCues.h"
#include "audio/PcmOutput.h"
#include "audio/RenderedTune.h"
#include "audio/TunePlayer.h"
#include "core/Settings.h"
#include "FakeMidiPlayer.h"
#include "ui/GameLanguage.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <csignal>
#include <cstring>

namespace {

// What a cue may hold the game's thread for: the output's wait for a new connection (250 ms),
// or the wait for FluidSynth's driver (500 ms, with the SoundFont loaded at the first tune), each
// with room for a loaded machine.
constexpr qint64 RenderingCueMs = 500;
constexpr qint64 SynthesizerCueMs = 900;
// Without a new connection to wait for, a cue only asks. (Closing the synthesizer waits 100 ms
// for its last players, as ever.)
constexpr qint64 QuickCueMs = 100;

bool english()
{
    return qEnvironmentVariable("GLIMMET_EXPECTED_LANGUAGE") == QLatin1String("en");
}

// The message of a lost server, by the path through which the tune went.
QString lostText(const QString& kind, const QString& tune)
{
    if (kind == QLatin1String("renderings"))
        return (english()
                    ? QStringLiteral("The connection to the sound server was lost and %1 cannot "
                                     "be played. The music will play again once the sound "
                                     "server is back.")
                    : QStringLiteral("Spojení se zvukovým serverem se přerušilo a %1 nelze "
                                     "přehrát. Hudba začne znovu hrát, až bude zvukový server "
                                     "zase k dispozici."))
            .arg(tune);
    return (english() ? QStringLiteral("The sound output stopped working and %1 cannot be played. "
                                       "The music will play again once the output is back.")
                      : QStringLiteral("Zvukový výstup přestal fungovat a %1 nelze přehrát. Hudba "
                                       "začne znovu hrát, až bude výstup zase k dispozici."))
        .arg(tune);
}

QString tunePath(int n)
{
    return QStringLiteral(GLIMMET_RUN_DIR "/%1.mid").arg(n);
}

// A sound server that has stopped answering: a socket that takes every connection and never
// says a word.
class MuteServer {
public:
    explicit MuteServer(const QString& path) : path(QFile::encodeName(path))
    {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, this->path.constData(), sizeof address.sun_path - 1);
        listening = fd >= 0 &&
                    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::listen(fd, 64) == 0;
    }
    ~MuteServer()
    {
        dropConnections();
        if (fd >= 0)
            ::close(fd);
        ::unlink(path.constData());
    }

    bool listening = false;
    QByteArray address() const { return "unix:" + path; }

    // The connections made to it so far.
    int connections()
    {
        while (true) {
            const int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                break;
            taken << connection;
        }
        return int(taken.size());
    }
    // Closes every connection made so far, as a server that ends does.
    void dropConnections()
    {
        connections();
        for (int connection : taken)
            ::close(connection);
        taken.clear();
    }

private:
    QByteArray path;
    int fd = -1;
    QList<int> taken;
};

// A PulseAudio of the test's own, playing into a null sink, as tools/bench.sh starts one.
class PrivatePulse {
public:
    explicit PrivatePulse(const QString& folder) : folder(folder) {}
    ~PrivatePulse() { kill(); }

    static QString program()
    {
        return QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    }
    QByteArray address() const { return "unix:" + QFile::encodeName(socket()); }

    bool start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), folder);
        environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder + QStringLiteral("/run"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(
            program(),
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
             QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
             QStringLiteral("--log-level=error"), QStringLiteral("-F"), QStringLiteral("/dev/null"),
             QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1")
                 .arg(socket()),
             QStringLiteral("--load=module-null-sink sink_name=glimmet")});
        if (!process.waitForStarted(5000))
            return false;
        // Up when it takes a connection.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, QFile::encodeName(socket()).constData(),
                         sizeof address.sun_path - 1);
            const bool up =
                ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(probe);
            if (up)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    void signal(int number) { ::kill(pid_t(process.processId()), number); }
    void kill()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        signal(SIGKILL);
        process.waitForFinished(5000);
    }

private:
    QString socket() const { return folder + QStringLiteral("/native"); }
    QString folder;
    QProcess process;
};

// The music as the game holds it, by one of the two paths: the renderings through the output
// module (a fake synthesizer behind it, which must not be asked), or FluidSynth with its
// pulseaudio driver.
struct Music {
    Settings settings;
    QStringList boxes;
    std::unique_ptr<MidiPlayer> player;
    TunePlayer* tunes = nullptr;
    FakeMidiPlayer* fake = nullptr;
    FluidSynthPlayer* synth = nullptr;
    std::unique_ptr<MusicCues> cues;

    Music(const QString& kind, int idleMs)
    {
        if (kind == QLatin1String("renderings")) {
            TunePlayer::Parts parts;
            auto unused = std::make_unique<FakeMidiPlayer>();
            fake = unused.get();
            parts.synthesizer = std::move(unused);
            parts.makeOutput = [] {
                return TunePlayer::loadOutputModule(
                    QStringLiteral(GLIMMET_RUN_DIR "/libglimmet_pcm.so"));
            };
            parts.soundFont = QStringLiteral(GLIMMET_RUN_DIR "/Glimmet.sf2");
            parts.outputIdleMs = idleMs;
            auto made = std::make_unique<TunePlayer>(std::move(parts));
            tunes = made.get();
            player = std::move(made);
        } else {
            FluidSynthPlayer::Options options;
            options.soundFontPlaces.prepend(QStringLiteral(GLIMMET_RUN_DIR "/Glimmet.sf2"));
            options.audioDrivers = {QStringLiteral("pulseaudio")};
            options.driverIdleMs = idleMs;
            auto made = std::make_unique<FluidSynthPlayer>(options);
            synth = made.get();
            player = std::move(made);
        }
        cues = std::make_unique<MusicCues>(
            settings, *player, [this](const QString& text) { boxes << text; },
            QStringLiteral(GLIMMET_RUN_DIR));
    }

    // The time the cue held the game's thread, in milliseconds.
    qint64 cue(int n)
    {
        QElapsedTimer clock;
        clock.start();
        cues->PlayTune(n);
        const qint64 held = clock.elapsed();
        qInfo("tune %d: the cue held the game for %lld ms", n, held);
        return held;
    }
    // The time the end of the music (as at the game's close) held the game's thread.
    qint64 close()
    {
        QElapsedTimer clock;
        clock.start();
        cues.reset();
        player.reset();
        const qint64 held = clock.elapsed();
        qInfo("closing the music held the game for %lld ms", held);
        return held;
    }
    int position() const { return tunes ? tunes->position() : synth->position(); }
    int length() const { return tunes ? tunes->length() : synth->length(); }
    bool playedToEnd() const { return tunes ? tunes->playedToEnd() : synth->playedToEnd(); }
    qint64 cueLimit() const { return tunes ? RenderingCueMs : SynthesizerCueMs; }
};

// Runs the events while the test waits; records the longest time they did not run, that is the
// longest the game's thread was held meanwhile.
qint64 runEventsFor(int ms)
{
    QElapsedTimer clock, since;
    clock.start();
    since.start();
    qint64 longest = 0;
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, since.restart());
        QThread::msleep(2);
    }
    return longest;
}

bool renderingsBuilt()
{
    for (int n = 1; n <= 6; ++n) {
        const auto header = RenderedTune::readHeader(RenderedTune::wavNameFor(tunePath(n)));
        if (!header)
            return false;
    }
    return true;
}

#define REQUIRE_PATH(kind)                                                         \
    if ((kind) == QLatin1String("renderings") && !renderingsBuilt())               \
        QSKIP("The build rendered no tunes (it found no General MIDI SoundFont)"); \
    if ((kind) == QLatin1String("synthesizer") &&                                  \
        !QFileInfo::exists(GLIMMET_RUN_DIR "/Glimmet.sf2"))                        \
        QSKIP("The build made no SoundFont of its own (it found no General MIDI SoundFont)");

}  // namespace

class TestSoundServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void stalledServer_data();
    void stalledServer();
    void serverStopsMidTune_data();
    void serverStopsMidTune();
    void serverDies_data();
    void serverDies();

private:
    QTemporaryDir dir;
};

void TestSoundServer::initTestCase()
{
    // The game's language, as the game installs it; and no sound server of the desktop's.
    GameLanguage::install(*QCoreApplication::instance(), GameLanguage::fromSystem(),
                          QStringLiteral(GLIMMET_RUN_DIR));
    QCOMPARE(GameLanguage::current(), english() ? Language::English : Language::Czech);
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(dir.filePath("nothing-here")));
}

void TestSoundServer::stalledServer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("renderings") << "renderings";
    QTest::newRow("synthesizer") << "synthesizer";
}

void TestSoundServer::stalledServer()
{
    QFETCH(QString, kind);
    REQUIRE_PATH(kind);
    // A server that takes the connection and never answers, from the first tune of the run.
    MuteServer server(dir.filePath("mute-" + kind));
    QVERIFY(server.listening);
    qputenv("PULSE_SERVER", server.address());
    Music music(kind, 3000);

    QCOMPARE_LE(music.cue(6), music.cueLimit());
    // The game's own client and FluidSynth's both went to the server PULSE_SERVER names.
    QCOMPARE(server.connections(), 1);
    QCOMPARE(music.player->error(), 0);
    // Silent, the tune keeps its time, in ticks.
    QTRY_VERIFY_WITH_TIMEOUT(music.position() > 0, 1000);
    QVERIFY(music.length() > music.position());
    // The same tune plays on; another one replaces it; neither waits while the first try still
    // waits for its answer.
    const int reached = music.position();
    QCOMPARE_LE(music.cue(6), QuickCueMs);
    QVERIFY(music.position() >= reached);
    QCOMPARE_LE(music.cue(1), QuickCueMs);
    QVERIFY(music.position() < reached);
    QCOMPARE(server.connections(), 1);

    // The next cue after the first try has ended tries again. The game's output gives the
    // connection up after two seconds; FluidSynth waits for libpulse's own half a minute, here
    // cut short by the server closing the connection.
    if (music.tunes)
        QCOMPARE_LE(runEventsFor(2300), QuickCueMs);
    else
        server.dropConnections();
    QTest::qWait(200);
    QCOMPARE_LE(music.cue(3), music.cueLimit());
    QCOMPARE(server.connections(), music.tunes ? 2 : 1);
    QTRY_VERIFY_WITH_TIMEOUT(music.position() > 0, 1000);

    QCOMPARE(music.boxes, QStringList());
    if (music.fake)
        QCOMPARE(music.fake->log, QStringList());
    QCOMPARE_LE(music.close(), music.cueLimit());
}

void TestSoundServer::serverStopsMidTune_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("gameCloses");  // at once, rather than going on to the next tunes
    for (const char* kind : {"renderings", "synthesizer"}) {
        QTest::addRow("%s, the game goes on", kind) << kind << false;
        QTest::addRow("%s, the game closes", kind) << kind << true;
    }
}

void TestSoundServer::serverStopsMidTune()
{
    QFETCH(QString, kind);
    QFETCH(bool, gameCloses);
    REQUIRE_PATH(kind);
    if (PrivatePulse::program().isEmpty())
        QSKIP("No pulseaudio to play to (install pulseaudio)");
    // A tune plays, and the server stops (a laptop suspended mid-tune): FluidSynth's audio
    // thread is then held in a write for good, and deleting its driver would join it.
    const QString folder = dir.filePath("stopped-" + kind);
    QVERIFY(QDir().mkpath(folder));
    PrivatePulse pulse(folder);
    QVERIFY(pulse.start());
    qputenv("PULSE_SERVER", pulse.address());
    Music music(kind, 300);
    QCOMPARE_LE(music.cue(6), music.cueLimit());
    QCOMPARE(music.player->error(), 0);
    if (music.synth)
        QVERIFY(music.synth->rendering());
    QTest::qWait(300);
    pulse.signal(SIGSTOP);
    if (gameCloses) {
        // Long enough for the audio thread to fill what the server would take, and wait.
        QTest::qWait(300);
        QCOMPARE_LE(music.close(), music.cueLimit());
        return;
    }

    // Another tune replaces it at once, silent.
    QCOMPARE_LE(music.cue(4), music.cueLimit());
    QCOMPARE(music.player->error(), 0);
    // It ends by its ticks; the output is let go after it, its driver's deletion given up on.
    QTRY_VERIFY_WITH_TIMEOUT(music.playedToEnd(), 8000);
    const qint64 held = runEventsFor(1500);
    qInfo("the letting go of the output held the game for at most %lld ms", held);
    QCOMPARE_LE(held, music.cueLimit());
    if (music.synth)
        QVERIFY(!music.synth->rendering());
    // The next cue tries the stopped server again, and does not wait for it longer.
    QCOMPARE_LE(music.cue(1), music.cueLimit());
    QTRY_VERIFY_WITH_TIMEOUT(music.position() > 0, 1000);
    QCOMPARE(music.boxes, QStringList());
    if (music.fake)
        QCOMPARE(music.fake->log, QStringList());
    // The game closing while the server is stopped.
    QCOMPARE_LE(music.close(), music.cueLimit());
}

void TestSoundServer::serverDies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("renderings") << "renderings";
    QTest::newRow("synthesizer") << "synthesizer";
}

void TestSoundServer::serverDies()
{
    QFETCH(QString, kind);
    REQUIRE_PATH(kind);
    if (PrivatePulse::program().isEmpty())
        QSKIP("No pulseaudio to play to (install pulseaudio)");
    const QString folder = dir.filePath("dies-" + kind);
    QVERIFY(QDir().mkpath(folder));
    PrivatePulse pulse(folder);
    QVERIFY(pulse.start());
    qputenv("PULSE_SERVER", pulse.address());
    Music music(kind, 200);
    QCOMPARE_LE(music.cue(6), music.cueLimit());
    QCOMPARE(music.player->error(), 0);
    if (music.synth)
        QVERIFY(music.synth->rendering());
    QTest::qWait(300);

    // The server dies mid-tune. FluidSynth's driver finds out only when it is made again, after
    // the tune (its audio thread just ends): the test waits for that.
    pulse.kill();
    runEventsFor(100);
    if (music.synth) {
        QTRY_VERIFY_WITH_TIMEOUT(music.playedToEnd(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(!music.synth->rendering(), 3000);
    }
    // Game over: told once, in the game's language.
    QCOMPARE_LE(music.cue(4), music.cueLimit());
    QCOMPARE(music.boxes, QStringList{lostText(kind, tunePath(4))});
    // The next game, and what follows: silent, without a word.
    runEventsFor(50);
    QCOMPARE_LE(music.cue(6), music.cueLimit());
    runEventsFor(50);
    QCOMPARE_LE(music.cue(1), music.cueLimit());
    QCOMPARE(music.boxes.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(music.position() > 0, 1000);

    // The server is back: the music is heard again, and a new loss is told anew.
    QVERIFY(pulse.start());
    runEventsFor(50);
    QCOMPARE_LE(music.cue(2), music.cueLimit());
    QCOMPARE(music.player->error(), 0);
    if (music.synth)
        QVERIFY(music.synth->rendering());
    QTest::qWait(300);
    pulse.kill();
    runEventsFor(100);
    if (music.synth) {
        QTRY_VERIFY_WITH_TIMEOUT(music.playedToEnd(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(!music.synth->rendering(), 3000);
    }
    QCOMPARE_LE(music.cue(3), music.cueLimit());
    QCOMPARE(music.boxes, QStringList({lostText(kind, tunePath(4)), lostText(kind, tunePath(3))}));
    if (music.fake)
        QCOMPARE(music.fake->log, QStringList());
    QCOMPARE_LE(music.close(), music.cueLimit());
}

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_sound_server.moc"
