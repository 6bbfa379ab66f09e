// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/Process.h"

#include "core/GlimmetError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fontconfig/fontconfig.h>

#ifdef __linux__
#include <sched.h>
#endif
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
    // fromProgram is relative to the executable's folder, and cleanPath folds its ".." steps by
    // text alone: /usr/games with ../share/games/glimmet gives /usr/share/games/glimmet.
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
    // When neither the file nor the installed data folder exists, this is still true, so both
    // folders fall back to the executable's own.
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
    // Both sides are cleaned paths, so a trailing slash or ".." does not cause a needless chdir.
    if (QDir::cleanPath(QDir::currentPath()) != folder &&
        ::chdir(QFile::encodeName(folder).constData()) != 0)
        throw GlimmetError(folderErrorText(errno));
}

int makerProcessor()
{
#ifdef __linux__
    // This gives -1 on failure, which leaveMakersProcessor() takes as not known.
    return sched_getcpu();
#else
    return -1;
#endif
}

void leaveMakersProcessor(int makerProcessor)
{
#ifdef __linux__
    if (makerProcessor < 0 || makerProcessor >= CPU_SETSIZE)
        return;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || !CPU_ISSET(makerProcessor, &allowed))
        return;
    // With processors 0 to 3 allowed and the maker on 2, others is 0, 1 and 3. With only 2 allowed
    // it is empty, a mask the kernel would refuse.
    cpu_set_t others = allowed;
    CPU_CLR(makerProcessor, &others);
    if (CPU_COUNT(&others) == 0)
        return;
    // Moved off at once; from then on free to go anywhere it was allowed to.
    if (sched_setaffinity(0, sizeof others, &others) == 0)
        sched_setaffinity(0, sizeof allowed, &allowed);
#else
    (void)makerProcessor;
#endif
}

// The capture is evaluated in the constructing thread, so it records the maker's processor; a call
// inside the body would give the new thread's own.
FontConfigurationLoad::FontConfigurationLoad()
    : reading([maker = makerProcessor()] {
          leaveMakersProcessor(maker);
          FcInit();
      })
{
}

FontConfigurationLoad::~FontConfigurationLoad()
{
    // Destroying a std::thread that is still joinable ends the program, so the destructor joins
    // even when nobody called wait().
    wait();
}

void FontConfigurationLoad::wait()
{
    // After the first join the thread is no longer joinable, so later calls, the destructor's
    // included, do nothing.
    if (reading.joinable())
        reading.join();
}

}  // namespace Process
