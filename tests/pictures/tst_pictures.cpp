// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The picture files and the image control that shows them. The fixtures are made here: bitmaps
// written by Qt, compressed with zlib at several levels, then damaged in the ways a file on disk
// can be (cut short, a changed checksum, a foreign stream, a preset dictionary, far too large).
// The checks guard the loader's contract with the main window: which names are inflated, the
// exact error texts the player sees, the number of pieces a load is inflated in (events are
// processed after each), that a failed load keeps the old picture, and how the control draws.

#include "core/GlimmetError.h"
#include "pictures/PicturePrefetch.h"
#include "pictures/ZLBImage.h"
#include "pictures/ZLBImageLoader.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <functional>

namespace {

QByteArray bitmapFile(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        qFatal("could not write the bitmap fixture");
    return bytes;
}

int bitCount(const QByteArray& bitmap)
{
    return uchar(bitmap[28]) | uchar(bitmap[29]) << 8;
}

// 37 x 23: odd, so every row of the file carries padding.
QImage truecolourPicture()
{
    QImage image(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) % 256));
    return image;
}

QImage palettePicture()
{
    QImage image(29, 17, QImage::Format_Indexed8);
    image.setColorCount(200);
    for (int i = 0; i < 200; ++i)
        image.setColor(i, qRgb(i, 255 - i, (i * 37) % 256));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x * 13 + y * 7) % 200);
    return image;
}

QByteArray zlibCompress(const QByteArray& data, int level)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
                  level) != Z_OK)
        qFatal("compress2 failed");
    out.resize(qsizetype(size));
    return out;
}

