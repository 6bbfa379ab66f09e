// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Feeds arbitrary bytes to the rules reader. Built with clang's -fsanitize=fuzzer,address,undefined;
// the reader needs a QGuiApplication for its fonts, made once on the offscreen platform.

#include "rtf/RtfReader.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QFont font;
    font.setPixelSize(16);
    font.setBold(true);
    const auto doc = readRtf(QByteArrayView(data, qsizetype(size)), font, QColor(0, 0, 255));
    // Laying the text out is part of showing it; it must survive whatever the reader made.
    doc->setTextWidth(400);
    (void)doc->size();
    return 0;
}
