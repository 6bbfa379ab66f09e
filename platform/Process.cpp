// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/Process.h"

#include "core/GlimmetError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fontconfig/fontconfig.h>

#include <unistd.h>
#include <cerrno>
#include <string>

namespace {

// The texts of the common input/output errors; others by their number.
std::string folderErrorText(int error)
{
    switch (error) {
    case ENOENT: return "File not found";
    case ENOTDIR: return "Path not found";
    case EACCES:
    case EPERM: return "File access denied";
    case ENAMETOOLONG: return "Invalid filename";
    default: return "I/O error " + std::to_string(error);
    }
}

// An installed game's folders, seen from its executable's folder (the build sets them from the
// install folders).
QString installedFolder(const char* fromProgram)
{
    return QDir::cleanPath(Process::programFolder() + QLatin1Char('/') +
                           QLatin1String(fromProgram));
}

}  // namespace

namespace Process {

QString programFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

bool filesBesideProgram()
{
    return QFileInfo::exists(programFolder() + QStringLiteral("/Intro-p.zcb")) ||
           !QFileInfo(installedFolder(GLIMMET_DATA_FROM_PROGRAM)).isDir();
}

QString dataFolder()
{
    return filesBesideProgram() ? programFolder() : installedFolder(GLIMMET_DATA_FROM_PROGRAM);
}

QString moduleFolder()
{
    return filesBesideProgram() ? programFolder() : installedFolder(GLIMMET_MODULES_FROM_PROGRAM);
}

void enterDataFolder()
{
    const QString folder = dataFolder();
    if (QDir::cleanPath(QDir::currentPath()) != folder &&
        ::chdir(QFile::encodeName(folder).constData()) != 0)
        throw GlimmetError(folderErrorText(errno));
}

FontConfigurationLoad::FontConfigurationLoad() : reading([] { FcInit(); }) {}

FontConfigurationLoad::~FontConfigurationLoad()
{
    wait();
}

void FontConfigurationLoad::wait()
{
    if (reading.joinable())
        reading.join();
}

}  // namespace Process
