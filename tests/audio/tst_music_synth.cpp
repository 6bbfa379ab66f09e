// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The music device on the real synthesizer. The game's six tunes are rendered offline and must
// sound (not silent, not clipping, no stuck notes) and last about as long as the events they
// accompany. Files that cannot be played must record an error with the file in its text; a
// machine without a SoundFont or audio output must give the code that keeps the cues silent
// without a box. One test plays through FluidSynth's file driver in real time, which is how the
// delay to the first note and the memory of a loaded SoundFont are measured. The six tunes play
// at one loudness, measured as BS.1770 measures it, so that a cleared run (tunes 1 and 2, the
// ones heard most) is not a few decibels quieter than a game's start or end.

#include "audio/FluidSynthPlayer.h"
#include "audio/LazyMidiPlayer.h"
#include "audio/MidiPresets.h"
#include "audio/MusicCues.h"
#include "audio/RenderedTune.h"
#include "audio/SoundFontKeys.h"
#include "core/Settings.h"
#include "tests/support/Loudness.h"

#include <QScopeGuard>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>
#include <cmath>

namespace {

QString tunePath(int n)
{
    return QStringLiteral(GLIMMET_RUN_DIR "/%1.mid").arg(n);
}

QString installedSoundFont()
{
    return FluidSynthPlayer::findSoundFont(FluidSynthPlayer::defaultSoundFontPlaces());
}

#define REQUIRE_SOUNDFONT()             \
    if (installedSoundFont().isEmpty()) \
        QSKIP("No General MIDI SoundFont in /usr/share/sounds/sf2 (install timgm6mb-soundfont)");

double rms(const float* samples, qint64 count)
{
    double sum = 0;
    for (qint64 i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count > 0 ? std::sqrt(sum / double(count)) : 0.0;
}

qint64 processStatus(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Runs the event loop until done() holds or the time is up; returns the milliseconds it took,
// or -1 on time-out.
template <typename Done>
qint64 waitUntil(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    if (!done()) {
        QEventLoop loop;
        QTimer check;
        check.setTimerType(Qt::PreciseTimer);
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done() || clock.elapsed() > timeoutMs)
                loop.quit();
        });
        check.start(1);
        loop.exec();
    }
    return done() ? clock.elapsed() : -1;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A Standard MIDI File of the given tracks, each a run of events in hexadecimal.
QByteArray midiFile(const QList<QByteArray>& tracks)
{
    QByteArray out = QByteArray::fromHex("4d546864 00000006 0001") + char(0) + char(tracks.size()) +
                     QByteArray::fromHex("01e0");
    for (const QByteArray& events : tracks) {
        const QByteArray body = QByteArray::fromHex(events);
        out += "MTrk";
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char(body.size() >> shift);
        out += body;
    }
    return out;
}

// Preset data ("pdta" contents) of one preset, bank 0 program 7, with the given preset zones
// and one instrument of the given zones. A zone is "lo-hi" (a key range and the instrument or a
// sample), "lo-hi global" (a key range, nothing pointed at) or "*" (no key range, pointing on).
QByteArray presetData(const QStringList& presetZones, const QStringList& instrumentZones)
{
    auto le16 = [](int v) { return QByteArray(1, char(v & 0xff)) + char(v >> 8 & 0xff); };
    auto name20 = [](const char* n) {
        QByteArray b(n);
        b.resize(20, '\0');
        return b;
    };
    auto table = [](const char* id, const QByteArray& records) {
        QByteArray c(id);
        for (int shift = 0; shift < 32; shift += 8)
            c += char(records.size() >> shift & 0xff);
        return c + records;
    };
    // Bags and generators of zones; `target` is the generator the zones point on with.
    auto zones = [&](const QStringList& list, int target, QByteArray& bags, QByteArray& gens) {
        int count = 0;
        for (const QString& zone : list) {
            bags += le16(count) + le16(0);
            const QStringList parts = zone.split(' ');
            if (parts[0] != "*") {
                const QStringList range = parts[0].split('-');
                gens += le16(43) + char(range[0].toInt()) + char(range[1].toInt());
                ++count;
            }
            if (parts.size() == 1) {
                gens += le16(target) + le16(0);
                ++count;
            }
        }
        bags += le16(count) + le16(0);
        gens += le16(0) + le16(0);
    };
    QByteArray pbag, pgen, ibag, igen;
    zones(presetZones, 41, pbag, pgen);
    zones(instrumentZones, 53, ibag, igen);
    const QByteArray phdr = name20("Preset") + le16(7) + le16(0) + le16(0) + QByteArray(12, '\0') +
                            name20("EOP") + le16(0) + le16(0) + le16(int(presetZones.size())) +
                            QByteArray(12, '\0');
    const QByteArray inst =
        name20("Instrument") + le16(0) + name20("EOI") + le16(int(instrumentZones.size()));
    return table("phdr", phdr) + table("pbag", pbag) + table("pgen", pgen) + table("inst", inst) +
           table("ibag", ibag) + table("igen", igen);
}

QString keyList(const MidiKeys& keys)
{
    QStringList runs;
    for (int key = 0; key < 128; ++key) {
        if (!keys.test(std::size_t(key)))
            continue;
        int last = key;
        while (last + 1 < 128 && keys.test(std::size_t(last + 1)))
            ++last;
        runs << (last == key ? QString::number(key) : QStringLiteral("%1-%2").arg(key).arg(last));
        key = last;
    }
    return runs.join(' ');
}

QString gameSoundFont()
{
    return QStringLiteral(GLIMMET_RUN_DIR "/Glimmet.sf2");
}

// A tone of the meter's tests: a sine with a 10 ms fade at each end, so that it has no jump for
// the true peak to overshoot at.
struct Tone {
    double hertz;
    double dBFS;  // of the sine's peak
    double seconds;
    double phaseDegrees = 0;
};

std::vector<float> toneSamples(const QList<Tone>& tones, int sampleRate)
{
    std::vector<float> out;
    for (const Tone& tone : tones) {
        const qint64 count = std::llround(tone.seconds * sampleRate);
        const qint64 fade = sampleRate / 100;
        const double amplitude = std::pow(10.0, tone.dBFS / 20);
        for (qint64 i = 0; i < count; ++i) {
            const qint64 edge = std::min(i, count - 1 - i);
            const double gain =
                edge < fade ? 0.5 - 0.5 * std::cos(M_PI * double(edge) / double(fade)) : 1.0;
            out.push_back(float(gain * amplitude *
                                std::sin(2 * M_PI * tone.hertz * double(i) / sampleRate +
                                         tone.phaseDegrees * M_PI / 180)));
        }
    }
    return out;
}

#define REQUIRE_GAME_SOUNDFONT()             \
    if (!QFileInfo::exists(gameSoundFont())) \
        QSKIP("The build found no General MIDI SoundFont to make the game's own from");

}  // namespace

