// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The reader's lexer: the bytes of the file as groups, control words with their parameters,
// control symbols and text; text bytes (raw or \'hh) decoded in the code page in effect, \uN
// with its fallback characters, and \bin data. Each control word goes to its handler
// (RtfControlWords.cpp); text goes to the destination being read.

#include "rtf/RtfParser.h"

#include <algorithm>
#include <utility>

namespace rtf {

std::unique_ptr<QTextDocument> RtfParser::run()
{
    skipPreamble();
    bool started = false;
    while (pos < in.size()) {
        const uchar c = uchar(in[pos++]);
        if (dropped > 0) {
            skipDropped(c);
            continue;
        }
        switch (c) {
        case '{':
            openGroup();
            started = true;
            break;
        case '}':
            closeGroup();
            // The document ends with its outermost group; anything after it is not RTF.
            if (started && stack.empty())
                pos = in.size();
            break;
        case '\\': readControl(); break;
        case '\r':
        case '\n': break;
        default:
            if (takeSkipped())
                break;
            textByte(c, false);
            break;
        }
    }
    decodePending();
    while (flows.size() > 1)
        finishNote();
    finishFlow(flows.front());
    writer.writeNotes(notes);
    writer.finish();
    return std::move(doc);
}

// A byte-order mark and white space before "{\rtf"; a file that begins with the mark was
// saved as UTF-8, so its raw (unescaped) letters are read as UTF-8.
void RtfParser::skipPreamble()
{
    if (in.startsWith(QByteArrayView("\xEF\xBB\xBF"))) {
        pos = 3;
        rawUtf8 = true;
    }
    while (pos < in.size() &&
           (in[pos] == ' ' || in[pos] == '\t' || in[pos] == '\r' || in[pos] == '\n'))
        ++pos;
}

// Groups deeper than kMaxDepth are dropped whole: only their braces are counted, so the
// reader's state never grows with the nesting.
void RtfParser::skipDropped(uchar c)
{
    if (c == '{') {
        ++dropped;
    } else if (c == '}') {
        --dropped;
    } else if (c == '\\' && pos < in.size()) {
        if (in[pos] == '{' || in[pos] == '}' || in[pos] == '\\')
            ++pos;
    }
}

void RtfParser::openGroup()
{
    decodePending();
    pendingSkip = 0;
    if (state.ignorable) {
        state.ignorable = false;
        state.destination = Destination::Skip;
    }
    if (int(stack.size()) >= kMaxDepth) {
        dropped = 1;
        return;
    }
    stack.push_back(state);
    // Each style of the style sheet is a group of its own; the first one may carry no \s.
    if (state.destination == Destination::StyleSheet && stack.size() == styleSheetLevel + 1)
        beginStyle();
}

void RtfParser::closeGroup()
{
    decodePending();
    pendingSkip = 0;
    if (stack.empty())
        return;
    if (state.destination == Destination::FontTable)
        finishFontName();
    if (stack.size() == styleSheetLevel + 1 &&
        stack.back().destination == Destination::StyleSheet) {
        // A style entry ends with its group; one the reader skipped (a table style) is none.
        if (state.destination == Destination::StyleSheet)
            finishStyle();
        styleOpen = false;
    }
    const GroupState closing = state;
    state = stack.back();
    stack.pop_back();

    if (closing.destination == Destination::FontAlternative &&
        state.destination != Destination::FontAlternative && currentFont) {
        formats.fonts[*currentFont].alternative = fontAlternative.trimmed();
        fontAlternative.clear();
    }
    if (closing.destination == Destination::Picture && state.destination != Destination::Picture)
        finishPicture(closing.shape);
    if (closing.shape && !state.shape)
        shape = ShapeData();
    if (closing.listText && !state.listText && !dropBlankListText(flows[closing.flow]))
        flows[closing.flow].marker = true;
    if (closing.destination == Destination::Numbering && inText())
        state.para.numbering = numbering;
    if (closing.destination == Destination::NumberingLevel &&
        state.destination != Destination::NumberingLevel && numbering.level >= 1 &&
        numbering.level <= 9)
        sectionLevels[numbering.level] = numbering;
    if (closing.flow != state.flow && closing.flow < flows.size())
        finishNote();
}

// The characters after \uN that stand in for it in readers without Unicode.
bool RtfParser::takeSkipped()
{
    if (pendingSkip <= 0)
        return false;
    --pendingSkip;
    return true;
}

void RtfParser::readControl()
{
    if (pos >= in.size())
        return;
    const uchar c = uchar(in[pos]);
    if (!isLetter(c)) {
        ++pos;
        readSymbol(c);
        return;
    }
    const qsizetype nameStart = pos;
    while (pos < in.size() && isLetter(uchar(in[pos])))
        ++pos;
    const qsizetype nameLength = pos - nameStart;
    bool negative = false;
    if (pos + 1 < in.size() && in[pos] == '-' && isDigit(uchar(in[pos + 1]))) {
        negative = true;
        ++pos;
    }
    bool hasParameter = false;
    qint64 value = 0;
    while (pos < in.size() && isDigit(uchar(in[pos]))) {
        hasParameter = true;
        value = std::min<qint64>(kMaxParameter, value * 10 + (in[pos] - '0'));
        ++pos;
    }
    const int parameter = int(negative ? -value : value);
    if (pos < in.size() && in[pos] == ' ')
        ++pos;

    decodePending();
    const std::string_view name(in.data() + nameStart, size_t(nameLength));
    if (nameLength <= kMaxWordLength && name == "bin") {
        binary(parameter);
        return;
    }
    if (takeSkipped() || nameLength > kMaxWordLength)
        return;
    if (state.destination == Destination::Skip)
        return;
    const auto& words = controlWords();
    const auto found = words.find(name);
    if (state.ignorable) {
        state.ignorable = false;
        if (found == words.end() || !found->second.readWhenStarred) {
            state.destination = Destination::Skip;
            return;
        }
    }
    if (found != words.end())
        found->second.handler(*this, parameter, !hasParameter || parameter != 0);
}

// Binary data: its bytes are no RTF at all, whatever they hold; a picture takes them.
void RtfParser::binary(int length)
{
    const qsizetype count = std::clamp<qsizetype>(length, 0, in.size() - pos);
    if (state.destination == Destination::Picture)
        picture.data.append(in.data() + pos, count);
    pos += count;
    takeSkipped();
}

void RtfParser::readSymbol(uchar c)
{
    if (c == '\'') {
        int value = 0;
        for (int i = 0; i < 2; ++i) {
            const int digit = pos < in.size() ? hexValue(uchar(in[pos])) : -1;
            if (digit < 0)
                return;
            value = value * 16 + digit;
            ++pos;
        }
        if (!takeSkipped())
            textByte(uchar(value), true);
        return;
    }
    decodePending();
    if (c == '*') {
        state.ignorable = true;
        return;
    }
    if (state.ignorable) {
        state.ignorable = false;
        state.destination = Destination::Skip;
    }
    if (takeSkipped())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}': textByte(c, false); break;
    case '~': put(0x00A0); break;
    case '-': put(0x00AD); break;
    case '_': put(0x2011); break;
    case '\r':
    case '\n': endParagraph(); break;
    case '\t': put('\t'); break;
    default: break;
    }
}

