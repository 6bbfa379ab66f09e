// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Draws the game's pictures at build time: the title page's pictures and the side panel's
// background as compressed bitmap files (.zcb) into the folder the game runs from, and the
// pictures built into the program (the logo, the button pictures, the icons) into a folder of
// their own.
//
//     glimmet_artwork <run folder> <artwork folder>

#include "Pictures.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace {

QByteArray bitmapFile(const QImage& image, int expectedBits)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        throw std::runtime_error("cannot encode a bitmap");
    const int bits = uchar(bytes[28]) | uchar(bytes[29]) << 8;
    if (bits != expectedBits)
        throw std::runtime_error("bitmap written with " + std::to_string(bits) + " bits per pixel");
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A picture file of the game: a 24-bit bitmap file, compressed as one zlib stream.
void writeZcb(const QString& path, const QImage& image)
{
    const QByteArray bitmap = bitmapFile(image.convertToFormat(QImage::Format_RGB32), 24);
    uLongf size = compressBound(uLong(bitmap.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(bitmap.constData()), uLong(bitmap.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("cannot compress " + path.toStdString());
    packed.resize(qsizetype(size));
    writeFile(path, packed);
}

void writePng(const QString& path, const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("cannot encode " + path.toStdString());
    writeFile(path, bytes);
}

}  // namespace

int main(int argc, char* argv[])
{
    // Drawing needs fonts, hence an application, but never a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: glimmet_artwork <run folder> <artwork folder>\n");
        return 2;
    }
    const QDir run(QString::fromLocal8Bit(argv[1]));
    const QDir artwork(QString::fromLocal8Bit(argv[2]));
    try {
        if (!run.mkpath(".") || !artwork.mkpath("."))
            throw std::runtime_error("cannot make the output folders");

        const QImage page = Pictures::introBackground();
        writeZcb(run.filePath("Intro-p.zcb"), page);
        writeZcb(run.filePath("Intro-t.zcb"), Pictures::introTitle(page));
        writeZcb(run.filePath("Controls.zcb"),
                 Pictures::controlsTile(page, QString::fromUtf8("Ovládání")));
        // The same picture for the game in English.
        writeZcb(run.filePath("Controls.en.zcb"),
                 Pictures::controlsTile(page, QStringLiteral("Controls")));
        writeZcb(run.filePath("Start.zcb"), Pictures::startTile(page));
        const QImage pink = Pictures::pinkBackground();
        writeZcb(run.filePath("Pink_bg.zcb"), pink);

        writeFile(artwork.filePath("logo.bmp"), bitmapFile(Pictures::logo(pink), 4));
        writePng(artwork.filePath("pause.png"), Pictures::stopwatch(24));
        writePng(artwork.filePath("pause@2x.png"), Pictures::stopwatch(48));
        writePng(artwork.filePath("end.png"), Pictures::noEntry(24));
        writePng(artwork.filePath("end@2x.png"), Pictures::noEntry(48));
        writePng(artwork.filePath("speaker.png"), Pictures::speaker(16));
        writePng(artwork.filePath("speaker@2x.png"), Pictures::speaker(32));
        for (int size : {16, 32, 48, 64, 128, 256})
            writePng(artwork.filePath(QString("icon-%1.png").arg(size)), Pictures::icon(size));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "glimmet_artwork: %s\n", error.what());
        return 1;
    }
    return 0;
}
