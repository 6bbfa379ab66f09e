// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// List numbers: old-style paragraph numbering ({\*\pn ...}, {\*\pnseclvlN ...}) counted and
// written in front of the paragraphs it numbers, and the numbers a file wrote itself in
// {\listtext} or {\pntext}, which stand in for it.

#include "rtf/RtfParser.h"

#include <algorithm>

namespace rtf {

namespace {

// A number in roman numerals; numbers past 3999, which have none, and 0 stay in digits.
QString romanNumber(int n, bool upper)
{
    if (n < 1 || n > 3999)
        return QString::number(n);
    static constexpr std::pair<int, const char*> kNumerals[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString text;
    for (const auto& [value, numeral] : kNumerals) {
        for (; n >= value; n -= value)
            text += QLatin1String(numeral);
    }
    return upper ? text.toUpper() : text;
}

// Letters as Word counts with them: a to z, then aa to zz, aaa... A number that would take more
// than a few letters stays in digits.
QString letterNumber(int n, bool upper)
{
    if (n < 1 || n > 26 * 4)
        return QString::number(n);
    const QChar letter(char16_t((upper ? u'A' : u'a') + (n - 1) % 26));
    return QString((n - 1) / 26 + 1, letter);
}

// 1st, 2nd, 3rd, 4th, ... 11th, 12th, 13th, ... 21st.
QString ordinalNumber(int n)
{
    const int tens = n % 100, units = n % 10;
    const char* suffix = tens >= 11 && tens <= 13 ? "th"
                         : units == 1             ? "st"
                         : units == 2             ? "nd"
                         : units == 3             ? "rd"
                                                  : "th";
    return QString::number(n) + QLatin1String(suffix);
}

// One to Ninety-Nine, or First to Ninety-Ninth; other numbers in digits.
QString numberInWords(int n, bool ordinal)
{
    if (n < 1 || n > 99)
        return ordinal ? ordinalNumber(n) : QString::number(n);
    static constexpr const char* kUnits[] = {
        "",         "one",     "two",     "three",     "four",     "five",    "six",
        "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
        "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static constexpr const char* kUnitsOrdinal[] = {
        "",          "first",     "second",      "third",      "fourth",
        "fifth",     "sixth",     "seventh",     "eighth",     "ninth",
        "tenth",     "eleventh",  "twelfth",     "thirteenth", "fourteenth",
        "fifteenth", "sixteenth", "seventeenth", "eighteenth", "nineteenth"};
    static constexpr const char* kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                                            "fifty", "sixty", "seventy", "eighty", "ninety"};
    static constexpr const char* kTensOrdinal[] = {
        "",         "",         "twentieth",  "thirtieth", "fortieth",
        "fiftieth", "sixtieth", "seventieth", "eightieth", "ninetieth"};
    QString text;
    if (n < 20)
        text = QLatin1String(ordinal ? kUnitsOrdinal[n] : kUnits[n]);
    else if (n % 10 == 0)
        text = QLatin1String(ordinal ? kTensOrdinal[n / 10] : kTens[n / 10]);
    else
        text = QLatin1String(kTens[n / 10]) + u'-' +
               QLatin1String(ordinal ? kUnitsOrdinal[n % 10] : kUnits[n % 10]);
    text[0] = text[0].toUpper();
    return text;
}

QString numberText(int n, NumberKind kind)
{
    switch (kind) {
    case NumberKind::Decimal: break;
    case NumberKind::UpperLetter: return letterNumber(n, true);
    case NumberKind::LowerLetter: return letterNumber(n, false);
    case NumberKind::UpperRoman: return romanNumber(n, true);
    case NumberKind::LowerRoman: return romanNumber(n, false);
    case NumberKind::Ordinal: return ordinalNumber(n);
    case NumberKind::OrdinalText: return numberInWords(n, true);
    case NumberKind::CardinalText: return numberInWords(n, false);
    }
    return QString::number(n);
}

}  // namespace

void RtfParser::beginNumbering()
{
    if (inText()) {
        state.destination = Destination::Numbering;
        numbering = Numbering();
    } else {
        state.destination = Destination::Skip;
    }
}

void RtfParser::beginSectionLevel(int level)
{
    if (inText() && level >= 1 && level <= 9) {
        state.destination = Destination::NumberingLevel;
        numbering = Numbering();
        numbering.level = quint8(level);
    } else {
        state.destination = Destination::Skip;
    }
}

// \pnlvlN: an outline level takes the form the section gave it; what follows may change it.
void RtfParser::outlineLevel(int level)
{
    if (state.destination == Destination::Numbering && level >= 1 && level <= 9) {
        numbering = sectionLevels[size_t(level)];
        numbering.level = quint8(level);
    }
}

void RtfParser::numberKind(NumberKind kind)
{
    if (inNumbering())
        numbering.kind = kind;
}

// A section's outline level stays the level it describes.
void RtfParser::numberLevel(quint8 level)
{
    if (state.destination == Destination::Numbering)
        numbering.level = level;
}

// {\pntxtb ...} and {\pntxta ...}: the text before and after the number.
void RtfParser::beginNumberText(bool before)
{
    if (inNumbering()) {
        (before ? numbering.before : numbering.after).clear();
        state.destination = before ? Destination::NumberBefore : Destination::NumberAfter;
    }
}

void RtfParser::beginListText()
{
    if (inText()) {
        state.listText = true;
        Flow& flow = currentFlow();
        listTextRuns = flow.paragraph.runs.size();
        listTextLength = listTextRuns > 0 ? flow.paragraph.runs.back().text.size() : 0;
    }
}

// A list item's number as the file wrote it for readers that do not number lists; a number
// that is only white space (a heading's outline level without a number, AbiWord's
// "{\listtext\tab}") is dropped. True when it was.
bool RtfParser::dropBlankListText(Flow& flow)
{
    std::vector<Run>& runs = flow.paragraph.runs;
    if (listTextRuns > runs.size())
        return false;
    for (size_t i = listTextRuns == 0 ? 0 : listTextRuns - 1; i < runs.size(); ++i) {
        if (runs[i].picture >= 0)
            return false;
        const QString added =
            i + 1 == listTextRuns ? runs[i].text.mid(listTextLength) : runs[i].text;
        for (const QChar ch : added) {
            if (!ch.isSpace())
                return false;
        }
    }
    runs.resize(listTextRuns);
    if (listTextRuns > 0)
        runs.back().text.truncate(listTextLength);
    return true;
}

// The number of a paragraph the file numbers with {\*\pn}, counted in its flow, and written
// in front of its text with a tab, as a \listtext gives it, unless the file wrote the
// paragraph a marker of its own. A list counts on across paragraphs of other text, as in
// LibreOffice; a paragraph numbered otherwise (another kind, start or list) counts in a list
// of its own, and a list taken up again goes on where it stopped. Outline levels count through
// the document, each level starting again under a new paragraph of a higher level.
void RtfParser::number(Flow& flow, Paragraph& paragraph)
{
    const Numbering& n = paragraph.props.numbering;
    if (n.level == 0)
        return;
    const bool counted = n.level <= Numbering::kBody;  // not a bullet or a continuation
    const int count = n.level == Numbering::kBody ? listNumber(flow, n)
                      : counted                   ? outlineNumber(flow, n)
                                                  : 0;
    if (flow.marker)
        return;

    // A paragraph with no indent of its own is indented as the numbering says, its number
    // hanging in the indent or followed by a tab to it.
    ParaProps& props = paragraph.props;
    if (props.left == 0 && props.first == 0 && n.indent > 0) {
        if (n.level == Numbering::kContinue) {
            props.left = n.indent;
        } else if (n.hang) {
            props.left = n.indent;
            props.first = -n.indent;
        } else if (props.tabCount < kMaxTabStops) {
            props.tabs[props.tabCount++] = TabStop{n.indent, TabKind::Left};
        }
    }
    if (n.level == Numbering::kContinue)
        return;

    // The number looks like the text it stands before, in the font the numbering names
    // unless that is the Symbol font, whose characters are Unicode by now.
    std::vector<Run>& runs = paragraph.runs;
    CharProps look =
        !runs.empty() && runs.front().picture < 0 ? runs.front().props : paragraph.mark;
    const auto font = formats.fonts.find(n.font);
    if (font != formats.fonts.end() && !font->second.symbol)
        look.font = n.font;
    const QString marker =
        n.before + (counted ? numberText(count, n.kind) : QString()) + n.after + u'\t';
    if (!runs.empty() && runs.front().picture < 0 && runs.front().props == look)
        runs.front().text.prepend(marker);
    else
        runs.insert(runs.begin(), Run{marker, look, -1});
}

int RtfParser::listNumber(Flow& flow, const Numbering& n)
{
    const auto found = std::find_if(flow.lists.begin(), flow.lists.end(),
                                    [&](const auto& list) { return list.first == n; });
    if (found != flow.lists.end())
        return ++found->second;
    // A file of endless different numberings keeps only the latest lists going.
    if (flow.lists.size() >= kMaxNumberings)
        flow.lists.erase(flow.lists.begin());
    flow.lists.emplace_back(n, n.start);
    return n.start;
}

int RtfParser::outlineNumber(Flow& flow, const Numbering& n)
{
    std::optional<int>& at = flow.outline[n.level];
    at = at ? *at + 1 : n.start;
    for (size_t deeper = size_t(n.level) + 1; deeper < flow.outline.size(); ++deeper)
        flow.outline[deeper].reset();
    return *at;
}

}  // namespace rtf