// \uN: a signed 16-bit value, so characters above 32767 come negative.
void RtfParser::unicode(int value)
{
    pendingSkip = state.unicodeSkip;
    if (value < 0)
        value += 65536;
    if (value < 0 || value > 0x10FFFF)
        return;
    auto unit = char32_t(value);
    // Word writes the Symbol font's characters in the private area from U+F020 on.
    if (unit >= 0xF020 && unit <= 0xF0FF && codePage() == kSymbolCodePage)
        unit = symbolCharacter(uchar(unit - 0xF000));
    if (QChar::isHighSurrogate(unit)) {
        decodePending();
        if (highSurrogate) {
            highSurrogate = 0;
            put(0xFFFD);
        }
        highSurrogate = char16_t(unit);
        return;
    }
    if (QChar::isLowSurrogate(unit)) {
        const char16_t high = std::exchange(highSurrogate, 0);
        put(high ? QChar::surrogateToUcs4(high, char16_t(unit)) : char32_t(0xFFFD));
        return;
    }
    put(unit);
}

// One byte of text, raw or written as \'hh. Bytes wait until the next control word or group
// so that the two bytes of a character in a multi-byte code page are decoded together.
void RtfParser::textByte(uchar byte, bool escaped)
{
    if (state.ignorable) {
        state.ignorable = false;
        state.destination = Destination::Skip;
    }
    switch (state.destination) {
    case Destination::Skip:
    case Destination::Shape:
    case Destination::Numbering:
    case Destination::NumberingLevel: return;
    case Destination::ColourTable:
        if (byte == ';' && !escaped)
            finishColour();
        return;
    case Destination::StyleSheet:
        if (byte == ';' && !escaped)
            finishStyle();
        return;
    case Destination::Picture: pictureByte(byte); return;
    case Destination::FontTable:
        if (byte == ';' && !escaped) {
            decodePending();
            finishFontName();
            return;
        }
        break;
    case Destination::FontAlternative:
    case Destination::ShapeName:
    case Destination::NumberBefore:
    case Destination::NumberAfter:
    case Destination::Text: break;
    }
    if (byte < 0x20 && byte != '\t' && !escaped)
        return;
    const int codePageNow = rawUtf8 && !escaped && byte >= 0x80 ? 65001 : codePage();
    if (!pendingBytes.isEmpty() && codePageNow != pendingCodePage)
        decodePending();
    pendingBytes += char(byte);
    pendingCodePage = codePageNow;
}

