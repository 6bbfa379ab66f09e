// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The preferences file against what a player's configuration folder may hold: the game's own
// file, one edited by hand or by a newer release, damaged ones, huge ones, names that are FIFOs,
// folders or links. What reading gives, and what a switch leaves: the one value changed (or its
// line added) and every other byte kept, what the game does not know or cannot read in a line
// costing that line only; a file it cannot read, or could not read again, stays byte for byte on
// its own inode; nothing waits or reads without end.
//
// The file used to go through QSettings, which dropped the lines it could not parse and wrote
// the rest back re-encoded, and read a file of any size whole. Then it was read only when the
// game understood every line of it: one key of a newer release's ([Sound] Volume=3) made every
// preference fall back to its default, and the file was never written again.

#include "storage/Preferences.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>

namespace {

using TestFiles::entries;
using TestFiles::modeOf;
using TestFiles::readAll;
using TestFiles::writeAll;

const QByteArray kOn = "[Display]\nColourSymbols=true\n";
const QByteArray kOff = "[Display]\nColourSymbols=false\n";

QByteArray name(const QString& path)
{
    return QFile::encodeName(path);
}

// `text` behind a comment line that brings the whole to `size` bytes.
QByteArray padded(const QByteArray& text, qsizetype size)
{
    return "; " + QByteArray(size - text.size() - 3, 'x') + "\n" + text;
}

template <typename Work>
int inChild(Work work)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(work());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

class TestPreferences : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void readAndSwitch_data();
    void readAndSwitch();
    void gamepadBesideTheColours_data();
    void gamepadBesideTheColours();
    void numbersWithinTheirRange_data();
    void numbersWithinTheirRange();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void replacedFileKeepsItsMode();
    void unfinishedFilesAreRemoved();

private:
    QString configHome() const { return m_dir.filePath("config"); }
    QString folder() const { return configHome() + "/Glimmet"; }
    QString path() const { return folder() + "/Preferences.ini"; }

    QTemporaryDir m_dir;
};

void TestPreferences::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", name(configHome()));
    QCOMPARE(Preferences::filePath(), path());
}

void TestPreferences::init()
{
    QDir(configHome()).removeRecursively();
    QDir(m_dir.filePath("elsewhere")).removeRecursively();
    QVERIFY(QDir().mkpath(folder()));
    QVERIFY(QDir().mkpath(m_dir.filePath("elsewhere")));
}

