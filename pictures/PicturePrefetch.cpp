// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "pictures/PicturePrefetch.h"

#include "pictures/ZLBImageLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <sys/stat.h>

#include <exception>

namespace {

// Decodes pictures on one worker thread and hands each result once to whoever asks for it by path.
// The constructor fills both lists before starting the thread, and they never grow or shrink
// afterwards, so references into them stay valid across waits. The worker publishes each result
// under the mutex and wakes the waiters; the take methods block until their own item is done, then
// move the picture out. A file's picture also carries the identity of the file it came from,
// checked again at hand-over.
PicturePrefetch* active = nullptr;

}  // namespace

PicturePrefetch::PicturePrefetch(const QString& folder, const QStringList& names,
                                 const QStringList& resourcePaths, std::function<void()> onStart)
{
    for (const QString& path : resourcePaths)
        resources.push_back({path, false, false, {}});
    const QDir dir(folder);
    for (const QString& name : names) {
        Entry entry;
        entry.path = QDir::cleanPath(dir.absoluteFilePath(name));
        entries.push_back(std::move(entry));
    }
    // Started last, since the thread walks both lists at once.
    worker = std::thread([this, onStart = std::move(onStart)] {
        if (onStart)
            onStart();
        run();
    });
}

PicturePrefetch::~PicturePrefetch()
{
    if (active == this)
        active = nullptr;
    // Nothing cancels the worker, so this waits until every remaining picture has been tried.
    worker.join();
}

std::optional<PicturePrefetch::Identity> PicturePrefetch::identityOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // The time is folded into nanoseconds: 2 s and 5 ns become 2000000005, so two writes within
    // one second can still differ.
    return Identity{
        static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
        static_cast<long long>(info.st_size),
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

void PicturePrefetch::run()
{
    for (Resource& resource : resources) {
        // The paths are not changed once the thread runs; the results are handed over locked.
        QImageReader reader(resource.path, QFileInfo(resource.path).suffix().toLatin1());
        reader.setAutoDetectImageFormat(false);
        QImage picture = reader.read();
        {
            std::lock_guard lock(mutex);
            resource.done = true;
            resource.picture = std::move(picture);
        }
        finished.notify_all();
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        QString path;
        {
            std::lock_guard lock(mutex);
            path = entries[i].path;
        }
        // The file before and after the read: a picture of a file that changed meanwhile is not
        // offered.
        const auto before = identityOf(path);
        QImage picture;
        bool read = false;
        if (before) {
            try {
                // The empty pump keeps the load from processing window events on this thread.
                picture = ZcbLoader::loadZcb(path, {});
                read = true;
            } catch (const std::exception&) {
                // Loaded again at its place in the start-up, which reports it.
            }
        }
        const auto after = read ? identityOf(path) : std::nullopt;
        {
            std::lock_guard lock(mutex);
            Entry& entry = entries[i];
            // Set after a failure too, or take() would wait for ever; a missing identity is what
            // marks the failure.
            entry.done = true;
            if (read && after && *after == *before) {
                entry.identity = after;
                entry.picture = std::move(picture);
            }
        }
        finished.notify_all();
    }
}

std::optional<QImage> PicturePrefetch::take(const QString& fileName)
{
    const QString path = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    std::unique_lock lock(mutex);
    for (Entry& entry : entries) {
        // Skipping taken entries lets a name listed twice be served twice, from its second entry.
        if (entry.path != path || entry.taken)
            continue;
        finished.wait(lock, [&entry] { return entry.done; });
        entry.taken = true;
        if (!entry.identity)
            return std::nullopt;
        QImage picture = std::move(entry.picture);
        entry.picture = QImage();
        const Identity read = *entry.identity;
        lock.unlock();
        // Checked with the mutex released, so the worker can go on publishing during the file
        // lookup. A file that has vanished yields no identity, which compares unequal.
        if (identityOf(path) != read)
            return std::nullopt;
        return picture;
    }
    return std::nullopt;
}

std::optional<QImage> PicturePrefetch::takeResource(const QString& path)
{
    std::unique_lock lock(mutex);
    for (Resource& resource : resources) {
        if (resource.path != path || resource.taken)
            continue;
        finished.wait(lock, [&resource] { return resource.done; });
        resource.taken = true;
        QImage picture = std::move(resource.picture);
        resource.picture = QImage();
        // A null picture is the only sign of a failed decode here, as resources carry no identity.
        if (picture.isNull())
            return std::nullopt;
        return picture;
    }
    return std::nullopt;
}

PicturePrefetch* PicturePrefetch::current()
{
    return active;
}

void PicturePrefetch::setCurrent(PicturePrefetch* prefetch)
{
    active = prefetch;
}
