// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Feeds arbitrary bytes to the bitmap decoder, as a ".bmp" picture file or as what a ".zcb" file
// inflated to: the header checks that refuse pixel data shorter than the headers promise, then
// the decoder (the game's own for plain 24-bit bitmaps, Qt's reader for the rest). Whatever the
// game's own decoder gives must be what Qt's reader gives for the same bytes, pixel for pixel,
// and a run-length picture must have every pixel from its data, with the index the data gives
// (read here a second time, independently): Qt's reader leaves what the data does not reach as
// the memory held it. Random deflate data seldom inflates to a bitmap header, so the decoder has
// a target of its own.

#include "core/GlimmetError.h"
#include "pictures/ZLBImageLoader.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

// A picture the game decoded must be exactly the one Qt's reader makes of the same bytes; Qt's
// reader refusing it is a difference too.
void compareWithQt(const QImage& image, const uint8_t* data, size_t size)
{
    QImage qts;
    try {
        qts = ZcbLoader::decodeBitmapByQt(
            QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const GlimmetError&) {
        std::abort();
    }
    if (image != qts || image.dotsPerMeterX() != qts.dotsPerMeterX() ||
        image.dotsPerMeterY() != qts.dotsPerMeterY())
        std::abort();
}

uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A decoded run-length picture against its data, read the plain way: every pixel of every row
// given, none past the end of its row, and the same index as the decoded picture's.
void compareWithRunLengthData(const QImage& image, const uint8_t* data, size_t size)
{
    if (size < 14 + 40)
        return;
    const uint32_t infoSize = u32(data + 14);
    const int bits = data[28] | data[29] << 8;
    const uint32_t compression = u32(data + 30);
    if ((infoSize != 40 && infoSize != 64 && infoSize != 108 && infoSize != 124) ||
        !((bits == 8 && compression == 1) || (bits == 4 && compression == 2)))
        return;
    const int64_t width = int32_t(u32(data + 18));
    const int32_t height = int32_t(u32(data + 22));
    const int64_t rows = height < 0 ? -int64_t(height) : height;
    if (image.width() != width || image.height() != rows ||
        image.format() != QImage::Format_Indexed8)
        std::abort();
    if (width * rows > (int64_t(1) << 24))
        return;
    // Where the reader starts: after the colour table that follows the headers, or at the pixel
    // offset when that lies further on.
    const uint32_t used = u32(data + 46);
    const int64_t tableEnd = 14 + int64_t(infoSize) + int64_t(used ? used : 1u << bits) * 4;
    const int32_t offset = int32_t(u32(data + 10));
    size_t at = size_t(offset >= 0 && offset > tableEnd ? offset : tableEnd);

    std::vector<int> pixels(size_t(width * rows), -1);
    int64_t x = 0, y = 0;
    const auto set = [&](int value) {
        if (x >= width || y >= rows)
            std::abort();  // a run past its row was decoded
        const int64_t row = height > 0 ? rows - 1 - y : y;
        pixels[size_t(row * width + x)] = value;
        ++x;
    };
    while (y < rows && at < size) {
        const int count = data[at++];
        if (count > 0) {
            if (at >= size)
                break;
            const int value = data[at++];
            for (int i = 0; i < count; ++i)
                set(bits == 8 ? value : i & 1 ? value & 15 : value >> 4);
            continue;
        }
        if (at >= size)
            break;
        const int code = data[at++];
        if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            if (at + 2 > size)
                break;
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {
            const size_t runBytes = bits == 8 ? size_t(code) : size_t(code + 1) / 2;
            if (at + runBytes > size)
                break;
            for (int i = 0; i < code; ++i) {
                const int byte = data[at + (bits == 8 ? size_t(i) : size_t(i / 2))];
                set(bits == 8 ? byte : i & 1 ? byte & 15 : byte >> 4);
            }
            at += runBytes + (runBytes & 1);
        }
    }
    for (int64_t row = 0; row < rows; ++row)
        for (int64_t column = 0; column < width; ++column) {
            const int want = pixels[size_t(row * width + column)];
            if (want < 0 || image.pixelIndex(int(column), int(row)) != want)
                std::abort();
        }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const QImage image = ZcbLoader::decodeBitmap(
            QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
        if ((size == 0) != image.isNull())
            std::abort();
        if (!image.isNull() && ZcbLoader::decodesItself(QByteArrayView(
                                   reinterpret_cast<const char*>(data), qsizetype(size))))
            compareWithQt(image, data, size);
        if (!image.isNull())
            compareWithRunLengthData(image, data, size);
    } catch (const GlimmetError& error) {
        const char* message = error.what();
        if (std::strcmp(message, "Bitmap image is not valid") != 0 &&
            std::strcmp(message, "Stream read error") != 0)
            std::abort();
    }
    return 0;
}