Q_DECLARE_METATYPE(QList<Tone>)

class TestMusicSynth : public QObject {
    Q_OBJECT

private slots:
    void rendersEachTune_data();
    void rendersEachTune();
    void unplayableFiles_data();
    void unplayableFiles();
    void noOutputDevice_data();
    void noOutputDevice();
    void outOfMemoryShownOnce();
    void soundFontSearch_data();
    void soundFontSearch();
    void notesPlayed_data();
    void notesPlayed();
    void soundFontKeys_data();
    void soundFontKeys();
    void gameSoundFontHasTheKeysItsTunesPlay();
    void gameSoundFontSoundsTheSame_data();
    void gameSoundFontSoundsTheSame();
    void loudnessMeter_data();
    void loudnessMeter();
    void peakMeter_data();
    void peakMeter();
    void tunesPlayAtOneLoudness();
    void renderingsAreTheTunes();
    void foreignTuneGetsTheGeneralMidiSoundFont_data();
    void foreignTuneGetsTheGeneralMidiSoundFont();
    void playsLiveThroughAnAudioDriver();
    void audioDriverGoesWhenIdleAndComesBack();
    void synthesizerModuleLoadsAtTheFirstOpen();
    void reportAfterAFailedOpenFindsNoDevice();
};

void TestMusicSynth::rendersEachTune_data()
{
    QTest::addColumn<int>("tune");
    QTest::addColumn<double>("shortest");  // seconds to the last note's end
    QTest::addColumn<double>("longest");

    QTest::newRow("1 run of three") << 1 << 0.3 << 1.0;
    QTest::newRow("2 run of four or more") << 2 << 0.7 << 1.4;
    QTest::newRow("3 emptied well") << 3 << 1.5 << 2.5;
    QTest::newRow("4 game over") << 4 << 2.0 << 3.2;
    QTest::newRow("5 new record") << 5 << 2.5 << 3.5;
    QTest::newRow("6 new game") << 6 << 1.5 << 2.5;
}

void TestMusicSynth::rendersEachTune()
{
    QFETCH(int, tune);
    QFETCH(double, shortest);
    QFETCH(double, longest);
    REQUIRE_SOUNDFONT();

    const FluidSynthPlayer::Rendering out =
        FluidSynthPlayer::render(tunePath(tune), installedSoundFont(), 1.0);
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
    const int rate = out.sampleRate;
    const double seconds = double(out.musicFrames) / rate;
    qInfo("tune %d: %.2f s", tune, seconds);
    QVERIFY2(seconds >= shortest && seconds <= longest, qPrintable(QString::number(seconds)));

    const double music =
        (rms(out.left.data(), out.musicFrames) + rms(out.right.data(), out.musicFrames)) / 2;
    QVERIFY2(music > 0.01, qPrintable(QStringLiteral("RMS %1").arg(music)));

    float peak = 0;
    for (std::size_t i = 0; i < out.left.size(); ++i)
        peak = std::max({peak, std::fabs(out.left[i]), std::fabs(out.right[i])});
    QVERIFY2(peak < 1.0f, qPrintable(QStringLiteral("clips at %1").arg(peak)));

    // A cue sounds with its event, not after a pause.
    const qint64 opening = rate / 20;
    QVERIFY(rms(out.left.data(), opening) + rms(out.right.data(), opening) > 0.002);

    // A second after the last note only a faint tail is left: every note was let go.
    const qint64 last = rate / 10;
    const qint64 from = qint64(out.left.size()) - last;
    QVERIFY(from > out.musicFrames);
    const double tail =
        (rms(out.left.data() + from, last) + rms(out.right.data() + from, last)) / 2;
    QVERIFY2(tail < music / 20,
             qPrintable(QStringLiteral("tail %1 against %2").arg(tail).arg(music)));
}

