#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QFont>
#include <QString>
#include <QTextDocument>

#include <memory>

// The game's own small reader of rich text (RTF), used for the rules window. It turns the bytes of
// an RTF file into a QTextDocument: groups, control words and symbols, \'hh in the document's or
// the font's code page, \uN with \ucN, the font and colour tables, bold, italic, underline, strike,
// sizes, colours, alignment, indents and paragraph spacing. Destinations it does not know (and
// every {\* ...} group) are skipped whole. It never fails: any bytes give some document, in time
// linear in their length, and groups nested too deeply are dropped rather than followed.
//
// Text the file gives no font, size, weight or colour of its own is shown in the caller's default
// font and colour, so the window decides how plain rules text looks.

// True when the bytes begin with "{\rtf", the mark of an RTF file.
bool isRtf(QByteArrayView bytes);

// Reads RTF. Also the entry point for fuzzing: bytes in, document out, nothing thrown.
std::unique_ptr<QTextDocument> readRtf(QByteArrayView bytes, const QFont& defaultFont,
                                       const QColor& defaultColor);

// Decodes single-byte text in a Windows code page. 1250 (Central European) and 1252 (Western)
// have tables of their own; any other code page is read as 1252. Bytes a code page leaves
// undefined become U+FFFD.
QString decodeCodePage(QByteArrayView bytes, int codePage);
