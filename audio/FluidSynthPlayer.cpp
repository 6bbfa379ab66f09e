// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "audio/FluidSynthPlayer.h"

#include "audio/MidiPresets.h"
#include "audio/SoundFontKeys.h"
#include "platform/Process.h"
#include "storage/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QtEndian>
#include <QThread>
#include <QTimer>

#include <fluidsynth.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

Q_LOGGING_CATEGORY(lcMusic, "glimmet.music", QtWarningMsg)

namespace {

// FluidSynth writes its complaints to stderr (a missing sound card gives a handful of lines);
// they go to a logging category instead, silent unless asked for.
void quietFluidSynthLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const auto log = [](int level, const char* message, void*) {
            if (level <= FLUID_WARN)
                qCInfo(lcMusic, "fluidsynth: %s", message);
            else
                qCDebug(lcMusic, "fluidsynth: %s", message);
        };
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, log, nullptr);
    });
}

// The synthesizer settings shared by live play and offline rendering, so that a rendering
// sounds like the game.
void applySynthSettings(fluid_settings_t* settings)
{
    // The tunes are short and few: load a preset's samples when a tune first asks for it,
    // rather than the whole SoundFont.
    if (fluid_settings_get_type(settings, "synth.dynamic-sample-loading") == FLUID_INT_TYPE)
        fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    // A jingle sounds a dozen or two voices at most; the default 256 cost memory for nothing.
    fluid_settings_setint(settings, "synth.polyphony", 64);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_settings_setnum(settings, "synth.sample-rate", 44100.0);
    // The chorus and reverb the tunes were balanced with, FluidSynth's defaults up to 2.3. They
    // are set, not left to FluidSynth, whose defaults change between releases: 2.4 made both far
    // subtler (chorus level 0.6 instead of 2, a larger and damped room), and an instrument that
    // sends all of its sound to the chorus, like the strings of "Game over", came out some 10 dB
    // quieter there, the whole tune 2.5 LU below the others.
    static constexpr struct {
        const char* name;
        double value;
    } effects[] = {
        {"synth.chorus.nr", 3},      {"synth.chorus.level", 2.0},     {"synth.chorus.speed", 0.3},
        {"synth.chorus.depth", 8.0}, {"synth.reverb.room-size", 0.2}, {"synth.reverb.damp", 0.0},
        {"synth.reverb.width", 0.5}, {"synth.reverb.level", 0.9},
    };
    for (const auto& [name, value] : effects) {
        if (fluid_settings_get_type(settings, name) == FLUID_INT_TYPE)
            fluid_settings_setint(settings, name, int(value));
        else
            fluid_settings_setnum(settings, name, value);
    }
}