void TestMusicSynth::unplayableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");  // written unless null
    QTest::addColumn<int>("code");

    const QByteArray header = QByteArray("MThd\0\0\0\6\0\1\0\2\1\xE0", 14);
    const QByteArray track = QByteArray("MTrk\0\0\0\4\0\xFF\x2F\0", 12);
    QTest::newRow("missing") << "3.mid" << QByteArray() << int(MidiPlayer::CannotOpenFile);
    QTest::newRow("a folder") << "folder" << QByteArray() << int(MidiPlayer::CannotOpenFile);
    QTest::newRow("empty") << "4.mid" << QByteArray("") << int(MidiPlayer::NotMidiFile);
    QTest::newRow("text") << "5.mid" << QByteArray("not a tune, just words\n")
                          << int(MidiPlayer::NotMidiFile);
    QTest::newRow("second track missing")
        << "6.mid" << header + track << int(MidiPlayer::NotMidiFile);
    QTest::newRow("track cut short")
        << "1.mid" << header + track + track.left(10) << int(MidiPlayer::NotMidiFile);
    // Opened the blocking way a FIFO would hold the game for good; a link to an endless device
    // would be read until the memory ran out; no tune comes near 4 MiB.
    QTest::newRow("a FIFO") << "fifo" << QByteArray() << int(MidiPlayer::CannotOpenFile);
    QTest::newRow("a link to /dev/zero")
        << "zero" << QByteArray() << int(MidiPlayer::CannotOpenFile);
    QTest::newRow("larger than any tune")
        << "huge" << header + track << int(MidiPlayer::NotMidiFile);
}

void TestMusicSynth::unplayableFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QByteArray encoded = QFile::encodeName(path);
    if (name == "folder") {
        QVERIFY(QDir(dir.path()).mkdir(name));
    } else if (name == "fifo") {
        QVERIFY(::mkfifo(encoded.constData(), 0644) == 0);
    } else if (name == "zero") {
        QVERIFY(::symlink("/dev/zero", encoded.constData()) == 0);
    } else if (name == "huge") {
        writeFile(path, bytes);
        QFile grow(path);
        QVERIFY(grow.open(QIODevice::ReadWrite) && grow.resize((qint64(4) << 20) + 1));
    } else if (!bytes.isNull()) {
        writeFile(path, bytes);
    }
    ::alarm(10);
    const auto noAlarm = qScopeGuard([] { ::alarm(0); });

    FluidSynthPlayer player;
    player.setFileName(path);
    QVERIFY_THROWS_EXCEPTION(MidiPlayerError, player.open());
    QCOMPARE(player.error(), code);
    QVERIFY2(player.errorText().contains(path), qPrintable(player.errorText()));
    QVERIFY(!player.isOpen());
    // Play without a device raises and leaves the recorded code alone.
    QVERIFY_THROWS_EXCEPTION(MidiPlayerError, player.play());
    QCOMPARE(player.error(), code);
    // Nothing was started for a file that cannot be played.
    QCOMPARE(player.soundFont(), QString());
}

void TestMusicSynth::noOutputDevice_data()
{
    QTest::addColumn<QString>(
        "soundFontFile");  // in an otherwise empty folder; "installed" for the real one
    QTest::addColumn<QStringList>("drivers");

    QTest::newRow("no SoundFont") << QString() << QStringList{"file"};
    QTest::newRow("a SoundFont that does not load") << "broken.sf2" << QStringList{"file"};
    QTest::newRow("no audio driver starts")
        << "installed" << QStringList{"no-such-driver", "jack-free"};
}

void TestMusicSynth::noOutputDevice()
{
    QFETCH(QString, soundFontFile);
    QFETCH(QStringList, drivers);

    QTemporaryDir dir;
    FluidSynthPlayer::Options options;
    options.soundFontPlaces = {dir.filePath("missing.sf2"), dir.path()};
    if (soundFontFile == "installed") {
        REQUIRE_SOUNDFONT();
        options.soundFontPlaces = {installedSoundFont()};
    } else if (!soundFontFile.isEmpty()) {
        writeFile(dir.filePath(soundFontFile), "these are not the samples you want");
    }
    options.audioDrivers = drivers;
    options.settings.insert("audio.file.name", dir.filePath("out.raw"));
    FluidSynthPlayer player(options);

    Settings settings;
    QStringList boxes;
    MusicCues cues(
        settings, player, [&](const QString& text) { boxes << text; }, GLIMMET_RUN_DIR);
    cues.PlayTune(1);
    QCOMPARE(player.error(), int(MidiPlayer::NoOutputDevice));
    QVERIFY(!player.isOpen());
    QCOMPARE(boxes, QStringList());
    QVERIFY(!player.errorText().isEmpty());
}

void TestMusicSynth::outOfMemoryShownOnce()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's allocator ends the process instead of failing an allocation");
#elif defined(__SANITIZE_THREAD__)
    QSKIP("ThreadSanitizer's allocator ends the process instead of failing an allocation");
#endif
    // Tune 1 is 3 MiB, a size a tune may have, in a process that has no 3 MiB to spare: the
    // failure is shown once like any other, and the cues are silent after it.
    QTemporaryDir dir;
    QFile tune(dir.filePath("1.mid"));
    QVERIFY(tune.open(QIODevice::WriteOnly) && tune.resize(qint64(3) << 20));
    tune.close();
    QProcess probe;
    probe.start(MUSIC_MEMORY_PROBE, {dir.path()});
    QVERIFY(probe.waitForFinished(20000));
    QCOMPARE(probe.exitCode(), 0);
    const QString output = QString::fromLocal8Bit(probe.readAllStandardOutput());
    QCOMPARE(output, QStringLiteral("box Na přehrání %1 není dost paměti.\ncode %2\n")
                         .arg(QDir::toNativeSeparators(dir.filePath("1.mid")))
                         .arg(int(MidiPlayer::OutOfMemory)));
}

