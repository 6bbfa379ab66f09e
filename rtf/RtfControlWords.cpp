// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The control words the reader knows, each with what it does: a property set in the group's
// state, or a call into the part of the reader it belongs to. A word the table does not hold is
// passed over; a destination that is not part of the text is skipped whole.

#include "rtf/RtfParser.h"

#include <algorithm>
#include <initializer_list>

namespace rtf {

// A table of small handlers: the measure adds up their rows, none of which is hard to follow.
// NOLINTBEGIN(readability-function-cognitive-complexity)
const std::unordered_map<std::string_view, RtfParser::ControlWord>& RtfParser::controlWords()
{
    using P = RtfParser;
    // Built on the first call and kept for the rest of the program. C++ runs the initialiser of a
    // local static once even if several threads arrive together, so the table needs no lock. The
    // lambdas capture nothing and reach the parser through their first argument, which is why one
    // table can serve every RtfParser.
    static const std::unordered_map<std::string_view, ControlWord> words = [] {
        // A word's spellings and its handler.
        struct Entry {
            // An initializer_list does not own its strings: it views an array that lives as long
            // as the entries array declared below. The names are therefore copied into the map
            // before this lambda returns, and an Entry must not be kept beyond it.
            std::initializer_list<std::string_view> names;
            Handler handler;
        };
        // What a handler writes through p.state belongs to the current group, while fields such as
        // picture, shape, numbering and border are the parser's own and outlive the group unless
        // something resets them. Numbers come straight from the input, so a row limits those that
        // need it: \paperw0 is ignored because a page needs a width, but \margl0 is taken, as a
        // margin may be zero.
        const Entry entries[] = {
            // the document
            {{"ansicpg"}, [](P& p, int n, bool) { if (n > 0) p.documentCodePage = n; }},
            {{"mac"}, [](P& p, int, bool) { p.documentCodePage = 10000; }},
            {{"pc"}, [](P& p, int, bool) { p.documentCodePage = 437; }},
            {{"pca"}, [](P& p, int, bool) { p.documentCodePage = 850; }},
            {{"deff"}, [](P& p, int n, bool) { p.defaultFontNumber = n; }},
            {{"deftab"}, [](P& p, int n, bool) { if (n > 0) p.setDefaultTab(n); }},
            {{"paperw", "pgwsxn"}, [](P& p, int n, bool) { if (n > 0) p.formats.pageWidth = n; }},
            {{"margl", "marglsxn"},
             [](P& p, int n, bool) { if (n >= 0) p.formats.marginLeft = n; }},
            {{"margr", "margrsxn"},
             [](P& p, int n, bool) { if (n >= 0) p.formats.marginRight = n; }},
            {{"uc"}, [](P& p, int n, bool) { p.state.unicodeSkip = std::max(0, n); }},
            {{"u"}, [](P& p, int n, bool) { p.unicode(n); }},

            // the tables of fonts, colours and styles
            {{"fonttbl"}, [](P& p, int, bool) { p.state.destination = Destination::FontTable; }},
            {{"colortbl"}, [](P& p, int, bool) { p.beginColourTable(); }},
            {{"stylesheet"}, [](P& p, int, bool) { p.beginStyleSheet(); }},
            {{"f"}, [](P& p, int n, bool) { p.fontWord(n); }},
            {{"fcharset"}, [](P& p, int n, bool) { p.fontCodePage(charsetCodePage(n)); }},
            {{"cpg"}, [](P& p, int n, bool) { if (n > 0) p.fontCodePage(n); }},
            {{"fnil", "ftech"}, [](P& p, int, bool) { p.fontHint(QFont::AnyStyle); }},
            {{"froman"}, [](P& p, int, bool) { p.fontHint(QFont::Serif); }},
            {{"fswiss"}, [](P& p, int, bool) { p.fontHint(QFont::SansSerif); }},
            {{"fmodern"}, [](P& p, int, bool) { p.fontHint(QFont::TypeWriter); }},
            {{"fscript"}, [](P& p, int, bool) { p.fontHint(QFont::Cursive); }},
            {{"fdecor"}, [](P& p, int, bool) { p.fontHint(QFont::Decorative); }},
            {{"falt"}, [](P& p, int, bool) { p.beginFontAlternative(); }},
            {{"red"},
             [](P& p, int n, bool) {
                 // QColor is invalid if a component lies outside 0 to 255, and finishColour builds
                 // one from these fields, so the number is limited here: \red300 gives 255 and
                 // \red-5 gives 0.
                 p.red = std::clamp(n, 0, 255);
                 // Tells an entry with a colour from an empty one. \red0\green0\blue0 gives real
                 // black, whereas an entry with no component word is stored by finishColour as
                 // nullopt, although red, green and blue are 0 in both cases.
                 p.colourHasValue = true;
             }},
            {{"green"},
             [](P& p, int n, bool) {
                 // A component the entry leaves out counts as 0, because beginColourTable and
                 // finishColour clear all three: \green128 alone gives the colour 0, 128, 0.
                 p.green = std::clamp(n, 0, 255);
                 // Any one of the three words is enough to make the entry a colour, so each of
                 // them has to set the flag.
                 p.colourHasValue = true;
             }},
            {{"blue"},
             [](P& p, int n, bool) {
                 // Blue does not complete the entry; finishColour does. The three components may
                 // therefore come in any order.
                 p.blue = std::clamp(n, 0, 255);
                 // finishColour clears the flag again after storing the entry, so a colour given
                 // here cannot make a following empty entry look filled.
                 p.colourHasValue = true;
             }},
            {{"s"}, [](P& p, int n, bool) { p.styleWord(n, true); }},
            {{"cs"}, [](P& p, int n, bool) { p.styleWord(n, false); }},
            {{"ds"},
             [](P& p, int, bool) {
                 // In the text \ds does nothing, unlike \s and \cs, which apply a style there. In
                 // the style sheet the -1 makes finishStyle drop the entry. Without it the number
                 // would still be the 0 set by beginStyle, and the section style would be stored
                 // as style 0, in place of the paragraph style of that number.
                 if (p.state.destination == Destination::StyleSheet)
                     p.styleNumber = -1;  // a section style: nothing here uses it
             }},
            {{"sbasedon"}, [](P& p, int n, bool) { p.styleBase = n; }},

            // characters
            {{"plain"}, [](P& p, int, bool) { p.state.chars = CharProps(); }},
            {{"b"}, [](P& p, int, bool on) { p.state.chars.bold = on; }},
            {{"i"}, [](P& p, int, bool on) { p.state.chars.italic = on; }},
            {{"ul", "uld", "uldb", "ulw", "uldash", "ulth", "ulwave"},
             [](P& p, int, bool on) { p.state.chars.underline = on; }},
            {{"ulnone"}, [](P& p, int, bool) { p.state.chars.underline = false; }},
            {{"strike", "striked"}, [](P& p, int, bool on) { p.state.chars.strike = on; }},
            {{"v"}, [](P& p, int, bool on) { p.state.chars.hidden = on; }},
            {{"caps"}, [](P& p, int, bool on) { p.state.chars.caps = on ? 1 : 0; }},
            {{"scaps"}, [](P& p, int, bool on) { p.state.chars.caps = on ? 2 : 0; }},
            // Without a parameter the size is 0, the caller's.
            {{"fs"}, [](P& p, int n, bool) { p.state.chars.halfPoints = std::clamp(n, 0, 600); }},
            {{"cf"}, [](P& p, int n, bool) { p.state.chars.colour = n; }},
            {{"cb", "highlight", "chcbpat"},
             [](P& p, int n, bool) { p.state.chars.background = n; }},
            {{"super"}, [](P& p, int, bool) { p.state.chars.verticalAlign = 1; }},
            {{"sub"}, [](P& p, int, bool) { p.state.chars.verticalAlign = -1; }},
            {{"nosupersub"}, [](P& p, int, bool) { p.state.chars.verticalAlign = 0; }},

            // paragraphs
            {{"pard"},
             [](P& p, int, bool) {
                 // Puts back every paragraph property at once: alignment, indents, spacing, tab
                 // stops, and also inTable and nesting, so a table paragraph has to say \intbl
                 // again after \pard. The character formatting stays as it is; \plain resets that.
                 p.state.para = ParaProps();
                 // The pending tab kind is held beside the paragraph properties, not in them, so
                 // the line above does not clear it. Left alone, the \tqr in \tqr\pard\tx720 would
                 // still turn the stop at 720 into a right tab.
                 p.state.nextTab = TabKind::Left;
             }},
            {{"par", "sect", "page"}, [](P& p, int, bool) { p.endParagraph(); }},
            {{"line"}, [](P& p, int, bool) { p.put(QChar::LineSeparator); }},
            {{"tab"}, [](P& p, int, bool) { p.put('\t'); }},
            {{"ql"}, [](P& p, int, bool) { p.state.para.align = Align::Left; }},
            {{"qr"}, [](P& p, int, bool) { p.state.para.align = Align::Right; }},
            {{"qc"}, [](P& p, int, bool) { p.state.para.align = Align::Center; }},
            {{"qj"}, [](P& p, int, bool) { p.state.para.align = Align::Justify; }},
            {{"li"}, [](P& p, int n, bool) { p.state.para.left = n; }},
            {{"ri"}, [](P& p, int n, bool) { p.state.para.right = n; }},
            {{"fi"}, [](P& p, int n, bool) { p.state.para.first = n; }},
            {{"sb"}, [](P& p, int n, bool) { p.state.para.before = n; }},
            {{"sa"}, [](P& p, int n, bool) { p.state.para.after = n; }},
            {{"sl"},
             [](P& p, int n, bool) { p.state.para.lineSpacing = std::clamp(n, -30000, 30000); }},
            {{"slmult"}, [](P& p, int, bool on) { p.state.para.lineMultiple = on; }},
            {{"tx", "tb"},
             [](P& p, int n, bool) {
                 // The kind of a stop comes from a word before it: \tqr\tx1440 makes a right stop
                 // at 1440, and \tx1440 alone a left one. \tb goes the same way and is stored as
                 // an ordinary stop.
                 ParaProps& para = p.state.para;
                 // The array of stops has a fixed size, so stops beyond kMaxTabStops are dropped
                 // rather than written past its end. tabCount is both the number of stops in use
                 // and the index of the next free one; stops are kept in the order they are read,
                 // not sorted.
                 if (para.tabCount < kMaxTabStops)
                     para.tabs[para.tabCount++] = TabStop{n, p.state.nextTab};
                 // A kind holds for one stop: \tqc\tx1000\tx2000 gives a centred stop at 1000 and
                 // a left one at 2000. The reset stands outside the test so that a dropped stop
                 // uses up its kind too.
                 p.state.nextTab = TabKind::Left;
             }},
            {{"tqr"}, [](P& p, int, bool) { p.state.nextTab = TabKind::Right; }},
            {{"tqc"}, [](P& p, int, bool) { p.state.nextTab = TabKind::Center; }},
            {{"tqdec"}, [](P& p, int, bool) { p.state.nextTab = TabKind::Decimal; }},
            {{"rtlpar"}, [](P& p, int, bool) { p.state.para.rightToLeft = true; }},
            {{"ltrpar"}, [](P& p, int, bool) { p.state.para.rightToLeft = false; }},
            {{"intbl"}, [](P& p, int, bool) { p.state.para.inTable = true; }},
            {{"itap"}, [](P& p, int n, bool) { p.state.para.nesting = std::clamp(n, 0, 1000); }},
            {{"listtext", "pntext"}, [](P& p, int, bool) { p.beginListText(); }},

            // tables
            {{"trowd"},
             [](P& p, int, bool) {
                 // Replaces the whole definition, both the row's own properties and those gathered
                 // in next for the coming cell, so that borders, padding, shading or merge flags
                 // of an earlier row do not carry over into this one.
                 p.rowDef() = RowDef();
                 // border points at the border that the last selecting word chose, which may lie
                 // in the definition just reset. Cleared, it makes a \brdrw or \brdrcf that comes
                 // before any new selecting word do nothing, instead of changing a border nobody
                 // chose for this row.
                 p.border = nullptr;
             }},
            {{"cellx"}, [](P& p, int n, bool) { p.cellEdge(n); }},
            {{"cell", "nestcell"}, [](P& p, int, bool) { p.endCell(); }},
            {{"row"}, [](P& p, int, bool) { p.endRow(1); }},
            {{"nestrow"}, [](P& p, int, bool) { p.endRow(std::max(2, tableLevel(p.state.para))); }},
            {{"nesttableprops"}, [](P& p, int, bool) { p.state.nestedRowProps = true; }},
            {{"trleft"}, [](P& p, int n, bool) { p.rowDef().props.left = n; }},
            {{"trgaph"}, [](P& p, int n, bool) { p.rowDef().props.gap = n; }},
            {{"trhdr"}, [](P& p, int, bool) { p.rowDef().props.header = true; }},
            {{"trql"}, [](P& p, int, bool) { p.rowDef().props.align = Align::Left; }},
            {{"trqr"}, [](P& p, int, bool) { p.rowDef().props.align = Align::Right; }},
            {{"trqc"}, [](P& p, int, bool) { p.rowDef().props.align = Align::Center; }},
            {{"trbrdrt"}, [](P& p, int, bool) { p.border = &p.rowDef().props.borders[Top]; }},
            {{"trbrdrl"}, [](P& p, int, bool) { p.border = &p.rowDef().props.borders[Left]; }},
            {{"trbrdrb"}, [](P& p, int, bool) { p.border = &p.rowDef().props.borders[Bottom]; }},
            {{"trbrdrr"}, [](P& p, int, bool) { p.border = &p.rowDef().props.borders[Right]; }},
            {{"trbrdrh"},
             [](P& p, int, bool) { p.border = &p.rowDef().props.borders[InsideHorizontal]; }},
            {{"trbrdrv"},
             [](P& p, int, bool) { p.border = &p.rowDef().props.borders[InsideVertical]; }},
            {{"trpaddl"}, [](P& p, int n, bool) { p.rowDef().props.padding[Left] = n; }},
            {{"trpaddt"}, [](P& p, int n, bool) { p.rowDef().props.padding[Top] = n; }},
            {{"trpaddr"}, [](P& p, int n, bool) { p.rowDef().props.padding[Right] = n; }},
            {{"trpaddb"}, [](P& p, int n, bool) { p.rowDef().props.padding[Bottom] = n; }},
            {{"trpaddfl"}, [](P& p, int n, bool) { p.rowDef().props.paddingUnit[Left] = n; }},
            {{"trpaddft"}, [](P& p, int n, bool) { p.rowDef().props.paddingUnit[Top] = n; }},
            {{"trpaddfr"}, [](P& p, int n, bool) { p.rowDef().props.paddingUnit[Right] = n; }},
            {{"trpaddfb"}, [](P& p, int n, bool) { p.rowDef().props.paddingUnit[Bottom] = n; }},
            {{"clbrdrt"}, [](P& p, int, bool) { p.border = &p.rowDef().next.borders[Top]; }},
            {{"clbrdrl"}, [](P& p, int, bool) { p.border = &p.rowDef().next.borders[Left]; }},
            {{"clbrdrb"}, [](P& p, int, bool) { p.border = &p.rowDef().next.borders[Bottom]; }},
            {{"clbrdrr"}, [](P& p, int, bool) { p.border = &p.rowDef().next.borders[Right]; }},
            {{"clpadl"}, [](P& p, int n, bool) { p.rowDef().next.padding[Left] = n; }},
            {{"clpadt"}, [](P& p, int n, bool) { p.rowDef().next.padding[Top] = n; }},
            {{"clpadr"}, [](P& p, int n, bool) { p.rowDef().next.padding[Right] = n; }},
            {{"clpadb"}, [](P& p, int n, bool) { p.rowDef().next.padding[Bottom] = n; }},
            {{"clpadfl"}, [](P& p, int n, bool) { p.rowDef().next.paddingUnit[Left] = n; }},
            {{"clpadft"}, [](P& p, int n, bool) { p.rowDef().next.paddingUnit[Top] = n; }},
            {{"clpadfr"}, [](P& p, int n, bool) { p.rowDef().next.paddingUnit[Right] = n; }},
            {{"clpadfb"}, [](P& p, int n, bool) { p.rowDef().next.paddingUnit[Bottom] = n; }},
            {{"clcbpat"}, [](P& p, int n, bool) { p.rowDef().next.shading = n; }},
            {{"clvertalt"},
             [](P& p, int, bool) { p.rowDef().next.verticalAlign = VerticalAlign::Top; }},
            {{"clvertalc"},
             [](P& p, int, bool) { p.rowDef().next.verticalAlign = VerticalAlign::Middle; }},
            {{"clvertalb"},
             [](P& p, int, bool) { p.rowDef().next.verticalAlign = VerticalAlign::Bottom; }},
            {{"clmgf"}, [](P& p, int, bool) { p.rowDef().next.mergeFirst = true; }},
            {{"clmrg"}, [](P& p, int, bool) { p.rowDef().next.merged = true; }},
            {{"clvmgf"}, [](P& p, int, bool) { p.rowDef().next.mergeDown = true; }},
            {{"clvmrg"}, [](P& p, int, bool) { p.rowDef().next.mergedDown = true; }},
            {{"brdrnone", "brdrnil", "brdrtbl"},
             [](P& p, int, bool) { p.borderStyle(BorderStyle::None); }},
            // Borders drawn in ways Qt has no style for are drawn solid.
            {{"brdrs", "brdrth", "brdrsh", "brdrhair", "brdrtriple", "brdrthtnsg", "brdrtnthsg",
              "brdrwavy", "brdrinset", "brdroutset", "brdremboss", "brdrengrave"},
             [](P& p, int, bool) { p.borderStyle(BorderStyle::Solid); }},
            {{"brdrdb"}, [](P& p, int, bool) { p.borderStyle(BorderStyle::Double); }},
            {{"brdrdot"}, [](P& p, int, bool) { p.borderStyle(BorderStyle::Dotted); }},
            {{"brdrdash", "brdrdashsm", "brdrdashd", "brdrdashdd"},
             [](P& p, int, bool) { p.borderStyle(BorderStyle::Dashed); }},
            {{"brdrw"},
             [](P& p, int n, bool) {
                 // Null until a word such as \trbrdrt or \clbrdrl has chosen a border, and again
                 // after \trowd. In \clbrdrt\brdrw15\brdrcf2 the first word points border at the
                 // top border of the coming cell, and the next two then give it width 15 and
                 // colour 2. Widths are held to 0 to 1500.
                 if (p.border)
                     p.border->width = std::clamp(n, 0, 1500);
             }},
            {{"brdrcf"},
             [](P& p, int n, bool) {
                 // Kept as the number written, with no look into the colour table here. The
                 // paragraph border words point border at paragraphBorder, so the width and colour
                 // that follow them land there and do not overwrite the table border chosen
                 // before.
                 if (p.border)
                     p.border->colour = n;
             }},
            {{"brdrt", "brdrb", "brdrl", "brdrr", "brdrbtw", "brdrbar", "box"},
             [](P& p, int, bool) { p.border = &p.paragraphBorder; }},

            // pictures and shapes
            {{"pict"}, [](P& p, int, bool) { p.beginPicture(); }},
            {{"pngblip"}, [](P& p, int, bool) { p.pictureKind(PictureKind::Png); }},
            {{"jpegblip"}, [](P& p, int, bool) { p.pictureKind(PictureKind::Jpeg); }},
            {{"dibitmap"}, [](P& p, int, bool) { p.pictureKind(PictureKind::Dib); }},
            {{"wbitmap"}, [](P& p, int, bool) { p.pictureKind(PictureKind::Ddb); }},
            {{"wmetafile", "emfblip", "pmmetafile", "macpict"},
             [](P& p, int, bool) { p.pictureKind(PictureKind::Metafile); }},
            {{"picw"}, [](P& p, int n, bool) { p.picture.width = n; }},
            {{"pich"}, [](P& p, int n, bool) { p.picture.height = n; }},
            {{"picwgoal"}, [](P& p, int n, bool) { p.picture.goalWidth = n; }},
            {{"pichgoal"}, [](P& p, int n, bool) { p.picture.goalHeight = n; }},
            {{"picscalex"}, [](P& p, int n, bool) { if (n > 0) p.picture.scaleX = n; }},
            {{"picscaley"}, [](P& p, int n, bool) { if (n > 0) p.picture.scaleY = n; }},
            {{"wbmbitspixel"}, [](P& p, int n, bool) { p.picture.bitsPerPixel = n; }},
            {{"wbmplanes"}, [](P& p, int n, bool) { p.picture.planes = n; }},
            {{"wbmwidthbytes"}, [](P& p, int n, bool) { p.picture.widthBytes = n; }},
            {{"shp"}, [](P& p, int, bool) { p.beginShape(); }},
            // Known so that {\*\shpinst} and {\*\shppict} are read; their words are enough.
            {{"shpinst", "shppict"}, [](P&, int, bool) {}},
            {{"shprslt"}, [](P& p, int, bool) { p.shapeResult(); }},
            {{"shpleft"}, [](P& p, int n, bool) { p.shape.left = n; }},
            {{"shptop"}, [](P& p, int n, bool) { p.shape.top = n; }},
            {{"shpright"}, [](P& p, int n, bool) { p.shape.right = n; }},
            {{"shpbottom"}, [](P& p, int n, bool) { p.shape.bottom = n; }},
            {{"sn"}, [](P& p, int, bool) { p.shapePropertyName(); }},
            {{"sv"}, [](P& p, int, bool) { p.shapePropertyValue(); }},

            // old-style paragraph numbering
            {{"pn"}, [](P& p, int, bool) { p.beginNumbering(); }},
            {{"pnseclvl"}, [](P& p, int n, bool) { p.beginSectionLevel(n); }},
            {{"pnlvl"}, [](P& p, int n, bool) { p.outlineLevel(n); }},
            {{"pnlvlbody"}, [](P& p, int, bool) { p.numberLevel(Numbering::kBody); }},
            {{"pnlvlblt"}, [](P& p, int, bool) { p.numberLevel(Numbering::kBullet); }},
            {{"pnlvlcont"}, [](P& p, int, bool) { p.numberLevel(Numbering::kContinue); }},
            {{"pndec"}, [](P& p, int, bool) { p.numberKind(NumberKind::Decimal); }},
            {{"pnucltr"}, [](P& p, int, bool) { p.numberKind(NumberKind::UpperLetter); }},
            {{"pnlcltr"}, [](P& p, int, bool) { p.numberKind(NumberKind::LowerLetter); }},
            {{"pnucrm"}, [](P& p, int, bool) { p.numberKind(NumberKind::UpperRoman); }},
            {{"pnlcrm"}, [](P& p, int, bool) { p.numberKind(NumberKind::LowerRoman); }},
            {{"pnord"}, [](P& p, int, bool) { p.numberKind(NumberKind::Ordinal); }},
            {{"pnordt"}, [](P& p, int, bool) { p.numberKind(NumberKind::OrdinalText); }},
            {{"pncard"}, [](P& p, int, bool) { p.numberKind(NumberKind::CardinalText); }},
            {{"pnstart"},
             [](P& p, int n, bool) {
                 // The numbering fields belong to the parser, not to the group, so this guard
                 // keeps a stray word in ordinary text from changing a numbering already
                 // described. A negative start becomes 0.
                 if (p.inNumbering())
                     p.numbering.start = std::max(0, n);
             }},
            {{"pnindent"},
             [](P& p, int n, bool) {
                 // Limited to 0 to 30000: \pnindent-200 gives 0, and \pnindent40000 gives 30000.
                 if (p.inNumbering())
                     p.numbering.indent = std::clamp(n, 0, 30000);
             }},
            {{"pnhang"},
             [](P& p, int, bool on) {
                 // A switch, so it takes the on/off flag and not the number, and the same word can
                 // turn the hanging indent off again.
                 if (p.inNumbering())
                     p.numbering.hang = on;
             }},
            {{"pnf"},
             [](P& p, int n, bool) {
                 // The guard covers both assignments. Outside a numbering the second one would
                 // change the font of the running text.
                 if (p.inNumbering()) {
                     // The font number is needed twice: this copy stays with the numbering after
                     // its group has closed, while the one in state serves to decode the
                     // characters inside the group.
                     p.numbering.font = n;
                     // The bullet's character is in this font's code page (the Symbol font's own).
                     p.state.chars.font = n;
                 }
             }},
            {{"pntxtb"}, [](P& p, int, bool) { p.beginNumberText(true); }},
            {{"pntxta"}, [](P& p, int, bool) { p.beginNumberText(false); }},
            {{"ls"},
             [](P& p, int n, bool) {
                 // Outside a \pn group \ls has no effect here: such list items show the number
                 // that the writer put into \listtext or \pntext.
                 if (p.inNumbering())
                     p.numbering.list = n;
             }},

            // notes
            {{"footnote"}, [](P& p, int, bool) { p.beginNote(); }},
            {{"chftn"}, [](P& p, int, bool) { p.noteNumber(); }},

            // special characters
            {{"emdash"}, [](P& p, int, bool) { p.put(0x2014); }},
            {{"endash"}, [](P& p, int, bool) { p.put(0x2013); }},
            {{"bullet"}, [](P& p, int, bool) { p.put(0x2022); }},
            {{"lquote"}, [](P& p, int, bool) { p.put(0x2018); }},
            {{"rquote"}, [](P& p, int, bool) { p.put(0x2019); }},
            {{"ldblquote"}, [](P& p, int, bool) { p.put(0x201C); }},
            {{"rdblquote"}, [](P& p, int, bool) { p.put(0x201D); }},
            {{"emspace"}, [](P& p, int, bool) { p.put(0x2003); }},
            {{"enspace"}, [](P& p, int, bool) { p.put(0x2002); }},
            {{"qmspace"}, [](P& p, int, bool) { p.put(0x2005); }},

            // Destinations whose contents are not part of the text. Fields show their \fldrslt,
            // list items the number the writer wrote in \listtext or \pntext, objects their
            // \result; they are read as ordinary text.
            {{"info", "fldinst", "objdata", "objclass", "objname", "objalias", "objsect",
              "objtime", "header", "headerl", "headerr", "headerf", "footer", "footerl",
              "footerr", "footerf", "annotation", "atnid", "atnauthor", "listtable",
              "listoverridetable", "revtbl", "rsidtbl", "filetbl", "xmlnstbl", "themedata",
              "colorschememapping", "datastore", "latentstyles", "generator", "pgdsctbl",
              "bkmkstart", "bkmkend", "private", "userprops", "docvar", "nonshppict",
              "nonesttables", "shptxt", "shpgrp", "template", "ftnsep", "ftnsepc", "ftncn",
              "aftnsep", "aftnsepc", "aftncn", "txe", "xe", "tc", "tcn", "author", "operator",
              "title", "subject", "keywords", "comment", "doccomm", "company", "manager",
              "category", "hlinkbase", "creatim", "revtim", "printim", "buptim", "panose",
              "fontemb", "fontfile", "picprop", "blipuid", "do"},
             [](P& p, int, bool) { p.state.destination = Destination::Skip; }},
        };
        // Holds one element for each spelling, so a word is found by a single lookup. The match is
        // exact and case-sensitive.
        std::unordered_map<std::string_view, ControlWord> table;
        // The order of the rows matters only if a spelling appears twice: emplace leaves an
        // existing element alone, so the earlier row would win without any notice.
        for (const Entry& entry : entries) {
            // Every word starts out as not read when starred, and the loop below switches that on
            // for a few. It uses at(), which throws std::out_of_range for a name without a row, so
            // a word added to that list needs a row above as well.
            for (const std::string_view name : entry.names)
                table.emplace(name, ControlWord{entry.handler, false});
        }
        // The {\* ...} destinations this reader reads; every other starred group is skipped whole.
        for (const std::string_view starred :
             {"footnote", "shpinst", "shppict", "nesttableprops", "cs", "falt", "pn", "pnseclvl"})
            table.at(starred).readWhenStarred = true;
        // The entries array ends here, but the keys remain valid: they view string literals, which
        // last as long as the program. A key made from a temporary string would be left dangling.
        return table;
    }();
    // Handed out as a const reference to the one shared table, which does not change once built,
    // so pointers to its elements stay valid.
    return words;
}
// NOLINTEND(readability-function-cognitive-complexity)

}  // namespace rtf
