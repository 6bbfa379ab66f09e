// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Feeds arbitrary bytes to the reader of the settings and record file, as if they were the
// contents of Glimmet.ini, and checks that what was read saves as a complete record that reads
// back to itself: a damaged file must never turn into a save that changes on every start.

#include "storage/SettingsFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // The values a start gives the settings just before the file is read.
    Settings read;
    read.Difficulty = 5;
    read.ColorCount = 3;
    read.ColumnCount = 9;
    read.ClassicMode = true;
    decodeSettings(read, bytes);

    const QByteArray saved = encodeSettings(read);
    if (saved.size() != kSettingsRecordSize)
        std::abort();
    // A name holds at most 20 characters, however long the length byte says it is.
    if (QString::fromStdString(read.BestName).toUcs4().size() > 20)
        std::abort();

    Settings again;
    decodeSettings(again, saved);
    if (encodeSettings(again) != saved)
        std::abort();
    return 0;
}
