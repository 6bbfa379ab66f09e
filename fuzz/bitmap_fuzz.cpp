// Feeds arbitrary bytes to the bitmap decoder, as a ".bmp" picture file or as what a ".zcb" file
// inflated to: the header checks that refuse pixel data shorter than the headers promise, then
// the decoder (the game's own for plain 24-bit bitmaps, Qt's reader for the rest). Whatever the
// game's own decoder gives must be what Qt's reader gives for the same bytes, pixel for pixel.
// Random deflate data seldom inflates to a bitmap header, so the decoder has a target of its own.

#include "GlimmetError.h"
#include "ZLBImageLoader.h"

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
    if (image != qts || image.dotsPerMeterX() != qts.dotsPerMeterX()
        || image.dotsPerMeterY() != qts.dotsPerMeterY())
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const QImage image = ZcbLoader::decodeBitmap(
            QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
        if ((size == 0) != image.isNull())
            std::abort();
        // Only where the game decodes itself: Qt's reader leaves the pixels that run-length data
        // skips undefined, so two of its own decodings need not agree.
        if (!image.isNull()
            && ZcbLoader::decodesItself(
                QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size))))
            compareWithQt(image, data, size);
    } catch (const GlimmetError& error) {
        const char* message = error.what();
        if (std::strcmp(message, "Bitmap image is not valid") != 0
            && std::strcmp(message, "Stream read error") != 0)
            std::abort();
    }
    return 0;
}