QByteArray compressWithDictionary(const QByteArray& data)
{
    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    const QByteArray dictionary = "BMBMBMBMBMBMBMBM";
    deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.constData()),
                         uInt(dictionary.size()));
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        qFatal("deflate failed");
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// `size` zero bytes behind `prefix`, compressed in pieces so the test never holds them whole.
QByteArray compressedZeros(const QByteArray& prefix, qsizetype size)
{
    z_stream stream{};
    deflateInit(&stream, 1);
    QByteArray out;
    QByteArray zeros(1 << 20, '\0');
    QByteArray piece(1 << 16, Qt::Uninitialized);
    qsizetype left = size;
    bool first = true;
    int flush = Z_NO_FLUSH;
    do {
        const QByteArray& input = first ? prefix : zeros;
        const qsizetype take = first ? prefix.size() : std::min(left, zeros.size());
        if (!first)
            left -= take;
        first = false;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
        stream.avail_in = uInt(take);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(piece.data());
            stream.avail_out = uInt(piece.size());
            deflate(&stream, flush);
            out.append(piece.constData(), piece.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const GlimmetError& error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("could not write fixture %s", qPrintable(name));
}

QImage rgb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

int expectedRequests(qsizetype inflatedSize)
{
    return int((inflatedSize + ZcbLoader::RequestSize - 1) / ZcbLoader::RequestSize) + 1;
}

void putU32(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// A 24-bit bitmap file written byte by byte, so that its layout is the test's choice: rows
// bottom-up or top-down (negative height), `gap` bytes between the headers and the pixels, any
// resolution. The pixels and the row padding are random.
QByteArray handMadeTrueColour(int width, int height, bool topDown, int gap, qint32 dotsPerMeter,
                              quint32 seed)
{
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const int pixelStart = 14 + 40 + gap;
    QByteArray bytes(pixelStart + rowBytes * height, '\0');
    QRandomGenerator random(seed);
    for (qsizetype i = 14 + 40; i < bytes.size(); ++i)
        bytes[i] = char(random.bounded(256));
    bytes[0] = 'B';
    bytes[1] = 'M';
    putU32(bytes, 2, quint32(bytes.size()));
    putU32(bytes, 10, quint32(pixelStart));
    putU32(bytes, 14, 40);
    putU32(bytes, 18, quint32(width));
    putU32(bytes, 22, quint32(topDown ? -height : height));
    bytes[26] = 1;   // planes
    bytes[28] = 24;  // bits a pixel
    putU32(bytes, 38, quint32(dotsPerMeter));
    putU32(bytes, 42, quint32(dotsPerMeter / 2));
    return bytes;
}

// A run-length bitmap (8 or 4 bits a pixel) of width x height with a colour table of `colours`
// entries and `pixels` as its run-length data, given in hex as the file stores it.
QByteArray runLengthBitmap(int bits, int width, int height, const char* pixels, int colours = 16)
{
    const QByteArray data = QByteArray::fromHex(pixels);
    const int pixelStart = 14 + 40 + colours * 4;
    QByteArray bytes(pixelStart, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    putU32(bytes, 10, quint32(pixelStart));
    putU32(bytes, 14, 40);
    putU32(bytes, 18, quint32(width));
    putU32(bytes, 22, quint32(height));
    bytes[26] = 1;
    bytes[28] = char(bits);
    bytes[30] = bits == 8 ? 1 : 2;
    putU32(bytes, 34, quint32(data.size()));
    putU32(bytes, 46, quint32(colours));
    for (int i = 0; i < colours; ++i) {
        bytes[14 + 40 + i * 4] = char(i * 15);
        bytes[14 + 40 + i * 4 + 1] = char(255 - i * 15);
        bytes[14 + 40 + i * 4 + 2] = char(i * 7);
    }
    bytes += data;
    putU32(bytes, 2, quint32(bytes.size()));
    return bytes;
}

// The colour indices of a picture, row by row from the top, as digits.
QByteArray indicesOf(const QImage& image)
{
    QByteArray out;
    for (int y = 0; y < image.height(); ++y) {
        if (y)
            out += ' ';
        for (int x = 0; x < image.width(); ++x)
            out += char(image.pixelIndex(x, y) < 10 ? '0' + image.pixelIndex(x, y) : '?');
    }
    return out;
}

}  // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void loadsPicture_data();
    void loadsPicture();
    void refusesDamagedFile_data();
    void refusesDamagedFile();
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    void runLengthData_data();
    void runLengthData();
    void givesEmptyPicture_data();
    void givesEmptyPicture();
    void inflatedSizeBound();
    void countsRequests_data();
    void countsRequests();
    void controlPumpsEventsWhileLoading();
    void failedLoadKeepsOldPicture_data();
    void failedLoadKeepsOldPicture();
    void drawsPicture_data();
    void drawsPicture();
    void transparentPictureShowsEveryOtherPixel_data();
    void transparentPictureShowsEveryOtherPixel();
    void shownAreaBoundedByTheControl();
    void loadPictureProperty();
    void generatedPictures_data();
    void generatedPictures();
    void generatedLogo();
    void decodesAsQtDoes_data();
    void decodesAsQtDoes();
    void prefetchedPictures_data();
    void prefetchedPictures();
    void prefetchedResources_data();
    void prefetchedResources();

private:
    QTemporaryDir dir_;
    QByteArray truecolourBitmap_;
    QByteArray paletteBitmap_;
};

void TestPictures::initTestCase()
{
    QVERIFY(dir_.isValid());
    // The game opens its pictures by bare names relative to its own folder; so does the test.
    QVERIFY(QDir::setCurrent(dir_.path()));
    QVERIFY(QDir().mkdir("pics.bmp"));
    truecolourBitmap_ = bitmapFile(truecolourPicture());
    paletteBitmap_ = bitmapFile(palettePicture());
    QCOMPARE(bitCount(truecolourBitmap_), 24);
    QCOMPARE(bitCount(paletteBitmap_), 8);
}

void TestPictures::cleanup()
{
    TZLBImage::setEventPump({});
}

void TestPictures::loadsPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QImage>("expected");
    QTest::addColumn<bool>("inflated");

    const QImage truecolour = truecolourPicture();
    const QImage palette = palettePicture();
    for (int level : {0, 1, 6, 9}) {
        QTest::addRow("24-bit, level %d", level)
            << "Start.zcb" << zlibCompress(truecolourBitmap_, level) << truecolour << true;
        QTest::addRow("8-bit, level %d", level)
            << "Start.zcb" << zlibCompress(paletteBitmap_, level) << palette << true;
    }
    for (const char* name : {"Start.bmp", "Start.BMP", "Start.Bmp"})
        QTest::addRow("plain bitmap %s", name) << name << truecolourBitmap_ << truecolour << false;
    QTest::newRow("no extension") << "Start" << zlibCompress(truecolourBitmap_, 6) << truecolour
                                  << true;
    QTest::newRow(".bmp.zcb") << "Start.bmp.zcb" << zlibCompress(truecolourBitmap_, 6) << truecolour
                              << true;
    QTest::newRow("dot in the folder only")
        << "pics.bmp/Start" << zlibCompress(truecolourBitmap_, 6) << truecolour << true;
    QTest::newRow("bytes after the stream")
        << "Start.zcb" << zlibCompress(truecolourBitmap_, 6) + QByteArray(100000, 'x') << truecolour
        << true;
}

void TestPictures::loadsPicture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QImage, expected);
    QFETCH(bool, inflated);

    writeFile(name, content);
    int pumps = 0;
    const QImage loaded = ZcbLoader::loadZcb(name, [&] { ++pumps; });
    QCOMPARE(loaded.size(), expected.size());
    QCOMPARE(rgb(loaded), rgb(expected));
    QCOMPARE(pumps, inflated ? expectedRequests(bitmapFile(expected).size()) : 0);
}

