// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The destinations that describe the document rather than hold its text: the font table (names,
// alternatives, charsets), the colour table, the style sheet with its styles based on others,
// and the document's default tab stops.

#include "rtf/RtfParser.h"

#include <QTextOption>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace rtf {

namespace {

// Paragraph properties a style sets (those other than the defaults) laid over others.
void overlay(CharProps& to, const CharProps& from)
{
    const CharProps none;
    if (from.bold != none.bold)
        to.bold = from.bold;
    if (from.italic != none.italic)
        to.italic = from.italic;
    if (from.underline != none.underline)
        to.underline = from.underline;
    if (from.strike != none.strike)
        to.strike = from.strike;
    if (from.hidden != none.hidden)
        to.hidden = from.hidden;
    if (from.caps != none.caps)
        to.caps = from.caps;
    if (from.verticalAlign != none.verticalAlign)
        to.verticalAlign = from.verticalAlign;
    if (from.halfPoints != none.halfPoints)
        to.halfPoints = from.halfPoints;
    if (from.colour != none.colour)
        to.colour = from.colour;
    if (from.background != none.background)
        to.background = from.background;
    if (from.font != none.font)
        to.font = from.font;
}

void overlay(ParaProps& to, const ParaProps& from)
{
    const ParaProps none;
    if (from.align != none.align)
        to.align = from.align;
    if (from.left != none.left)
        to.left = from.left;
    if (from.right != none.right)
        to.right = from.right;
    if (from.first != none.first)
        to.first = from.first;
    if (from.before != none.before)
        to.before = from.before;
    if (from.after != none.after)
        to.after = from.after;
    if (from.lineSpacing != none.lineSpacing) {
        to.lineSpacing = from.lineSpacing;
        to.lineMultiple = from.lineMultiple;
    }
    if (from.tabCount > 0) {
        to.tabCount = from.tabCount;
        to.tabs = from.tabs;
    }
}

}  // namespace

void RtfParser::setDefaultTab(int twips)
{
    QTextOption option = doc->defaultTextOption();
    option.setTabStopDistance(std::clamp(twips, 15, 30000) / 15.0);
    doc->setDefaultTextOption(option);
}

// ---- fonts

void RtfParser::fontWord(int number)
{
    if (!inFontTable()) {
        state.chars.font = number;
        return;
    }
    finishFontName();
    currentFont = (formats.fonts.size() < kMaxTableEntries || formats.fonts.count(number))
                      ? std::optional<int>(number)
                      : std::nullopt;
    if (currentFont)
        formats.fonts[*currentFont];
}

void RtfParser::fontHint(QFont::StyleHint hint)
{
    if (inFontTable() && currentFont)
        formats.fonts[*currentFont].hint = hint;
}

void RtfParser::fontCodePage(int codePage)
{
    if (inFontTable() && currentFont)
        formats.fonts[*currentFont].codePage = codePage;
}

void RtfParser::beginFontAlternative()
{
    state.destination = inFontTable() ? Destination::FontAlternative : Destination::Skip;
}

void RtfParser::finishFontName()
{
    if (currentFont && !fontName.isEmpty()) {
        QString name = fontName.trimmed();
        // "Arial CE", "Arial CYR" and their kin name the same typeface in another coding.
        for (const auto suffix : {u" CE", u" CYR", u" Greek", u" Tur", u" Baltic"}) {
            if (name.endsWith(QStringView(suffix), Qt::CaseInsensitive)) {
                name.chop(QStringView(suffix).size());
                break;
            }
        }
        FontEntry& font = formats.fonts[*currentFont];
        font.name = name;
        font.symbol = name.compare(u"Symbol"_s, Qt::CaseInsensitive) == 0;
    }
    fontName.clear();
}

// ---- colours

void RtfParser::beginColourTable()
{
    state.destination = Destination::ColourTable;
    colourHasValue = false;
    red = green = blue = 0;
}

void RtfParser::finishColour()
{
    if (formats.colours.size() < kMaxTableEntries)
        formats.colours.push_back(colourHasValue ? std::optional<QColor>(QColor(red, green, blue))
                                                 : std::nullopt);
    colourHasValue = false;
    red = green = blue = 0;
}

// ---- styles

void RtfParser::beginStyleSheet()
{
    state.destination = Destination::StyleSheet;
    styleSheetLevel = stack.size();
}

// \s and \cs: in the style sheet the number of the style being described, in the text the style
// to apply.
void RtfParser::styleWord(int number, bool paragraph)
{
    if (state.destination == Destination::StyleSheet)
        styleNumber = number;
    else
        applyStyle(number, paragraph);
}

void RtfParser::beginStyle()
{
    state.chars = CharProps();
    state.para = ParaProps();
    styleNumber = 0;
    styleBase = -1;
    styleOpen = true;
}

void RtfParser::finishStyle()
{
    if (!styleOpen)
        return;
    styleOpen = false;
    if (styleNumber < 0 || (styles.size() >= kMaxTableEntries && !styles.count(styleNumber)))
        return;
    // 222 is Word's "based on no style".
    const int base = styleBase == 222 || styleBase == styleNumber ? -1 : styleBase;
    styles[styleNumber] = Style{state.chars, state.para, base};
}

// A paragraph style (\s) sets the paragraph's and its text's formatting, a character style
// (\cs) the text's; each as the style sheet gives it, over the style it is based on.
void RtfParser::applyStyle(int number, bool paragraph)
{
    const auto found = resolvedStyles.find(number);
    const Style* style = found != resolvedStyles.end() ? &found->second : resolveStyle(number);
    if (!style)
        return;
    if (paragraph)
        overlay(state.para, style->para);
    overlay(state.chars, style->chars);
}

const Style* RtfParser::resolveStyle(int number)
{
    std::vector<const Style*> chain;
    for (int n = number; n >= 0 && int(chain.size()) < kMaxStyleChain;) {
        const auto found = styles.find(n);
        if (found == styles.end())
            break;
        chain.push_back(&found->second);
        n = found->second.basedOn;
    }
    if (chain.empty())
        return nullptr;
    Style resolved;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        overlay(resolved.chars, (*it)->chars);
        overlay(resolved.para, (*it)->para);
    }
    return &(resolvedStyles[number] = resolved);
}

}  // namespace rtf