void applyNamedSettings(fluid_settings_t* settings, const QMap<QString, QString>& named)
{
    for (auto it = named.begin(); it != named.end(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const QByteArray value = it.value().toUtf8();
        switch (fluid_settings_get_type(settings, name.constData())) {
        case FLUID_INT_TYPE:
            fluid_settings_setint(settings, name.constData(), value.toInt());
            break;
        case FLUID_NUM_TYPE:
            fluid_settings_setnum(settings, name.constData(), value.toDouble());
            break;
        case FLUID_STR_TYPE:
            fluid_settings_setstr(settings, name.constData(), value.constData());
            break;
        default: qCWarning(lcMusic) << "unknown FluidSynth setting" << it.key();
        }
    }
}

// No tune of the game, nor any piece a player would put in its place, comes near this: a file
// of more is a damaged tune, not read at all.
constexpr qint64 LargestTune = qint64(4) << 20;

// How long the user-interface thread waits for an audio driver to be made or deleted (see
// DriverJob). A driver to a sound server that answers is made in some tens of milliseconds.
constexpr int DriverWaitMs = 500;

// FluidSynth opens its SoundFonts with fopen, which waits for a writer when the name is a FIFO;
// through these the SoundFont is opened as every file of the game is, regular files only and
// never waiting. It reads the file again later for the samples of each preset it loads.
void* openSoundFont(const char* path)
{
    const int fd = RegularFile::openDescriptor(path, RegularFile::Access::Read);
    if (fd < 0)
        return nullptr;
    FILE* file = ::fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}

int readSoundFont(void* buffer, fluid_long_long_t count, void* file)
{
    return count >= 0 && std::fread(buffer, size_t(count), 1, static_cast<FILE*>(file)) == 1
               ? FLUID_OK
               : FLUID_FAILED;
}

int seekSoundFont(void* file, fluid_long_long_t offset, int origin)
{
    return ::fseeko(static_cast<FILE*>(file), off_t(offset), origin) == 0 ? FLUID_OK : FLUID_FAILED;
}

fluid_long_long_t tellSoundFont(void* file)
{
    return ::ftello(static_cast<FILE*>(file));
}

int closeSoundFont(void* file)
{
    return std::fclose(static_cast<FILE*>(file)) == 0 ? FLUID_OK : FLUID_FAILED;
}

// A SoundFont by its first bytes: a RIFF file of the kind "sfbk". Only those go to the loaders;
// others make them complain on stderr.
bool isSoundFont(const QString& path)
{
    const int fd =
        RegularFile::openDescriptor(QFile::encodeName(path).constData(), RegularFile::Access::Read);
    if (fd < 0)
        return false;
    char header[12];
    const bool riff = ::pread(fd, header, sizeof header, 0) == sizeof header &&
                      std::memcmp(header, "RIFF", 4) == 0 &&
                      std::memcmp(header + 8, "sfbk", 4) == 0;
    ::close(fd);
    return riff;
}

// A standard MIDI file: the header chunk, then as many chunks as the header promises, all
// within the file. FluidSynth reads the events later on its own thread; this catches the files
// that are plainly something else while the error can still be told.
bool looksLikeMidiFile(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 14 || !bytes.startsWith("MThd"))
        return false;
    const quint32 headerLength = qFromBigEndian<quint32>(data + 4);
    const int trackCount = qFromBigEndian<quint16>(data + 10);
    if (headerLength < 6 || trackCount == 0)
        return false;
    qsizetype at = 8 + qsizetype(headerLength);
    int tracks = 0;
    while (tracks < trackCount) {
        if (at + 8 > size)
            return false;
        const quint32 length = qFromBigEndian<quint32>(data + at + 4);
        if (bytes.mid(at, 4) == "MTrk")
            ++tracks;
        at += 8 + qsizetype(length);
        if (at > size)
            return false;
    }
    return true;
}

}  // namespace

// The synthesizer and its settings. An audio driver renders from them on a thread of its own, and
// so does a driver still being made or deleted by a DriverJob: they go when the last of these
// lets them go.
struct FluidSynthPlayer::Core {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;

    ~Core()
    {
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
};

// An audio driver made or deleted on a thread of its own. A driver to a sound server that has
// stopped answering holds its maker in the server's client library for half a minute, libpulse's
// own time-out (pa_simple_new), and its deleter for good (it joins the driver's audio thread, held
// in a write the server never takes):
// the user-interface thread waits DriverWaitMs at most, then gives the job up. A driver made after
// that is deleted by the job itself, nothing having played through it; a thread the server holds
// for good is left to end with the process. The job keeps the synthesizer while it runs.
struct FluidSynthPlayer::DriverJob {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;                       // the thread has done its work (or its try)
    bool givenUp = false;                    // nobody waits for it any more
    fluid_audio_driver_t* driver = nullptr;  // the driver made
    QByteArray driverName;                   // and the name it was made by