void TestPictures::refusesDamagedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");  // a null array: no such file
    QTest::addColumn<QString>("message");

    const QByteArray packed = zlibCompress(truecolourBitmap_, 9);
    QByteArray lastByte = packed;
    lastByte[lastByte.size() - 1] = char(lastByte.back() ^ 0x01);
    QByteArray middle = packed;
    middle[middle.size() / 2] = char(middle[middle.size() / 2] ^ 0x55);
    const QByteArray shortBitmap = truecolourBitmap_.left(truecolourBitmap_.size() - 10);

    QTest::newRow("missing file") << "Intro-p.zcb" << QByteArray()
                                  << "Cannot open file Intro-p.zcb";
    QTest::newRow("missing file, name as passed") << "./pics.bmp/../Nothing.zcb" << QByteArray()
                                                  << "Cannot open file ./pics.bmp/../Nothing.zcb";
    QTest::newRow("a folder") << "pics.bmp" << QByteArray() << "Cannot open file pics.bmp";
    QTest::newRow("checksum changed") << "Start.zcb" << lastByte << "error";
    QTest::newRow("corrupt deflate data") << "Start.zcb" << middle << "error";
    QTest::newRow("not a zlib stream") << "Start.zcb" << truecolourBitmap_ << "error";
    QTest::newRow("preset dictionary")
        << "Start.zcb" << compressWithDictionary(truecolourBitmap_) << "error";
    QTest::newRow("not a bitmap") << "Start.zcb"
                                  << zlibCompress(
                                         QByteArray("Glimmet, no picture at all").repeated(20), 6)
                                  << "Bitmap image is not valid";
    // A file header cut short is short data, from its first byte on.
    const QByteArray header = truecolourBitmap_.left(13);
    for (int length = 1; length <= 13; ++length)
        QTest::addRow("%d inflated bytes of a file header", length)
            << "Start.zcb" << zlibCompress(header.left(length), 6) << "Stream read error";
    QTest::newRow("shorter than a file header, not a bitmap")
        << "Start.zcb" << zlibCompress("XY\x10\0\0\0\0\0", 6) << "Bitmap image is not valid";
    QByteArray zeroWidth = truecolourBitmap_;
    zeroWidth[18] = zeroWidth[19] = zeroWidth[20] = zeroWidth[21] = 0;
    QTest::newRow("zero width") << "Start.zcb" << zlibCompress(zeroWidth, 6)
                                << "Bitmap image is not valid";
    QTest::newRow("pixel rows cut short")
        << "Start.zcb" << zlibCompress(shortBitmap, 6) << "Stream read error";
    QTest::newRow("palette bitmap cut short")
        << "Start.zcb" << zlibCompress(paletteBitmap_.left(paletteBitmap_.size() - 1), 6)
        << "Stream read error";
    QTest::newRow("colour table cut short")
        << "Start.zcb" << zlibCompress(paletteBitmap_.left(14 + 40 + 100), 6)
        << "Stream read error";
    QTest::newRow("info header cut short")
        << "Start.zcb" << zlibCompress(truecolourBitmap_.left(30), 6) << "Stream read error";
    QTest::newRow("plain bitmap cut short") << "Start.bmp" << shortBitmap << "Stream read error";
    // The file ends inside the stream: what was inflated is decoded and found short.
    QTest::newRow("file ends before the stream")
        << "Start.zcb" << packed.left(packed.size() * 2 / 3) << "Stream read error";
}

void TestPictures::refusesDamagedFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    if (!content.isNull())
        writeFile(name, content);
    QCOMPARE(errorOf([&] { ZcbLoader::loadZcb(name, {}); }), message);
}

void TestPictures::refusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");

    for (const char* name : {"Start.zcb", "Start.bmp"}) {
        for (const char* kind : {"FIFO", "link to a FIFO", "link to /dev/zero", "folder"})
            QTest::addRow("%s as %s", kind, name)
                << kind << name << QStringLiteral("Cannot open file %1").arg(name);
    }
    // Far larger than any picture: refused without being read.
    QTest::newRow("a plain bitmap of 65 MiB") << "65 MiB"
                                              << "Huge.bmp"
                                              << "Bitmap image is not valid";
}

void TestPictures::refusesWhatIsNotARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, message);

    QTemporaryDir here;
    QVERIFY(here.isValid());
    const QString path = here.filePath(name);
    const QByteArray encoded = QFile::encodeName(path);
    if (kind == "FIFO")
        QVERIFY(::mkfifo(encoded.constData(), 0644) == 0);
    else if (kind == "link to a FIFO")
        QVERIFY(::mkfifo(QFile::encodeName(here.filePath("fifo")).constData(), 0644) == 0 &&
                ::symlink("fifo", encoded.constData()) == 0);
    else if (kind == "link to /dev/zero")
        QVERIFY(::symlink("/dev/zero", encoded.constData()) == 0);
    else if (kind == "folder")
        QVERIFY(QDir(here.path()).mkdir(name));
    else {
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(65 << 20));
    }

    // Opened the blocking way, a FIFO would hold the load for good.
    ::alarm(10);
    const auto noAlarm = qScopeGuard([] { ::alarm(0); });
    QCOMPARE(errorOf([&] { ZcbLoader::loadZcb(path, {}); }), message.replace(name, path));
}

