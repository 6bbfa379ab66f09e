// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The save of the settings and record file against real failures, not simulated ones: writes
// refused by the file size limit and by a full file system, the game killed at any moment of a
// save, names that are links or no regular files at all, the owner and mode of the file that is
// replaced, and two copies of the game closing one after the other or at once. Whatever happens
// the stored file is a whole record, the old one or the new one, a record set in one copy is not
// lost to the other, and no unfinished file stays in the folder.
//
// A full disk used to leave an empty file: the record went into a buffer, the failed write came
// only with the commit, which did not report it, and the empty file was renamed over the old one.

#include "storage/SettingsFile.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "StartupSettings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using TestFiles::entries;
using TestFiles::modeOf;
using TestFiles::readAll;
using TestFiles::writeAll;

Settings recordOf(int score, const char* name, int difficulty = 5)
{
    Settings s = startupSettings();
    s.BestScore = score;
    s.BestName = name;
    s.Difficulty = difficulty;
    return s;
}

// What the player has, and what the closing game writes.
const QByteArray kOldRecord = encodeSettings(recordOf(4321, "Eva"));
const Settings kNewSettings = recordOf(5000, "Eva", 7);

QByteArray name(const QString& path)
{
    return QFile::encodeName(path);
}

// Runs `work` in a child process of this one; its exit code, or -1 when a signal ended it.
template <class Work>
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

// A copy of the game, as the probe plays it: loaded, and closed when told.
class Copy {
public:
    Copy(const QString& ini, int score, const char* holder, int difficulty)
    {
        process.start(SETTINGS_FILE_PROBE,
                      {"copy", ini, QString::number(score), QString::fromUtf8(holder),
                       QString::number(difficulty)});
    }

    bool loaded()
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(10000))
                return false;
        }
        return process.readLine() == "loaded\n";
    }

    void close()
    {
        process.write("close\n");
        process.waitForBytesWritten(5000);
    }

    bool finishedWithin(int ms) { return process.waitForFinished(ms); }

    bool saved()
    {
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0 && process.readAll() == "saved\n";
    }

private:
    QProcess process;
};

// The way a path is there: what it is, which inode, where a link points.
struct Presence {
    mode_t type = 0;
    ino_t inode = 0;
    dev_t device = 0;
    QByteArray linkText;
    bool operator==(const Presence&) const = default;
};

Presence presenceOf(const QString& path)
{
    Presence p;
    struct stat st {};
    if (::lstat(name(path).constData(), &st) != 0)
        return p;
    p.type = st.st_mode & S_IFMT;
    p.inode = st.st_ino;
    p.device = st.st_rdev;
    if (S_ISLNK(st.st_mode)) {
        char text[4096];
        const ssize_t n = ::readlink(name(path).constData(), text, sizeof text);
        p.linkText = QByteArray(text, n > 0 ? int(n) : 0);
    }
    return p;
}

}  // namespace

class TestSettingsSave : public QObject {
    Q_OBJECT

private slots:
    void init();
    void sizeLimit_data();
    void sizeLimit();
    void fullFileSystem_data();
    void fullFileSystem();
    void killedWhileSaving();
    void notARegularFile_data();
    void notARegularFile();
    void linkToARegularFile();
    void ownership_data();
    void ownership();
    void twoCopies_data();
    void twoCopies();
    void twoCopiesClosingAtOnce();
    void saveWaitsForTheOtherCopy();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString folder() const { return m_dir->path(); }
    QString iniPath() const { return m_dir->filePath("Glimmet.ini"); }
};

// Every case has a folder of its own.
void TestSettingsSave::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSettingsSave::sizeLimit_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("limit");  // bytes the process may write into a file
    QTest::addColumn<bool>("saves");

    QTest::newRow("no room at all") << true << 0 << false;
    QTest::newRow("room for the first field") << true << 4 << false;
    QTest::newRow("room for half the record") << true << 32 << false;
    QTest::newRow("one byte short") << true << 58 << false;
    QTest::newRow("half the record, no old file") << false << 32 << false;
    QTest::newRow("room for the record") << true << 59 << true;
}

