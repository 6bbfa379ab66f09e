// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "storage/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// The new file is written under a name of the form ".NAME.new-xxxxxx" beside the old one, then
// renamed over it.
constexpr int kNewFileLetters = 6;

QByteArray newFilePrefix(const QByteArray& name)
{
    return "." + name + ".new-";
}

bool isNewFileName(const char* entry, const QByteArray& prefix)
{
    return std::strlen(entry) == size_t(prefix.size() + kNewFileLetters) &&
           std::strncmp(entry, prefix.constData(), size_t(prefix.size())) == 0;
}

// The file's place: the folder and the name the rename goes to, and whether there is a file
// yet. A symbolic link is followed to a regular file; anything else is left alone.
bool resolveTarget(const QString& path, QByteArray& folder, QByteArray& name, bool& missing)
{
    QByteArray target = QFile::encodeName(path);
    struct stat st {};
    missing = false;
    if (::lstat(target.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            char resolved[PATH_MAX];
            if (!::realpath(target.constData(), resolved))
                return false;  // a link to nothing, or a loop
            target = resolved;
            if (::stat(target.constData(), &st) != 0 || !S_ISREG(st.st_mode))
                return false;
        } else if (!S_ISREG(st.st_mode)) {
            return false;
        }
    } else if (errno == ENOENT) {
        missing = true;
    } else {
        return false;  // a file where a folder should be, among others
    }
    const QFileInfo info(QFile::decodeName(target));
    folder = QFile::encodeName(info.path());
    name = QFile::encodeName(info.fileName());
    return !name.isEmpty();
}

// The folders on the way to the file, made as the configuration folders are, for the player
// alone.
bool makeFolders(const QByteArray& folder)
{
    for (qsizetype slash = folder.indexOf('/', 1);; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? folder : folder.first(slash);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            return true;
    }
}

// Another copy of the game may be writing the same file: the folder is locked for the moment a
// replacement takes. A copy that holds the lock for longer (stopped in a debugger) is not waited
// for beyond `wait`; the replacement goes on without the lock, still whole.
bool lockFolder(int folder, std::chrono::milliseconds wait)
{
    using namespace std::chrono;
    const auto end = steady_clock::now() + wait;
    for (;;) {
        if (::flock(folder, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;  // a file system without locks
        if (steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
}

// New files left behind by a replacement that never finished (the game killed half-way, the
// power gone). Only under the lock: then no other copy is writing one.
void removeUnfinishedFiles(int folder, const QByteArray& prefix)
{
    const int listing = ::dup(folder);
    if (listing < 0)
        return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (isNewFileName(entry->d_name, prefix) &&
            ::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Gives the new file the owner, group and mode of the file it replaces, or of the player when it
// cannot: a player who may write a file of root's (a group's or everyone's write bit) gets a file
// of their own that they may read and write, not one they would lose at the next replacement. A
// file made anew keeps the mode the umask gave it as it was created (the process's umask is never
// changed: other threads create files meanwhile); made by root in another user's folder, it is
// that user's, like the folder.
bool takeOwnership(int fd, const struct stat* replaced, const struct stat& folder)
{
    if (!replaced) {
        return ::geteuid() != 0 || folder.st_uid == 0 ||
               ::fchown(fd, folder.st_uid, folder.st_gid) == 0;
    }
    const bool kept = ::fchown(fd, replaced->st_uid, replaced->st_gid) == 0;
    if (!kept) {
        // At least the group, when the player is one of it.
        [[maybe_unused]] const int group = ::fchown(fd, uid_t(-1), replaced->st_gid);
    }
    const mode_t mode = kept ? replaced->st_mode & 07777 : (replaced->st_mode & 0777) | 0600;
    return ::fchmod(fd, mode) == 0;
}

}  // namespace

AtomicFile::AtomicFile(const QString& path, Options options)
{
    QByteArray folderName;
    bool missing = false;
    if (path.isEmpty() || !resolveTarget(path, folderName, name, missing))
        return;
    if (missing && options.makeFolders && !makeFolders(folderName))
        return;
    folder.reset(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid() && ::fstat(folder.get(), &folderStat) != 0)
        folder.reset();
    if (!folder.valid())
        return;
    // The lock goes with the folder's descriptor.
    if (lockFolder(folder.get(), options.lockWait))
        removeUnfinishedFiles(folder.get(), newFilePrefix(name));
}

AtomicFile::Stored AtomicFile::openStored(RegularFile::Descriptor& fd)
{
    replacing = false;
    if (!folder.valid())
        return Stored::LeftAlone;
    if (::fstatat(folder.get(), name.constData(), &storedStat, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Stored::Missing : Stored::LeftAlone;
    if (!S_ISREG(storedStat.st_mode))
        return Stored::LeftAlone;
    // O_NONBLOCK and the second look: a FIFO put in its place meanwhile is not waited for.
    fd.reset(::openat(folder.get(), name.constData(),
                      O_RDWR | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid() || ::fstat(fd.get(), &storedStat) != 0 || !S_ISREG(storedStat.st_mode)) {
        fd.reset();
        return Stored::LeftAlone;
    }
    replacing = true;
    return Stored::Opened;
}

bool AtomicFile::replace(QByteArrayView bytes)
{
    if (!folder.valid())
        return false;
    const QByteArray prefix = newFilePrefix(name);
    QByteArray newName;
    RegularFile::Descriptor written;
    for (int attempt = 0; attempt < 16 && !written.valid(); ++attempt) {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        newName = prefix;
        for (int i = 0; i < kNewFileLetters; ++i)
            newName += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        written.reset(::openat(folder.get(), newName.constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!written.valid() && errno != EEXIST)
            return false;
    }
    if (!written.valid())
        return false;
    const bool complete =
        takeOwnership(written.get(), replacing ? &storedStat : nullptr, folderStat) &&
        writeAll(written.get(), bytes.data(), bytes.size()) && ::fsync(written.get()) == 0 &&
        written.close();
    if (!complete ||
        ::renameat(folder.get(), newName.constData(), folder.get(), name.constData()) != 0) {
        written.reset();
        ::unlinkat(folder.get(), newName.constData(), 0);
        return false;
    }
    // The rename itself reaches the disk with the folder. A file system that cannot sync a
    // folder has nothing more to do.
    return ::fsync(folder.get()) == 0 || errno == EINVAL || errno == ENOTSUP;
}
