// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The start-up's picture files read and decoded on a thread of their own while the window is
// being made, so the time they take is not added to the time to the first frame. The window
// still loads each picture at its place in the start-up, through TZLBImage::LoadFromZFile, which
// takes the prefetched picture when it is of the very file the name stands for at that moment
// (the same path from the current folder, the same file, unchanged since it was read); any other
// case, and every failure, is loaded there as it would have been, so the order, the pictures and
// the error messages stay what they are without the prefetch.
//
// The small pictures the window takes from the program's own resources (its icons) can be
// decoded there too, before the files.
class PicturePrefetch {
public:
    // Starts decoding the `resources` (":/..." paths, each by the reader its suffix names), then
    // reading `names` in `folder`, in that order. `onStart` runs first on the thread (the program
    // moves it beside its main thread there).
    PicturePrefetch(const QString& folder, const QStringList& names,
                    const QStringList& resources = {}, std::function<void()> onStart = {});
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // The picture read for `fileName` (resolved against the current folder now), waiting for it
    // if it is still being read; nothing when it was not read or is no longer that file. Each
    // picture is given once.
    std::optional<QImage> take(const QString& fileName);
    // The picture decoded for the resource `path`, waiting for it if it is still being decoded;
    // nothing when it was not asked for or could not be decoded. Each is given once.
    std::optional<QImage> takeResource(const QString& path);

    // The prefetch LoadFromZFile consults; none unless the program sets one.
    static PicturePrefetch* current();
    static void setCurrent(PicturePrefetch* prefetch);

private:
    struct Identity {
        unsigned long long device = 0, inode = 0;
        long long size = -1, modifiedNs = 0;
        bool operator==(const Identity&) const = default;
    };
    static std::optional<Identity> identityOf(const QString& path);

    struct Entry {
        QString path;  // absolute
        bool done = false;
        bool taken = false;
        std::optional<Identity> identity;  // of the file read, when it was read unchanged
        QImage picture;
    };

    struct Resource {
        QString path;
        bool done = false;
        bool taken = false;
        QImage picture;
    };

    void run();

    std::mutex mutex;
    std::condition_variable finished;
    std::vector<Resource> resources;
    std::vector<Entry> entries;
    std::thread worker;
};
