// Feeds arbitrary bytes to the bitmap decoder, as a ".bmp" picture file or as what a ".zcb" file
// inflated to: the header checks that refuse pixel data shorter than the headers promise, then
// Qt's reader. Random deflate data seldom inflates to a bitmap header, so the decoder has a
// target of its own.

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const QImage image = ZcbLoader::decodeBitmap(
            QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
        if ((size == 0) != image.isNull())
            std::abort();
        // The picture is shown: every pixel is read when it is keyed out and drawn.
        quint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            sum += image.pixel(0, y) + image.pixel(image.width() - 1, y);
        (void)sum;
    } catch (const GlimmetError& error) {
        const char* message = error.what();
        if (std::strcmp(message, "Bitmap image is not valid") != 0
            && std::strcmp(message, "Stream read error") != 0)
            std::abort();
    }
    return 0;
}