void TestPictures::runLengthData_data()
{
    QTest::addColumn<QByteArray>("bitmap");
    QTest::addColumn<QByteArray>("indices");  // rows from the top; empty when it must fail
    QTest::addColumn<QString>("message");

    // 4 x 3, 8 bits: the rows are stored from the bottom up.
    const char* rows8 = "0401 0000 02020203 0000 0004 01020300 0000 0001";
    const QByteArray picture8 = "1230 2233 1111";
    QTest::newRow("8 bits") << runLengthBitmap(8, 4, 3, rows8) << picture8 << QString();
    QTest::newRow("8 bits, last row ended by the end of the picture")
        << runLengthBitmap(8, 4, 3, "0401 0000 02020203 0000 0004 01020300 0001") << picture8
        << QString();
    QTest::newRow("8 bits, data ending after the last pixel")
        << runLengthBitmap(8, 4, 3, "0401 0000 02020203 0000 0004 01020300") << picture8
        << QString();
    QTest::newRow("8 bits, an odd run given pixel by pixel")
        << runLengthBitmap(8, 4, 3, "0401 0000 02020203 0000 0003 010203 00 0100 0000") << picture8
        << QString();
    QTest::newRow("8 bits, cut short in a row")
        << runLengthBitmap(8, 4, 3, "0401 0000 0202") << QByteArray() << "Stream read error";
    QTest::newRow("8 bits, cut short before a run's value")
        << runLengthBitmap(8, 4, 3, "0401 0000 02") << QByteArray() << "Stream read error";
    QTest::newRow("8 bits, cut short in pixels given one by one")
        << runLengthBitmap(8, 4, 3, "0401 0000 02020203 0000 0004 0102") << QByteArray()
        << "Stream read error";
    QTest::newRow("8 bits, nothing after the colour table")
        << runLengthBitmap(8, 4, 3, "") << QByteArray() << "Stream read error";
    QTest::newRow("8 bits, a row ended early")
        << runLengthBitmap(8, 4, 3, "0401 0000 0202 0000 0004 01020300 0000 0401 0000")
        << QByteArray() << "Stream read error";
    QTest::newRow("8 bits, the picture ended early")
        << runLengthBitmap(8, 4, 3, "0401 0000 0001") << QByteArray() << "Stream read error";
    QTest::newRow("8 bits, a jump over pixels")
        << runLengthBitmap(8, 4, 3, "0401 0000 0202 0002 0201 0000 0401 0000") << QByteArray()
        << "Stream read error";
    QTest::newRow("8 bits, a run past the end of its row")
        << runLengthBitmap(8, 4, 3, "0401 0000 0502 0000 0401 0000") << QByteArray()
        << "Bitmap image is not valid";

    // 5 x 2, 4 bits: a run repeats two values, pixels one by one come two in a byte.
    const QByteArray picture4 = "34567 12121";
    QTest::newRow("4 bits") << runLengthBitmap(4, 5, 2, "0512 0000 0005 345670 00 0000 0001")
                            << picture4 << QString();
    QTest::newRow("4 bits, cut short in pixels given one by one")
        << runLengthBitmap(4, 5, 2, "0512 0000 0005 3456") << QByteArray() << "Stream read error";
    QTest::newRow("4 bits, the picture ended early")
        << runLengthBitmap(4, 5, 2, "0512 0001") << QByteArray() << "Stream read error";
    QTest::newRow("4 bits, a jump over pixels")
        << runLengthBitmap(4, 5, 2, "0512 0000 0002 0300 0212 0000") << QByteArray()
        << "Stream read error";

    // The bytes the fuzz target found: pixels that depended on the memory Qt's reader was given.
    QFile found(QStringLiteral(GLIMMET_SOURCE_DIR) +
                "/fuzz/regressions/bitmap/rle8-undefined-pixels");
    if (!found.open(QIODevice::ReadOnly))
        qFatal("the fuzz regression is missing");
    QTest::newRow("found by the fuzz target")
        << found.readAll() << QByteArray() << "Stream read error";
}

void TestPictures::runLengthData()
{
    QFETCH(QByteArray, bitmap);
    QFETCH(QByteArray, indices);
    QFETCH(QString, message);

    // From memory, as a ".bmp" file is, and inflated, as a ".zcb" file is.
    writeFile("Start.zcb", zlibCompress(bitmap, 6));
    for (const bool inflated : {false, true}) {
        QImage image;
        const QString error = errorOf([&] {
            image =
                inflated ? ZcbLoader::loadZcb("Start.zcb", {}) : ZcbLoader::decodeBitmap(bitmap);
        });
        QCOMPARE(error, message);
        if (!indices.isEmpty()) {
            QCOMPARE(image.format(), QImage::Format_Indexed8);
            QCOMPARE(indicesOf(image), indices);
        }
    }
}

void TestPictures::givesEmptyPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");

    const QByteArray packed = zlibCompress(truecolourBitmap_, 6);
    QTest::newRow("zero-byte file") << "Empty.zcb" << QByteArray("");
    QTest::newRow("zero-byte plain bitmap") << "Empty.bmp" << QByteArray("");
    QTest::newRow("stream of no data") << "Empty.zcb" << zlibCompress(QByteArray(""), 9);
    QTest::newRow("file ends after the stream header") << "Empty.zcb" << packed.left(2);
}

void TestPictures::givesEmptyPicture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);

    writeFile(name, content);
    QImage loaded = truecolourPicture();
    QCOMPARE(errorOf([&] { loaded = ZcbLoader::loadZcb(name, {}); }), QString());
    QVERIFY(loaded.isNull());
}

void TestPictures::inflatedSizeBound()
{
    // 64 MiB inflate and are then judged as a bitmap; one byte more is refused while inflating.
    const qsizetype bound = ZcbLoader::MaxInflatedSize;
    writeFile("AtBound.zcb", compressedZeros("BM", bound - 2));
    writeFile("OverBound.zcb", compressedZeros("BM", bound - 1));
    QCOMPARE(errorOf([] { ZcbLoader::loadZcb("AtBound.zcb", {}); }),
             QString("Bitmap image is not valid"));
    int pumps = 0;
    QCOMPARE(errorOf([&] { ZcbLoader::loadZcb("OverBound.zcb", [&] { ++pumps; }); }),
             QString("error"));
    QCOMPARE(pumps, int(bound / ZcbLoader::RequestSize));
}

