// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "storage/SettingsFile.h"

#include "storage/AtomicFile.h"
#include "storage/Cp1250.h"
#include "storage/RegularFile.h"

#include <QByteArrayView>
#include <QFile>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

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

bool SaveSettings(const Settings& s, const QString& path)
{
    // Another copy of the game closing at the same time waits here a little: the two saves then
    // follow one another and the second sees the first one's record.
    AtomicFile file(path, {.lockWait = std::chrono::seconds(2)});
    if (!file.ready())
        return false;

    QByteArray record = encodeSettings(s);

    // The stored file as it is now, not as it was at the start: another copy may have closed
    // since.
    RegularFile::Descriptor old;
    const AtomicFile::Stored stored = file.openStored(old);
    if (stored == AtomicFile::Stored::LeftAlone)
        return false;
    if (stored == AtomicFile::Stored::Opened) {
        // A higher record set by another copy meanwhile is kept with its holder's name, byte for
        // byte; everything else comes from this copy.
        char bytes[kSettingsRecordSize];
        if (::pread(old.get(), bytes, sizeof bytes, 0) == kSettingsRecordSize) {
            const QByteArray theirs(bytes, kSettingsRecordSize);
            Settings theirRecord;
            decodeSettings(theirRecord, theirs);
            if (theirRecord.BestScore > s.BestScore)
                record.replace(kScoreOffset, kSettingsRecordSize - kScoreOffset,
                               theirs.mid(kScoreOffset));
        }
    }
    return file.replace(record);
}
