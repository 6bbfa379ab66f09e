// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "core/Settings.h"

#include <QByteArray>
#include <QString>

// The settings and record file "Glimmet.ini": a fixed 59-byte record of the five keys, the game
// parameters and the record, field after field, little-endian, no header:
//
//   0 KeyLeft  4 KeyRight  8 KeyDrop  12 KeyColorCycle  16 KeyRotate  (signed 32-bit)
//   20 Difficulty  24 ColorCount  28 ColumnCount                      (signed 32-bit)
//   32 ClassicMode  33 ExtendedPieces                                 (one byte each)
//   34 BestScore                                                      (signed 32-bit)
//   38 BestName: a length byte and room for 20 Windows-1250 characters
//
// The file is read once while the main window is created and written once when it closes.

inline constexpr int kSettingsRecordSize = 59;

enum class LoadResult { Loaded, NotOpened };

// Opens the existing file for reading and writing (a missing file is not created) and reads the
// record into s. When the file cannot be opened so, for whatever reason (a FIFO, a device or a
// folder of that name among them), nothing in s changes and NotOpened tells the caller to show
// the rules.
LoadResult LoadSettings(Settings& s, const QString& path);

// Writes the whole record. The new record goes to a file beside the old one, reaches the disk,
// and only then replaces the old file, so a failed save leaves the stored record byte for byte
// as it was. Returns false when nothing was saved; the game says nothing about it.
//
// - Only a regular file is replaced. A symbolic link to one is followed and the file it leads to
//   is replaced; a link to anything else, or anything else of that name, is left alone.
// - An existing file that cannot be opened for writing (made read-only) is left alone.
// - The new file keeps the old one's owner, group and mode where the process may set them, and
//   is otherwise the player's own, readable and writable by them.
// - Two copies of the game closing one after the other: the save re-reads the stored file just
//   before it writes, under a lock on the folder, and a higher record found there (set by the
//   other copy meanwhile) is kept with its name; the other settings are this copy's.
bool SaveSettings(const Settings& s, const QString& path);

// The record as it is stored: exactly 59 bytes.
QByteArray encodeSettings(const Settings& s);

// Reads a record of any length into s as the file reader does. Only the first 59 bytes count.
// A field lying wholly past the end keeps its value; a field cut by the end takes the bytes
// present in its first positions (a number's lowest-order bytes) and keeps its other bytes.
void decodeSettings(Settings& s, const QByteArray& bytes);
