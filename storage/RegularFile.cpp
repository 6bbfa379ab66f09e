// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "storage/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace RegularFile {

int openDescriptor(const char* path, Access access)
{
    struct stat named {};
    if (::stat(path, &named) != 0)
        return -1;
    if (!S_ISREG(named.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    // Without O_NONBLOCK a FIFO put in the file's place since the look above would hold the
    // open until a writer came.
    const int flags =
        (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(path, flags);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // A regular file is read the ordinary way from here on.
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

bool open(QFile& file, const QString& path, Access access)
{
    file.close();
    const int fd = openDescriptor(QFile::encodeName(path).constData(), access);
    if (fd < 0)
        return false;
    const QIODevice::OpenMode mode =
        access == Access::ReadWrite ? QIODevice::ReadWrite : QIODevice::ReadOnly;
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

Contents read(const QString& path, qint64 maxBytes)
{
    Contents contents;
    const int fd = openDescriptor(QFile::encodeName(path).constData(), Access::Read);
    if (fd < 0)
        return contents;
    struct stat st {};
    ::fstat(fd, &st);
    if (st.st_size > maxBytes) {
        ::close(fd);
        contents.outcome = Contents::TooLarge;
        return contents;
    }
    // Room for what the size promises, and one byte more to notice a file longer than it said.
    QByteArray bytes(qsizetype(std::max<qint64>(st.st_size, 0)) + 1, Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes)
                break;
            bytes.resize(
                qsizetype(std::min<qint64>(maxBytes + 1, std::max<qint64>(got * 2, 4096))));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            contents.outcome = Contents::ReadFailed;
            return contents;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got > maxBytes) {
        contents.outcome = Contents::TooLarge;
        return contents;
    }
    bytes.resize(qsizetype(got));
    contents.bytes = std::move(bytes);
    contents.outcome = Contents::Read;
    return contents;
}

}  // namespace RegularFile
