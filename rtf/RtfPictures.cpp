// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Pictures ({\pict ...}): PNG and JPEG as they are, device-independent and Windows 3 bitmaps
// given the BMP file header Qt's reader wants, metafiles as an empty box of their size; each at
// the size the file gives it on the page, within limits of pixels per picture and per document.
// Shapes ({\shp ...}) show the picture of their properties, in the shape's box, or else their
// result for readers without shapes.

#include "rtf/RtfParser.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace rtf {

namespace {

quint32 littleEndian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | uchar(bytes[at + i]);
    return value;
}

void appendLittleEndian(QByteArray& bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
}

QByteArray bitmapFileHeader(qsizetype fileSize, qsizetype pixelOffset)
{
    QByteArray header("BM");
    appendLittleEndian(header, quint32(fileSize), 4);
    appendLittleEndian(header, 0, 4);
    appendLittleEndian(header, quint32(pixelOffset), 4);
    return header;
}

// A device-independent bitmap (\dibitmap) is a BMP file without its file header. Qt's BMP reader
// takes pixel data that is cut short for a whole picture, so the size is checked here.
QByteArray bmpFromDib(const QByteArray& dib)
{
    if (dib.size() < 12)
        return {};
    const quint32 headerSize = littleEndian(dib, 0, 4);
    if (headerSize != 12 && (headerSize < 40 || headerSize > quint32(dib.size())))
        return {};
    qint64 width, height;
    int bits;
    quint32 compression = 0, coloursUsed = 0;
    if (headerSize == 12) {
        width = littleEndian(dib, 4, 2);
        height = littleEndian(dib, 6, 2);
        bits = int(littleEndian(dib, 10, 2));
    } else {
        width = qint32(littleEndian(dib, 4, 4));
        height = qint32(littleEndian(dib, 8, 4));
        bits = int(littleEndian(dib, 14, 2));
        compression = littleEndian(dib, 16, 4);
        coloursUsed = littleEndian(dib, 32, 4);
    }
    if (width <= 0 || height == 0 || width > 65535 || std::abs(height) > 65535)
        return {};
    qint64 palette = 0;
    if (bits <= 8) {
        const quint32 full = 1u << std::clamp(bits, 1, 8);
        palette = qint64(coloursUsed > 0 && coloursUsed < full ? coloursUsed : full) *
                  (headerSize == 12 ? 3 : 4);
    }
    const qint64 masks = headerSize == 40 && compression == 3 ? 12 : 0;
    const qint64 pixels = headerSize + masks + palette;
    if (compression == 0 || compression == 3) {
        const qint64 stride = (width * bits + 31) / 32 * 4;
        if (dib.size() - pixels < stride * std::abs(height))
            return {};
    }
    return bitmapFileHeader(14 + dib.size(), 14 + pixels) + dib;
}

// A Windows 3 device-dependent bitmap (\wbitmap): rows of \wbmwidthbytes, top row first, in the
// screen's format. Only monochrome and true-colour ones carry their colours.
QByteArray bmpFromDdb(const PictureData& p)
{
    const int bits = p.bitsPerPixel;
    if (p.planes != 1 || (bits != 1 && bits != 24 && bits != 32) || p.width <= 0 || p.height <= 0 ||
        p.width > 65535 || p.height > 65535)
        return {};
    const qint64 stride = (qint64(p.width) * bits + 31) / 32 * 4;
    const qint64 rowBytes =
        p.widthBytes > 0 ? p.widthBytes : (qint64(p.width) * bits + 15) / 16 * 2;
    if (rowBytes * 8 < qint64(p.width) * bits || p.data.size() < rowBytes * p.height)
        return {};
    QByteArray info;
    appendLittleEndian(info, 40, 4);
    appendLittleEndian(info, quint32(p.width), 4);
    appendLittleEndian(info, quint32(-p.height), 4);  // top row first
    appendLittleEndian(info, 1, 2);
    appendLittleEndian(info, quint32(bits), 2);
    for (int i = 0; i < 6; ++i)
        appendLittleEndian(info, 0, 4);
    if (bits == 1)
        info += QByteArray("\0\0\0\0\xff\xff\xff\0", 8);  // black and white
    QByteArray pixels;
    pixels.reserve(stride * p.height);
    for (int y = 0; y < p.height; ++y) {
        QByteArray row = p.data.mid(rowBytes * y, std::min(rowBytes, stride));
        row.resize(stride, '\0');
        pixels += row;
    }
    return bitmapFileHeader(14 + info.size() + pixels.size(), 14 + info.size()) + info + pixels;
}

}  // namespace

