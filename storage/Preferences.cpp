// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "storage/Preferences.h"

#include "storage/AtomicFile.h"
#include "storage/HomeFolder.h"
#include "storage/RegularFile.h"

#include <QByteArrayView>
#include <QDir>

#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <optional>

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

// The file as it is in the folder now, read as the game reads it at start: never more than the
// bound. False when it cannot be read so, and is then left alone.
bool readStored(AtomicFile& file, QByteArray& bytes, AtomicFile::Stored& found)
{
    RegularFile::Descriptor fd;
    found = file.openStored(fd);
    if (found == AtomicFile::Stored::Missing)
        return true;
    if (found != AtomicFile::Stored::Opened || file.stored().st_size > kMaxFileBytes)
        return false;
    bytes.resize(qsizetype(kMaxFileBytes) + 1);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    if (got > kMaxFileBytes)
        return false;
    bytes.resize(got);
    return true;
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
    // Another copy of the game may be switching in the same folder. A switch does not wait for
    // long, the window is waiting; without the lock its file is still written whole.
    AtomicFile file(filePath(), {.lockWait = std::chrono::milliseconds(200), .makeFolders = true});
    if (!file.ready())
        return false;
    QByteArray bytes;
    AtomicFile::Stored found = AtomicFile::Stored::Missing;
    if (!readStored(file, bytes, found))
        return false;
    const std::optional<Understood> understood = understand(bytes);
    if (!understood)
        return false;  // not the game's file: left as it is
    const QByteArray next = withValue(bytes, *understood, which, on);
    if (found == AtomicFile::Stored::Opened && next == bytes)
        return true;  // it says so already
    if (next.size() > kMaxFileBytes)
        return false;  // it would not be read again
    return file.replace(next);
}

}  // namespace

}  // namespace Preferences
