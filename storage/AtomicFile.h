// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "storage/RegularFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/stat.h>

#include <chrono>

// The one way the game replaces a file it keeps (the settings and record file, the
// preferences), so that a failed write never leaves it damaged: the new contents go to a file
// beside the old one, reach the disk, take the old one's owner and mode, and only then take its
// name; the folder is synced after the rename. Every step is checked, so a full disk fails the
// write or the sync, never the rename, and the old file stays as it was.
//
// - Only a regular file is replaced. A symbolic link is followed (a player's file kept elsewhere
//   and linked in) to a regular file, which is replaced; a link to anything else, or anything
//   else of that name, is left alone.
// - The folder is locked while the file is read and replaced, so two copies of the game follow
//   one another; a lock held longer than the caller waits is gone without, the file still
//   written whole. New files left by a copy killed half-way are removed under the lock.
// - The new file keeps the replaced file's owner, group and mode where the process may set them,
//   and is otherwise the player's, readable and writable by them. A file made anew has the mode
//   the umask gives it; made by root in another user's folder, it is that user's.
//
// Used for one replacement: made, asked for the stored file, told the new contents.
class AtomicFile {
public:
    struct Options {
        // How long another copy's lock on the folder is waited for.
        std::chrono::milliseconds lockWait{0};
        // A missing folder on the way is made, for the player alone (0700); otherwise a missing
        // folder fails.
        bool makeFolders = false;
    };

    AtomicFile(const QString& path, Options options);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Whether the file's place is one it may be written in: the path names a regular file, a
    // link to one or nothing yet, and its folder opened (made, when asked).
    bool ready() const { return folder.valid(); }

    // The file as it is in the folder now. Opened, `fd` holds it for reading and writing, and
    // stored() tells its owner, mode and size: a file that refuses writing (one the player made
    // read-only) is left alone, though the rename needs rights on the folder only. Anything
    // that is not a regular file is never opened.
    enum class Stored { Missing, Opened, LeftAlone };
    Stored openStored(RegularFile::Descriptor& fd);
    const struct stat& stored() const { return storedStat; }

    // Replaces the file whole with `bytes` (or makes it, when openStored found none). Returns
    // whether the file now holds them on the disk.
    bool replace(QByteArrayView bytes);

private:
    RegularFile::Descriptor folder;
    struct stat folderStat {};
    QByteArray name;  // the file's name in its folder
    struct stat storedStat {};
    bool replacing = false;  // openStored found the file
};