void TestMusicSynth::soundFontSearch_data()
{
    QTest::addColumn<QStringList>("files");   // made in a folder
    QTest::addColumn<QStringList>("places");  // relative to that folder
    QTest::addColumn<QString>("found");

    QTest::newRow("a named file comes first")
        << QStringList{"shared/FluidR3_GM.sf2", "shared/TimGM6mb.sf2", "shared/default-GM.sf2"}
        << QStringList{"shared/default-GM.sf2", "shared"} << "shared/default-GM.sf2";
    QTest::newRow("then any SoundFont of the folder")
        << QStringList{"shared/TimGM6mb.sf2", "shared/notes.txt"}
        << QStringList{"shared/default-GM.sf2", "shared"} << "shared/TimGM6mb.sf2";
    QTest::newRow("the game's own before the shared ones")
        << QStringList{"game/Glimmet.sf2", "game/Another.sf2", "shared/default-GM.sf2"}
        << QStringList{"game/Glimmet.sf2", "shared/default-GM.sf2", "shared", "game"}
        << "game/Glimmet.sf2";
    QTest::newRow("or any beside the game")
        << QStringList{"game/Another.sf2"}
        << QStringList{"game/Glimmet.sf2", "shared/default-GM.sf2", "shared", "game"}
        << "game/Another.sf2";
    QTest::newRow("none") << QStringList{"game/readme.txt"}
                          << QStringList{"shared", "game/Glimmet.sf2", "game"} << QString();
}

void TestMusicSynth::soundFontSearch()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, places);
    QFETCH(QString, found);

    QTemporaryDir dir;
    for (const QString& file : files) {
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(file).path()));
        writeFile(dir.filePath(file), "sf");
    }
    // A dangling link, as an alternative pointing nowhere leaves it, is passed over.
    QDir(dir.path()).mkpath("shared");
    if (!files.contains("shared/default-GM.sf2"))
        QFile::link(dir.filePath("nowhere.sf2"), dir.filePath("shared/default-GM.sf2"));

    QStringList absolute;
    for (const QString& place : places)
        absolute << dir.filePath(place);
    QCOMPARE(FluidSynthPlayer::findSoundFont(absolute),
             found.isEmpty() ? QString() : QFileInfo(dir.filePath(found)).absoluteFilePath());
}

void TestMusicSynth::notesPlayed_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("notes");  // "bank/program: key key ..."

    // Each event is its delta time, then the event; "00 ff2f00" ends a track.
    QTest::newRow("a program, then its notes")
        << midiFile({"00 c028  00 904064  10 804000  00 ff2f00"}) << QStringList{"0/40: 64"};
    QTest::newRow("notes before any program change play program 0")
        << midiFile({"00 904064  00 c02a  00 904064  00 ff2f00"})
        << QStringList{"0/0: 64", "0/42: 64"};
    QTest::newRow("a program that plays no note is not wanted")
        << midiFile({"00 c130  00 c005  00 904064  00 ff2f00"}) << QStringList{"0/5: 64"};
    QTest::newRow("the percussion channel plays the drum kit")
        << midiFile({"00 992464  00 c919  00 992664  00 ff2f00"})
        << QStringList{"128/0: 36", "128/25: 38"};
    QTest::newRow("a note-on of velocity 0 is a note-off")
        << midiFile({"00 c007  00 904000  00 ff2f00"}) << QStringList{};
    // The program change repeated by running status across a meta and a system exclusive event.
    QTest::newRow("running status over meta and system exclusive events")
        << midiFile({"00 c00b  00 904064  00 c00c  00 ff0103414243  00 f0037e7ff7  10 0d  "
                     "00 904064  00 ff2f00"})
        << QStringList{"0/11: 64", "0/13: 64"};
    QTest::newRow("each track keeps its own running status, channels their programs")
        << midiFile({"00 c10c  00 914064", "00 c220  00 924064  10 4264  00 92007f  00 927f01"})
        << QStringList{"0/12: 64", "0/32: 0 64 66 127"};
    QTest::newRow("cut inside an event: what came before counts")
        << midiFile({"00 c009  00 904064  00 c010  00 90"}).chopped(1) << QStringList{"0/9: 64"};
    QTest::newRow("a length running past the end")
        << midiFile({"00 c009  00 904064  00 ff01ffffff7f"}) << QStringList{"0/9: 64"};
    QTest::newRow("not a MIDI file") << QByteArray("RIFF....WAVEfmt ") << QStringList{};
}

void TestMusicSynth::notesPlayed()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, notes);

    const auto* data = reinterpret_cast<const unsigned char*>(file.constData());
    QStringList found;
    for (const auto& [preset, keys] : ::notesPlayed(data, std::size_t(file.size()))) {
        QString line = QStringLiteral("%1/%2:").arg(preset.first).arg(preset.second);
        for (int key = 0; key < 128; ++key)
            if (keys.test(std::size_t(key)))
                line += QStringLiteral(" %1").arg(key);
        found << line;
    }
    QCOMPARE(found, notes);
}