void TestPictures::countsRequests_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<int>("requests");

    QTest::newRow("0 bytes") << qsizetype(0) << 1;
    QTest::newRow("1 byte") << qsizetype(1) << 2;
    QTest::newRow("32767 bytes") << qsizetype(32767) << 2;
    QTest::newRow("32768 bytes") << qsizetype(32768) << 2;
    QTest::newRow("32769 bytes") << qsizetype(32769) << 3;
    QTest::newRow("65536 bytes") << qsizetype(65536) << 3;
    QTest::newRow("300001 bytes") << qsizetype(300001) << 11;
}

void TestPictures::countsRequests()
{
    QFETCH(qsizetype, size);
    QFETCH(int, requests);
    QCOMPARE(requests, expectedRequests(size));

    // Incompressible data, so the file is read in several chunks as well.
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator random(size);
    for (char& byte : data)
        byte = char(random.bounded(256));
    QByteArray packed = zlibCompress(data, 6);
    QBuffer source(&packed);
    source.open(QIODevice::ReadOnly);

    int pumps = 0;
    int counted = 0;
    int requestsAtLastPump = -1;
    const QByteArray inflated = ZcbLoader::inflateZcb(
        source,
        [&] {
            ++pumps;
            requestsAtLastPump = counted;
        },
        &counted);
    QCOMPARE(inflated, data);
    QCOMPARE(counted, requests);
    QCOMPARE(pumps, requests);
    QCOMPARE(requestsAtLastPump, requests);  // the last, empty request is followed by a pump too
}

void TestPictures::controlPumpsEventsWhileLoading()
{
    writeFile("Start.zcb", zlibCompress(truecolourBitmap_, 6));

    // The default pump processes pending events: a timer due now fires inside the load.
    TZLBImage image;
    bool timerFired = false;
    bool pictureWasOld = false;
    QTimer::singleShot(0, [&] {
        timerFired = true;
        pictureWasOld = image.picture().isNull();
    });
    image.LoadFromZFile("Start.zcb");
    QVERIFY(timerFired);
    QVERIFY(pictureWasOld);
    QCOMPARE(rgb(image.picture()), truecolourPicture());

    // The control's pump is the hook: once after every request.
    int pumps = 0;
    const ZcbLoader::Pump standard = TZLBImage::eventPump();
    TZLBImage::setEventPump([&] {
        ++pumps;
        standard();
    });
    image.LoadFromZFile("Start.zcb");
    QCOMPARE(pumps, expectedRequests(truecolourBitmap_.size()));
}

void TestPictures::failedLoadKeepsOldPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    QByteArray packed = zlibCompress(truecolourBitmap_, 6);
    packed[packed.size() - 1] = char(packed.back() ^ 0x80);
    QTest::newRow("missing") << "Nowhere.zcb" << QByteArray() << "Cannot open file Nowhere.zcb";
    QTest::newRow("checksum") << "Bad.zcb" << packed << "error";
    QTest::newRow("cut short") << "Short.zcb"
                               << zlibCompress(paletteBitmap_.left(paletteBitmap_.size() / 2), 6)
                               << "Stream read error";
}

void TestPictures::failedLoadKeepsOldPicture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    if (!content.isNull())
        writeFile(name, content);
    TZLBImage image;
    image.setPicture(truecolourPicture());
    bool oldDuringLoad = true;
    TZLBImage::setEventPump([&] { oldDuringLoad = oldDuringLoad && !image.picture().isNull(); });
    QCOMPARE(errorOf([&] { image.LoadFromZFile(name); }), message);
    QVERIFY(oldDuringLoad);
    QCOMPARE(image.picture(), truecolourPicture());
}

void TestPictures::transparentPictureShowsEveryOtherPixel_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QRgb>("key");

    // Three colours at random, so that the transparent colour lies in runs of every length,
    // alone and at the edges; the bottom-left pixel sets the transparent colour.
    QRandomGenerator random(7);
    const QRgb colours[] = {qRgb(250, 10, 10), qRgb(10, 200, 30), qRgb(255, 255, 0)};
    QImage truecolour(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < truecolour.height(); ++y)
        for (int x = 0; x < truecolour.width(); ++x)
            truecolour.setPixel(x, y, colours[random.bounded(3)]);
    QTest::newRow("true colour") << truecolour << truecolour.pixel(0, 22);
    const QImage indexed = truecolour.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QTest::newRow("palette") << indexed << indexed.pixel(0, 22);
}

void TestPictures::transparentPictureShowsEveryOtherPixel()
{
    QFETCH(QImage, picture);
    QFETCH(QRgb, key);

    const QRgb behind = qRgb(0, 0, 255);
    QWidget parent;
    parent.resize(50, 30);
    parent.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(behind));
    parent.setPalette(palette);
    TZLBImage image(&parent);
    image.setGeometry(0, 0, 50, 30);
    image.setTransparent(true);
    image.setPicture(picture);

    // Twice: the shown area is worked out at the first paint and kept.
    for (int pass = 0; pass < 2; ++pass) {
        const QImage shot = parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const bool inside = x < picture.width() && y < picture.height();
                const QRgb want =
                    inside && picture.pixel(x, y) != key ? picture.pixel(x, y) : behind;
                if (shot.pixel(x, y) != want)
                    QFAIL(qPrintable(QString("pass %1, at %2,%3: %4, wanted %5")
                                         .arg(pass)
                                         .arg(x)
                                         .arg(y)
                                         .arg(shot.pixel(x, y), 0, 16)
                                         .arg(want, 0, 16)));
            }
        }
        image.update();
    }
}

