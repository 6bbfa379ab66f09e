// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The music against a sound server that stops answering, one that goes away and one that comes
// late, through the game's own output module (libglimmet_pcm.so) and through FluidSynth's
// pulseaudio driver. A server that has stopped is a socket of the test's that takes connections
// and never says a word, or a private server stopped with SIGSTOP; one that goes away is a
// private server killed while a tune plays. The private servers are PulseAudio and PipeWire's
// PulseAudio service, each where it is installed. Each cue is timed: the game's thread must come back from it at once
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

// A sound server of the test's own, playing into a null sink: PulseAudio as tools/bench.sh
// starts one, or PipeWire with its PulseAudio service (pipewire, wireplumber and pipewire-pulse
// on a D-Bus of their own), as current desktops run it. The game talks to either through the
// PulseAudio protocol at address(); signal() and kill() reach the process that serves it.
class PrivateServer {
public:
    PrivateServer(const QString& kind, const QString& folder) : kind(kind), folder(folder) {}
    ~PrivateServer() { kill(); }

    // The programs a kind needs, or the first of them that is missing.
    static QString missing(const QString& kind)
    {
        const QStringList programs =
            kind == QLatin1String("pipewire")
                ? QStringList{"pipewire", "wireplumber", "pipewire-pulse", "dbus-daemon", "pactl"}
                : QStringList{"pulseaudio"};
        for (const QString& program : programs)
            if (QStandardPaths::findExecutable(program).isEmpty())
                return program;
        return {};
    }
    QByteArray address() const { return "unix:" + QFile::encodeName(socket()); }

    bool start()
    {
        kill();
        QDir().mkpath(folder + QStringLiteral("/run"));
        QFile::setPermissions(folder + QStringLiteral("/run"), QFileDevice::ReadOwner |
                                                                   QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), folder);
        // PipeWire's service makes its socket in PULSE_RUNTIME_PATH where that is set, else in
        // XDG_RUNTIME_DIR/pulse.
        if (kind != QLatin1String("pipewire"))
            environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"),
                               folder + QStringLiteral("/run"));
        else
            environment.remove(QStringLiteral("PULSE_RUNTIME_PATH"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/run"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=%1/bus").arg(folder));
        environment.remove(QStringLiteral("PULSE_SERVER"));
        if (kind == QLatin1String("pipewire")) {
            QFile::remove(folder + QStringLiteral("/bus"));
            if (!run(environment, QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--nopidfile"),
                      QStringLiteral("--address=unix:path=%1/bus").arg(folder)}) ||
                !waitFor(folder + QStringLiteral("/bus")) ||
                !run(environment, QStringLiteral("pipewire"), {}) ||
                !waitFor(folder + QStringLiteral("/run/pipewire-0")) ||
                !run(environment, QStringLiteral("wireplumber"), {}) ||
                !run(environment, QStringLiteral("pipewire-pulse"), {}) || !waitFor(socket()))
                return false;
            // No sound card here: a sink to play into, as PulseAudio's null sink.
            QProcess pactl;
            environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(address()));
            pactl.setProcessEnvironment(environment);
            pactl.start(QStringLiteral("pactl"),
                        {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                         QStringLiteral("sink_name=glimmet")});
            return pactl.waitForFinished(10000) && pactl.exitCode() == 0;
        }
        return run(environment, QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--log-level=error"), QStringLiteral("-F"),
                    QStringLiteral("/dev/null"),
                    QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1")
                        .arg(socket()),
                    QStringLiteral("--load=module-null-sink sink_name=glimmet")}) &&
               waitFor(socket());
    }
    // The streams playing into the server now, as its own client lists them.
    int playing() const
    {
        QProcess pactl;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(address()));
        pactl.setProcessEnvironment(environment);
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                              QStringLiteral("sink-inputs")});
        if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
            return -1;
        const QByteArray listed = pactl.readAllStandardOutput().trimmed();
        return listed.isEmpty() ? 0 : int(listed.count('\n')) + 1;
    }
    // To the process that serves the game's connections.
    void signal(int number)
    {
        if (!processes.empty())
            ::kill(pid_t(processes.back()->processId()), number);
    }
    void kill()
    {
        for (auto it = processes.rbegin(); it != processes.rend(); ++it) {
            QProcess& process = **it;
            if (process.state() == QProcess::NotRunning)
                continue;
            ::kill(pid_t(process.processId()), SIGCONT);
            ::kill(pid_t(process.processId()), SIGKILL);
            process.waitForFinished(5000);
        }
        processes.clear();
    }