void TestPreferences::readAndSwitch_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<bool>("switchTo");
    QTest::addColumn<bool>("kept");
    // What the file holds after the switch; for a file left alone, its bytes as they were.
    QTest::addColumn<bool>("untouched");
    QTest::addColumn<QByteArray>("after");

    const auto rewritten = [](const char* row, const char* kind, const QByteArray& bytes,
                              bool reads, bool to, const QByteArray& after) {
        QTest::newRow(row) << kind << bytes << reads << to << true << false << after;
    };
    const auto leftAlone = [](const char* row, const char* kind, const QByteArray& bytes) {
        QTest::newRow(row) << kind << bytes << false << true << false << true << bytes;
    };

    // The game's own files, and none yet.
    rewritten("the game's file, on", "file", kOn, true, false, kOff);
    rewritten("the game's file, off", "file", kOff, false, true, kOn);
    QTest::newRow("the game's file already says so")
        << "file" << kOn << true << true << true << true << kOn;
    rewritten("missing", "missing", {}, false, true, kOn);
    rewritten("no configuration folder yet", "no folder", {}, false, true, kOn);
    rewritten("missing, switched off", "missing", {}, false, false, kOff);
    rewritten("empty", "file", "", false, true, kOn);
    rewritten("a link to the game's file elsewhere", "link", kOn, true, false, kOff);

    // Edited by hand: understood, and every byte but the value stays.
    rewritten("comments, blanks and spaces kept", "file",
              "; mine\n\n[Display]\n  # the aid\n\tColourSymbols = false \n\n", false, true,
              "; mine\n\n[Display]\n  # the aid\n\tColourSymbols = true \n\n");
    rewritten("a UTF-8 comment", "file", "; Symboly barev – zapnuto\n" + kOn, true, false,
              "; Symboly barev – zapnuto\n" + kOff);
    rewritten("no line end at the end", "file", "[Display]\nColourSymbols=true", true, false,
              "[Display]\nColourSymbols=false");
    rewritten("CRLF", "file", "[Display]\r\nColourSymbols=true\r\n", true, false,
              "[Display]\r\nColourSymbols=false\r\n");
    rewritten("the section alone", "file", "[Display]\n", false, true, kOn);
    rewritten("the section alone, CRLF, a comment after", "file", "[Display]\r\n; end\r\n", false,
              true, "[Display]\r\nColourSymbols=true\r\n; end\r\n");
    rewritten("the section without a line end", "file", "[Display]", false, true, kOn);
    rewritten("a comment alone, without a line end", "file", "; hello", false, true,
              "; hello\n" + kOn);
    rewritten("at the bound", "file", padded(kOff, Preferences::kMaxFileBytes), false, true,
              padded(kOff, Preferences::kMaxFileBytes).replace("false", "true"));

    // What the game does not know is kept, byte for byte, around the one value it changes.
    rewritten("another key beside it", "file", kOn + "Size=3\n", true, false, kOff + "Size=3\n");
    rewritten("a newer release's section", "file", kOn + "[Sound]\nVolume=3\n", true, false,
              kOff + "[Sound]\nVolume=3\n");
    rewritten("another section first", "file", "[General]\nx=1\n" + kOn, true, false,
              "[General]\nx=1\n" + kOff);
    rewritten("a key QSettings would re-encode", "file", kOn + "Colour%20Symbols=true\n", true,
              false, kOff + "Colour%20Symbols=true\n");
    rewritten("another spelling of the key is another key", "file",
              "[Display]\ncoloursymbols=true\n", false, true,
              "[Display]\nColourSymbols=true\ncoloursymbols=true\n");
    rewritten("the key outside any section is not it", "file", "ColourSymbols=true\n", false, true,
              "ColourSymbols=true\n" + kOn);
    rewritten("the key in another section is not it", "file", "[Input]\nColourSymbols=true\n",
              false, true, "[Input]\nColourSymbols=true\n" + kOn);
    // Given twice, it counts where it was given last.
    rewritten("the key twice", "file", "[Display]\nColourSymbols=false\nColourSymbols=true\n", true,
              false, "[Display]\nColourSymbols=false\nColourSymbols=false\n");
    rewritten("the section twice", "file", kOff + "[Sound]\nVolume=3\n" + kOn, true, false,
              kOff + "[Sound]\nVolume=3\n" + kOff);
    rewritten("the section twice, the key in the first", "file", kOn + "[Display]\n", true, false,
              kOff + "[Display]\n");

    // A damaged line costs that line only; the switch mends a damaged value where it stands.
    rewritten("a line without =", "file", kOn + "ColourSymbols\n", true, false,
              kOff + "ColourSymbols\n");
    for (const char* value : {"1", "TRUE", "yes please", "\"true\"", "true ; on", ""})
        rewritten(qPrintable(QStringLiteral("the value %1").arg(QString::fromUtf8(value))), "file",
                  "[Display]\nColourSymbols=" + QByteArray(value) + "\n", false, true, kOn);
    rewritten("a damaged value after a good one", "file",
              "[Display]\nColourSymbols=true\nColourSymbols=yes\n", true, false,
              "[Display]\nColourSymbols=true\nColourSymbols=false\n");
    rewritten("a control character in the key's line", "file",
              "[Display]\nColourSymbols=tr\x01ue\n", false, true,
              "[Display]\nColourSymbols=true\nColourSymbols=tr\x01ue\n");
    rewritten("a damaged header opens no section", "file",
              "[Display]\n[Disp\x1blay]\nColourSymbols=true\n", false, true,
              "[Display]\nColourSymbols=true\n[Disp\x1blay]\nColourSymbols=true\n");
    const QByteArray nul("; a\0b\n", 6);
    rewritten("a NUL in a comment", "file", nul + kOn, true, false, nul + kOff);
    for (const char* comment : {"; a\x1b[1mb\n", "; a\x7f\n", "; Symboly barev \x9a\n",
                                "; \xc0\xaf\n", "; \xed\xa0\x80\n"})
        rewritten(qPrintable("the comment " + QByteArray(comment).toPercentEncoding()), "file",
                  comment + kOn, true, false, comment + kOff);
    rewritten("cut UTF-8 at the end", "file", kOn + "; \xc3", true, false, kOff + "; \xc3");
    rewritten("a UTF-8 byte order mark", "file", "\xef\xbb\xbf" + kOn, true, false,
              "\xef\xbb\xbf" + kOff);
    rewritten("a CR at the very end", "file", kOn + "\r", true, false, kOff + "\r");
    rewritten("CR line ends are one damaged line", "file", "[Display]\rColourSymbols=true\r", false,
              true, "[Display]\rColourSymbols=true\r\n" + kOn);
    const QByteArray binary("\x00\xff\x01[\x89PNG\r\n\x1a\n=\x00", 14);
    rewritten("binary: kept, the key added in its line ends", "file", binary, false, true,
              binary + "\r\n[Display]\r\nColourSymbols=true\r\n");
    const QByteArray utf16("\xff\xfe[\0D\0]\0\n\0", 10);
    rewritten("UTF-16: kept, the key added", "file", utf16, false, true, utf16 + "\n" + kOn);

    // Not read, or not readable again: off, and never rewritten.
    leftAlone("one byte over the bound", "file", padded(kOn, Preferences::kMaxFileBytes + 1));
    // The edit would make a file the next start would not read.
    QTest::newRow("an edit that would go over the bound")
        << "file" << padded(kOn, Preferences::kMaxFileBytes) << true << false << false << true
        << padded(kOn, Preferences::kMaxFileBytes);
    leftAlone("320 MB", "sparse", kOn);
    leftAlone("a FIFO", "fifo", {});
    leftAlone("a folder", "folder", {});
    leftAlone("a link to a FIFO", "link to a fifo", {});
    leftAlone("a link to /dev/zero", "link to /dev/zero", {});
    leftAlone("a link to nothing", "link to nothing", {});
    leftAlone("the game's folder is a file", "folder is a file", {});
}

