// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "pictures/ZLBImageLoader.h"

#include "core/GlimmetError.h"
#include "storage/RegularFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace ZcbLoader {

namespace {

[[noreturn]] void fail(const std::string& message)
{
    throw GlimmetError(message);
}

const char* const NotABitmap = "Bitmap image is not valid";
const char* const ShortData = "Stream read error";

// One zlib decompressor over the open picture file, for the duration of one load. It reads the
// file in chunks and inflates until a request is filled, the file ends or the stream ends.
class Inflater {
public:
    explicit Inflater(QIODevice& source)
        : source_(source),
          input_(std::make_unique_for_overwrite<char[]>(InputChunkSize))
    {
        if (inflateInit(&stream_) != Z_OK)
            fail("error");
    }
    ~Inflater() { inflateEnd(&stream_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Up to `count` inflated bytes into `out`; 0 once the file or the stream has ended.
    qsizetype read(char* out, qsizetype count)
    {
        if (finished_)
            return 0;
        stream_.next_out = reinterpret_cast<Bytef*>(out);
        stream_.avail_out = static_cast<uInt>(count);
        while (stream_.avail_out > 0) {
            if (stream_.avail_in == 0) {
                const qint64 got = source_.read(input_.get(), InputChunkSize);
                if (got < 0)
                    fail(ShortData);
                if (got == 0)
                    break;  // the file ended first: hand over what there is
                stream_.next_in = reinterpret_cast<Bytef*>(input_.get());
                stream_.avail_in = static_cast<uInt>(got);
            }
            const int result = inflate(&stream_, Z_NO_FLUSH);
            // A stream that wants a preset dictionary is no picture of ours either.
            if (result < 0 || result == Z_NEED_DICT)
                fail("error");
            if (result == Z_STREAM_END) {
                // Whatever follows the stream in the file is not looked at.
                finished_ = true;
                break;
            }
        }
        return count - static_cast<qsizetype>(stream_.avail_out);
    }

private:
    QIODevice& source_;
    std::unique_ptr<char[]> input_;
    z_stream stream_{};
    bool finished_ = false;
};

quint32 readU32(QByteArrayView data, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(data.data()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 readU16(QByteArrayView data, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(data.data()) + at;
    return quint16(p[0] | p[1] << 8);
}

// Where Qt's reader starts on run-length pixel data: after the colour table that follows the
// headers, or at the file header's pixel offset when that lies further on.
qint64 runLengthStart(QByteArrayView data, qint64 infoSize, quint32 coloursUsed, int bitCount)
{
    const qint64 colours = coloursUsed ? coloursUsed : 1 << bitCount;
    const qint64 tableEnd = 14 + infoSize + colours * 4;
    const qint32 pixelOffset = qint32(readU32(data, 10));
    return pixelOffset >= 0 && pixelOffset > tableEnd ? pixelOffset : tableEnd;
}

// Qt's reader leaves every pixel that run-length data does not reach as the memory held it: data
// cut short, a row or the picture ended early, a jump over pixels (a "delta"). So the data must
// give every pixel of every row, exactly: a row ended early, the data ending before the last
// pixel or a jump is "Stream read error"; a run going past the end of its row, which that reader
// writes into the row before, is "Bitmap image is not valid". Whatever follows the last row is
// not looked at.
void requireCompleteRunLengthData(QByteArrayView data, qint64 start, qint64 width, qint64 rows,
                                  int bitCount)
{
    const qint64 size = data.size();
    const auto* bytes = reinterpret_cast<const uchar*>(data.data());
    qint64 at = start;
    qint64 x = 0;
    qint64 y = 0;
    const auto pixels = [&](qint64 count) {
        if (x + count > width)
            fail(NotABitmap);
        x += count;
    };
    const auto lastRowFull = [&] { return y == rows - 1 && x == width; };
    while (y < rows) {
        // The data may end once the last row is full, even inside an escape (the reader stops
        // there too), but not inside a run, whose value the reader would make up.
        if (at >= size || (at + 1 == size && bytes[at] == 0)) {
            if (lastRowFull())
                return;
            fail(ShortData);
        }
        if (at + 1 == size)
            fail(x == width ? NotABitmap : ShortData);
        const uchar count = bytes[at];
        const uchar code = bytes[at + 1];
        at += 2;
        if (count > 0) {
            pixels(count);  // one value (two for 4 bits) repeated
            continue;
        }
        switch (code) {
        case 0:  // end of the row
            if (x != width)
                fail(ShortData);
            x = 0;
            ++y;
            break;
        case 1:  // end of the picture
            if (!lastRowFull())
                fail(ShortData);
            return;
        case 2:  // a jump over pixels
            fail(ShortData);
        default: {  // `code` pixels given one by one, in a run of bytes of even length
            const qint64 runBytes = bitCount == 8 ? code : (code + 1) / 2;
            if (at + runBytes > size)
                fail(ShortData);
            pixels(code);
            at += runBytes + (runBytes & 1);
        }
        }
    }
}

// Qt's bitmap reader accepts a file whose pixel rows are cut short and leaves the missing rows
// undefined, so the size the headers promise is checked here first. The headers are read the
// way that reader reads them; fields it would refuse are left for it to refuse.
void requireCompleteBitmap(QByteArrayView data)
{
    const qint64 size = data.size();
    auto need = [size](qint64 bytes) {
        if (bytes > size)
            fail(ShortData);
    };

    constexpr qint64 fileHeaderSize = 14;
    need(fileHeaderSize + 4);
    const qint64 pixelOffset = readU32(data, 10);
    const qint64 infoSize = readU32(data, 14);
    const bool windowsHeader =
        infoSize == 40 || infoSize == 64 || infoSize == 108 || infoSize == 124;

    qint64 width = 0;
    qint64 height = 0;
    int bitCount = 0;
    quint32 compression = 0;
    quint32 coloursUsed = 0;
    if (windowsHeader) {
        need(fileHeaderSize + infoSize);
        width = qint32(readU32(data, 18));
        height = qint32(readU32(data, 22));
        bitCount = readU16(data, 28);
        compression = readU32(data, 30);
        coloursUsed = readU32(data, 46);
    } else {
        // The old header with 16-bit sizes, which the reader assumes for any other header size.
        need(fileHeaderSize + std::max<qint64>(infoSize, 12));
        width = qint16(readU16(data, 18));
        height = qint16(readU16(data, 20));
        bitCount = readU16(data, 24);
    }

    const bool knownDepth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
                            bitCount == 24 || bitCount == 32;
    if (!knownDepth || width <= 0 || height == 0)
        return;

    qint64 tableEnd = fileHeaderSize + infoSize;
    constexpr quint32 BI_RGB = 0;
    constexpr quint32 BI_BITFIELDS = 3;
    if (compression == BI_BITFIELDS && infoSize < 108 && (bitCount == 16 || bitCount == 32))
        tableEnd += 12;  // the three colour masks follow the header
    if (bitCount <= 8) {
        const qint64 colours = coloursUsed ? coloursUsed : 1 << bitCount;
        if (colours > 256)
            return;
        tableEnd += colours * (infoSize == 12 ? 3 : 4);
    }
    need(tableEnd);

    constexpr quint32 BI_RLE8 = 1;
    constexpr quint32 BI_RLE4 = 2;
    if (windowsHeader &&
        ((compression == BI_RLE8 && bitCount == 8) || (compression == BI_RLE4 && bitCount == 4))) {
        requireCompleteRunLengthData(data, runLengthStart(data, infoSize, coloursUsed, bitCount),
                                     width, height < 0 ? -height : height, bitCount);
        return;
    }
    if (compression != BI_RGB && compression != BI_BITFIELDS)
        return;  // Qt's reader refuses it

    const qint64 pixelStart = std::max(tableEnd, pixelOffset);
    const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
    const qint64 rows = height < 0 ? -height : height;
    need(pixelStart);
    if (rows > (size - pixelStart) / rowBytes)
        fail(ShortData);
}

// The game's pictures are plain 24-bit bitmaps with the common 40-byte header. Qt's general
// reader spends some 8 ns a pixel on them (every pixel goes through its colour-mask arithmetic),
// more than inflating them takes; this gives the same image (32-bit RGB, the same pixels and
// resolution) at a fraction of that. Anything else, and any size Qt's reader might refuse, is
// left to that reader.
//
// The bytes of the bitmap file are fed in order, in pieces of any size, so a picture can be
// decoded while it is being inflated, without ever holding the inflated file whole.
class TrueColourDecoder {
public:
    static constexpr qint64 HeadersEnd = 14 + 40;

    // A decoder for the bitmap whose first HeadersEnd bytes or more are `header`, or nothing
    // when it is not a bitmap this decoder takes.
    static std::optional<TrueColourDecoder> forHeader(QByteArrayView header)
    {
        if (header.size() < HeadersEnd || header[0] != 'B' || header[1] != 'M' ||
            readU32(header, 14) != 40)
            return std::nullopt;
        const qint64 width = qint32(readU32(header, 18));
        const qint64 height = qint32(readU32(header, 22));
        const int planes = readU16(header, 26);
        const int bitCount = readU16(header, 28);
        const quint32 compression = readU32(header, 30);
        const qint64 pixelOffset = readU32(header, 10);
        const qint64 rows = height < 0 ? -height : height;
        // Far above any picture of the game, far below what Qt's reader would refuse.
        constexpr qint64 maxPixels = qint64(4096) * 4096;
        if (planes != 1 || bitCount != 24 || compression != 0 || width <= 0 || rows == 0 ||
            width > maxPixels / rows || pixelOffset > INT_MAX)
            return std::nullopt;

        QImage image(int(width), int(rows), QImage::Format_RGB32);
        if (image.isNull())
            return std::nullopt;
        image.setDotsPerMeterX(qint32(readU32(header, 38)));
        image.setDotsPerMeterY(qint32(readU32(header, 42)));
        // Pixels that an offset inside the headers claims start right after them.
        return TrueColourDecoder(std::move(image), height < 0, std::max(HeadersEnd, pixelOffset));
    }

    // The next `count` bytes of the file, from its first byte on. Whatever follows the last
    // pixel row is not looked at.
    void feed(const char* bytes, qint64 count)
    {
        while (count > 0 && row_ < rows_) {
            if (position_ < pixelStart_) {
                const qint64 skip = std::min(count, pixelStart_ - position_);
                advance(bytes, count, skip);
                continue;
            }
            if (partial_.empty() && count >= rowBytes_) {
                convertRow(reinterpret_cast<const uchar*>(bytes));
                advance(bytes, count, rowBytes_);
                continue;
            }
            // A row split between two pieces is gathered first.
            const qint64 take = std::min(count, rowBytes_ - qint64(partial_.size()));
            partial_.insert(partial_.end(), bytes, bytes + take);
            advance(bytes, count, take);
            if (qint64(partial_.size()) == rowBytes_) {
                convertRow(partial_.data());
                partial_.clear();
            }
        }
        position_ += count;
    }

    // The picture, once every row has been fed; "Stream read error" when the file ended first.
    QImage finish()
    {
        if (row_ < rows_)
            fail(ShortData);
        return std::move(image_);
    }

private:
    TrueColourDecoder(QImage image, bool topDown, qint64 pixelStart)
        : image_(std::move(image)),
          width_(image_.width()),
          rows_(image_.height()),
          rowBytes_((qint64(width_) * 3 + 3) / 4 * 4),
          pixelStart_(pixelStart),
          topDown_(topDown)
    {
    }

    void advance(const char*& bytes, qint64& count, qint64 by)
    {
        bytes += by;
        count -= by;
        position_ += by;
    }

    void convertRow(const uchar* from)
    {
        // Rows are stored bottom-up unless the height is negative.
        const int y = topDown_ ? row_ : rows_ - 1 - row_;
        ++row_;
        auto* to = reinterpret_cast<QRgb*>(image_.scanLine(y));
        int x = 0;
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            // Four bytes at a time: blue, green, red and the next pixel's blue, which the opaque
            // alpha overwrites. The row's last pixel is done by itself, so nothing past the row
            // is read.
            for (; x + 1 < width_; ++x, from += 3) {
                quint32 word;
                std::memcpy(&word, from, 4);
                to[x] = word | 0xff000000u;
            }
        }
        for (; x < width_; ++x, from += 3)
            to[x] = qRgb(from[2], from[1], from[0]);
    }

    QImage image_;
    int width_;
    int rows_;
    qint64 rowBytes_;
    qint64 pixelStart_;
    bool topDown_;
    qint64 position_ = 0;
    int row_ = 0;
    std::vector<uchar> partial_;
};

// Inflates `source` in requests of RequestSize bytes, with `pump` after each, until a request
// delivers nothing; `sink` gives the room for each request (`room()`, RequestSize bytes) and
// is told how much it received (`received(bytes)`).
template <class Sink>
void inflateRequests(QIODevice& source, const Pump& pump, int* requests, Sink& sink)
{
    Inflater inflater(source);
    qint64 total = 0;
    int count = 0;
    for (;;) {
        const qsizetype got = inflater.read(sink.room(), RequestSize);
        ++count;
        if (requests)
            *requests = count;
        total += got;
        // No picture of the game comes near the bound.
        if (total > MaxInflatedSize)
            fail("error");
        sink.received(got);
        if (pump)
            pump();
        if (got == 0)
            break;
    }
}

// Collects the whole inflated stream. Each request inflates straight into the end of it.
class WholeStream {
public:
    char* room()
    {
        at_ = bytes_.size();
        bytes_.resize(at_ + RequestSize);
        return bytes_.data() + at_;
    }

    void received(qsizetype got)
    {
        bytes_.resize(at_ + got);
        // A bitmap file gives its size in its first bytes: growing the buffer piece by piece
        // instead would cost more than the inflating itself. The room for one more request
        // keeps the last, empty one from moving it again.
        if (at_ == 0 && bytes_.size() >= 6 && bytes_.startsWith("BM")) {
            const qint64 size = readU32(bytes_, 2);
            if (size > bytes_.size())
                bytes_.reserve(qsizetype(std::min<qint64>(size, MaxInflatedSize)) + RequestSize);
        }
    }

    QByteArray& bytes() { return bytes_; }

private:
    QByteArray bytes_;
    qsizetype at_ = 0;
};

// Decodes a picture while it is inflated: a plain true-colour bitmap goes row by row into its
// image, from one request-sized buffer; any other stream is collected whole and decoded at the
// end.
class PictureStream {
public:
    char* room() { return decoder_ ? buffer_.get() : whole_.room(); }

    void received(qsizetype got)
    {
        if (decoder_) {
            decoder_->feed(buffer_.get(), got);
            return;
        }
        whole_.received(got);
        const QByteArray& bytes = whole_.bytes();
        if (bytes.size() >= TrueColourDecoder::HeadersEnd && !decided_) {
            decided_ = true;
            decoder_ = TrueColourDecoder::forHeader(bytes);
            if (decoder_) {
                decoder_->feed(bytes.constData(), bytes.size());
                buffer_ = std::make_unique_for_overwrite<char[]>(RequestSize);
                whole_ = {};
            }
        }
    }

    QImage finish() { return decoder_ ? decoder_->finish() : decodeBitmap(whole_.bytes()); }

private:
    WholeStream whole_;
    std::optional<TrueColourDecoder> decoder_;
    std::unique_ptr<char[]> buffer_;  // one request's room, written before it is read
    bool decided_ = false;
};

}  // namespace

QByteArray inflateZcb(QIODevice& source, const Pump& pump, int* requests)
{
    WholeStream whole;
    inflateRequests(source, pump, requests, whole);
    return std::move(whole.bytes());
}

bool decodesItself(QByteArrayView header)
{
    return TrueColourDecoder::forHeader(header).has_value();
}

QImage decodeBitmapByQt(QByteArrayView data)
{
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        fail(NotABitmap);
    return image;
}

QImage decodeBitmap(QByteArrayView data)
{
    if (data.isEmpty())
        return {};
    // A file header cut short is short data, however little of "BM" there is.
    if (data.size() < 14 &&
        QByteArrayView("BM").startsWith(data.first(std::min<qsizetype>(data.size(), 2))))
        fail(ShortData);
    if (data.size() < 14 || data[0] != 'B' || data[1] != 'M')
        fail(NotABitmap);
    requireCompleteBitmap(data);
    if (std::optional<TrueColourDecoder> decoder = TrueColourDecoder::forHeader(data)) {
        decoder->feed(data.data(), data.size());
        return decoder->finish();
    }
    return decodeBitmapByQt(data);
}

bool isPlainBitmapName(const QString& fileName)
{
    qsizetype nameStart = fileName.lastIndexOf(u'/') + 1;
    if (QDir::separator() != u'/')
        nameStart = std::max(nameStart, fileName.lastIndexOf(QDir::separator()) + 1);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < nameStart)
        return false;
    return fileName.mid(dot).toUpper() == u".BMP";
}

QImage loadZcb(const QString& fileName, const Pump& pump)
{
    // Only a regular file is a picture file; a FIFO or a device of that name would hold the
    // start-up or fill the memory.
    QFile file;
    if (!RegularFile::open(file, fileName))
        fail("Cannot open file " + fileName.toStdString());
    if (isPlainBitmapName(fileName)) {
        // Bounded as an inflated picture is.
        if (file.size() > MaxInflatedSize)
            fail(NotABitmap);
        return decodeBitmap(file.readAll());
    }
    PictureStream picture;
    inflateRequests(file, pump, nullptr, picture);
    return picture.finish();
}

}  // namespace ZcbLoader