void TestMusicSynth::soundFontKeys_data()
{
    QTest::addColumn<QByteArray>("pdta");
    QTest::addColumn<QString>("keys");  // of bank 0, program 7; "none" when the preset is missing

    QTest::newRow("one zone each") << presetData({"0-127"}, {"30-50"}) << "30-50";
    QTest::newRow("the preset zone's range cuts the instrument's")
        << presetData({"40-60"}, {"30-45", "46-70"}) << "40-60";
    QTest::newRow("zones without a range take every key")
        << presetData({"*"}, {"10-12", "*"}) << "0-127";
    QTest::newRow("global zones set the outer range")
        << presetData({"0-100 global", "20-127"}, {"0-50 global", "30-45", "46-70"}) << "30-50";
    QTest::newRow("a zone pointing nowhere after the first is no global zone")
        << presetData({"0-127"}, {"60-70", "0-10 global"}) << "60-70";
    QTest::newRow("gaps between zones stay gaps")
        << presetData({"0-127"}, {"36-36", "38-38", "42-42"}) << "36 38 42";
    const QByteArray whole = presetData({"0-127"}, {"30-50"});
    QTest::newRow("no instrument table") << whole.left(whole.indexOf("inst")) << "";
    QTest::newRow("cut inside the preset headers") << whole.left(40) << "none";
    QTest::newRow("empty") << QByteArray() << "none";
    QByteArray huge = whole;
    huge[4] = char(0xff);  // the first table claims more than there is
    huge[7] = char(0x7f);
    // The preset headers swallow the other tables: the preset is there, its zones are not.
    QTest::newRow("a table longer than the data") << huge << "";
}

void TestMusicSynth::soundFontKeys()
{
    QFETCH(QByteArray, pdta);
    QFETCH(QString, keys);

    const auto found = ::soundFontKeys(reinterpret_cast<const unsigned char*>(pdta.constData()),
                                       std::size_t(pdta.size()));
    const auto preset = found.find({0, 7});
    QCOMPARE(preset == found.end() ? QStringLiteral("none") : keyList(preset->second), keys);
}

void TestMusicSynth::gameSoundFontHasTheKeysItsTunesPlay()
{
    // Read from the files: the game's SoundFont has a sample for every key each tune plays,
    // and of the drum kit little more; the General MIDI SoundFont has the whole kit.
    REQUIRE_GAME_SOUNDFONT();
    const auto own = ::soundFontKeys(gameSoundFont().toStdString());
    const auto general = ::soundFontKeys(std::string(GLIMMET_GM_SOUNDFONT));
    QVERIFY(!own.empty());
    for (int tune = 1; tune <= 6; ++tune) {
        QFile file(tunePath(tune));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray midi = file.readAll();
        const auto played = ::notesPlayed(reinterpret_cast<const unsigned char*>(midi.constData()),
                                          std::size_t(midi.size()));
        QVERIFY(!played.empty());
        for (const auto& [preset, keys] : played) {
            QVERIFY2(own.count(preset), qPrintable(QString::number(preset.second)));
            QCOMPARE(keyList(keys & ~own.at(preset)), QString());
        }
    }
    const MidiPreset kit{128, 0};
    QVERIFY(own.count(kit) && general.count(kit));
    QVERIFY(own.at(kit).count() < 20);
    QVERIFY(general.at(kit).count() > 40);
    QCOMPARE(keyList(own.at(kit) & ~general.at(kit)), QString());
    QVERIFY(::soundFontKeys(std::string(GLIMMET_RUN_DIR "/1.mid")).empty());
    QVERIFY(::soundFontKeys(std::string(GLIMMET_RUN_DIR "/no such file.sf2")).empty());
}

void TestMusicSynth::gameSoundFontSoundsTheSame_data()
{
    QTest::addColumn<int>("tune");
    for (int tune = 1; tune <= 6; ++tune)
        QTest::addRow("tune %d", tune) << tune;
}

void TestMusicSynth::gameSoundFontSoundsTheSame()
{
    // The game's SoundFont keeps only what its tunes play: rendered with it, each tune is the
    // same to the last sample as with the General MIDI SoundFont it was taken from.
    QFETCH(int, tune);
    REQUIRE_GAME_SOUNDFONT();

    const auto own = FluidSynthPlayer::render(tunePath(tune), gameSoundFont());
    const auto general =
        FluidSynthPlayer::render(tunePath(tune), QStringLiteral(GLIMMET_GM_SOUNDFONT));
    QCOMPARE(own.error, QString());
    QCOMPARE(general.error, QString());
    QVERIFY(rms(general.left.data(), qint64(general.left.size())) > 0.001);
    QCOMPARE(own.left.size(), general.left.size());
    QVERIFY(own.left == general.left);
    QVERIFY(own.right == general.right);
}

void TestMusicSynth::loudnessMeter_data()
{
    QTest::addColumn<QList<Tone>>("tones");  // one after the other
    QTest::addColumn<QString>("channels");   // "both", "left" or "right"
    QTest::addColumn<double>("lufs");

    // The first four are test signals of EBU Tech 3341, with its expected figures.
    QTest::newRow("1 kHz at -23 dBFS") << QList<Tone>{{1000, -23, 20}} << "both" << -23.0;
    QTest::newRow("1 kHz at -33 dBFS") << QList<Tone>{{1000, -33, 20}} << "both" << -33.0;
    QTest::newRow("quiet ends below the relative gate")
        << QList<Tone>{{1000, -36, 10}, {1000, -23, 60}, {1000, -36, 10}} << "both" << -23.0;
    QTest::newRow("quiet ends above the relative gate")
        << QList<Tone>{{1000, -26, 20}, {1000, -20, 20.1}, {1000, -26, 20}} << "both" << -23.0;
    // The channels' powers add up.
    QTest::newRow("one channel: 3 dB less") << QList<Tone>{{1000, -23, 20}} << "left" << -26.0;
    // Figures of ffmpeg's ebur128 filter for the same signals.
    QTest::newRow("10 kHz: the shelf lifts it") << QList<Tone>{{10000, -23, 5}} << "both" << -19.7;
    QTest::newRow("40 Hz: the high-pass cuts it") << QList<Tone>{{40, -23, 5}} << "both" << -29.3;
    QTest::newRow("shorter than one block") << QList<Tone>{{1000, -23, 0.39}} << "both" << -qInf();
}

