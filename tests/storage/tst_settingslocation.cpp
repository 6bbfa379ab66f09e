// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Where the settings and record file lives. A game in a folder the player can write keeps the
// file beside the executable, even when a file in the player's data folder exists; a game
// installed into a folder the player cannot write keeps it in the player's data folder, making
// that folder on the first save and never on a load. Writability is tried for real, so these
// cases run in a probe process as an ordinary user (as nobody when the tests run as root):
// permission bits do not stop root, and a choice made from them would send an installed game
// run by root into its install folder and anyone else's into nowhere.

#include "storage/SettingsLocation.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "StartupSettings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestFiles::entries;
using TestFiles::modeOf;
using TestFiles::readAll;
using TestFiles::writeAll;

Settings recordWith(int score, const char* name)
{
    Settings s = startupSettings();
    s.Difficulty = 7;
    s.BestScore = score;
    s.BestName = name;
    return s;
}

// What the probe saves after loading `loaded`: the same with the best score one higher.
QByteArray savedAfter(Settings loaded)
{
    loaded.BestScore += 1;
    return encodeSettings(loaded);
}

bool isRoot()
{
    return ::geteuid() == 0;
}

// Makes a path belong to the user the probe runs as.
bool hand(const QString& path)
{
    return !isRoot() || ::lchown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
}

bool setMode(const QString& path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

bool writeFile(const QString& path, const QByteArray& bytes, int mode)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() &&
           (f.close(), hand(path)) && setMode(path, mode);
}

// Makes folder and its parents below top, each belonging to the probe's user.
bool makeFolders(const QString& top, const QString& relative)
{
    QString at = top;
    for (const QString& part : relative.split('/', Qt::SkipEmptyParts)) {
        at += '/' + part;
        if (!QFileInfo(at).isDir() && !QDir().mkdir(at))
            return false;
        if (!hand(at) || !setMode(at, 0755))
            return false;
    }
    return true;
}

struct ProbeRun {
    int exitCode = -1;
    QStringList lines;
};

}  // namespace

class TestSettingsLocation : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void creatable_data();
    void creatable();
    void choice_data();
    void choice();
    void followsLinkToExecutable_data();
    void followsLinkToExecutable();
    void userDataFolder_data();
    void userDataFolder();
    void noFolderForThePlayer();

private:
    // Runs the probe as an ordinary user: nobody when the test runs as root.
    ProbeRun runProbe(const QString& probe, const QStringList& args);
    QString copyProbe(const QString& folder);

    std::unique_ptr<QTemporaryDir> m_top;
    QString top() const { return m_top->path(); }
    QString programFolder() const { return top() + "/lib/glimmet"; }
    QString home() const { return top() + "/home"; }
    QString userFolder() const { return home() + "/.local/share/Glimmet"; }
};

void TestSettingsLocation::init()
{
    if (isRoot() && QStandardPaths::findExecutable("setpriv").isEmpty())
        QSKIP(
            "running as root and setpriv (util-linux) is missing: cannot drop to an ordinary "
            "user, and permission bits do not stop root");
    m_top = std::make_unique<QTemporaryDir>();
    QVERIFY(m_top->isValid());
    QVERIFY(setMode(top(), 0755));
    QVERIFY(makeFolders(top(), "lib/glimmet"));
    QVERIFY(makeFolders(top(), "home"));
}

void TestSettingsLocation::cleanup()
{
    // Folders a case made read-only must be writable again to be removed.
    if (m_top)
        QProcess::execute("chmod", {"-R", "u+w", top()});
    m_top.reset();
}

QString TestSettingsLocation::copyProbe(const QString& folder)
{
    const QString probe = folder + "/settings_location_probe";
    if (!QFile::copy(SETTINGS_LOCATION_PROBE, probe) || !setMode(probe, 0755))
        return {};
    return probe;
}

ProbeRun TestSettingsLocation::runProbe(const QString& probe, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home());
    env.remove("XDG_DATA_HOME");
    p.setProcessEnvironment(env);
    if (isRoot())
        p.start(QStandardPaths::findExecutable("setpriv"),
                QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", probe} + args);
    else
        p.start(probe, args);
    ProbeRun run;
    if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit) {
        run.exitCode = p.exitCode();
        run.lines =
            QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    return run;
}

void TestSettingsLocation::creatable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("forUser");  // the answer for an ordinary user

    QTest::newRow("writable folder") << "writable" << true;
    QTest::newRow("read-only folder") << "read-only" << false;
    QTest::newRow("missing folder") << "missing" << false;
    QTest::newRow("a file, not a folder") << "file" << false;
    QTest::newRow("a folder not even root can write") << "proc" << false;
}