private:
    bool run(const QProcessEnvironment& environment, const QString& program,
             const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(folder + QStringLiteral("/%1.log").arg(program));
        process->start(program, arguments);
        const bool started = process->waitForStarted(5000);
        processes.push_back(std::move(process));
        return started;
    }
    // Up when the socket takes a connection.
    bool waitFor(const QString& path) const
    {
        const bool up = connects(path);
        if (!up) {
            qWarning("%s: nothing takes connections at %s", qPrintable(kind), qPrintable(path));
            for (const QFileInfo& log : QDir(folder).entryInfoList({QStringLiteral("*.log")})) {
                QFile file(log.filePath());
                if (file.open(QIODevice::ReadOnly))
                    qWarning("%s: %s", qPrintable(log.fileName()),
                             file.readAll().right(2000).data());
            }
        }
        return up;
    }
    static bool connects(const QString& path)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, QFile::encodeName(path).constData(),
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
    QString socket() const
    {
        return kind == QLatin1String("pipewire") ? folder + QStringLiteral("/run/pulse/native")
                                                 : folder + QStringLiteral("/native");
    }
    QString kind;
    QString folder;
    std::vector<std::unique_ptr<QProcess>> processes;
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

#define REQUIRE_SERVER(server)                                                            \
    if (const QString absent = PrivateServer::missing(server); !absent.isEmpty())         \
        QSKIP(qPrintable(QStringLiteral("No %1 to play to (%2 is missing; tools/deps.sh " \
                                        "installs it)")                                   \
                             .arg(server, absent)));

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
    void serverStoppedBeforeTheFirstTune_data();
    void serverStoppedBeforeTheFirstTune();
    void serverComesAfterTheFirstTune_data();
    void serverComesAfterTheFirstTune();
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
    // A server that left the first connection unanswered is not waited for again: the cue only
    // asks (the game's output; FluidSynth waits once per try of its driver).
    QCOMPARE_LE(music.cue(3), music.tunes ? QuickCueMs : music.cueLimit());
    QCOMPARE(server.connections(), music.tunes ? 2 : 1);
    QTRY_VERIFY_WITH_TIMEOUT(music.position() > 0, 1000);
    if (music.tunes) {
        // Nor at any cue after that, each a new try once the last has been given up.
        for (int tune : {1, 2, 1}) {
            QCOMPARE_LE(runEventsFor(2100), QuickCueMs);
            QCOMPARE_LE(music.cue(tune), QuickCueMs);
        }
        QCOMPARE(server.connections(), 5);
    }

    QCOMPARE(music.boxes, QStringList());
    if (music.fake)
        QCOMPARE(music.fake->log, QStringList());
    QCOMPARE_LE(music.close(), music.cueLimit());
}

void TestSoundServer::serverStopsMidTune_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("gameCloses");  // at once, rather than going on to the next tunes
    for (const char* kind : {"renderings", "synthesizer"}) {
        for (const char* server : {"pulseaudio", "pipewire"}) {
            QTest::addRow("%s, %s, the game goes on", kind, server) << kind << server << false;
            QTest::addRow("%s, %s, the game closes", kind, server) << kind << server << true;
        }
    }
}

void TestSoundServer::serverStopsMidTune()
{
    QFETCH(QString, kind);
    QFETCH(QString, server);
    QFETCH(bool, gameCloses);
    REQUIRE_PATH(kind);
    REQUIRE_SERVER(server);
    // A tune plays, and the server stops (a laptop suspended mid-tune): FluidSynth's audio
    // thread is then held in a write for good, and deleting its driver would join it.
    const QString folder = dir.filePath("stopped-" + kind + server + (gameCloses ? "1" : "0"));
    QVERIFY(QDir().mkpath(folder));
    PrivateServer pulse(server, folder);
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

void TestSoundServer::serverStoppedBeforeTheFirstTune_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("pulseaudio") << "pulseaudio";
    QTest::newRow("pipewire") << "pipewire";
}