void TestMusicSynth::loudnessMeter()
{
    // The meter that guards the tunes' loudness, on signals whose loudness is known.
    QFETCH(QList<Tone>, tones);
    QFETCH(QString, channels);
    QFETCH(double, lufs);

    const int rate = 44100;
    const std::vector<float> sound = toneSamples(tones, rate);
    const std::vector<float> silence(sound.size(), 0.0f);
    const double measured = integratedLoudness(channels == "right" ? silence : sound,
                                               channels == "left" ? silence : sound, rate);
    if (qIsInf(lufs))
        QCOMPARE(measured, lufs);
    else
        QVERIFY2(std::fabs(measured - lufs) <= 0.1, qPrintable(QString::number(measured)));
}

void TestMusicSynth::peakMeter_data()
{
    QTest::addColumn<QList<Tone>>("tones");
    QTest::addColumn<QString>("channels");
    QTest::addColumn<double>("samplePeak");
    QTest::addColumn<double>("truePeak");

    QTest::newRow("on the samples") << QList<Tone>{{1000, -6, 1}} << "both" << -6.0 << -6.0;
    // A quarter of the sample rate, sampled at 45 degrees past each zero: every sample lies
    // 3 dB below the sine's peak.
    QTest::newRow("between the samples")
        << QList<Tone>{{44100 / 4.0, -6, 1, 45}} << "both" << -9.0 << -6.0;
    QTest::newRow("between the samples of the right channel")
        << QList<Tone>{{44100 / 4.0, -6, 1, 45}} << "right" << -9.0 << -6.0;
}

void TestMusicSynth::peakMeter()
{
    QFETCH(QList<Tone>, tones);
    QFETCH(QString, channels);
    QFETCH(double, samplePeak);
    QFETCH(double, truePeak);

    const std::vector<float> sound = toneSamples(tones, 44100);
    const std::vector<float> silence(sound.size(), 0.0f);
    const auto& left = channels == "right" ? silence : sound;
    const auto& right = channels == "left" ? silence : sound;
    const double sample = ::samplePeak(left, right);
    const double between = ::truePeak(left, right);
    QVERIFY2(std::fabs(sample - samplePeak) <= 0.05, qPrintable(QString::number(sample)));
    QVERIFY2(std::fabs(between - truePeak) <= 0.05, qPrintable(QString::number(between)));
}

void TestMusicSynth::renderingsAreTheTunes()
{
    // What the game plays for its own tunes, the renderings the build made, is the synthesizer's
    // rendering of each tune with the game's SoundFont at 16 bits, sample for sample: the piece,
    // then its release and reverb until they are silent at 16 bits (at most 3 s).
    REQUIRE_GAME_SOUNDFONT();
    const auto font = RenderedTune::checksumOfFile(gameSoundFont());
    QVERIFY(font);
    for (int tune = 1; tune <= 6; ++tune) {
        const QString wav = RenderedTune::wavNameFor(tunePath(tune));
        const auto header = RenderedTune::readHeader(wav);
        QVERIFY2(header, qPrintable(wav));
        const auto midi = RenderedTune::checksumOfFile(tunePath(tune));
        QCOMPARE((RenderedTune::Checksum{header->midiSize, header->midiCrc}), *midi);
        QCOMPARE((RenderedTune::Checksum{header->soundFontSize, header->soundFontCrc}), *font);

        const auto out =
            FluidSynthPlayer::render(tunePath(tune), gameSoundFont(), RenderedTune::TailSeconds);
        QCOMPARE(out.error, QString());
        QCOMPARE(header->musicFrames, out.musicFrames);
        QCOMPARE(header->totalTicks, out.totalTicks);
        QVERIFY(header->frames >= out.musicFrames && header->frames <= qint64(out.left.size()));
        const std::vector<qint16> expected =
            RenderedTune::toPcm16(out.left, out.right, header->frames);
        QFile file(wav);
        QVERIFY(file.open(QIODevice::ReadOnly));
        file.seek(header->dataOffset);
        const QByteArray data = file.readAll();
        QCOMPARE(data.size(), qsizetype(expected.size() * 2));
        qint64 differing = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
            differing += qFromLittleEndian<qint16>(data.constData() + 2 * i) != expected[i];
        QCOMPARE(differing, qint64(0));
        // What was left out of the rendering is silence at 16 bits.
        const std::vector<qint16> rest =
            RenderedTune::toPcm16(out.left, out.right, qint64(out.left.size()));
        QVERIFY(std::all_of(rest.begin() + qsizetype(expected.size()), rest.end(),
                            [](qint16 sample) { return sample == 0; }));
        qInfo("tune %d: %lld frames of music, %.2f s of tail kept", tune, out.musicFrames,
              double(header->frames - out.musicFrames) / out.sampleRate);
    }
}