void TestPictures::shownAreaBoundedByTheControl()
{
    // A checkerboard is the worst picture for the shown area, one rectangle a pixel. Only what
    // lies within the control is looked at: the area stays as small as the control allows.
    QImage board(3000, 3000, QImage::Format_Indexed8);
    board.setColorCount(2);
    board.setColor(0, qRgb(255, 255, 255));
    board.setColor(1, qRgb(200, 0, 0));
    for (int y = 0; y < board.height(); ++y) {
        uchar* line = board.scanLine(y);
        for (int x = 0; x < board.width(); ++x)
            line[x] = uchar((x + y) & 1);
    }
    TZLBImage image;
    image.resize(60, 40);
    image.setTransparent(true);
    image.setPicture(board);
    QRegion shown = image.shownArea();
    QCOMPARE(shown.boundingRect(), QRect(0, 0, 60, 40));
    QCOMPARE(shown.rectCount(), 60 * 40 / 2);
    // The bottom-left pixel, red, is the transparent colour.
    QVERIFY(shown.contains(QPoint(0, 0)) && !shown.contains(QPoint(1, 0)));

    // Made again for a larger control.
    image.resize(100, 80);
    shown = image.shownArea();
    QCOMPARE(shown.boundingRect(), QRect(0, 0, 100, 80));
    QCOMPARE(shown.rectCount(), 100 * 80 / 2);
}

void TestPictures::drawsPicture_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QList<QPoint>>("points");   // in the 60 x 40 control
    QTest::addColumn<QList<QColor>>("colours");  // seen there, over a blue parent

    const QColor red(255, 0, 0), green(0, 160, 0), blue(0, 0, 255), yellow(255, 255, 0);

    // 20 x 10: red left half, yellow right half, a green bottom row and a green 2 x 2 block at 4,2.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(red);
    {
        QPainter painter(&picture);
        painter.fillRect(10, 0, 10, 10, yellow);
        painter.fillRect(0, 9, 20, 1, green);
        painter.fillRect(4, 2, 2, 2, green);
    }
    const QList<QPoint> natural{{2, 2}, {15, 2}, {5, 2}, {3, 9}, {30, 5}, {5, 30}};
    QTest::newRow("natural size") << picture << false << false << natural
                                  << QList<QColor>{red, yellow, green, green, blue, blue};
    QTest::newRow("natural size, transparent")
        << picture << false << true << natural
        << QList<QColor>{red, yellow, blue, blue, blue, blue};
    // Stretched 3 x 4 times: the green block covers 12..17, 8..15.
    const QList<QPoint> stretched{{7, 9}, {50, 9}, {15, 11}, {20, 38}, {58, 2}};
    QTest::newRow("stretched") << picture << true << false << stretched
                               << QList<QColor>{red, yellow, green, green, yellow};
    QTest::newRow("stretched, transparent")
        << picture << true << true << stretched << QList<QColor>{red, yellow, blue, blue, yellow};

    // Two colours: white is the transparent colour, whatever the bottom-left pixel.
    QImage mono(20, 10, QImage::Format_Mono);
    mono.setColorCount(2);
    mono.setColor(0, qRgb(0, 0, 0));
    mono.setColor(1, qRgb(255, 255, 255));
    mono.fill(0);
    for (int x = 10; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            mono.setPixel(x, y, 1);
    QTest::newRow("two colours, transparent")
        << mono << false << true << QList<QPoint>{{0, 9}, {15, 5}, {25, 5}}
        << QList<QColor>{Qt::black, blue, blue};
}

void TestPictures::drawsPicture()
{
    QFETCH(QImage, picture);
    QFETCH(bool, stretch);
    QFETCH(bool, transparent);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<QColor>, colours);

    QWidget parent;
    parent.resize(80, 60);
    parent.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    parent.setPalette(palette);
    TZLBImage image(&parent);
    image.setGeometry(0, 0, 60, 40);
    image.setStretch(stretch);
    image.setTransparent(transparent);
    image.setPicture(picture);

    const QImage shot = parent.grab().toImage();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QColor seen = shot.pixelColor(points[i]);
        const QColor& want = colours[i];
        // Smooth stretching may shade a colour slightly even inside a block.
        const bool close = std::abs(seen.red() - want.red()) <= 8 &&
                           std::abs(seen.green() - want.green()) <= 8 &&
                           std::abs(seen.blue() - want.blue()) <= 8;
        QVERIFY2(close, qPrintable(QString("at %1,%2: %3, wanted %4")
                                       .arg(points[i].x())
                                       .arg(points[i].y())
                                       .arg(seen.name(), want.name())));
    }
}

