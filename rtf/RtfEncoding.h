// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QtGlobal>

// The character sets a rich-text file can name for its bytes: Windows, DOS and Mac code pages,
// decoded through Qt's converters (ICU on this platform) rather than tables of our own
// (decodeCodePage, in RtfReader.h), and the Symbol font, whose bytes stand for Greek letters,
// arrows and mathematical signs. Internal to the reader; nothing outside rtf/ includes this.

// The code page Symbol-font text is "in": its bytes are read through the font's own table.
// decodeCodePage takes it as it takes the others.
constexpr int kSymbolCodePage = -2;

// The code page of a font's \fcharset; 0 when the charset leaves the document's code page.
int charsetCodePage(int charset);

// The Unicode character a byte of the Symbol font stands for; U+FFFD where the font has none.
char32_t symbolCharacter(uchar byte);