void RtfParser::beginPicture()
{
    if (state.destination != Destination::Text && state.destination != Destination::Shape) {
        state.destination = Destination::Skip;
        return;
    }
    state.destination = Destination::Picture;
    picture = PictureData();
}

void RtfParser::pictureKind(PictureKind kind)
{
    if (state.destination == Destination::Picture)
        picture.kind = kind;
}

void RtfParser::pictureByte(uchar byte)
{
    const int digit = hexValue(byte);
    if (digit < 0)
        return;
    if (picture.nibble < 0) {
        picture.nibble = digit;
    } else {
        picture.data += char(picture.nibble * 16 + digit);
        picture.nibble = -1;
    }
}

// The picture's size on the page: the shape's box, or the goal size the file asks for, or
// its own size; in pixels at 96 dpi.
QSize RtfParser::pictureSize(const QImage& image, bool inShape) const
{
    const PictureData& p = picture;
    double width = 0, height = 0;
    if (inShape && shape.right > shape.left && shape.bottom > shape.top) {
        width = (shape.right - shape.left) / 15.0;
        height = (shape.bottom - shape.top) / 15.0;
    } else {
        if (p.goalWidth > 0 && p.goalHeight > 0) {
            width = p.goalWidth / 15.0;
            height = p.goalHeight / 15.0;
        } else if (!image.isNull() && p.kind != PictureKind::Metafile) {
            width = image.width();
            height = image.height();
        } else if (p.width > 0 && p.height > 0) {
            // Metafiles measure themselves in hundredths of a millimetre.
            const double unit = p.kind == PictureKind::Metafile ? 96.0 / 2540 : 1.0;
            width = p.width * unit;
            height = p.height * unit;
        }
        width *= p.scaleX / 100.0;
        height *= p.scaleY / 100.0;
    }
    return QSize(int(std::clamp(width + 0.5, 0.0, double(kMaxPictureSide))),
                 int(std::clamp(height + 0.5, 0.0, double(kMaxPictureSide))));
}

QImage RtfParser::decodePicture()
{
    QByteArray bytes;
    const char* format = nullptr;
    switch (picture.kind) {
    case PictureKind::Png:
        bytes = picture.data;
        format = "png";
        break;
    case PictureKind::Jpeg:
        bytes = picture.data;
        format = "jpeg";
        break;
    case PictureKind::Dib:
        bytes = bmpFromDib(picture.data);
        format = "bmp";
        break;
    case PictureKind::Ddb:
        bytes = bmpFromDdb(picture);
        format = "bmp";
        break;
    case PictureKind::Metafile:
    case PictureKind::None: return {};
    }
    if (bytes.isEmpty())
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Qt's BMP reader gives a bitmap stored top row first a negative height.
    const QSize size(reader.size().width(), std::abs(reader.size().height()));
    const qint64 pixels = qint64(size.width()) * size.height();
    if (size.isEmpty() || pixels > kMaxPicturePixels || pixels > pixelBudget)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    pixelBudget -= pixels;
    return image;
}

void RtfParser::finishPicture(bool inShape)
{
    if (state.destination != Destination::Text && state.destination != Destination::Shape)
        return;
    QImage image = decodePicture();
    const QSize size = pictureSize(image, inShape);
    picture = PictureData();
    if (size.isEmpty())
        return;
    if (!image.isNull() && (image.width() > size.width() || image.height() > size.height()))
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int index = formats.addPicture(image, size, pixelBudget);
    if (inShape)
        shape.pictureShown = true;
    Flow& flow = currentFlow();
    flow.paragraph.runs.push_back(Run{QString(), state.chars, index});
    flow.textProps = state.para;
}

// ---- shapes

void RtfParser::beginShape()
{
    if (inText()) {
        state.destination = Destination::Shape;
        state.shape = true;
        shape = ShapeData();
    } else {
        state.destination = Destination::Skip;
    }
}

// A shape's picture shown from its properties; the result is the same again, for readers that
// cannot read them.
void RtfParser::shapeResult()
{
    state.destination = state.shape && !shape.pictureShown ? Destination::Text : Destination::Skip;
}

// {\sn ...}: the name of the shape's property whose value follows.
void RtfParser::shapePropertyName()
{
    if (state.destination == Destination::Shape) {
        state.destination = Destination::ShapeName;
        shape.propertyName.clear();
    }
}

// {\sv ...}: of a shape's properties only its picture ("pib") is shown: a fill picture is not.
void RtfParser::shapePropertyValue()
{
    if (state.destination == Destination::Shape && shape.propertyName.trimmed() != u"pib"_s)
        state.destination = Destination::Skip;
}

}  // namespace rtf
