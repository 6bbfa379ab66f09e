// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The one safe replacement of a file, as both its users meet it: the settings and record file
// and the preferences, each saved into a folder of its own while another thread watches the
// process's umask. The pictures are decoded and the sound is set up on threads of their own,
// and a file one of them makes while the umask is cleared gets a mode no umask masks: the save
// used to clear it for a moment to learn its value. Whatever is saved, the umask stays as it is,
// and a new file still gets the mode the umask gives it.
//
// The failures themselves (full disks, kills, links, owners, two copies) are tested through each
// user: storage_settingssave and storage_preferences.

#include "core/Settings.h"
#include "storage/Preferences.h"
#include "storage/SettingsFile.h"
#include "tests/support/Files.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// The umask as the kernel reports it, read without changing it; -1 when it cannot be read.
int currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Umask:"))
            return line.mid(6).trimmed().toInt(nullptr, 8);
    return -1;
}

}  // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    void umaskStaysAsItIs_data();
    void umaskStaysAsItIs();
};

void TestAtomicFile::umaskStaysAsItIs_data()
{
    QTest::addColumn<bool>("preferences");
    QTest::addColumn<bool>("replacing");

    QTest::newRow("settings file made anew") << false << false;
    QTest::newRow("settings file replaced") << false << true;
    QTest::newRow("preferences made anew") << true << false;
    QTest::newRow("preferences replaced") << true << true;
}

void TestAtomicFile::umaskStaysAsItIs()
{
    QFETCH(bool, preferences);
    QFETCH(bool, replacing);
    if (currentUmask() < 0)
        QSKIP("no /proc/self/status to read the umask from");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    const QString settingsPath = dir.filePath(QStringLiteral("Glimmet.ini"));
    const QString path = preferences ? Preferences::filePath() : settingsPath;
    const mode_t mask = ::umask(027);
    const auto restore = qScopeGuard([mask] { ::umask(mask); });

    Settings settings;
    if (replacing) {
        // A file of the player's own mode, which each replacement keeps.
        QVERIFY(preferences ? Preferences::setColourSymbols(true)
                            : SaveSettings(settings, settingsPath));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
    }

    std::atomic<bool> saving = true;
    std::atomic<int> looks = 0;
    std::atomic<int> otherMask = -1;
    std::thread watcher([&] {
        while (saving) {
            const int seen = currentUmask();
            ++looks;
            if (seen != 027)
                otherMask = seen;
        }
    });
    for (int save = 0; save < 300; ++save) {
        if (!replacing)
            QFile::remove(path);
        if (preferences)
            QVERIFY(Preferences::setColourSymbols(save % 2 == 0));
        else
            QVERIFY(SaveSettings(settings, settingsPath));
    }
    saving = false;
    watcher.join();

    QVERIFY(looks > 0);
    QCOMPARE(int(otherMask), -1);
    QCOMPARE(TestFiles::modeOf(path), replacing ? 0600 : 0640);
}

QTEST_APPLESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