void TestPreferences::readAndSwitch()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, reads);
    QFETCH(bool, switchTo);
    QFETCH(bool, kept);
    QFETCH(bool, untouched);
    QFETCH(QByteArray, after);

    const QString elsewhere = m_dir.filePath("elsewhere/Mine.ini");
    // Where the bytes are: the file, or what the link leads to.
    QString stored = path();
    if (kind == "file") {
        QVERIFY(writeAll(path(), bytes));
    } else if (kind == "missing") {
    } else if (kind == "no folder") {
        QVERIFY(QDir(configHome()).removeRecursively());
    } else if (kind == "link") {
        QVERIFY(writeAll(elsewhere, bytes));
        QVERIFY(::symlink(name(elsewhere), name(path())) == 0);
        stored = elsewhere;
    } else if (kind == "sparse") {
        // The game's own text, then zeros to 320 MB, which take no room.
        QVERIFY(writeAll(path(), bytes));
        QVERIFY(::truncate(name(path()), 320ll << 20) == 0);
    } else if (kind == "fifo") {
        QVERIFY(::mkfifo(name(path()), 0600) == 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(path()));
    } else if (kind == "link to a fifo") {
        QVERIFY(::mkfifo(name(elsewhere), 0600) == 0);
        QVERIFY(::symlink(name(elsewhere), name(path())) == 0);
    } else if (kind.startsWith("link to /")) {
        QVERIFY(::symlink(name(kind.mid(8)), name(path())) == 0);
    } else if (kind == "link to nothing") {
        QVERIFY(::symlink(name(elsewhere), name(path())) == 0);
    } else if (kind == "folder is a file") {
        QVERIFY(QDir(folder()).removeRecursively());
        QVERIFY(writeAll(folder(), "not a folder"));
    } else {
        QFAIL("unknown kind");
    }
    struct stat before {};
    const bool existed = ::lstat(name(stored), &before) == 0;
    const QByteArray oldBytes =
        existed && S_ISREG(before.st_mode) && kind != "sparse" ? readAll(stored) : QByteArray();

    // Opened the blocking way, a FIFO would hold the test here.
    ::alarm(10);
    const auto noAlarm = qScopeGuard([] { ::alarm(0); });
    QCOMPARE(Preferences::colourSymbols(), reads);
    QCOMPARE(Preferences::setColourSymbols(switchTo), kept);

    struct stat now {};
    if (untouched) {
        // The same file on the same inode, as it was to the byte.
        QCOMPARE(::lstat(name(stored), &now) == 0, existed);
        if (existed) {
            QCOMPARE(now.st_ino, before.st_ino);
            QCOMPARE(now.st_mode, before.st_mode);
            QCOMPARE(now.st_size, before.st_size);
            if (S_ISREG(now.st_mode) && kind != "sparse")
                QCOMPARE(readAll(stored), oldBytes);
        }
    } else {
        QCOMPARE(readAll(stored), after);
        QCOMPARE(Preferences::colourSymbols(), switchTo);
    }
    if (kind == "link")
        QVERIFY(QFileInfo(path()).isSymLink());
    if (kind == "no folder") {
        // Made for the player alone, as configuration folders are.
        for (const QString& made : {configHome(), folder()}) {
            QVERIFY(::stat(name(made), &now) == 0);
            QCOMPARE(now.st_mode & 0777, mode_t(0700));
        }
    }
    if (kind == "folder is a file")
        QCOMPARE(readAll(folder()), QByteArray("not a folder"));
    // No unfinished file stays behind.
    if (QFileInfo(folder()).isDir())
        QCOMPARE(entries(folder()),
                 existed || kept ? QStringList{"Preferences.ini"} : QStringList());
    if (QFileInfo(stored).path() != folder())
        QCOMPARE(entries(QFileInfo(stored).path()), QStringList{QFileInfo(stored).fileName()});
}

