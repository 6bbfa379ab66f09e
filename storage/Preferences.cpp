// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "storage/Preferences.h"

#include "storage/HomeFolder.h"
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
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <thread>

// The file is read and written here rather than through QSettings, which reads a file of any
// size whole, parses it into a map and writes the whole map back re-encoded: a file it half
// understood was rewritten without what it dropped, and a file of hundreds of megabytes held
// the window for a minute at every switch. This reader looks at no more than kMaxFileBytes, and
// the writer changes the value and nothing else.

namespace Preferences {

namespace {

// The preferences the file holds, each alone in a section of its own, in this order.
struct Known {
    QByteArrayView section;  // with its brackets
    QByteArrayView key;
};
constexpr Known kKnown[] = {
    {"[Display]", "ColourSymbols"},
    {"[Input]", "Gamepad"},
};
enum Which { ColourSymbolsValue = 0, GamepadValue = 1 };
constexpr int kKnownCount = int(std::size(kKnown));

// Where the values stand in a file the game understands.
struct Understood {
    struct Value {
        bool on = false;
        qsizetype at = -1;  // the value's first byte; -1 when the file has not the key
        qsizetype size = 0;
        qsizetype sectionEnd = -1;  // just past the section's line; -1 when the file has none
    };
    Value values[kKnownCount];
    QByteArrayView lineEnd = "\n";  // the file's own: that of its first line
};

// `text` without the spaces and tabs around it; `start`, the offset of text in the file, moves
// on with it.
QByteArrayView trimmed(QByteArrayView text, qsizetype& start)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    start += begin;
    return text.sliced(begin, end - begin);
}

// One line of the file, which starts at `at` (the next at `next`): a blank, a comment, a known
// section's header or its one key with its value. False when it is none of these, or comes
// twice. `section` is the section the lines are in (-1 before the first).
bool understandLine(QByteArrayView line, qsizetype at, qsizetype next, Understood& file,
                    int& section)
{
    qsizetype start = at;
    const QByteArrayView text = trimmed(line, start);
    if (text.isEmpty() || text.startsWith(';') || text.startsWith('#'))
        return true;
    if (text.startsWith('[')) {
        section = -1;
        for (int k = 0; k < kKnownCount; ++k)
            if (text == kKnown[k].section)
                section = k;
        if (section < 0 || file.values[section].sectionEnd >= 0)
            return false;
        file.values[section].sectionEnd = next;
        return true;
    }
    const qsizetype equals = text.indexOf('=');
    if (equals < 0 || section < 0 || file.values[section].at >= 0)
        return false;
    qsizetype keyAt = start;
    if (trimmed(text.first(equals), keyAt) != kKnown[section].key)
        return false;
    qsizetype valueAt = start + equals + 1;
    const QByteArrayView value = trimmed(text.sliced(equals + 1), valueAt);
    if (value != QByteArrayView("true") && value != QByteArrayView("false"))
        return false;
    Understood::Value& found = file.values[section];
    found.on = value == QByteArrayView("true");
    found.at = valueAt;
    found.size = value.size();
    return true;
}

// The file read line by line against the format in Preferences.h; nothing when it does not
// fit it in every byte.
std::optional<Understood> understand(QByteArrayView bytes)
{
    if (bytes.size() > kMaxFileBytes || !bytes.isValidUtf8())
        return std::nullopt;
    Understood file;
    int section = -1;  // the section the lines belong to; -1 before the first
    bool firstLine = true;
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', at);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(at, end - at);
        if (line.endsWith('\r') && end < bytes.size())
            line.chop(1);
        if (firstLine && end < bytes.size())
            file.lineEnd = line.size() < end - at ? QByteArrayView("\r\n") : QByteArrayView("\n");
        firstLine = false;
        // No control characters, a stray CR among them: only text a player can see and type.
        for (const char c : line)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7f')
                return std::nullopt;
        if (!understandLine(line, at, next, file, section))
            return std::nullopt;
        at = next;
    }
    return file;
}

// The file with the new value: the old value replaced where it stands, or the key added to its
// section, or the section with the key at the end of the file. Every other byte stays.
QByteArray withValue(const QByteArray& bytes, const Understood& file, Which which, bool on)
{
    const QByteArray value = on ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    const Understood::Value& old = file.values[which];
    QByteArray result = bytes;
    if (old.at >= 0)
        return result.replace(old.at, old.size, value);
    const QByteArray lineEnd = file.lineEnd.toByteArray();
    QByteArray lines;
    const qsizetype at = old.sectionEnd >= 0 ? old.sectionEnd : bytes.size();
    // A last line without its line end gets one first.
    if (at == bytes.size() && !bytes.isEmpty() && !bytes.endsWith('\n'))
        lines += lineEnd;
    if (old.sectionEnd < 0)
        lines += kKnown[which].section.toByteArray() + lineEnd;
    lines += kKnown[which].key.toByteArray() + '=' + value + lineEnd;
    return result.insert(at, lines);
}

// The new file is written under a name of this form beside the old one, then renamed over it.
const QByteArray kNewFilePrefix = QByteArrayLiteral(".Preferences.ini.new-");
constexpr int kNewFileLetters = 6;