void TestMusicSynth::tunesPlayAtOneLoudness()
{
    // Rendered as the game plays them, with its SoundFont and synthesizer settings and the
    // second of release and reverb after the last note, the six tunes lie within 1.5 LU of each
    // other by integrated loudness, and no peak comes near full scale, between the samples
    // either. Each also stays within 1 LU of the -21 LUFS they were balanced at: whatever of
    // the synthesizer moves under them (FluidSynth 2.4 changed its chorus and reverb defaults)
    // is caught even where it moves all six alike.
    constexpr double Balanced = -21.0;
    REQUIRE_GAME_SOUNDFONT();
    double quietest = qInf();
    double loudest = -qInf();
    for (int tune = 1; tune <= 6; ++tune) {
        const auto out = FluidSynthPlayer::render(tunePath(tune), gameSoundFont());
        QCOMPARE(out.error, QString());
        const double lufs = integratedLoudness(out.left, out.right, out.sampleRate);
        const double peak = truePeak(out.left, out.right);
        qInfo("tune %d: %.2f LUFS, sample peak %.2f dBFS, true peak %.2f dBTP", tune, lufs,
              samplePeak(out.left, out.right), peak);
        QVERIFY2(peak < -1.0,
                 qPrintable(QStringLiteral("tune %1 peaks at %2 dBTP").arg(tune).arg(peak)));
        QVERIFY2(std::fabs(lufs - Balanced) <= 1.0,
                 qPrintable(QStringLiteral("tune %1 at %2 LUFS").arg(tune).arg(lufs)));
        quietest = std::min(quietest, lufs);
        loudest = std::max(loudest, lufs);
    }
    QVERIFY2(loudest - quietest <= 1.5,
             qPrintable(QStringLiteral("from %1 to %2 LUFS").arg(quietest).arg(loudest)));
}

void TestMusicSynth::foreignTuneGetsTheGeneralMidiSoundFont_data()
{
    QTest::addColumn<QByteArray>("tune");
    QTest::newRow("a program the game's tunes do not play")
        << midiFile({"00 c000  00 903c64  60 803c00  00 ff2f00"});
    // The drum kit is in the game's SoundFont, but only the drums its tunes strike.
    QTest::newRow("a drum the game's tunes do not strike")
        << midiFile({"00 992464  00 993c64  60 893c00  00 892400  00 ff2f00"});
}

void TestMusicSynth::foreignTuneGetsTheGeneralMidiSoundFont()
{
    QFETCH(QByteArray, tune);
    // A tune that plays what the game's SoundFont lacks (a player's own piece in place of one of
    // the game's) gets the General MIDI SoundFont as well; the game's tunes never load it.
    REQUIRE_GAME_SOUNDFONT();
    QTemporaryDir dir;
    FluidSynthPlayer::Options options;
    options.soundFontPlaces = {gameSoundFont(), QStringLiteral(GLIMMET_GM_SOUNDFONT)};
    options.audioDrivers = {"file"};
    options.settings.insert("audio.file.name", dir.filePath("out.raw"));
    FluidSynthPlayer player(options);

    for (int tune = 1; tune <= 6; ++tune) {
        player.setFileName(tunePath(tune));
        player.open();
        player.close();
    }
    QCOMPARE(player.soundFonts(), QStringList{gameSoundFont()});

    const QString foreign = dir.filePath("foreign.mid");
    writeFile(foreign, tune);
    player.setFileName(foreign);
    player.open();
    QCOMPARE(player.soundFonts(),
             (QStringList{gameSoundFont(), QFileInfo(GLIMMET_GM_SOUNDFONT).absoluteFilePath()}));
    player.play();
    QCOMPARE(player.error(), 0);
    QVERIFY(waitUntil([&] { return player.activeVoices() > 0; }, 2000) >= 0);
}

void TestMusicSynth::playsLiveThroughAnAudioDriver()
{
    REQUIRE_SOUNDFONT();
    // FluidSynth's file driver stands in for a sound card: it pulls audio in real time on its
    // own thread, as a card does.
    QTemporaryDir dir;
    const QString output = dir.filePath("out.raw");
    FluidSynthPlayer::Options options;
    // The SoundFont the game plays with, when the build made it.
    options.soundFontPlaces.prepend(gameSoundFont());
    options.audioDrivers = {"file"};
    options.settings.insert("audio.file.name", output);
    options.settings.insert("audio.file.type", "raw");
    options.settings.insert("audio.file.format", "float");
    auto player = std::make_unique<FluidSynthPlayer>(options);
    Settings settings;
    QStringList boxes;
    MusicCues cues(
        settings, *player, [&](const QString& text) { boxes << text; }, GLIMMET_RUN_DIR);

    const qint64 residentBefore = processStatus("VmRSS");
    QElapsedTimer clock;
    clock.start();
    cues.PlayTune(6);
    const qint64 started = clock.elapsed();
    QCOMPARE(player->error(), 0);
    QVERIFY(waitUntil([&] { return player->activeVoices() > 0; }, 2000) >= 0);
    const qint64 firstNote = clock.elapsed();
    qInfo(
        "first PlayTune(6): call %lld ms, first note sounding after %lld ms; RSS %lld -> %lld kB "
        "with %s",
        started, firstNote, residentBefore, processStatus("VmRSS"),
        qPrintable(player->soundFont()));
    QVERIFY2(firstNote < 1000, qPrintable(QString::number(firstNote)));

    // Asked for again while it plays, it plays on.
    QVERIFY(waitUntil([&] { return player->position() > player->length() / 3; }, 3000) >= 0);
    const int reached = player->position();
    cues.PlayTune(6);
    QVERIFY(player->position() >= reached);
    QVERIFY(!player->playedToEnd());

    // The end comes by the ticks, long before FluidSynth's player calls itself done; once it
    // is reported, the player's timer thread is let go and only the audio driver runs.
    const qint64 threadsPlaying = processStatus("Threads");
    const qint64 toEnd = waitUntil([&] { return player->playedToEnd(); }, 4000);
    QVERIFY(toEnd >= 0);
    qInfo("tune 6 played to its end %lld ms after it started", clock.elapsed());
    QTRY_COMPARE_WITH_TIMEOUT(processStatus("Threads"), threadsPlaying - 1, 500);
    QCOMPARE(player->error(), 0);

    // Asked for after its end, it starts again from the beginning.
    cues.PlayTune(6);
    QCOMPARE(player->error(), 0);
    QVERIFY(!player->playedToEnd());
    QVERIFY(waitUntil([&] { return player->position() > 0; }, 1000) >= 0);
    QVERIFY(player->position() < player->length() / 2);

    // Another tune replaces it; closing leaves nothing sounding.
    cues.PlayTune(5);
    QCOMPARE(player->fileName(), tunePath(5));
    QVERIFY(waitUntil([&] { return player->activeVoices() > 0; }, 1000) >= 0);
    player->close();
    QTest::qWait(500);
    player.reset();  // closes the output file
    QCOMPARE(boxes, QStringList());

    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto* samples = reinterpret_cast<const float*>(bytes.constData());
    const qint64 count = bytes.size() / qint64(sizeof(float));
    QVERIFY(count > 44100 * 2 * 2);  // more than the two seconds of tune 6, in stereo
    const double played = rms(samples, count);
    QVERIFY(played > 0.01);
    // Half a second after the close the notes are gone and the reverb has died away.
    const double after = rms(samples + count - 8820, 8820);
    QVERIFY2(after < played / 100,
             qPrintable(QStringLiteral("%1 against %2").arg(after).arg(played)));
}

