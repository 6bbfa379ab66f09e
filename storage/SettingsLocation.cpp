// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "storage/SettingsLocation.h"

#include "storage/HomeFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace {

const QString kFileName = QStringLiteral("Glimmet.ini");

// Makes folder and any missing parents. New folders are private to the player, as the XDG
// convention asks for folders it makes on the player's behalf.
bool makeFolder(const QString& folder)
{
    QStringList missing;
    QString at = QDir::cleanPath(folder);
    while (!QFileInfo(at).isDir()) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            return false;
        at = parent;
    }
    for (const QString& path : missing) {
        // Another copy of the game may have made it meanwhile.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(folder).isDir();
}

}  // namespace

SettingsLocation SettingsLocation::choose(const QString& programFolder, const QString& userFolder)
{
    if (canCreateFileIn(programFolder))
        return {QDir(QDir::cleanPath(programFolder)).absoluteFilePath(kFileName), true};
    // No folder of the player's (no home folder): nothing is read or written.
    if (userFolder.isEmpty())
        return {QString(), false};
    return {QDir(QDir::cleanPath(userFolder)).absoluteFilePath(kFileName), false};
}

SettingsLocation SettingsLocation::forThisProgram()
{
    // applicationDirPath() follows /proc/self/exe, so a link to the executable from bin/ still
    // names the folder the program's files are in.
    return choose(QCoreApplication::applicationDirPath(), userDataFolder());
}

SettingsLocation SettingsLocation::forPlayer()
{
    return {QDir(userDataFolder()).absoluteFilePath(kFileName), false};
}

LoadResult SettingsLocation::load(Settings& s) const
{
    if (path.isEmpty())
        return LoadResult::NotOpened;
    return LoadSettings(s, path);
}

bool SettingsLocation::save(const Settings& s) const
{
    if (path.isEmpty())
        return false;
    if (!portable && !makeFolder(QFileInfo(path).path()))
        return false;
    return SaveSettings(s, path);
}

bool canCreateFileIn(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QDir dir(folder);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name =
            QStringLiteral(".Glimmet-probe-%1-%2")
                .arg(::getpid())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray probe = QFile::encodeName(dir.absoluteFilePath(name));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
            return true;
        }
        // Only a name already taken is worth another try.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

QString userDataFolder()
{
    // A relative XDG_DATA_HOME is invalid by the convention and ignored.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    QString base;
    if (!dataHome.isEmpty() && QDir::isAbsolutePath(dataHome))
        base = dataHome;
    else if (const QString home = homeFolder(); !home.isEmpty())
        base = home + QStringLiteral("/.local/share");
    else
        return {};
    return QDir::cleanPath(base + QStringLiteral("/Glimmet"));
}
