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
#include <optional>

// The file is read and written here rather than through QSettings, which reads a file of any
// size whole, parses it into a map and writes the whole map back re-encoded: a file it half
// understood was rewritten without what it dropped, and a file of hundreds of megabytes held
// the window for a minute at every switch. This reader looks at no more than kMaxFileBytes, and
// the writer changes one value and nothing else.

namespace Preferences {

namespace {

// Where one preference stands in a file.
struct Found {
    // The value of its key's last line in its section, when that value is one it takes.
    std::optional<int> value;
    // The value's bytes on that line (after the '=', without the spaces around it); -1 when the
    // section has no line for the key.
    qsizetype valueAt = -1;
    qsizetype valueSize = 0;
    qsizetype sectionEnd = -1;      // just past the section's first header; -1 when there is none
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

// Text a player can see and type: UTF-8 without control characters (a tab aside).
bool isText(QByteArrayView line)
{
    for (const char c : line)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7f')
            return false;
    return line.isValidUtf8();
}

// The value as the preference takes it; nothing for any other text.
std::optional<int> valueOf(QByteArrayView text, const Preference& preference)
{
    if (preference.kind == Preference::Kind::YesNo) {
        if (text == QByteArrayView("true"))
            return 1;
        if (text == QByteArrayView("false"))
            return 0;
        return std::nullopt;
    }
    // A decimal number, its sign and digits only.
    const qsizetype digits = text.startsWith('-') || text.startsWith('+') ? 1 : 0;
    if (text.size() == digits || text.size() > digits + 10)
        return std::nullopt;
    long long number = 0;
    for (const char c : text.sliced(digits)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (text.startsWith('-'))
        number = -number;
    if (number < preference.minimum || number > preference.maximum)
        return std::nullopt;
    return int(number);
}

QByteArray textOf(const Preference& preference, int value)
{
    if (preference.kind == Preference::Kind::YesNo)
        return value != 0 ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    return QByteArray::number(value);
}

// The file read line by line for one preference.
Found find(QByteArrayView bytes, const Preference& preference)
{
    Found found;
    const QByteArrayView section(preference.section);
    const QByteArrayView key(preference.key);
    bool inSection = false;  // the lines are in the preference's section
    qsizetype at = bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
    for (bool firstLine = true; at < bytes.size(); firstLine = false) {
        qsizetype end = bytes.indexOf('\n', at);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(at, end - at);
        if (line.endsWith('\r') && end < bytes.size())
            line.chop(1);
        if (firstLine && end < bytes.size())
            found.lineEnd = line.size() < end - at ? QByteArrayView("\r\n") : QByteArrayView("\n");
        qsizetype start = at;
        const QByteArrayView text = trimmed(line, start);
        at = next;
        if (text.startsWith('[')) {
            // A damaged header opens no section the game knows: the keys under it are not theirs.
            inSection =
                isText(text) && text.endsWith(']') && text.sliced(1, text.size() - 2) == section;
            if (inSection && found.sectionEnd < 0)
                found.sectionEnd = next;
            continue;
        }
        const qsizetype equals = text.indexOf('=');
        if (!inSection || equals < 0 || !isText(line))
            continue;  // another section's, a comment, a blank or a damaged line
        qsizetype keyAt = start;
        if (trimmed(text.first(equals), keyAt) != key)
            continue;
        qsizetype valueAt = start + equals + 1;
        const QByteArrayView value = trimmed(text.sliced(equals + 1), valueAt);
        found.valueAt = valueAt;
        found.valueSize = value.size();
        if (const std::optional<int> taken = valueOf(value, preference))
            found.value = taken;
    }
    return found;
}

// The file with the new value: the value replaced where the key was given last, or the key added
// to its section, or the section with the key at the end of the file. Every other byte stays.
QByteArray withValue(const QByteArray& bytes, const Found& found, const Preference& preference,
                     int value)
{
    const QByteArray text = textOf(preference, value);
    QByteArray result = bytes;
    if (found.valueAt >= 0)
        return result.replace(found.valueAt, found.valueSize, text);
    const QByteArray lineEnd = found.lineEnd.toByteArray();
    QByteArray lines;
    const qsizetype at = found.sectionEnd >= 0 ? found.sectionEnd : bytes.size();
    // A last line without its line end gets one first.
    if (at == bytes.size() && !bytes.isEmpty() && !bytes.endsWith('\n'))
        lines += lineEnd;
    if (found.sectionEnd < 0)
        lines += '[' + QByteArray(preference.section) + ']' + lineEnd;
    lines += QByteArray(preference.key) + '=' + text + lineEnd;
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

int value(const Preference& preference)
{
    const RegularFile::Contents contents = RegularFile::read(filePath(), kMaxFileBytes);
    if (contents.outcome != RegularFile::Contents::Read)
        return preference.fallback;
    return find(contents.bytes, preference).value.value_or(preference.fallback);
}

bool setValue(const Preference& preference, int value)
{
    if (value < preference.minimum || value > preference.maximum)
        return false;
    // Another copy of the game may be switching in the same folder. A switch does not wait for
    // long, the window is waiting; without the lock its file is still written whole.
    AtomicFile file(filePath(), {.lockWait = std::chrono::milliseconds(200), .makeFolders = true});
    if (!file.ready())
        return false;
    QByteArray bytes;
    AtomicFile::Stored stored = AtomicFile::Stored::Missing;
    if (!readStored(file, bytes, stored))
        return false;  // never rewritten: what it holds was not read
    const QByteArray next = withValue(bytes, find(bytes, preference), preference, value);
    if (stored == AtomicFile::Stored::Opened && next == bytes)
        return true;  // it says so already
    if (next.size() > kMaxFileBytes)
        return false;  // it would not be read again
    return file.replace(next);
}

}  // namespace Preferences
