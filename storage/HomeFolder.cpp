// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "storage/HomeFolder.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

// A folder fit to hold the player's files: absolute, and not the root of the file system.
QString usable(const QString& folder)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return {};
    const QString clean = QDir::cleanPath(folder);
    return clean == QStringLiteral("/") ? QString() : clean;
}

QString databaseHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return QFile::decodeName(found->pw_dir);
}

}  // namespace

QString homeFolder()
{
    QString fromEnvironment = usable(qEnvironmentVariable("HOME"));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return usable(databaseHome());
}