void TestSettingsSave::sizeLimit()
{
    QFETCH(bool, existing);
    QFETCH(int, limit);
    QFETCH(bool, saves);

    if (existing)
        QVERIFY(writeAll(iniPath(), kOldRecord));
    // As "ulimit -f" does, in a process of its own; with SIGXFSZ ignored the write that goes
    // over the limit fails with EFBIG instead of ending the process.
    const QString ini = iniPath();
    const int code = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit bound{rlim_t(limit), rlim_t(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &bound) != 0)
            return 4;
        return SaveSettings(kNewSettings, ini) ? 0 : 3;
    });
    QCOMPARE(code, saves ? 0 : 3);

    if (saves)
        QCOMPARE(readAll(iniPath()).toHex(' '), encodeSettings(kNewSettings).toHex(' '));
    else if (existing)
        QCOMPARE(readAll(iniPath()).toHex(' '), kOldRecord.toHex(' '));
    QCOMPARE(entries(folder()), existing || saves ? QStringList{"Glimmet.ini"} : QStringList());
}

void TestSettingsSave::fullFileSystem_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("the old record stays") << true;
    QTest::newRow("no file is made") << false;
}

void TestSettingsSave::fullFileSystem()
{
    QFETCH(bool, existing);

    if (::geteuid() != 0)
        QSKIP(
            "mounting a 64 KiB tmpfs needs root; the full disk was tried under the file size "
            "limit only (sizeLimit)");
    const QString mountPoint = m_dir->filePath("full");
    QVERIFY(QDir(folder()).mkdir("full"));
    if (::mount("tmpfs", name(mountPoint).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=64k,mode=0755") != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here (%1); the full disk was tried "
                                        "under the file size limit only (sizeLimit)")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    const auto unmount = qScopeGuard([&] { ::umount2(name(mountPoint).constData(), MNT_DETACH); });

    const QString ini = mountPoint + "/Glimmet.ini";
    if (existing)
        QVERIFY(writeAll(ini, kOldRecord));
    // Filled to the last byte: whole pages first, then the rest of the last one.
    const QString filler = mountPoint + "/filler";
    {
        const int fd = ::open(name(filler).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        const QByteArray page(4096, 'f');
        while (::write(fd, page.constData(), size_t(page.size())) == page.size()) {
        }
        while (::write(fd, "f", 1) == 1) {
        }
        QCOMPARE(errno, ENOSPC);
        ::close(fd);
    }

    QVERIFY(!SaveSettings(kNewSettings, ini));
    if (existing)
        QCOMPARE(readAll(ini).toHex(' '), kOldRecord.toHex(' '));
    QCOMPARE(entries(mountPoint),
             existing ? QStringList({"filler", "Glimmet.ini"}) : QStringList{"filler"});

    // The same save once there is room: what failed was the space.
    QVERIFY(QFile::remove(filler));
    QVERIFY(SaveSettings(kNewSettings, ini));
    QCOMPARE(readAll(ini), encodeSettings(kNewSettings));
}

void TestSettingsSave::killedWhileSaving()
{
    // A process saves one record after another and is killed at a random moment; the file must
    // then hold the record of the last save that finished or the one that was being saved,
    // whole. GLIMMET_SAVE_KILL_TRIALS sets the number of kills (a longer run by hand).
    const int trials = qEnvironmentVariableIsSet("GLIMMET_SAVE_KILL_TRIALS")
                           ? qEnvironmentVariableIntValue("GLIMMET_SAVE_KILL_TRIALS")
                           : 150;
    const auto settingsFor = [](int k) {
        Settings s = recordOf(k, "", 1 + k % 9);
        s.BestName = QStringLiteral("Hráč %1").arg(k).toStdString();
        return s;
    };
    const QString ini = iniPath();
    int stored = 1;
    QVERIFY(SaveSettings(settingsFor(stored), ini));

    QRandomGenerator random(20261223);
    int oldFound = 0, newFound = 0, unfinishedFiles = 0, savesDone = 0;
    for (int trial = 0; trial < trials; ++trial) {
        int report[2];
        QVERIFY(::pipe(report) == 0);
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(report[0]);
            for (int k = stored + 1;; ++k) {
                if (!SaveSettings(settingsFor(k), ini))
                    ::_exit(3);
                [[maybe_unused]] const ssize_t sent = ::write(report[1], &k, sizeof k);
            }
        }
        QVERIFY(pid > 0);
        ::close(report[1]);
        ::usleep(useconds_t(random.bounded(4000)));
        ::kill(pid, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY2(WIFSIGNALED(status), "a save failed in the saving process");
        int done = stored;
        int k = 0;
        while (::read(report[0], &k, sizeof k) == sizeof k) {
            done = k;
            ++savesDone;
        }
        ::close(report[0]);

        const QByteArray found = readAll(ini);
        if (found == encodeSettings(settingsFor(done))) {
            ++oldFound;
            stored = done;
        } else if (found == encodeSettings(settingsFor(done + 1))) {
            ++newFound;  // killed after the rename, before it could say so
            stored = done + 1;
        } else {
            QFAIL(qPrintable(QStringLiteral("trial %1: neither record %2 nor %3 but %4")
                                 .arg(trial)
                                 .arg(done)
                                 .arg(done + 1)
                                 .arg(QString::fromLatin1(found.toHex(' ')))));
        }
        unfinishedFiles += int(entries(folder()).size()) - 1;
    }
    qInfo(
        "%d kills during %d saves: the last finished record %d times, the record being saved "
        "%d times, never anything else; %d unfinished new files left by the kills",
        trials, savesDone, oldFound, newFound, unfinishedFiles);
    QCOMPARE(oldFound + newFound, trials);

    // The next save clears what killed saves left behind.
    QVERIFY(SaveSettings(settingsFor(stored + 1), ini));
    QCOMPARE(entries(folder()), QStringList{"Glimmet.ini"});
}

void TestSettingsSave::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"folder", "FIFO", "socket", "device", "link to a FIFO",
                             "link to a folder", "link to a device", "link to nothing"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestSettingsSave::notARegularFile()
{
    QFETCH(QString, kind);

    // Made under the name itself, or under "other" with the name a link to it.
    const bool link = kind.startsWith("link to ");
    const QString thing = link ? m_dir->filePath("other") : iniPath();
    const QByteArray thingName = name(thing);
    if (kind.endsWith("folder")) {
        QVERIFY(::mkdir(thingName.constData(), 0755) == 0);
    } else if (kind.endsWith("FIFO")) {
        QVERIFY(::mkfifo(thingName.constData(), 0644) == 0);
    } else if (kind == "socket") {
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(thingName.size()) < sizeof address.sun_path);
        std::strcpy(address.sun_path, thingName.constData());
        QVERIFY(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        ::close(sock);
    } else if (kind.endsWith("device")) {
        // A device of our own, like /dev/null, so a save that replaced it would harm nothing.
        if (::mknod(thingName.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("cannot make a device node here (needs root)");
    }
    if (link)
        QVERIFY(::symlink(kind.endsWith("nothing") ? "missing" : "other",
                          name(iniPath()).constData()) == 0);
    const Presence before = presenceOf(iniPath());
    const Presence thingBefore = presenceOf(thing);
    const QStringList folderBefore = entries(folder());

    // A FIFO opened the blocking way would wait here for a writer for good.
    ::alarm(10);
    const auto noAlarm = qScopeGuard([] { ::alarm(0); });
    Settings s = recordOf(4321, "Eva");
    QCOMPARE(LoadSettings(s, iniPath()), LoadResult::NotOpened);
    QCOMPARE(encodeSettings(s), kOldRecord);
    QVERIFY(!SaveSettings(kNewSettings, iniPath()));

    QVERIFY(presenceOf(iniPath()) == before);
    QVERIFY(presenceOf(thing) == thingBefore);
    QCOMPARE(entries(folder()), folderBefore);
}

void TestSettingsSave::linkToARegularFile()
{
    // The player keeps the record elsewhere and links to it from the game's folder.
    QVERIFY(QDir(folder()).mkpath("game") && QDir(folder()).mkpath("elsewhere"));
    const QString record = m_dir->filePath("elsewhere/record.ini");
    const QString ini = m_dir->filePath("game/Glimmet.ini");
    QVERIFY(writeAll(record, kOldRecord));
    QVERIFY(::symlink("../elsewhere/record.ini", name(ini).constData()) == 0);
    const Presence link = presenceOf(ini);

    Settings s = startupSettings();
    QCOMPARE(LoadSettings(s, ini), LoadResult::Loaded);
    QCOMPARE(encodeSettings(s), kOldRecord);

    QVERIFY(SaveSettings(kNewSettings, ini));
    QVERIFY(presenceOf(ini) == link);
    QCOMPARE(readAll(record), encodeSettings(kNewSettings));
    QCOMPARE(entries(m_dir->filePath("elsewhere")), QStringList{"record.ini"});
    QCOMPARE(entries(m_dir->filePath("game")), QStringList{"Glimmet.ini"});
}

void TestSettingsSave::ownership_data()
{
    QTest::addColumn<bool>("needsRoot");
    QTest::addColumn<int>("fileOwner");  // -1: no file yet
    QTest::addColumn<int>("fileGroup");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("folderOwner");
    QTest::addColumn<bool>("asNobody");  // saved by an ordinary user rather than by this process
    QTest::addColumn<int>("owner");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("mode");  // -1: as the umask makes a new file

    const int me = int(::geteuid());
    const int myGroup = int(::getegid());
    const int nobody = int(kNobody);
    QTest::newRow("own file: its mode")
        << false << me << myGroup << 0640 << me << false << me << myGroup << 0640;
    // Root may give the file back: the player's file stays the player's.
    QTest::newRow("a player's file, saved by root")
        << true << nobody << nobody << 0604 << nobody << false << nobody << nobody << 0604;
    // The player may write root's file but not give a file to root: the new file is the
    // player's, in root's file's group where the player is one of it, and the player can read
    // and write it.
    QTest::newRow("root's file, writable by the player's group")
        << true << 0 << nobody << 0664 << nobody << true << nobody << nobody << 0664;
    QTest::newRow("root's file, writable by everyone")
        << true << 0 << 0 << 0446 << nobody << true << nobody << nobody << 0646;
    QTest::newRow("a new file made by root in a player's folder")
        << true << -1 << 0 << 0 << nobody << false << nobody << nobody << -1;
}

void TestSettingsSave::ownership()
{
    QFETCH(bool, needsRoot);
    QFETCH(int, fileOwner);
    QFETCH(int, fileGroup);
    QFETCH(int, fileMode);
    QFETCH(int, folderOwner);
    QFETCH(bool, asNobody);
    QFETCH(int, owner);
    QFETCH(int, group);
    QFETCH(int, mode);

    if (needsRoot && ::geteuid() != 0)
        QSKIP("needs root, to hand files to another user");
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (asNobody && setpriv.isEmpty())
        QSKIP("setpriv (util-linux) is missing: cannot save as an ordinary user");

    // Open to the ordinary user on the way down to the game's folder.
    QVERIFY(::chmod(name(folder()).constData(), 0755) == 0);
    const QString probe = m_dir->filePath("settings_file_probe");
    QVERIFY(QFile::copy(SETTINGS_FILE_PROBE, probe));
    QVERIFY(::chmod(name(probe).constData(), 0755) == 0);
    QVERIFY(QDir(folder()).mkdir("game"));
    const QString game = m_dir->filePath("game");
    const QString ini = game + "/Glimmet.ini";
    QVERIFY(::chown(name(game).constData(), uid_t(folderOwner),
                    folderOwner == int(kNobody) ? kNobody : gid_t(-1)) == 0);
    if (fileOwner >= 0) {
        QVERIFY(writeAll(ini, kOldRecord));
        QVERIFY(::chown(name(ini).constData(), uid_t(fileOwner), gid_t(fileGroup)) == 0);
        QVERIFY(::chmod(name(ini).constData(), mode_t(fileMode)) == 0);
    }

    if (asNobody) {
        QProcess p;
        p.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", probe, "save", ini});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
    } else {
        Settings s = startupSettings();
        s.BestScore = 654321;
        s.BestName = "Probe";
        QVERIFY(SaveSettings(s, ini));
    }

    struct stat st {};
    QVERIFY(::stat(name(ini).constData(), &st) == 0);
    QCOMPARE(int(st.st_uid), owner);
    QCOMPARE(int(st.st_gid), group);
    if (mode < 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = int(0666 & ~mask);
    }
    QCOMPARE(QString::number(st.st_mode & 07777, 8), QString::number(mode, 8));
    Settings probeSaved = startupSettings();
    probeSaved.BestScore = 654321;
    probeSaved.BestName = "Probe";
    QCOMPARE(readAll(ini), encodeSettings(probeSaved));
    QCOMPARE(entries(game), QStringList{"Glimmet.ini"});
}

void TestSettingsSave::twoCopies_data()
{
    // The stored record is 4321 Eva; copy A closes first, then copy B.
    QTest::addColumn<int>("scoreA");
    QTest::addColumn<int>("scoreB");
    QTest::addColumn<int>("bestScore");
    QTest::addColumn<QString>("bestName");

    QTest::newRow("a record set in the copy closed first") << 5000 << 0 << 5000 << "Adam";
    QTest::newRow("a higher record in the copy closed last") << 5000 << 7000 << 7000 << "Bob";
    QTest::newRow("a lower record in the copy closed last") << 7000 << 5000 << 7000 << "Adam";
    QTest::newRow("no new record") << 0 << 0 << 4321 << "Eva";
}

void TestSettingsSave::twoCopies()
{
    QFETCH(int, scoreA);
    QFETCH(int, scoreB);
    QFETCH(int, bestScore);
    QFETCH(QString, bestName);

    QVERIFY(writeAll(iniPath(), kOldRecord));
    // Both run at once: both have read 4321 Eva before either closes.
    Copy a(iniPath(), scoreA, "Adam", 3);
    Copy b(iniPath(), scoreB, "Bob", 8);
    QVERIFY(a.loaded() && b.loaded());
    a.close();
    QVERIFY(a.saved());
    b.close();
    QVERIFY(b.saved());

    // The record with its holder, and the settings of the copy closed last.
    QCOMPARE(readAll(iniPath()).toHex(' '),
             encodeSettings(recordOf(bestScore, bestName.toUtf8().constData(), 8)).toHex(' '));
}

void TestSettingsSave::twoCopiesClosingAtOnce()
{
    // Closed in the same moment, the two saves follow one another: the file is one copy's
    // settings with the higher record, never a mixture and never the lower record.
    const QByteArray firstA = encodeSettings(recordOf(7000, "Bob", 3));
    const QByteArray firstB = encodeSettings(recordOf(7000, "Bob", 8));
    int lastA = 0, lastB = 0;
    for (int round = 0; round < 8; ++round) {
        QVERIFY(writeAll(iniPath(), kOldRecord));
        Copy a(iniPath(), 5000, "Adam", 3);
        Copy b(iniPath(), 7000, "Bob", 8);
        QVERIFY(a.loaded() && b.loaded());
        if (round % 2) {
            a.close();
            b.close();
        } else {
            b.close();
            a.close();
        }
        QVERIFY(a.saved() && b.saved());
        const QByteArray found = readAll(iniPath());
        if (found == firstA)
            ++lastA;
        else if (found == firstB)
            ++lastB;
        else
            QFAIL(
                qPrintable("neither copy's settings with the higher record: " + found.toHex(' ')));
    }
    qInfo("A's settings last %d times, B's %d times", lastA, lastB);
}

void TestSettingsSave::saveWaitsForTheOtherCopy()
{
    QVERIFY(writeAll(iniPath(), kOldRecord));
    Copy b(iniPath(), 5000, "Bob", 8);
    QVERIFY(b.loaded());

    // The other copy is saving: it holds the folder.
    const int other = ::open(name(folder()).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(other >= 0);
    QVERIFY(::flock(other, LOCK_EX) == 0);
    b.close();
    QVERIFY(!b.finishedWithin(300));
    QCOMPARE(readAll(iniPath()), kOldRecord);
    // What the other copy saves meanwhile: a record higher than B's.
    QVERIFY(writeAll(iniPath(), encodeSettings(recordOf(9000, "Adam", 3))));
    ::close(other);

    QVERIFY(b.saved());
    QCOMPARE(readAll(iniPath()).toHex(' '), encodeSettings(recordOf(9000, "Adam", 8)).toHex(' '));
}

QTEST_APPLESS_MAIN(TestSettingsSave)
#include "tst_settingssave.moc"
