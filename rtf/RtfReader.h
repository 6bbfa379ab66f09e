// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QFont>
#include <QString>
#include <QTextDocument>

#include <memory>

// The game's own reader of rich text (RTF), used for the rules window. It turns the bytes of an
// RTF file, as a word processor writes it, into a QTextDocument: the text in the code pages the
// file names, the font, colour and style tables, character and paragraph formatting with line
// spacing and tab stops, tables as QTextTables (cell widths, borders, header rows, tables inside
// cells), pictures at the size the file gives them, footnotes as numbered notes at the end, and
// the numbers and bullets of old-style paragraph numbering ({\*\pn ...}) where the file wrote
// none of its own. Destinations it does not know (and every
// {\* ...} group it does not read) are skipped whole. It never fails: any bytes give some
// document, in time linear in their length; groups nested too deeply are dropped rather than
// followed, and tables, pictures and fonts have limits of their own.
//
// Text the file gives no font, size, weight or colour of its own is shown in the caller's default
// font and colour, so the window decides how plain rules text looks.
//
// This header is all the reader shows its users; the other headers of rtf/ are its own.

// True when the bytes are RTF: "{\rtf", after a UTF-8 byte-order mark and white space if any.
bool isRtf(QByteArrayView bytes);

// Reads RTF. Also the entry point for fuzzing: bytes in, document out, nothing thrown. Needs a
// QGuiApplication (fonts and pictures).
std::unique_ptr<QTextDocument> readRtf(QByteArrayView bytes, const QFont& defaultFont,
                                       const QColor& defaultColour);

// Decodes text in a code page (1250, 1251, 932, 437, 10000, ...; 65001 is UTF-8), as the reader
// decodes a file's bytes: for text that is not RTF. Multi-byte code pages take the bytes of a
// character together. A code page Qt cannot convert is read as 1252. Bytes a code page leaves
// undefined become U+FFFD.
QString decodeCodePage(QByteArrayView bytes, int codePage);