void TestPreferences::gamepadBesideTheColours_data()
{
    // The two preferences share the file: each is read and switched without disturbing the
    // other, and the gamepad, on by default, stays on unless its own section says otherwise.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("colours");
    QTest::addColumn<bool>("pad");
    QTest::addColumn<QString>("switched");  // "pad" or "colours"
    QTest::addColumn<bool>("to");
    QTest::addColumn<QByteArray>("after");  // the bytes as they were: a file left alone

    const QByteArray padOff = "[Input]\nGamepad=false\n";
    QTest::newRow("missing: the pad is on")
        << QByteArray() << false << true << "pad" << false << padOff;
    QTest::newRow("the colours alone: the pad's section added")
        << kOn << true << true << "pad" << false << kOn + padOff;
    QTest::newRow("the pad alone: the colours' section added")
        << padOff << false << false << "colours" << true << padOff + kOn;
    QTest::newRow("both, the pad first: the pad switched where it stands")
        << padOff + kOn << true << false << "pad" << true << "[Input]\nGamepad=true\n" + kOn;
    QTest::newRow("both: the colours switched, the pad kept")
        << kOn + padOff << true << false << "colours" << false << kOff + padOff;
    QTest::newRow("the pad's section without its key, before the colours'")
        << "[Input]\n" + kOn << true << true << "pad" << false << padOff + kOn;
    QTest::newRow("edited by hand, CRLF")
        << QByteArray("; pad\r\n[Input]\r\n  Gamepad = true\r\n") << false << true << "pad" << false
        << QByteArray("; pad\r\n[Input]\r\n  Gamepad = false\r\n");
    QTest::newRow("the pad's key in the colours' section is not it")
        << QByteArray("[Display]\nGamepad=false\n") << false << true << "pad" << false
        << "[Display]\nGamepad=false\n" + padOff;
    QTest::newRow("the colours' key in the pad's section is not it")
        << QByteArray("[Input]\nColourSymbols=true\n") << false << true << "pad" << false
        << QByteArray("[Input]\nGamepad=false\nColourSymbols=true\n");
    QTest::newRow("the pad's section twice")
        << padOff + "[Input]\n"
        << false << false << "pad" << true << QByteArray("[Input]\nGamepad=true\n[Input]\n");
    QTest::newRow("the pad's key twice, the last one switched")
        << QByteArray("[Input]\nGamepad=true\nGamepad=false\n") << false << false << "pad" << true
        << QByteArray("[Input]\nGamepad=true\nGamepad=true\n");
    QTest::newRow("the value no: on, mended by the switch")
        << QByteArray("[Input]\nGamepad=no\n") << false << true << "pad" << false << padOff;
    QTest::newRow("a mapping beside it, kept")
        << QByteArray("[Input]\nGamepad=false\nMapping=03000000,pad,a:b0\n") << false << false
        << "pad" << true << QByteArray("[Input]\nGamepad=true\nMapping=03000000,pad,a:b0\n");
}

void TestPreferences::gamepadBesideTheColours()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, colours);
    QFETCH(bool, pad);
    QFETCH(QString, switched);
    QFETCH(bool, to);
    QFETCH(QByteArray, after);

    if (!bytes.isNull())
        QVERIFY(writeAll(path(), bytes));
    QCOMPARE(Preferences::colourSymbols(), colours);
    QCOMPARE(Preferences::gamepad(), pad);
    QVERIFY(switched == "pad" ? Preferences::setGamepad(to) : Preferences::setColourSymbols(to));
    QCOMPARE(readAll(path()), after);
    QCOMPARE(Preferences::gamepad(), switched == "pad" ? to : pad);
    QCOMPARE(Preferences::colourSymbols(), switched == "colours" ? to : colours);
}

