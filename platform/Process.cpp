// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/Process.h"

#include "core/GlimmetError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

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

}  // namespace

namespace Process {

void enterProgramFolder()
{
    const QString exeDir = QDir::cleanPath(QCoreApplication::applicationDirPath());
    // Both paths are cleaned before the comparison, and when they match, chdir is skipped and
    // nothing can fail.
    if (QDir::cleanPath(QDir::currentPath()) != exeDir &&
        ::chdir(QFile::encodeName(exeDir).constData()) != 0)
        throw GlimmetError(folderErrorText(errno));
}

FontConfigurationLoad::FontConfigurationLoad() : reading([] { FcInit(); }) {}

FontConfigurationLoad::~FontConfigurationLoad()
{
    // Destroying a std::thread that is still joinable ends the program, so the reading is joined
    // here even if nobody called wait().
    wait();
}

void FontConfigurationLoad::wait()
{
    // After the first join the thread is no longer joinable, so further calls return at once;
    // joining it twice would throw.
    if (reading.joinable())
        reading.join();
}

}  // namespace Process