void TestSettingsLocation::creatable()
{
    QFETCH(QString, kind);
    QFETCH(bool, forUser);

    QString folder = programFolder();
    if (kind == "read-only") {
        QVERIFY(setMode(folder, 0555));
    } else if (kind == "missing") {
        folder += "/nowhere";
    } else if (kind == "file") {
        folder += "/Glimmet.ini";
        QVERIFY(writeFile(folder, "x", 0644));
    } else if (kind == "proc") {
        folder = "/proc";
    }
    const QStringList before = entries(programFolder());

    QVERIFY(makeFolders(top(), "probe"));
    const QString probe = copyProbe(top() + "/probe");
    QVERIFY(!probe.isEmpty());
    QCOMPARE(runProbe(probe, {"uid"}).lines,
             QStringList{QString::number(isRoot() ? kNobody : ::geteuid())});
    QCOMPARE(runProbe(probe, {"creatable", folder}).exitCode, forUser ? 0 : 1);
    QCOMPARE(entries(programFolder()), before);

    // In this process: root makes files in a read-only folder, so for root it counts as
    // writable; only a real refusal counts.
    const bool here = kind == "read-only" ? isRoot() : forUser;
    QCOMPARE(canCreateFileIn(folder), here);
    QCOMPARE(entries(programFolder()), before);
}

void TestSettingsLocation::choice_data()
{
    QTest::addColumn<bool>("programWritable");
    QTest::addColumn<bool>("programFile");  // a writable Glimmet.ini beside the program
    QTest::addColumn<int>("userFileMode");  // -1: no file in the player's folder
    QTest::addColumn<bool>("beside");
    QTest::addColumn<QString>("loadedFrom");  // "program", "user" or "" (rules shown)
    QTest::addColumn<bool>("saves");

    QTest::newRow("writable folder, nothing stored") << true << false << -1 << true << "" << true;
    QTest::newRow("writable folder, a file in each")
        << true << true << 0644 << true << "program" << true;
    QTest::newRow("writable folder, only a player's file")
        << true << false << 0644 << true << "" << true;
    QTest::newRow("read-only folder, nothing stored")
        << false << false << -1 << false << "" << true;
    QTest::newRow("read-only folder, a player's file")
        << false << false << 0644 << false << "user" << true;
    QTest::newRow("read-only folder with a writable file in it")
        << false << true << -1 << false << "" << true;
    QTest::newRow("read-only folder, read-only player's file")
        << false << false << 0444 << false << "" << false;
}

void TestSettingsLocation::choice()
{
    QFETCH(bool, programWritable);
    QFETCH(bool, programFile);
    QFETCH(int, userFileMode);
    QFETCH(bool, beside);
    QFETCH(QString, loadedFrom);
    QFETCH(bool, saves);

    const Settings programRecord = recordWith(111, "Lib");
    const Settings userRecord = recordWith(222, "Domov");
    const QString programIni = programFolder() + "/Glimmet.ini";
    const QString userIni = userFolder() + "/Glimmet.ini";
    if (programFile)
        QVERIFY(writeFile(programIni, encodeSettings(programRecord), 0644));
    if (userFileMode >= 0) {
        QVERIFY(makeFolders(home(), ".local/share/Glimmet"));
        QVERIFY(writeFile(userIni, encodeSettings(userRecord), userFileMode));
    }
    QVERIFY(makeFolders(top(), "probe"));
    const QString probe = copyProbe(top() + "/probe");
    QVERIFY(!probe.isEmpty());
    if (!programWritable)
        QVERIFY(setMode(programFolder(), 0555));
    const QStringList programBefore = entries(programFolder());

    const ProbeRun run = runProbe(probe, {"run", programFolder(), userFolder()});
    QCOMPARE(run.exitCode, saves ? 0 : 3);
    QCOMPARE(run.lines.size(), 3);
    QCOMPARE(run.lines[0], beside ? programIni : userIni);
    QCOMPARE(run.lines[1], beside ? QString("beside") : QString("user"));
    const Settings loaded = loadedFrom == "program" ? programRecord
                            : loadedFrom == "user"  ? userRecord
                                                    : startupSettings();
    QCOMPARE(run.lines[2], loadedFrom.isEmpty() ? QString("not loaded")
                                                : QString(encodeSettings(loaded).toHex()));

    const QString chosen = beside ? programIni : userIni;
    const QByteArray before =
        chosen == programIni ? encodeSettings(programRecord) : encodeSettings(userRecord);
    QCOMPARE(readAll(chosen).toHex(' '), (saves ? savedAfter(loaded) : before).toHex(' '));

    // The other place is left as it was.
    if (beside) {
        if (userFileMode >= 0)
            QCOMPARE(readAll(userIni).toHex(' '), encodeSettings(userRecord).toHex(' '));
        else
            QCOMPARE(entries(home()), QStringList());
    } else {
        QCOMPARE(entries(programFolder()), programBefore);
        if (programFile)
            QCOMPARE(readAll(programIni).toHex(' '), encodeSettings(programRecord).toHex(' '));
    }
    // Folders the save made are the player's own.
    if (!beside && userFileMode < 0) {
        for (const QString& made : {home() + "/.local", home() + "/.local/share", userFolder()})
            QCOMPARE(modeOf(made), 0700);
    }
}

void TestSettingsLocation::followsLinkToExecutable_data()
{
    QTest::addColumn<bool>("programWritable");

    QTest::newRow("from its own writable folder") << true;
    QTest::newRow("installed where the player cannot write") << false;
}