void TestMusicSynth::audioDriverGoesWhenIdleAndComesBack()
{
    REQUIRE_SOUNDFONT();
    // An audio driver renders silence as busily as music: between tunes it must not be there.
    QTemporaryDir dir;
    FluidSynthPlayer::Options options;
    options.audioDrivers = {"file"};
    options.settings.insert("audio.file.name", dir.filePath("out.raw"));
    options.driverIdleMs = 200;
    FluidSynthPlayer player(options);
    Settings settings;
    QStringList boxes;
    MusicCues cues(
        settings, player, [&](const QString& text) { boxes << text; }, GLIMMET_RUN_DIR);

    cues.PlayTune(1);
    QVERIFY(player.rendering());
    const qint64 threadsPlaying = processStatus("Threads");
    QVERIFY(waitUntil([&] { return player.playedToEnd(); }, 3000) >= 0);
    // A while after the end the driver and its thread go.
    QTRY_VERIFY_WITH_TIMEOUT(!player.rendering(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(processStatus("Threads") <= threadsPlaying - 2, 1000);

    // The next cue makes it again and plays from the beginning.
    cues.PlayTune(1);
    QCOMPARE(player.error(), 0);
    QVERIFY(player.rendering());
    QVERIFY(waitUntil([&] { return player.activeVoices() > 0; }, 1000) >= 0);
    QVERIFY(!player.playedToEnd());
    QCOMPARE(boxes, QStringList());
}

void TestMusicSynth::synthesizerModuleLoadsAtTheFirstOpen()
{
    // The game loads the synthesizer only when a tune is first asked for; a module that is not
    // there is no output device: silence, and no box.
    Settings settings;
    QStringList boxes;
    LazyMidiPlayer missing(QStringLiteral(GLIMMET_RUN_DIR "/no-such-module.so"));
    MusicCues silent(
        settings, missing, [&](const QString& text) { boxes << text; }, GLIMMET_RUN_DIR);
    silent.PlayTune(6);
    QCOMPARE(missing.error(), int(MidiPlayer::NoOutputDevice));
    QVERIFY(!missing.loaded());
    QCOMPARE(boxes, QStringList());

    LazyMidiPlayer lazy(QStringLiteral(GLIMMET_RUN_DIR "/libglimmet_synth.so"));
    QVERIFY(!lazy.loaded());
    lazy.setFileName(QStringLiteral(GLIMMET_RUN_DIR "/no-such-tune.mid"));
    QVERIFY_THROWS_EXCEPTION(MidiPlayerError, lazy.open());
    QVERIFY(lazy.loaded());
    // From here on every command is the synthesizer's own.
    QCOMPARE(lazy.error(), int(MidiPlayer::CannotOpenFile));
    QVERIFY(lazy.errorText().contains(QStringLiteral("no-such-tune.mid")));
    QCOMPARE(lazy.fileName(), QStringLiteral(GLIMMET_RUN_DIR "/no-such-tune.mid"));
}

void TestMusicSynth::reportAfterAFailedOpenFindsNoDevice()
{
    REQUIRE_SOUNDFONT();
    // A tune cut off by the next cue is reported later. When the next tune's file could not be
    // opened, that report finds no device open, and the recorded code stays non-zero: the cues
    // stay silent.
    QTemporaryDir dir;
    FluidSynthPlayer::Options options;
    options.audioDrivers = {"file"};
    options.settings.insert("audio.file.name", dir.filePath("out.raw"));
    FluidSynthPlayer player(options);
    player.setFileName(tunePath(5));
    player.open();
    player.play();
    QVERIFY(waitUntil([&] { return player.position() > 0; }, 1000) >= 0);

    player.setFileName(dir.filePath("3.mid"));
    QVERIFY_THROWS_EXCEPTION(MidiPlayerError, player.open());
    QCOMPARE(player.error(), int(MidiPlayer::CannotOpenFile));
    QTRY_COMPARE(player.error(), int(MidiPlayer::NotOpen));
}

QTEST_GUILESS_MAIN(TestMusicSynth)
#include "tst_music_synth.moc"