void TestSoundServer::serverStoppedBeforeTheFirstTune()
{
    QFETCH(QString, server);
    REQUIRE_PATH(QStringLiteral("renderings"));
    REQUIRE_SERVER(server);
    // The server stops before the game's first tune and stays stopped for a while: the first cue
    // waits its short while for the answer, and no cue after it waits at all (each would hold a
    // cleared run for a quarter of a second). It answers again: the next tune is heard.
    const QString folder = dir.filePath("halted-" + server);
    QVERIFY(QDir().mkpath(folder));
    PrivateServer pulse(server, folder);
    QVERIFY(pulse.start());
    qputenv("PULSE_SERVER", pulse.address());
    pulse.signal(SIGSTOP);
    Music music(QStringLiteral("renderings"), 300);
    QCOMPARE_LE(music.cue(6), music.cueLimit());
    for (int tune : {1, 2, 1}) {
        QCOMPARE_LE(runEventsFor(2100), QuickCueMs);
        QCOMPARE_LE(music.cue(tune), QuickCueMs);
        QCOMPARE(music.player->error(), 0);
    }
    pulse.signal(SIGCONT);
    runEventsFor(2100);
    QCOMPARE_LE(music.cue(3), music.cueLimit());
    QTRY_VERIFY_WITH_TIMEOUT(pulse.playing() >= 1, 3000);
    QCOMPARE(music.boxes, QStringList());
    QCOMPARE(music.fake->log, QStringList());
    QCOMPARE_LE(music.close(), music.cueLimit());
}

void TestSoundServer::serverComesAfterTheFirstTune_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("pulseaudio") << "pulseaudio";
    QTest::newRow("pipewire") << "pipewire";
}

void TestSoundServer::serverComesAfterTheFirstTune()
{
    QFETCH(QString, server);
    REQUIRE_PATH(QStringLiteral("renderings"));
    REQUIRE_SERVER(server);
    // No sound server at the game's first tune (the desktop's starts later, or is restarted),
    // and the synthesizer finds no output either: silent, without a word. The server comes,
    // and the next tune is heard.
    const QString folder = dir.filePath("late-" + server);
    QVERIFY(QDir().mkpath(folder));
    PrivateServer pulse(server, folder);
    qputenv("PULSE_SERVER", pulse.address());
    Music music(QStringLiteral("renderings"), 300);
    music.fake->noDevice = true;
    QCOMPARE_LE(music.cue(6), music.cueLimit());
    QCOMPARE(music.player->error(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(music.position() > 0, 1000);
    QCOMPARE_LE(music.cue(1), music.cueLimit());
    QCOMPARE(music.player->error(), 0);

    QVERIFY(pulse.start());
    QCOMPARE_LE(music.cue(4), music.cueLimit());
    QCOMPARE(music.player->error(), 0);
    // Heard: a stream of the game's plays into the server's sink.
    QTRY_VERIFY_WITH_TIMEOUT(pulse.playing() >= 1, 3000);
    QCOMPARE(music.boxes, QStringList());
    QCOMPARE_LE(music.close(), music.cueLimit());
}

void TestSoundServer::serverDies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("server");
    for (const char* kind : {"renderings", "synthesizer"})
        for (const char* server : {"pulseaudio", "pipewire"})
            QTest::addRow("%s, %s", kind, server) << kind << server;
}

void TestSoundServer::serverDies()
{
    QFETCH(QString, kind);
    QFETCH(QString, server);
    REQUIRE_PATH(kind);
    REQUIRE_SERVER(server);
    const QString folder = dir.filePath("dies-" + kind + server);
    QVERIFY(QDir().mkpath(folder));
    PrivateServer pulse(server, folder);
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