    // Makes a driver by the first of the names that starts one (an empty name is FluidSynth's
    // default). Null when no thread could be started.
    static std::shared_ptr<DriverJob> make(const std::shared_ptr<Core>& core,
                                           const QList<QByteArray>& names)
    {
        auto job = std::make_shared<DriverJob>();
        const bool started = run([job, core, names] {
            fluid_audio_driver_t* made = nullptr;
            QByteArray madeName;
            QList<QByteArray> tried;
            for (const QByteArray& name : names) {
                if (job->isGivenUp())
                    break;
                if (!name.isEmpty())
                    fluid_settings_setstr(core->settings, "audio.driver", name.constData());
                char* chosen = nullptr;
                fluid_settings_dupstr(core->settings, "audio.driver", &chosen);
                const QByteArray driverName(chosen ? chosen : "");
                fluid_free(chosen);
                if (tried.contains(driverName))
                    continue;
                tried << driverName;
                made = new_fluid_audio_driver(core->settings, core->synth);
                if (made) {
                    madeName = driverName;
                    break;
                }
            }
            std::unique_lock lock(job->mutex);
            job->done = true;
            if (job->givenUp) {
                // Too late: the cue it was made for has gone by in silence.
                lock.unlock();
                if (made)
                    delete_fluid_audio_driver(made);
                return;
            }
            job->driver = made;
            job->driverName = madeName;
            job->finished.notify_all();
        });
        return started ? job : nullptr;
    }

    // Deletes the driver, waiting for it DriverWaitMs at most.
    static void remove(std::shared_ptr<Core> core, fluid_audio_driver_t* driver)
    {
        auto job = std::make_shared<DriverJob>();
        const bool started = run([job, core = std::move(core), driver] {
            delete_fluid_audio_driver(driver);
            std::lock_guard lock(job->mutex);
            job->done = true;
            job->finished.notify_all();
        });
        // Without a thread the driver is left as it is, rather than risk the wait.
        if (started)
            job->wait();
    }

    // Waits for the job DriverWaitMs at most; gives it up when it is not done by then.
    bool wait()
    {
        std::unique_lock lock(mutex);
        if (finished.wait_for(lock, std::chrono::milliseconds(DriverWaitMs),
                              [this] { return done; }))
            return true;
        givenUp = true;
        return false;
    }

    bool isDone()
    {
        std::lock_guard lock(mutex);
        return done;
    }

private:
    bool isGivenUp()
    {
        std::lock_guard lock(mutex);
        return givenUp;
    }

    template <typename Work>
    static bool run(Work work)
    {
        try {
            std::thread(std::move(work)).detach();
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }
};

struct FluidSynthPlayer::Engine {
    std::shared_ptr<Core> core = std::make_shared<Core>();
    // The core's, for short.
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    QByteArray driverName;   // the audio driver that started, made again by that name
    QStringList soundFonts;  // loaded, in the order they were loaded
    int nextPlace = 0;       // the SoundFont place to try after those already tried
    // The SoundFont of the first place (the game's own, cut to the notes of its tunes) and the
    // keys each of its presets has samples for; FluidSynth's identifier, -1 when not loaded.
    int firstPlaceFont = -1;
    std::map<MidiPreset, MidiKeys> firstPlaceKeys;

    ~Engine()
    {
        // The driver first: once it is gone nothing renders from the synthesizer. One the
        // sound server holds keeps the synthesizer until it ends, if ever.
        if (driver)
            DriverJob::remove(core, driver);
    }
};

// One start of the piece: a FluidSynth player on its own timer thread. The timer thread writes
// the tick fields; the user-interface thread reads them.
struct FluidSynthPlayer::Playing {
    // Set once made; the timer thread exists before the pointer does, hence atomic.
    std::atomic<fluid_player_t*> player{nullptr};
    fluid_synth_t* synth = nullptr;
    FluidSynthPlayer* owner = nullptr;
    quint64 id = 0;
    std::atomic<int> tick{0};
    std::atomic<int> total{-1};
    std::atomic<bool> ended{false};
    std::atomic<bool> muted{false};
    QElapsedTimer stoppedFor;

    // Stops the timer thread and waits for it, so no callback outlives the player.
    ~Playing()
    {
        if (player)
            delete_fluid_player(player);
    }

    // From now on the player sends nothing. A stopped FluidSynth player turns off the sound of
    // every channel it played on when its thread next wakes; muted, the notes that still ring
    // after the piece's end go on ringing, and a close cuts them off itself.
    void stop()
    {
        muted.store(true);
        if (player)
            fluid_player_stop(player);
        stoppedFor.start();
    }

