#include "ZLBImageLoader.h"

#include "GlimmetError.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <zlib.h>

#include <algorithm>
#include <memory>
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
        : source_(source), input_(std::make_unique<char[]>(InputChunkSize))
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
                    break; // the file ended first: hand over what there is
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
    const bool windowsHeader = infoSize == 40 || infoSize == 64 || infoSize == 108 || infoSize == 124;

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

    const bool knownDepth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16
                            || bitCount == 24 || bitCount == 32;
    if (!knownDepth || width <= 0 || height == 0)
        return;

    qint64 tableEnd = fileHeaderSize + infoSize;
    constexpr quint32 BI_RGB = 0;
    constexpr quint32 BI_BITFIELDS = 3;
    if (compression == BI_BITFIELDS && infoSize < 108 && (bitCount == 16 || bitCount == 32))
        tableEnd += 12; // the three colour masks follow the header
    if (bitCount <= 8) {
        const qint64 colours = coloursUsed ? coloursUsed : 1 << bitCount;
        if (colours > 256)
            return;
        tableEnd += colours * (infoSize == 12 ? 3 : 4);
    }
    need(tableEnd);

    if (compression != BI_RGB && compression != BI_BITFIELDS)
        return; // run-length data has no size known in advance

    const qint64 pixelStart = std::max(tableEnd, pixelOffset);
    const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
    const qint64 rows = height < 0 ? -height : height;
    need(pixelStart);
    if (rows > (size - pixelStart) / rowBytes)
        fail(ShortData);
}

} // namespace

QByteArray inflateZcb(QIODevice& source, const Pump& pump, int* requests)
{
    Inflater inflater(source);
    std::vector<char> work(RequestSize);
    QByteArray inflated;
    int count = 0;
    for (;;) {
        const qsizetype got = inflater.read(work.data(), RequestSize);
        ++count;
        if (requests)
            *requests = count;
        if (got > 0) {
            if (inflated.size() + got > MaxInflatedSize)
                fail("error");
            inflated.append(work.data(), got);
            // A bitmap file gives its size in its first bytes: growing the buffer piece by piece
            // instead would cost more than the inflating itself.
            if (count == 1 && inflated.size() >= 6 && inflated.startsWith("BM")) {
                const qint64 size = readU32(inflated, 2);
                if (size > inflated.size())
                    inflated.reserve(qsizetype(std::min<qint64>(size, MaxInflatedSize)));
            }
        }
        if (pump)
            pump();
        if (got == 0)
            break;
    }
    return inflated;
}

QImage decodeBitmap(QByteArrayView data)
{
    if (data.isEmpty())
        return {};
    if (data.size() < 14 || data[0] != 'B' || data[1] != 'M')
        fail(NotABitmap);
    requireCompleteBitmap(data);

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
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        fail("Cannot open file " + fileName.toStdString());
    if (isPlainBitmapName(fileName))
        return decodeBitmap(file.readAll());
    return decodeBitmap(inflateZcb(file, pump));
}

} // namespace ZcbLoader