// The file's place: the folder and the name the rename goes to. A symbolic link is followed (a
// player's configuration kept elsewhere and linked in) to a regular file, which is replaced; a
// link to anything else, or anything else of that name, is left alone.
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

// Another copy of the game may be switching in the same folder: the folder is locked for the
// moment a switch takes. A switch does not wait for long, the window is waiting; without the
// lock it goes on and leaves the unfinished files alone. Its file is still written whole, or,
// should the other copy take it for an unfinished one, not at all.
bool lockFolder(int folder)
{
    using namespace std::chrono;
    const auto end = steady_clock::now() + milliseconds(200);
    for (;;) {
        if (::flock(folder, LOCK_EX | LOCK_NB) == 0)
            return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) || steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
}

// New files left behind by a switch that never finished (the game killed half-way). Only under
// the lock: then no other copy is writing one.
void removeUnfinishedFiles(int folder)
{
    const int listing = ::dup(folder);
    if (listing < 0)
        return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (std::strlen(entry->d_name) == size_t(kNewFilePrefix.size() + kNewFileLetters) &&
            std::strncmp(entry->d_name, kNewFilePrefix.constData(), kNewFilePrefix.size()) == 0 &&
            ::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

// The file as it is now in the folder, read as the game reads it at start: only a regular file,
// opened without waiting, never more than the bound. Opened for writing too: a file the player
// made read-only is left alone, though the rename would need rights on the folder only.
enum class Stored { Missing, Read, LeftAlone };
Stored readStored(int folder, const QByteArray& name, QByteArray& bytes, struct stat& st)
{
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Stored::Missing : Stored::LeftAlone;
    if (!S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes)
        return Stored::LeftAlone;
    // O_NONBLOCK and the second look: a FIFO put in its place meanwhile is not waited for.
    const RegularFile::Descriptor fd(::openat(
        folder, name.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Stored::LeftAlone;
    bytes.resize(qsizetype(kMaxFileBytes) + 1);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Stored::LeftAlone;
        if (n == 0)
            break;
        got += n;
    }
    if (got > kMaxFileBytes)
        return Stored::LeftAlone;
    bytes.resize(got);
    return Stored::Read;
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

// The new file takes the owner, group and mode of the one it replaces where the process may set
// them, and is otherwise the player's, readable and writable by them. A file made anew keeps
// the mode the umask gave it; made by root in another user's folder, it is that user's.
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

QString filePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        const QString home = homeFolder();
        if (home.isEmpty())
            return {};
        base = home + QStringLiteral("/.config");
    }
    return QDir::cleanPath(base + QStringLiteral("/Glimmet/Preferences.ini"));
}

namespace {

// The value as the file holds it; nothing when the file is missing, unreadable, not the game's,
// or without the key.
std::optional<bool> storedValue(Which which)
{
    const RegularFile::Contents contents = RegularFile::read(filePath(), kMaxFileBytes);
    if (contents.outcome != RegularFile::Contents::Read)
        return std::nullopt;
    const std::optional<Understood> file = understand(contents.bytes);
    if (!file || file->values[which].at < 0)
        return std::nullopt;
    return file->values[which].on;
}

bool store(Which which, bool on);

}  // namespace

bool colourSymbols()
{
    return storedValue(ColourSymbolsValue).value_or(false);
}

bool setColourSymbols(bool on)
{
    return store(ColourSymbolsValue, on);
}

bool gamepad()
{
    return storedValue(GamepadValue).value_or(true);
}

bool setGamepad(bool on)
{
    return store(GamepadValue, on);
}

namespace {

bool store(Which which, bool on)
{
    QByteArray folderName, name;
    bool missing = false;
    if (filePath().isEmpty() || !resolveTarget(filePath(), folderName, name, missing))
        return false;
    if (missing && !makeFolders(folderName))
        return false;
    const RegularFile::Descriptor folder(
        ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folderStat {};
    if (!folder.valid() || ::fstat(folder.get(), &folderStat) != 0)
        return false;
    if (lockFolder(folder.get()))
        removeUnfinishedFiles(folder.get());  // the lock goes with the descriptor

    QByteArray bytes;
    struct stat stored {};
    const Stored found = readStored(folder.get(), name, bytes, stored);
    if (found == Stored::LeftAlone)
        return false;
    const std::optional<Understood> file = understand(bytes);
    if (!file)
        return false;  // not the game's file: left as it is
    const QByteArray next = withValue(bytes, *file, which, on);
    if (found == Stored::Read && next == bytes)
        return true;  // it says so already
    if (next.size() > kMaxFileBytes)
        return false;  // it would not be read again

    // The new file is written beside the old one, reaches the disk, and only then takes its
    // name. Every step is checked: a full disk fails the write or the sync, not the rename, and
    // the old file stays as it was.
    QByteArray newName;
    RegularFile::Descriptor written;
    for (int attempt = 0; attempt < 16 && !written.valid(); ++attempt) {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        newName = kNewFilePrefix;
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
        takeOwnership(written.get(), found == Stored::Read ? &stored : nullptr, folderStat) &&
        writeAll(written.get(), next.constData(), next.size()) && ::fsync(written.get()) == 0 &&
        written.close();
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

}  // namespace

}  // namespace Preferences