void RtfParser::decodePending()
{
    if (pendingBytes.isEmpty())
        return;
    const QString text = decodeCodePage(pendingBytes, pendingCodePage);
    pendingBytes.clear();
    putText(text);
}

// The code page of the font in use: in the font table the font being described, in the text
// the chosen font or else the default one.
int RtfParser::codePage() const
{
    const std::optional<int> number =
        state.destination == Destination::FontTable ||
                state.destination == Destination::FontAlternative
            ? currentFont
            : std::optional<int>(state.chars.font >= 0 ? state.chars.font : defaultFontNumber);
    const auto found = number ? formats.fonts.find(*number) : formats.fonts.end();
    if (found == formats.fonts.end())
        return documentCodePage;
    if (found->second.symbol)
        return kSymbolCodePage;
    return found->second.codePage > 0 ? found->second.codePage : documentCodePage;
}

void RtfParser::put(char32_t ch)
{
    decodePending();
    putText(QString::fromUcs4(&ch, 1));
}

void RtfParser::putText(const QString& text)
{
    // A \uN high surrogate not followed by its low half.
    if (highSurrogate) {
        highSurrogate = 0;
        putText(QString(QChar(0xFFFD)));
    }
    switch (state.destination) {
    case Destination::FontTable:
        if (fontName.size() < kMaxFontName)
            fontName += text.left(kMaxFontName - fontName.size());
        return;
    case Destination::FontAlternative:
        if (fontAlternative.size() < kMaxFontName)
            fontAlternative += text.left(kMaxFontName - fontAlternative.size());
        return;
    case Destination::ShapeName:
        if (shape.propertyName.size() < kMaxFontName)
            shape.propertyName += text.left(kMaxFontName - shape.propertyName.size());
        return;
    case Destination::NumberBefore:
    case Destination::NumberAfter: {
        QString& to =
            state.destination == Destination::NumberBefore ? numbering.before : numbering.after;
        for (const QChar ch : text) {
            if (ch.unicode() >= 0x20 && to.size() < kMaxNumberText)
                to += ch;
        }
        return;
    }
    case Destination::Text: break;
    default: return;
    }
    if (state.chars.hidden)
        return;
    QString shown;
    shown.reserve(text.size());
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x20 || ch == u'\t')
            shown += ch;
    }
    if (shown.isEmpty())
        return;
    Flow& flow = currentFlow();
    if (flow.spaceAfterNumber) {
        flow.spaceAfterNumber = false;
        if (!shown.front().isSpace())
            shown.prepend(u' ');
    }
    std::vector<Run>& runs = flow.paragraph.runs;
    if (!runs.empty() && runs.back().picture < 0 && runs.back().props == state.chars)
        runs.back().text += shown;
    else
        runs.push_back(Run{shown, state.chars, -1});
    flow.textProps = state.para;
}

}  // namespace rtf