void TestSettingsLocation::followsLinkToExecutable()
{
    QFETCH(bool, programWritable);

    // Installed as lib/glimmet/glimmet with a link bin/glimmet on the PATH: the program's folder
    // is the one the link points into, not the link's own (here writable) folder.
    const QString probe = copyProbe(programFolder());
    QVERIFY(!probe.isEmpty());
    QVERIFY(makeFolders(top(), "bin"));
    const QString link = top() + "/bin/glimmet";
    QVERIFY(QFile::link("../lib/glimmet/settings_location_probe", link));
    QVERIFY(hand(link));
    if (!programWritable)
        QVERIFY(setMode(programFolder(), 0555));

    const ProbeRun run = runProbe(link, {"here"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.value(0),
             programWritable ? programFolder() + "/Glimmet.ini" : userFolder() + "/Glimmet.ini");
    QCOMPARE(readAll(run.lines.value(0)).size(), kSettingsRecordSize);
    QCOMPARE(entries(top() + "/bin"), QStringList{"glimmet"});
    QCOMPARE(entries(programFolder()).contains("Glimmet.ini"), programWritable);
    QCOMPARE(QFileInfo::exists(userFolder()), !programWritable);
}

void TestSettingsLocation::userDataFolder_data()
{
    QTest::addColumn<QByteArray>("home");      // null: unset
    QTest::addColumn<QByteArray>("dataHome");  // null: unset
    QTest::addColumn<QString>("expected");     // "~" stands for the user database's home folder

    QTest::newRow("unset") << QByteArray("/home/eva") << QByteArray()
                           << "/home/eva/.local/share/Glimmet";
    QTest::newRow("empty") << QByteArray("/home/eva") << QByteArray("")
                           << "/home/eva/.local/share/Glimmet";
    QTest::newRow("absolute") << QByteArray("/home/eva") << QByteArray("/srv/data")
                              << "/srv/data/Glimmet";
    QTest::newRow("trailing slash")
        << QByteArray("/home/eva") << QByteArray("/srv/data/") << "/srv/data/Glimmet";
    QTest::newRow("relative, which is invalid")
        << QByteArray("/home/eva") << QByteArray("data") << "/home/eva/.local/share/Glimmet";
    // A service or a cron job runs without HOME: the folder is the user's own, never one below
    // the root folder.
    QTest::newRow("HOME unset") << QByteArray() << QByteArray() << "~/.local/share/Glimmet";
    QTest::newRow("HOME empty") << QByteArray("") << QByteArray() << "~/.local/share/Glimmet";
    QTest::newRow("HOME the root folder")
        << QByteArray("/") << QByteArray() << "~/.local/share/Glimmet";
    QTest::newRow("HOME relative") << QByteArray("eva") << QByteArray() << "~/.local/share/Glimmet";
    QTest::newRow("HOME unset, XDG_DATA_HOME set")
        << QByteArray() << QByteArray("/srv/data") << "/srv/data/Glimmet";
}

void TestSettingsLocation::userDataFolder()
{
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, dataHome);
    QFETCH(QString, expected);

    const bool hadHome = qEnvironmentVariableIsSet("HOME");
    const QByteArray oldHome = qgetenv("HOME");
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    auto restore = qScopeGuard([&] {
        if (hadHome)
            qputenv("HOME", oldHome);
        else
            qunsetenv("HOME");
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", oldDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    });
    if (home.isNull())
        qunsetenv("HOME");
    else
        qputenv("HOME", home);
    if (dataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);

    if (expected.startsWith(QLatin1Char('~'))) {
        const passwd* user = ::getpwuid(::getuid());
        QVERIFY(user && user->pw_dir);
        const QString database = QDir::cleanPath(QFile::decodeName(user->pw_dir));
        if (database == QLatin1String("/")) {
            // A user whose home is the root folder has none for the game.
            QCOMPARE(::userDataFolder(), QString());
            return;
        }
        expected.replace(0, 1, database);
    }
    QCOMPARE(::userDataFolder(), expected);
}

void TestSettingsLocation::noFolderForThePlayer()
{
    // Without a folder of the player's and with no file to be made beside the program (its
    // folder is no folder here, which stops root too), nothing is read and nothing is written
    // anywhere: the rules come at every start, as for a missing file.
    QFile blocker(top() + "/lib/glimmet/blocker");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString program = blocker.fileName() + "/glimmet";
    QVERIFY(!canCreateFileIn(program));
    const SettingsLocation place = SettingsLocation::choose(program, QString());
    QCOMPARE(place.filePath(), QString());
    Settings settings;
    QCOMPARE(place.load(settings), LoadResult::NotOpened);
    QVERIFY(!place.save(settings));
    QCOMPARE(entries(top() + "/lib/glimmet"), QStringList{"blocker"});
    QVERIFY(!QFileInfo::exists(QDir::currentPath() + "/Glimmet.ini"));
}

QTEST_APPLESS_MAIN(TestSettingsLocation)
#include "tst_settingslocation.moc"
