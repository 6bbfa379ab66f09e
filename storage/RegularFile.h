// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <unistd.h>

// How the game opens the files it reads from outside: the settings, the pictures, the tunes, the
// SoundFont and the rules. Only a regular file is used, and opening one never waits: a FIFO, a
// device, a socket or a folder under one of those names (or behind a symbolic link of that name)
// is a file that cannot be opened. Opening a FIFO for reading would wait for a writer before any
// window exists, and a link to an endless device would be read until memory ran out.
namespace RegularFile {

enum class Access { Read, ReadWrite };

// A descriptor that is closed when it goes out of scope (a close nobody checks).
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes it now and tells whether the close succeeded: on some file systems the last
    // write error shows only here.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The file behind `path` (symbolic links followed) opened as a descriptor, when it is a regular
// file; -1 otherwise, with errno set (EINVAL for what is not a regular file). What is not a
// regular file is never opened at all: opening a device can do things of its own.
int openDescriptor(const char* path, Access access);

// The same into `file` (which owns the descriptor from then on); false leaves `file` closed.
bool open(QFile& file, const QString& path, Access access = Access::Read);

struct Contents {
    enum Outcome {
        Read,        // bytes holds the whole file
        NotOpened,   // missing, not a regular file, no access
        TooLarge,    // more than the bound
        ReadFailed,  // an input/output error
    };
    Outcome outcome = NotOpened;
    QByteArray bytes;
};

// The whole of the regular file `path` when it holds at most maxBytes. Never more than
// maxBytes + 1 bytes are read, whatever the file's size says (files of /proc say 0).
Contents read(const QString& path, qint64 maxBytes);

}  // namespace RegularFile
