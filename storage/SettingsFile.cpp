// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "storage/SettingsFile.h"

#include "storage/Cp1250.h"
#include "storage/RegularFile.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kNameOffset = 38;
constexpr int kNameFieldSize = 21;
constexpr int kMaxNameLength = kNameFieldSize - 1;

constexpr int kScoreOffset = 34;
void appendInt(QByteArray& record, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        record.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void appendBool(QByteArray& record, bool value)
{
    record.append(value ? '\1' : '\0');
}

// The name field as it stands in memory: the current name overlaid on the field last read or
// written, so the bytes past the name keep what the field held.
std::array<std::uint8_t, kNameFieldSize> nameField(const Settings& s)
{
    std::array<std::uint8_t, kNameFieldSize> field = s.BestNameField;
    const QByteArray name = toCp1250(QString::fromStdString(s.BestName)).left(kMaxNameLength);
    field[0] = static_cast<std::uint8_t>(name.size());
    std::copy(name.cbegin(), name.cend(), field.begin() + 1);
    return field;
}

// Bytes present replace the value's lowest-order bytes; the others stay.
void readInt(std::int32_t& value, QByteArrayView record, int offset)
{
    auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4 && offset + i < record.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(record[offset + i]);
        u = (u & ~(0xFFu << (8 * i))) | (std::uint32_t(byte) << (8 * i));
    }
    value = static_cast<std::int32_t>(u);
}

void readBool(bool& value, QByteArrayView record, int offset)
{
    if (offset < record.size())
        value = record[offset] != 0;
}

void readName(Settings& s, QByteArrayView record)
{
    if (record.size() <= kNameOffset)
        return;
    std::array<std::uint8_t, kNameFieldSize> field = nameField(s);
    const qsizetype present = std::min<qsizetype>(record.size() - kNameOffset, kNameFieldSize);
    for (qsizetype i = 0; i < present; ++i)
        field[i] = static_cast<std::uint8_t>(record[kNameOffset + i]);
    s.BestNameField = field;
    // Only a damaged file has a length above 20; never read past the field.
    const int length = std::min<int>(field[0], kMaxNameLength);
    const QByteArrayView chars(reinterpret_cast<const char*>(field.data() + 1), length);
    s.BestName = fromCp1250(chars).toStdString();
}

}  // namespace

QByteArray encodeSettings(const Settings& s)
{
    QByteArray record;
    record.reserve(kSettingsRecordSize);
    appendInt(record, s.KeyLeft);
    appendInt(record, s.KeyRight);
    appendInt(record, s.KeyDrop);
    appendInt(record, s.KeyColorCycle);
    appendInt(record, s.KeyRotate);
    appendInt(record, s.Difficulty);
    appendInt(record, s.ColorCount);
    appendInt(record, s.ColumnCount);
    appendBool(record, s.ClassicMode);
    appendBool(record, s.ExtendedPieces);
    appendInt(record, s.BestScore);
    const auto field = nameField(s);
    record.append(reinterpret_cast<const char*>(field.data()), field.size());
    Q_ASSERT(record.size() == kSettingsRecordSize);
    return record;
}

void decodeSettings(Settings& s, const QByteArray& bytes)
{
    const QByteArrayView record =
        QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), kSettingsRecordSize));
    readInt(s.KeyLeft, record, 0);
    readInt(s.KeyRight, record, 4);
    readInt(s.KeyDrop, record, 8);
    readInt(s.KeyColorCycle, record, 12);
    readInt(s.KeyRotate, record, 16);
    readInt(s.Difficulty, record, 20);
    readInt(s.ColorCount, record, 24);
    readInt(s.ColumnCount, record, 28);
    readBool(s.ClassicMode, record, 32);
    readBool(s.ExtendedPieces, record, 33);
    readInt(s.BestScore, record, 34);
    readName(s, record);
}

LoadResult LoadSettings(Settings& s, const QString& path)
{
    // Opened for writing too, as the game always has: a read-only file counts as missing, and
    // so does anything that is not a regular file.
    QFile file;
    if (!RegularFile::open(file, path, RegularFile::Access::ReadWrite))
        return LoadResult::NotOpened;
    decodeSettings(s, file.read(kSettingsRecordSize));
    return LoadResult::Loaded;
}

namespace {

// The new record is written to a file of this name beside the stored one, then renamed over it.
QByteArray newFilePrefix(const QByteArray& name)
{
    return "." + name + ".new-";
}

bool isNewFileName(const char* entry, const QByteArray& prefix)
{
    const qsizetype length = qsizetype(std::strlen(entry));
    return length == prefix.size() + 6 &&
           std::strncmp(entry, prefix.constData(), prefix.size()) == 0;
}

// The stored file's place: the folder and the name the rename goes to. A symbolic link is
// followed, so a player may keep the record elsewhere; what it leads to must be a regular file
// (or nothing yet, for a name that is not a link). Anything else is left alone.
bool resolveTarget(const QString& path, QByteArray& folder, QByteArray& name)
{
    QByteArray target = QFile::encodeName(path);
    struct stat st {};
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
    } else if (errno != ENOENT) {
        return false;
    }
    const QFileInfo info(QFile::decodeName(target));
    folder = QFile::encodeName(info.path());
    name = QFile::encodeName(info.fileName());
    return !name.isEmpty();
}