void TestPreferences::numbersWithinTheirRange_data()
{
    // A number preference of the kind a later release may add: read only within its range,
    // anything else its fallback, and switched in decimal.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("reads");
    QTest::addColumn<int>("to");
    QTest::addColumn<QByteArray>("after");  // empty when the switch is refused

    const QByteArray other = "[Display]\nColourSymbols=true\n";
    QTest::newRow("missing") << QByteArray() << 7 << 3 << QByteArray("[Sound]\nVolume=3\n");
    QTest::newRow("beside another section") << other << 7 << 10 << other + "[Sound]\nVolume=10\n";
    const auto sound = [](const char* row, const char* value, int reads, const char* after) {
        QTest::newRow(row) << "[Sound]\nVolume=" + QByteArray(value) + "\n"
                           << reads << 2 << "[Sound]\nVolume=" + QByteArray(after) + "\n";
    };
    sound("the least", "0", 0, "2");
    sound("the most", "10", 10, "2");
    sound("a plus sign", "+4", 4, "2");
    sound("a minus zero", "-0", 0, "2");
    sound("spaces around it", " 5 ", 5, " 2 ");
    sound("leading zeros", "007", 7, "2");
    for (const char* value : {"11", "-1", "4x", "four", "", "99999999999", "2147483648", "1e1"})
        QTest::newRow(("Volume=" + QByteArray(value) + ": the fallback").constData())
            << "[Sound]\nVolume=" + QByteArray(value) + "\n"
            << 7 << 2 << QByteArray("[Sound]\nVolume=2\n");
    QTest::newRow("above the range: refused")
        << QByteArray("[Sound]\nVolume=3\n") << 3 << 11 << QByteArray();
    QTest::newRow("below the range: refused")
        << QByteArray("[Sound]\nVolume=3\n") << 3 << -1 << QByteArray();
}

void TestPreferences::numbersWithinTheirRange()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, reads);
    QFETCH(int, to);
    QFETCH(QByteArray, after);
    constexpr Preferences::Preference volume{
        "Sound", "Volume", Preferences::Preference::Kind::Number, 0, 10, 7};

    if (!bytes.isNull())
        QVERIFY(writeAll(path(), bytes));
    QCOMPARE(Preferences::value(volume), reads);
    QCOMPARE(Preferences::setValue(volume, to), !after.isEmpty());
    QCOMPARE(readAll(path()), after.isEmpty() ? bytes : after);
    QCOMPARE(Preferences::value(volume), after.isEmpty() ? reads : to);
}

void TestPreferences::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("limit");
    QTest::newRow("no room at all") << true << 0;
    QTest::newRow("room for half the file") << true << 16;
    QTest::newRow("no old file, no room") << false << 16;
}

void TestPreferences::failedWriteKeepsTheOldFile()
{
    QFETCH(bool, existing);
    QFETCH(int, limit);

    if (existing)
        QVERIFY(writeAll(path(), kOff));
    // As "ulimit -f" does, in a process of its own; with SIGXFSZ ignored the write that goes
    // over the limit fails with EFBIG instead of ending the process.
    const int code = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit bound{rlim_t(limit), rlim_t(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &bound) != 0)
            return 4;
        return Preferences::setColourSymbols(true) ? 0 : 3;
    });
    QCOMPARE(code, 3);
    if (existing)
        QCOMPARE(readAll(path()), kOff);
    QCOMPARE(entries(folder()), existing ? QStringList{"Preferences.ini"} : QStringList());
    QVERIFY(!Preferences::colourSymbols());

    // The same switch with room: what failed was the write.
    QVERIFY(Preferences::setColourSymbols(true));
    QCOMPARE(readAll(path()), kOn);
}

void TestPreferences::replacedFileKeepsItsMode()
{
    QVERIFY(writeAll(path(), kOff));
    QVERIFY(::chmod(name(path()), 0640) == 0);
    struct stat before {};
    QVERIFY(::stat(name(path()), &before) == 0);
    QVERIFY(Preferences::setColourSymbols(true));
    struct stat now {};
    QVERIFY(::stat(name(path()), &now) == 0);
    QVERIFY(now.st_ino != before.st_ino);  // a new file took the name
    QCOMPARE(now.st_mode & 07777, mode_t(0640));
    QCOMPARE(now.st_uid, before.st_uid);
    QCOMPARE(now.st_gid, before.st_gid);
}

void TestPreferences::unfinishedFilesAreRemoved()
{
    // Left by a switch that was killed half-way; the other names are not the game's.
    QVERIFY(writeAll(path(), kOff));
    QVERIFY(writeAll(folder() + "/.Preferences.ini.new-a1b2c3", kOn));
    QVERIFY(writeAll(folder() + "/.Preferences.ini.new-mine", kOn));
    QVERIFY(writeAll(folder() + "/Notes.txt", kOn));
    QVERIFY(Preferences::setColourSymbols(true));
    QCOMPARE(entries(folder()),
             QStringList({".Preferences.ini.new-mine", "Notes.txt", "Preferences.ini"}));
    QCOMPARE(readAll(path()), kOn);
}

QTEST_APPLESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