    // On the player's timer thread: every MIDI event of the piece.
    static int onEvent(void* data, fluid_midi_event_t* event)
    {
        auto* self = static_cast<Playing*>(data);
        return self->muted.load() ? FLUID_OK : fluid_synth_handle_midi_event(self->synth, event);
    }

    // On the player's timer thread, after the events of each new tick have been sent.
    static int onTick(void* data, int tick)
    {
        auto* self = static_cast<Playing*>(data);
        self->tick.store(tick);
        int total = self->total.load();
        if (total < 0) {
            // The tracks are loaded by now, and only this thread touches them.
            total = fluid_player_get_total_ticks(self->player);
            self->total.store(total);
        }
        // FluidSynth's own status stays "playing" for seconds of release and reverb after the
        // last event; the piece is over when its last tick has come.
        if (tick >= total && !self->ended.exchange(true)) {
            QMetaObject::invokeMethod(
                &self->owner->m_reports,
                [owner = self->owner, id = self->id] { owner->pieceEnded(id); },
                Qt::QueuedConnection);
        }
        return FLUID_OK;
    }
};

FluidSynthPlayer::FluidSynthPlayer() : FluidSynthPlayer(Options()) {}

FluidSynthPlayer::FluidSynthPlayer(Options options) : m_options(std::move(options))
{
    m_idle.setSingleShot(true);
    QObject::connect(&m_idle, &QTimer::timeout, &m_reports, [this] { releaseDriverWhenIdle(); });
}

FluidSynthPlayer::~FluidSynthPlayer()
{
    close();
    // The last players stopped may still be within their timer thread's wake-up.
    qint64 youngest = RetireDelayMs;
    for (const auto& playing : m_retired)
        youngest = std::min(youngest, playing->stoppedFor.elapsed());
    if (youngest < RetireDelayMs)
        QThread::msleep(std::uint32_t(RetireDelayMs - youngest));
    m_retired.clear();
}

QString FluidSynthPlayer::fileName() const
{
    return m_fileName;
}

void FluidSynthPlayer::setFileName(const QString& name)
{
    m_fileName = name;
}

void FluidSynthPlayer::fail(int code)
{
    m_error = code;
    m_errorFile = m_fileName;
    throw MidiPlayerError(errorText().toStdString());
}

void FluidSynthPlayer::open()
{
    close();
    try {
        // Only a regular file of a tune's size: a FIFO would hold the game, a link to an endless
        // device would be read until the memory ran out.
        RegularFile::Contents file;
        if (!m_fileName.isEmpty())
            file = RegularFile::read(m_fileName, LargestTune);
        if (file.outcome == RegularFile::Contents::TooLarge)
            fail(NotMidiFile);
        if (file.outcome != RegularFile::Contents::Read)
            fail(CannotOpenFile);
        if (!looksLikeMidiFile(file.bytes))
            fail(NotMidiFile);
        if (!startEngine())
            fail(NoOutputDevice);
        loadPresetsFor(file.bytes);
        m_midi = std::move(file.bytes);
    } catch (const std::bad_alloc&) {
        fail(OutOfMemory);
    }
    m_open = true;
    m_error = NoError;
}

void FluidSynthPlayer::close()
{
    if (!m_open)
        return;
    const bool interrupted = m_playing && !m_playing->ended.load();
    retire(std::move(m_playing));
    m_ended = {};
    // The reset gives the next piece channels with no programs or controllers left over, but
    // only lets the notes go into their release; turning all sounds off after it (not before:
    // the reset would bring back the released notes) cuts them off.
    fluid_synth_system_reset(m_engine->synth);
    fluid_synth_all_sounds_off(m_engine->synth, -1);
    m_open = false;
    m_midi.clear();
    m_error = NoError;
    m_idle.start(m_options.driverIdleMs);
    if (interrupted)
        postReport();
}

void FluidSynthPlayer::play()
{
    if (!m_open)
        throw MidiPlayerError("No device is open");
    try {
        start();
    } catch (const std::bad_alloc&) {
        fail(OutOfMemory);
    }
}

void FluidSynthPlayer::start()
{
    if (m_playing && m_playing->player && !m_playing->ended.load() &&
        fluid_player_get_status(m_playing->player) == FLUID_PLAYER_PLAYING) {
        // Still playing: it plays on from where it is.
        m_error = NoError;
        return;
    }
    // Not started yet, or played to its end: from the beginning, on a fresh FluidSynth player
    // (the timer thread of one that has finished its piece is gone, so it cannot start again).
    retire(std::move(m_playing));
    m_ended = {};
    m_idle.stop();
    // Without an audio driver the piece is played all the same, to nobody: it keeps its time
    // and its end, and the cues their rules. That is so while the output does not answer (the
    // next piece tries again), and when it has gone: told once, then silent without a word
    // until a driver starts again.
    bool lost = false;
    switch (startDriver()) {
    case DriverStart::Started: m_lossTold = false; break;
    case DriverStart::Silent: break;
    case DriverStart::Failed:
        lost = !m_lossTold;
        m_lossTold = true;
        break;
    }
    auto playing = std::make_unique<Playing>();
    playing->owner = this;
    playing->id = ++m_plays;
    playing->synth = m_engine->synth;
    fluid_player_t* player = new_fluid_player(m_engine->synth);
    playing->player.store(player);
    bool started = player != nullptr;
    if (started) {
        fluid_player_set_playback_callback(player, &Playing::onEvent, playing.get());
        fluid_player_set_tick_callback(player, &Playing::onTick, playing.get());
        started = fluid_player_add_mem(player, m_midi.constData(), m_midi.size()) == FLUID_OK &&
                  fluid_player_play(player) == FLUID_OK;
    }
    if (!started) {
        m_error = DeviceFailed;
        m_errorFile = m_fileName;
        postReport();
        return;
    }
    m_playing = std::move(playing);
    m_error = NoError;
    if (lost) {
        m_error = OutputLost;
        m_errorFile = m_fileName;
        postReport();
    }
}

int FluidSynthPlayer::error() const
{
    return m_error;
}

QString FluidSynthPlayer::errorText() const
{
    const QString file = QDir::toNativeSeparators(m_errorFile);
    switch (m_error) {
    case NoError: return QCoreApplication::translate("Music", "Příkaz byl úspěšně dokončen.");
    case NotOpen: return QCoreApplication::translate("Music", "Hudební zařízení není otevřené.");
    case CannotOpenFile:
        return QCoreApplication::translate("Music", "Soubor %1 nelze otevřít").arg(file);
    case NotMidiFile:
        return QCoreApplication::translate("Music",
                                           "Soubor %1 není soubor MIDI, nebo je poškozený.")
            .arg(file);
    case DeviceFailed:
        return QCoreApplication::translate("Music", "Syntezátor nemohl přehrát %1.").arg(file);
    case OutOfMemory:
        return QCoreApplication::translate("Music", "Na přehrání %1 není dost paměti.").arg(file);
    case OutputLost:
        return QCoreApplication::translate("Music",
                                           "Zvukový výstup přestal fungovat a %1 nelze "
                                           "přehrát. Hudba začne znovu hrát, až bude "
                                           "výstup zase k dispozici.")
            .arg(file);
    case NoOutputDevice:
        return QCoreApplication::translate("Music",
                                           "Chybí výstup MIDI: nenašla se sada zvuků "
                                           "(SoundFont) nebo zvukový výstup.");
    default: return QCoreApplication::translate("Music", "Neznámý kód chyby");
    }
}

bool FluidSynthPlayer::isOpen() const
{
    return m_open;
}

int FluidSynthPlayer::position() const
{
    return m_playing ? m_playing->tick.load() : m_ended.position;
}

int FluidSynthPlayer::length() const
{
    return m_playing ? std::max(m_playing->total.load(), 0) : m_ended.length;
}

bool FluidSynthPlayer::playedToEnd() const
{
    return m_playing ? m_playing->ended.load() : m_ended.reached;
}

int FluidSynthPlayer::activeVoices() const
{
    return m_engine ? fluid_synth_get_active_voice_count(m_engine->synth) : 0;
}

bool FluidSynthPlayer::rendering() const
{
    return m_engine && m_engine->driver;
}

QString FluidSynthPlayer::soundFont() const
{
    return m_engine && !m_engine->soundFonts.isEmpty() ? m_engine->soundFonts.first() : QString();
}

QStringList FluidSynthPlayer::soundFonts() const
{
    return m_engine ? m_engine->soundFonts : QStringList();
}

bool FluidSynthPlayer::startEngine()
{
    if (m_engine)
        return true;
    // One try per run: a machine without a SoundFont or sound output does not get one later.
    if (m_engineTried)
        return false;
    m_engineTried = true;
    quietFluidSynthLog();

    auto engine = std::make_unique<Engine>();
    engine->core->settings = engine->settings = new_fluid_settings();
    if (!engine->settings)
        return false;
    applySynthSettings(engine->settings);
    // The player keeps time on its own timer thread, which can be stopped and joined at any
    // moment; a player timed by the audio samples may not be deleted while the driver renders.
    fluid_settings_setstr(engine->settings, "player.timing-source", "system");
    // The default period of 64 frames wakes the audio thread some 690 times a second; 512
    // frames (12 ms, four periods of buffer for ALSA) cost a fraction of that, and a jingle
    // starting 12 ms later is not heard as late.
    fluid_settings_setint(engine->settings, "audio.period-size", 512);
    fluid_settings_setint(engine->settings, "audio.periods", 4);
    applyNamedSettings(engine->settings, m_options.settings);
    engine->core->synth = engine->synth = new_fluid_synth(engine->settings);
    if (!engine->synth)
        return false;
    // Tried before FluidSynth's own loader, which is left only what this one would not open.
    fluid_sfloader_t* loader = new_fluid_defsfloader(engine->settings);
    if (loader) {
        fluid_sfloader_set_callbacks(loader, openSoundFont, readSoundFont, seekSoundFont,
                                     tellSoundFont, closeSoundFont);
        fluid_synth_add_sfloader(engine->synth, loader);
    }

    // The audio output first: without one the SoundFont need not be loaded at all. An output
    // that does not answer in time (a sound server that has stopped) is not "none": the
    // synthesizer is made all the same, silent until a later piece finds the output answering.
    QList<QByteArray> names;
    for (const QString& name : m_options.audioDrivers)
        names << name.toUtf8();
    const std::shared_ptr<DriverJob> job = DriverJob::make(engine->core, names);
    if (!job)
        return false;
    if (job->wait()) {
        if (!job->driver)
            return false;
        engine->driver = job->driver;
        engine->driverName = job->driverName;
    } else {
        m_driverJob = job;
    }

    if (!loadNextSoundFont(*engine))
        return false;
    qCDebug(lcMusic) << "audio through" << engine->driverName << "with" << engine->soundFonts;
    m_engine = std::move(engine);
    return true;
}

bool FluidSynthPlayer::loadNextSoundFont(Engine& engine)
{
    const QStringList& places = m_options.soundFontPlaces;
    while (engine.nextPlace < places.size()) {
        const int place = engine.nextPlace++;
        const QString path = findSoundFont({places[place]});
        if (path.isEmpty() || engine.soundFonts.contains(path))
            continue;
        const QByteArray encoded = QFile::encodeName(path);
        const int font = isSoundFont(path)
                             ? fluid_synth_sfload(engine.synth, encoded.constData(), 1)
                             : FLUID_FAILED;
        if (font != FLUID_FAILED) {
            engine.soundFonts << path;
            if (place == 0) {
                engine.firstPlaceFont = font;
                engine.firstPlaceKeys = soundFontKeys(encoded.toStdString());
            }
            // Reading a SoundFont leaves its file buffers freed on the heap: give them back.
            Process::returnFreedMemory();
            return true;
        }
    }
    return false;
}

void FluidSynthPlayer::loadPresetsFor(const QByteArray& midi)
{
    // The game's own SoundFont has only the presets of the game's tunes, and of those only the
    // samples of the keys they play; a tune that plays others (a player's own piece put in
    // place of one) gets the next SoundFont that loads, a General MIDI one, on top. A SoundFont
    // of any other place is taken to have every key of the presets it has.
    const std::map<MidiPreset, MidiKeys> played = notesPlayed(
        reinterpret_cast<const unsigned char*>(midi.constData()), std::size_t(midi.size()));
    auto covered = [this](const MidiPreset& preset, const MidiKeys& keys) {
        for (int i = 0; i < fluid_synth_sfcount(m_engine->synth); ++i) {
            fluid_sfont_t* font = fluid_synth_get_sfont(m_engine->synth, i);
            if (!font || !fluid_sfont_get_preset(font, preset.first, preset.second))
                continue;
            if (fluid_sfont_get_id(font) != m_engine->firstPlaceFont)
                return true;
            const auto known = m_engine->firstPlaceKeys.find(preset);
            if (known != m_engine->firstPlaceKeys.end() && (keys & ~known->second).none())
                return true;
        }
        return false;
    };
    for (const auto& [preset, keys] : played) {
        if (covered(preset, keys))
            continue;
        qCDebug(lcMusic) << "no samples for bank" << preset.first << "program" << preset.second
                         << "at every key it plays";
        if (!loadNextSoundFont(*m_engine))
            return;  // nothing more to try: FluidSynth plays what it can
    }
}

FluidSynthPlayer::DriverStart FluidSynthPlayer::startDriver()
{
    if (m_engine->driver)
        return DriverStart::Started;
    if (m_driverJob) {
        // An earlier try still waits for the output: not a second one beside it.
        if (!m_driverJob->isDone())
            return DriverStart::Silent;
        m_driverJob.reset();
    }
    // Whatever a silent piece left in the synthesizer would sound at once in a new driver.
    fluid_synth_all_sounds_off(m_engine->synth, -1);
    // By the name that started before; when none has yet, by each name in turn.
    QList<QByteArray> names;
    if (!m_engine->driverName.isEmpty()) {
        names << m_engine->driverName;
    } else {
        for (const QString& name : m_options.audioDrivers)
            names << name.toUtf8();
    }
    std::shared_ptr<DriverJob> job = DriverJob::make(m_engine->core, names);
    if (!job)
        return DriverStart::Failed;
    if (!job->wait()) {
        m_driverJob = std::move(job);
        return DriverStart::Silent;
    }
    if (!job->driver)
        return DriverStart::Failed;
    m_engine->driver = job->driver;
    m_engine->driverName = job->driverName;
    return DriverStart::Started;
}

void FluidSynthPlayer::releaseDriverWhenIdle()
{
    if (!m_engine || !m_engine->driver || (m_playing && !m_playing->ended.load()))
        return;
    // Seconds after the piece's end what still rings is far below hearing (a release tail, the
    // reverb), though the synthesizer counts its voices for a while yet: cut it off.
    fluid_synth_all_sounds_off(m_engine->synth, -1);
    DriverJob::remove(m_engine->core, m_engine->driver);
    m_engine->driver = nullptr;
}

void FluidSynthPlayer::retire(std::unique_ptr<Playing> playing)
{
    if (!playing)
        return;
    playing->stop();
    // FluidSynth frees a player's tracks before it stops the player's timer thread, which may be
    // sending events from them at that moment. Once the thread has woken after the stop it no
    // longer touches them; it wakes every few milliseconds, so the player is deleted a little
    // later. Each retirement deletes the oldest one left.
    m_retired.push_back(std::move(playing));
    QTimer::singleShot(RetireDelayMs, &m_reports, [this] { m_retired.pop_front(); });
}

void FluidSynthPlayer::postReport()
{
    // Like the end of a piece, reported from FluidSynth's thread, the report arrives later, on
    // the thread m_reports lives on, and is dropped if the player is gone by then.
    QMetaObject::invokeMethod(
        &m_reports, [this] { queryMode(); }, Qt::QueuedConnection);
}

void FluidSynthPlayer::pieceEnded(quint64 id)
{
    // The piece may have been closed or started again since.
    if (m_playing && m_playing->id == id) {
        m_ended = {m_playing->tick.load(), std::max(m_playing->total.load(), 0), true};
        // Without this FluidSynth's player would go on waking every few milliseconds while
        // the last notes ring and for a grace time after, some ten seconds for a short jingle.
        retire(std::move(m_playing));
        m_idle.start(m_options.driverIdleMs);
    }
    queryMode();
}

void FluidSynthPlayer::queryMode()
{
    m_error = m_open ? NoError : NotOpen;
}

QStringList FluidSynthPlayer::defaultSoundFontPlaces()
{
    const QString shared = QStringLiteral("/usr/share/sounds/sf2");
    QStringList places = {shared + QStringLiteral("/default-GM.sf2"), shared};
    if (QCoreApplication::instance()) {
        const QString own = Process::dataFolder();
        places.prepend(own + QStringLiteral("/Glimmet.sf2"));
        places << own;
    }
    return places;
}

QString FluidSynthPlayer::findSoundFont(const QStringList& places)
{
    for (const QString& place : places) {
        const QFileInfo info(place);
        if (info.isFile() && info.isReadable())
            return info.absoluteFilePath();
        if (info.isDir()) {
            const QFileInfoList found =
                QDir(place).entryInfoList({QStringLiteral("*.sf2"), QStringLiteral("*.SF2")},
                                          QDir::Files | QDir::Readable, QDir::Name);
            if (!found.isEmpty())
                return found.first().absoluteFilePath();
        }
    }
    return {};
}

FluidSynthPlayer::Rendering FluidSynthPlayer::render(const QString& midiFile,
                                                     const QString& soundFont, double tailSeconds,
                                                     double maxSeconds)
{
    Rendering out;
    quietFluidSynthLog();
    if (!QFileInfo(midiFile).isReadable()) {
        out.error = QStringLiteral("Cannot open file %1").arg(midiFile);
        return out;
    }
    fluid_settings_t* settings = new_fluid_settings();
    applySynthSettings(settings);
    // Time follows the samples written, so the piece renders as fast as the machine goes.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    double sampleRate = out.sampleRate;
    fluid_settings_getnum(settings, "synth.sample-rate", &sampleRate);
    out.sampleRate = int(sampleRate);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_player_t* player = nullptr;
    if (!synth ||
        fluid_synth_sfload(synth, QFile::encodeName(soundFont).constData(), 1) == FLUID_FAILED) {
        out.error = QStringLiteral("Cannot load the SoundFont %1").arg(soundFont);
    } else {
        player = new_fluid_player(synth);
        fluid_player_add(player, QFile::encodeName(midiFile).constData());
        fluid_player_play(player);
        constexpr int block = 512;
        const qint64 maxFrames = qint64(maxSeconds * out.sampleRate);
        const qint64 tailFrames = qint64(tailSeconds * out.sampleRate);
        qint64 frames = 0;
        out.musicFrames = -1;
        while (true) {
            out.left.resize(frames + block);
            out.right.resize(frames + block);
            fluid_synth_write_float(synth, block, out.left.data() + frames, 0, 1,
                                    out.right.data() + frames, 0, 1);
            frames += block;
            const int total = fluid_player_get_total_ticks(player);
            const bool done = fluid_player_get_status(player) == FLUID_PLAYER_DONE;
            if (out.musicFrames < 0 &&
                ((total > 0 && fluid_player_get_current_tick(player) >= total) || done)) {
                out.musicFrames = frames;
                out.totalTicks = total;
            }
            if (done && total == 0) {
                out.error = QStringLiteral("%1 is not a playable MIDI file").arg(midiFile);
                break;
            }
            if (done || (out.musicFrames >= 0 && frames >= out.musicFrames + tailFrames))
                break;
            if (frames >= maxFrames) {
                out.error =
                    QStringLiteral("%1 did not end within %2 s").arg(midiFile).arg(maxSeconds);
                break;
            }
        }
    }
    // Nothing renders any more: the player may go.
    if (player)
        delete_fluid_player(player);
    if (synth)
        delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return out;
}
