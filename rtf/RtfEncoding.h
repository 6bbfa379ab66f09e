// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArrayView>
#include <QString>

// The character sets a rich-text file can name for its bytes: Windows, DOS and Mac code pages,
// decoded through Qt's converters (ICU on this platform) rather than tables of our own, and the
// Symbol font, whose bytes stand for Greek letters, arrows and mathematical signs.

// The code page Symbol-font text is "in": its bytes are read through the font's own table.
constexpr int kSymbolCodePage = -2;

// Decodes text in a code page (1250, 1251, 932, 437, 10000, ...; 65001 is UTF-8; kSymbolCodePage
// is the Symbol font). Multi-byte code pages take the bytes of a character together. A code page
// Qt cannot convert is read as 1252. Bytes a code page leaves undefined become U+FFFD.
QString decodeCodePage(QByteArrayView bytes, int codePage);

// The code page of a font's \fcharset; 0 when the charset leaves the document's code page.
int charsetCodePage(int charset);

// The Unicode character a byte of the Symbol font stands for; U+FFFD where the font has none.
char32_t symbolCharacter(uchar byte);