void TestPictures::loadPictureProperty()
{
    writeFile("Start.zcb", zlibCompress(truecolourBitmap_, 6));
    TZLBImage image;
    QCOMPARE(image.compressionLevel(), TZLBImage::clDefault);
    image.setPicture(palettePicture());

    // An empty name is only stored.
    QVERIFY(image.setProperty("LoadPicture", QString()));
    QCOMPARE(image.loadPicture(), QString());
    QCOMPARE(image.picture(), palettePicture());

    // A name loads the file at once, whatever the compression level says.
    image.setCompressionLevel(TZLBImage::clNone);
    QVERIFY(image.setProperty("LoadPicture", QString("Start.zcb")));
    QCOMPARE(image.loadPicture(), QString("Start.zcb"));
    QCOMPARE(rgb(image.picture()), truecolourPicture());

    QCOMPARE(errorOf([&] { image.setLoadPicture("Gone.zcb"); }),
             QString("Cannot open file Gone.zcb"));
    QCOMPARE(image.loadPicture(), QString("Gone.zcb"));
    QCOMPARE(rgb(image.picture()), truecolourPicture());

    // AutoSize takes the picture's size, now and for the pictures that follow.
    image.resize(10, 10);
    image.setAutoSize(true);
    QCOMPARE(image.size(), truecolourPicture().size());
    image.setPicture(palettePicture());
    QCOMPARE(image.size(), palettePicture().size());
}

void TestPictures::generatedPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("hiddenRows");  // rows at the top that must show nothing

    QTest::newRow("Intro-p") << "Intro-p.zcb" << QSize(518, 216) << 0;
    // The title sits 24 rows above the page; its lettering must start below them.
    QTest::newRow("Intro-t") << "Intro-t.zcb" << QSize(401, 129) << 24;
    QTest::newRow("Controls") << "Controls.zcb" << QSize(124, 137) << 0;
    QTest::newRow("Start") << "Start.zcb" << QSize(124, 137) << 0;
    QTest::newRow("Pink_bg") << "Pink_bg.zcb" << QSize(183, 173) << 0;
}

void TestPictures::generatedPictures()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, hiddenRows);

    const QString path = QStringLiteral(GLIMMET_RUN_DIR) + '/' + name;
    TZLBImage image;
    image.LoadFromZFile(path);
    const QImage picture = image.picture();
    QCOMPARE(picture.size(), size);
    const QRgb key = picture.pixel(0, picture.height() - 1);
    for (int y = 0; y < hiddenRows; ++y)
        for (int x = 0; x < picture.width(); ++x)
            QCOMPARE(picture.pixel(x, y), key);
}

void TestPictures::generatedLogo()
{
    QFile file(QStringLiteral(GLIMMET_ARTWORK_DIR) + "/logo.bmp");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bitCount(bytes), 4);
    const QImage logo = ZcbLoader::decodeBitmap(bytes);
    QCOMPARE(logo.size(), QSize(161, 36));
    QVERIFY(logo.colorCount() <= 16);
}

void TestPictures::decodesAsQtDoes_data()
{
    QTest::addColumn<QByteArray>("bitmap");

    // Every row padding (widths 1 to 5), one pixel, a single row or column.
    quint32 seed = 1;
    for (int width : {1, 2, 3, 4, 5, 37})
        for (int height : {1, 23})
            for (bool topDown : {false, true})
                QTest::addRow("%d x %d%s", width, height, topDown ? ", top-down" : "")
                    << handMadeTrueColour(width, height, topDown, 0, 3780, seed++);
    QTest::newRow("gap before the pixels") << handMadeTrueColour(19, 7, false, 10, 2835, 90);
    QTest::newRow("no resolution") << handMadeTrueColour(19, 7, false, 0, 0, 91);
    QTest::newRow("negative resolution") << handMadeTrueColour(19, 7, false, 0, -5, 92);
    QByteArray offsetInHeader = handMadeTrueColour(19, 7, true, 0, 3780, 93);
    putU32(offsetInHeader, 10, 20);  // pixels start after the headers all the same
    QTest::newRow("pixel offset inside the headers") << offsetInHeader;
    QTest::newRow("written by Qt") << truecolourBitmap_;
    // Rows of 2100 bytes: inflated in requests of 32768, many a row is split between two.
    QTest::newRow("700 x 50") << handMadeTrueColour(700, 50, false, 3, 3780, 96);
    QTest::newRow("700 x 50, top-down") << handMadeTrueColour(700, 50, true, 0, 3780, 97);

    // What Qt refuses must be refused as well.
    QByteArray twoPlanes = handMadeTrueColour(5, 5, false, 0, 0, 94);
    twoPlanes[26] = 2;
    QTest::newRow("two planes") << twoPlanes;
    QByteArray runLength = handMadeTrueColour(5, 5, false, 0, 0, 95);
    runLength[30] = 1;
    QTest::newRow("run-length 24-bit") << runLength;

    for (const char* name : {"Intro-p", "Intro-t", "Controls", "Start", "Pink_bg"}) {
        QFile file(QStringLiteral(GLIMMET_RUN_DIR) + '/' + name + ".zcb");
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the game's picture %s is missing", name);
        QTest::addRow("the game's %s", name) << ZcbLoader::inflateZcb(file, {});
    }
}