// Another copy of the game may be saving into the same folder: the folder itself is locked for
// the few milliseconds a save takes, so the two saves follow one another and the second sees
// the first one's record. A copy that holds the lock for seconds (stopped in a debugger) is not
// waited for any longer; the save goes on without it, still whole, only unmerged.
bool lockFolder(int folder)
{
    using namespace std::chrono;
    const auto end = steady_clock::now() + seconds(2);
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

// New files left behind by a save that never finished (the game killed half-way, the power
// gone). Only under the lock: then no other copy is writing one.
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

// Gives the new file the owner, group and mode of the file it replaces, or of the player when
// it cannot: a player who may write a file of root's (a group's or everyone's write bit) gets a
// file of their own that they may read and write, not one they would lose at the next save. A
// file made anew by root in another user's folder is that user's, like the folder.
bool takeOwnership(int fd, const struct stat* replaced, const struct stat& folder)
{
    mode_t mode;
    if (replaced) {
        const bool kept = ::fchown(fd, replaced->st_uid, replaced->st_gid) == 0;
        if (!kept) {
            // At least the group, when the player is one of it.
            [[maybe_unused]] const int group = ::fchown(fd, uid_t(-1), replaced->st_gid);
        }
        mode = kept ? replaced->st_mode & 07777 : (replaced->st_mode & 0777) | 0600;
    } else {
        if (::geteuid() == 0 && folder.st_uid != 0 &&
            ::fchown(fd, folder.st_uid, folder.st_gid) != 0)
            return false;
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    return ::fchmod(fd, mode) == 0;
}

}  // namespace

bool SaveSettings(const Settings& s, const QString& path)
{
    QByteArray folderName, name;
    if (!resolveTarget(path, folderName, name))
        return false;
    RegularFile::Descriptor folder(
        ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folderStat {};
    if (!folder.valid() || ::fstat(folder.get(), &folderStat) != 0)
        return false;
    const bool locked = lockFolder(folder.get());
    const QByteArray prefix = newFilePrefix(name);
    if (locked)
        removeUnfinishedFiles(folder.get(), prefix);

    QByteArray record = encodeSettings(s);

    // The stored file as it is now, not as it was at the start: another copy may have closed
    // since. A file that refuses writing (made read-only by the player) is left alone, since a
    // rename needs rights on the folder only.
    struct stat stored {};
    bool replacing = false;
    {
        RegularFile::Descriptor old(
            ::openat(folder.get(), name.constData(),
                     O_RDWR | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
        if (old.valid()) {
            if (::fstat(old.get(), &stored) != 0 || !S_ISREG(stored.st_mode))
                return false;
            replacing = true;
            // A higher record set by another copy meanwhile is kept with its holder's name,
            // byte for byte; everything else comes from this copy.
            char bytes[kSettingsRecordSize];
            if (::pread(old.get(), bytes, sizeof bytes, 0) == kSettingsRecordSize) {
                const QByteArray theirs(bytes, kSettingsRecordSize);
                Settings theirRecord;
                decodeSettings(theirRecord, theirs);
                if (theirRecord.BestScore > s.BestScore)
                    record.replace(kScoreOffset, kSettingsRecordSize - kScoreOffset,
                                   theirs.mid(kScoreOffset));
            }
        } else if (errno != ENOENT) {
            return false;
        }
    }

    // The new record goes to a file of its own, reaches the disk, and only then takes the old
    // file's name. Every step is checked: a full disk fails the write or the sync, not the
    // rename, and the old record stays as it was.
    QByteArray newName;
    RegularFile::Descriptor written;
    for (int attempt = 0; attempt < 16 && !written.valid(); ++attempt) {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        newName = prefix;
        for (int i = 0; i < 6; ++i)
            newName += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        written.reset(::openat(folder.get(), newName.constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!written.valid() && errno != EEXIST)
            return false;
    }
    if (!written.valid())
        return false;
    const bool complete = takeOwnership(written.get(), replacing ? &stored : nullptr, folderStat) &&
                          writeAll(written.get(), record.constData(), record.size()) &&
                          ::fsync(written.get()) == 0 && written.close();
    if (!complete ||
        ::renameat(folder.get(), newName.constData(), folder.get(), name.constData()) != 0) {
        written.reset();
        ::unlinkat(folder.get(), newName.constData(), 0);
        return false;
    }
    // The rename itself reaches the disk with the folder. A file system that cannot sync a
    // folder has nothing more to do.
    if (::fsync(folder.get()) != 0 && errno != EINVAL && errno != ENOTSUP)
        return false;
    return true;
}
