// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "rtf/RtfEncoding.h"

#include "rtf/RtfReader.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace {

// The converter names to try for a code page, best first. ICU has no converter for some Mac
// code pages; the nearest relative it has reads their letters the same.
QByteArrayList converterNames(int codePage)
{
    switch (codePage) {
    case 65001: return {"UTF-8"};
    case 10000: return {"macintosh"};
    case 10001: return {"x-mac-japanese", "Shift_JIS"};
    case 10002: return {"x-mac-chinesetrad", "Big5"};
    case 10003: return {"x-mac-korean", "EUC-KR"};
    case 10004: return {"x-mac-arabic", "ISO-8859-6"};
    case 10005: return {"x-mac-hebrew", "ISO-8859-8"};
    case 10006: return {"x-mac-greek"};
    case 10007: return {"x-mac-cyrillic"};
    case 10008: return {"x-mac-chinesesimp", "GB2312"};
    case 10010: return {"x-mac-romanian", "macintosh"};
    case 10017: return {"x-mac-ukrainian", "x-mac-cyrillic"};
    case 10021: return {"x-mac-thai", "TIS-620"};
    case 10029: return {"x-mac-ce"};
    case 10079: return {"x-mac-icelandic", "macintosh"};
    case 10081: return {"x-mac-turkish"};
    case 10082: return {"x-mac-croatian", "macintosh"};
    default: break;
    }
    const QByteArray number = QByteArray::number(codePage);
    // The DOS code pages are IBM's; "windows-437" is no name ICU knows for them.
    if (codePage < 1000)
        return {"ibm-" + number, "windows-" + number, "cp" + number};
    return {"windows-" + number, "ibm-" + number, "cp" + number};
}

// The name of the converter for a code page, or an empty name when Qt has none. Looked up once
// per code page; the list of code pages a run meets is short.
QByteArray converterName(int codePage)
{
    static QHash<int, QByteArray> known;
    const auto found = known.constFind(codePage);
    if (found != known.cend())
        return *found;
    QByteArray name;
    if (codePage > 0) {
        for (const QByteArray& candidate : converterNames(codePage)) {
            if (QStringDecoder(candidate.constData()).isValid()) {
                name = candidate;
                break;
            }
        }
    }
    if (known.size() < 256)
        known.insert(codePage, name);
    return name;
}

// Adobe's Symbol encoding from 0x20 on, as the Symbol font on Windows has it (with the euro sign
// at 0xA0). Where Unicode has a letter and a sign of the same look (Omega, Delta, micro) the
// letter is taken.
constexpr std::array<char16_t, 224> kSymbol = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B,  // 20
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,  // 40
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,  // 48
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,  // 50
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,  // 58
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,  // 60
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,  // 68
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,  // 70
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0xFFFD,  // 78
    0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,  // 80
    0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,  // 88
    0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,  // 90
    0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,  // 98
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,  // A0
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,  // A8
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,  // B0
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,  // B8
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,  // C0
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,  // C8
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,  // D0
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,  // D8
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,  // E0
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,  // E8
    0xFFFD, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,  // F0
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0xFFFD,  // F8
};

}  // namespace

char32_t symbolCharacter(uchar byte)
{
    return byte < 0x20 ? char32_t(byte) : char32_t(kSymbol[byte - 0x20]);
}

QString decodeCodePage(QByteArrayView bytes, int codePage)
{
    if (codePage == kSymbolCodePage) {
        QString text;
        text.reserve(bytes.size());
        for (const char byte : bytes)
            text += QChar(char16_t(symbolCharacter(uchar(byte))));
        return text;
    }
    // The seven-bit characters are ASCII in every code page a rich-text file may name.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QByteArray name = converterName(codePage);
    if (name.isEmpty())
        name = "windows-1252";
    // A new decoder each time: one that has seen the first byte of a two-byte character at the
    // end of its input keeps it for the next call, even when told to keep no state. A line end,
    // which is no second byte in any code page, makes it give that byte up as U+FFFD.
    QStringDecoder decoder(name.constData());
    QByteArray input(bytes.data(), bytes.size());
    input += '\n';
    QString text = decoder.decode(input);
    if (text.endsWith(u'\n'))
        text.chop(1);
    // Windows code pages leave a few bytes undefined; ICU passes them through as C1 controls,
    // and its double-byte converters mark what they cannot map with SUB.
    for (QChar& ch : text) {
        if ((ch.unicode() >= 0x80 && ch.unicode() < 0xA0) || ch.unicode() == 0x1A)
            ch = QChar(0xFFFD);
    }
    return text;
}

int charsetCodePage(int charset)
{
    switch (charset) {
    case 0: return 1252;    // ANSI
    case 2: return 1252;    // symbol fonts: the bytes stand as they are, unless it is Symbol itself
    case 77: return 10000;  // Mac Roman
    case 78: return 10001;  // Mac Japanese
    case 79: return 10003;  // Mac Korean
    case 80: return 10008;  // Mac Simplified Chinese
    case 81: return 10002;  // Mac Traditional Chinese
    case 83: return 10005;  // Mac Hebrew
    case 84: return 10004;  // Mac Arabic
    case 85: return 10006;  // Mac Greek
    case 86: return 10081;  // Mac Turkish
    case 87: return 10021;  // Mac Thai
    case 88: return 10029;  // Mac Central European
    case 89: return 10007;  // Mac Cyrillic
    case 128: return 932;   // Shift JIS
    case 129: return 949;   // Hangul
    case 130: return 1361;  // Johab
    case 134: return 936;   // GB 2312
    case 136: return 950;   // Big5
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178:
    case 179:
    case 180: return 1256;  // Arabic
    case 181: return 1255;  // Hebrew (user)
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 222: return 874;   // Thai
    case 238: return 1250;  // Central European
    case 254: return 437;   // PC 437
    case 255: return 850;   // OEM
    default: return 0;
    }
}