void TestPictures::decodesAsQtDoes()
{
    QFETCH(QByteArray, bitmap);

    // Decoded from memory, as a ".bmp" file is, and while inflating, as a ".zcb" file is.
    QImage ours;
    QImage qts;
    QImage streamed;
    writeFile("Start.zcb", zlibCompress(bitmap, 6));
    const QString ourError = errorOf([&] { ours = ZcbLoader::decodeBitmap(bitmap); });
    const QString qtError = errorOf([&] { qts = ZcbLoader::decodeBitmapByQt(bitmap); });
    const QString streamedError = errorOf([&] { streamed = ZcbLoader::loadZcb("Start.zcb", {}); });
    QCOMPARE(ourError, qtError);
    QCOMPARE(streamedError, qtError);
    QVERIFY(streamed == ours);
    QCOMPARE(ours.format(), qts.format());
    QCOMPARE(ours.size(), qts.size());
    QCOMPARE(ours.dotsPerMeterX(), qts.dotsPerMeterX());
    QCOMPARE(ours.dotsPerMeterY(), qts.dotsPerMeterY());
    QCOMPARE(ours.colorSpace(), qts.colorSpace());
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            if (ours.pixel(x, y) != qts.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2: %3 instead of %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(ours.pixel(x, y), 8, 16)
                                     .arg(qts.pixel(x, y), 8, 16)));
}

void TestPictures::prefetchedPictures_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("unchanged: the picture read beforehand") << "none";
    QTest::newRow("rewritten after it was read") << "rewritten";
    QTest::newRow("missing") << "missing";
    QTest::newRow("the name stands for another folder's file") << "other folder";
    QTest::newRow("not a picture file") << "damaged";
}

void TestPictures::prefetchedPictures()
{
    // A picture read on the prefetch's thread is what the load at its place in the start-up
    // shows, and only when the name still stands for that very file; otherwise, and for every
    // failure, the load reads the file itself, with its own error message.
    QFETCH(QString, change);
    QTemporaryDir other;
    const QString folder = change == "other folder" ? other.path() : QDir::currentPath();
    const QImage first = truecolourPicture();
    const QImage second = truecolourPicture().mirrored(true, false).scaled(20, 9);
    QFile::remove("Prefetched.zcb");
    if (change != "missing")
        writeFile(folder + "/Prefetched.zcb", change == "damaged"
                                                  ? QByteArray("not a zlib stream")
                                                  : zlibCompress(bitmapFile(first), 9));
    if (change == "other folder")
        writeFile("Prefetched.zcb", zlibCompress(bitmapFile(second), 9));
    writeFile(folder + "/After.zcb", zlibCompress(bitmapFile(second), 1));

    PicturePrefetch prefetch(folder, {"Prefetched.zcb", "After.zcb"});
    if (change == "rewritten") {
        // Read in order: once the second is there, the first has been read.
        QVERIFY(prefetch.take("After.zcb"));
        writeFile("Prefetched.zcb", zlibCompress(bitmapFile(second), 9));
    }
    PicturePrefetch::setCurrent(&prefetch);
    const auto unset = qScopeGuard([] { PicturePrefetch::setCurrent(nullptr); });
    int pumps = 0;
    TZLBImage::setEventPump([&pumps] { ++pumps; });
    TZLBImage image;
    QString error;
    try {
        image.LoadFromZFile("Prefetched.zcb");
    } catch (const GlimmetError& failure) {
        error = QString::fromStdString(failure.what());
    }
    if (change == "missing") {
        QCOMPARE(error, QStringLiteral("Cannot open file Prefetched.zcb"));
    } else if (change == "damaged") {
        QCOMPARE(error, QStringLiteral("error"));
    } else {
        QCOMPARE(error, QString());
        QCOMPARE(rgb(image.picture()), rgb(change == "none" ? first : second));
        // Events are processed during the load either way.
        QVERIFY(pumps >= 1);
    }
    // A picture is given once: a second load of the name reads the file.
    QVERIFY(!prefetch.take("Prefetched.zcb"));
}

void TestPictures::prefetchedResources_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a PNG") << "png";
    QTest::newRow("a bitmap") << "bmp";
    QTest::newRow("missing") << "missing";
    QTest::newRow("not of the format its name says") << "bmp in a png";
}

void TestPictures::prefetchedResources()
{
    // The small pictures of the program's own, decoded beside the start-up before the files: each
    // is given once, as its own format's reader decodes it; one that cannot be decoded is not
    // given at all, so its control reads it itself.
    QFETCH(QString, kind);
    const QImage picture = truecolourPicture();
    const QString name = QStringLiteral("Resource.") + (kind == "bmp" ? "bmp" : "png");
    const QString path = QDir::current().absoluteFilePath(name);
    QFile::remove(path);
    if (kind == "png" || kind == "bmp")
        QVERIFY(picture.save(path, kind.toLatin1()));
    else if (kind == "bmp in a png")
        writeFile(path, bitmapFile(picture));
    writeFile("First.zcb", zlibCompress(bitmapFile(picture), 9));

    PicturePrefetch prefetch(QDir::currentPath(), {"First.zcb"}, {path});
    // The files are read as before, after the pictures.
    QVERIFY(prefetch.take("First.zcb"));
    const auto given = prefetch.takeResource(path);
    if (kind == "png" || kind == "bmp") {
        QVERIFY(given);
        QCOMPARE(rgb(*given), rgb(picture));
    } else {
        QVERIFY(!given);
    }
    QVERIFY(!prefetch.takeResource(path));
    QVERIFY(!prefetch.takeResource(QDir::current().absoluteFilePath("Other.png")));
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
