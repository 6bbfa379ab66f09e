// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Feeds arbitrary bytes to the picture loader as the contents of a ".zcb" file: zlib's inflate
// in requests of 32768 bytes, then the checks of the bitmap's sizes, then the bitmap decoder.
// The loader may refuse the bytes only with the messages the player sees; anything else (a
// crash, a sanitizer report, another exception) is a finding.

#include "core/GlimmetError.h"
#include "pictures/ZLBImageLoader.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer source(&file);
    source.open(QIODevice::ReadOnly);
    int pumps = 0;
    try {
        int requests = 0;
        const QByteArray inflated = ZcbLoader::inflateZcb(
            source, [&pumps] { ++pumps; }, &requests);
        // One pump after every request, the last (empty) one included.
        if (pumps != requests || requests < 1)
            std::abort();
        if (inflated.size() > ZcbLoader::MaxInflatedSize)
            std::abort();
        const QImage image = ZcbLoader::decodeBitmap(inflated);
        if (inflated.isEmpty() != image.isNull())
            std::abort();
    } catch (const GlimmetError& error) {
        const char* message = error.what();
        if (std::strcmp(message, "error") != 0 &&
            std::strcmp(message, "Bitmap image is not valid") != 0 &&
            std::strcmp(message, "Stream read error") != 0)
            std::abort();
    }
    return 0;
}
