// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "rtf/RtfReader.h"

#include "rtf/RtfParser.h"

namespace rtf {

// The members are built in declaration order, so doc exists before formats and writer take its
// pointer.
RtfParser::RtfParser(QByteArrayView input, const QFont& font, const QColor& colour)
    : in(input),
      doc(std::make_unique<QTextDocument>()),
      formats(doc.get(), font, colour),
      writer(doc.get(), formats)
{
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(font);
    // In twips: half an inch, or 48 pixels at 96 dpi.
    setDefaultTab(720);
    // Room for the document's text and one footnote, so adding the second leaves references from
    // currentFlow() valid.
    flows.reserve(2);
    flows.emplace_back();
}

}  // namespace rtf

namespace {

qsizetype rtfStart(QByteArrayView bytes)
{
    qsizetype pos = bytes.startsWith(QByteArrayView("\xEF\xBB\xBF")) ? 3 : 0;
    while (pos < bytes.size() &&
           (bytes[pos] == ' ' || bytes[pos] == '\t' || bytes[pos] == '\r' || bytes[pos] == '\n'))
        ++pos;
    return pos;
}

}  // namespace

bool isRtf(QByteArrayView bytes)
{
    // rtfStart() stops at the size at most, so empty or all-blank input slices to an empty view
    // and gives false.
    return bytes.sliced(rtfStart(bytes)).startsWith(QByteArrayView("{\\rtf"));
}

std::unique_ptr<QTextDocument> readRtf(QByteArrayView bytes, const QFont& defaultFont,
                                       const QColor& defaultColour)
{
    return rtf::RtfParser(bytes, defaultFont, defaultColour).run();
}
