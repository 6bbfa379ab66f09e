// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <functional>

class QIODevice;

// Reading the game's picture files without a widget: a ".zcb" file is one zlib stream holding a
// complete bitmap file, a ".bmp" file is that bitmap file itself. TZLBImage loads through these,
// and so do the tests, benchmarks and fuzz targets. Every failure throws GlimmetError with the
// message the player sees.
namespace ZcbLoader {

// Called after every request for inflated data, so the application can process pending events
// while a large picture is inflated.
using Pump = std::function<void()>;

// How much inflated data one request asks for, and how much of the file is fed to zlib at once.
constexpr qsizetype RequestSize = 32768;
constexpr qsizetype InputChunkSize = 65536;
// No picture of the game comes near this; a stream that inflates to more is refused ("error")
// instead of being collected until memory runs out.
constexpr qsizetype MaxInflatedSize = qsizetype(64) * 1024 * 1024;

// Inflates the zlib stream read from `source` (from its current position), asking for at most
// RequestSize bytes at a time until a request delivers nothing, and calls `pump` (if set) after
// every request, the last one included. `requests`, when given, receives the number of requests.
// A source that ends before the stream does gives what was inflated up to its end; bytes after
// the end of the stream are not read.
QByteArray inflateZcb(QIODevice& source, const Pump& pump, int* requests = nullptr);

// Decodes a complete bitmap file. No data gives an empty image; data that is not a bitmap file
// throws "Bitmap image is not valid", data shorter than its headers promise "Stream read error".
// Plain 24-bit bitmaps, which all the game's pictures are, are decoded here; every other kind by
// Qt's bitmap reader.
QImage decodeBitmap(QByteArrayView data);

// Whether decodeBitmap decodes the bitmap beginning with `header` itself rather than through
// Qt's reader.
bool decodesItself(QByteArrayView header);

// Qt's bitmap reader alone, without the size checks: what decodeBitmap gives for every bitmap it
// does not decode itself, and what its own decoding is checked against.
QImage decodeBitmapByQt(QByteArrayView data);

// Loads one picture file: a name whose extension is ".bmp" in any letter case is decoded as it is,
// any other name is inflated first. "Cannot open file <name>" when the file cannot be opened.
QImage loadZcb(const QString& fileName, const Pump& pump);

// True when `fileName` names an uncompressed bitmap by its extension.
bool isPlainBitmapName(const QString& fileName);

}  // namespace ZcbLoader
