// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "rtf/RtfReader.h"

#include "rtf/RtfDocument.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

using namespace rtf;

namespace {

// Limits that keep hostile files cheap; real documents stay far below them.
constexpr int kMaxDepth = 256;          // nested groups
constexpr int kMaxTableEntries = 4096;  // fonts, colours and styles
constexpr int kMaxFontName = 256;
constexpr int kMaxWordLength = 32;
constexpr int kMaxParameter = 1'000'000'000;
// Tables inside tables: Qt lays each level out again for every level around it.
constexpr int kMaxTableNesting = 4;
constexpr int kMaxCells = 64;  // in one row; Word's own limit is 63
constexpr int kMaxStyleChain = 16;
constexpr qint64 kMaxPicturePixels = 16 * 1024 * 1024;   // one picture, decoded
constexpr qint64 kMaxDocumentPixels = 48 * 1024 * 1024;  // all of a document's pictures
constexpr int kMaxPictureSide = 4096;                     // pixels on the page
constexpr int kMaxNumberText = 32;  // the text before and after an old-style number
constexpr size_t kMaxNumberings = 64;  // lists an old-style numbering counts at once

enum class Destination : quint8 {
    Text,
    FontTable,
    FontAlternative,
    ColorTable,
    StyleSheet,
    Picture,
    Shape,
    ShapeName,
    Numbering,       // {\*\pn}: the paragraph's old-style numbering
    NumberingLevel,  // {\*\pnseclvlN}: the form of an outline level, for the section
    NumberBefore,    // {\pntxtb}
    NumberAfter,     // {\pntxta}
    Skip,
};

enum class PictureKind : quint8 { None, Png, Jpeg, Dib, Ddb, Metafile };

struct GroupState {
    CharProps chars;
    ParaProps para;
    Destination destination = Destination::Text;
    int unicodeSkip = 1;          // \ucN: fallback characters that follow each \uN
    bool ignorable = false;       // after \*: the next word must be one the reader knows
    bool nestedRowProps = false;  // in {\*\nesttableprops}: the row words describe nested rows
    bool listText = false;        // in {\listtext} or {\pntext}
    bool shape = false;           // in {\shp}
    TabKind nextTab = TabKind::Left;  // \tqr, \tqc, \tqdec before the next \tx
    quint8 flow = 0;              // 0: the document's text; 1: the footnote being read
};

// The row being described: \trowd starts it, each \cellx ends the description of a cell.
struct RowDef {
    RowProps props;
    std::vector<CellDef> cells;
    CellDef next;
};

// A paragraph's style from the style sheet, or a character style.
struct Style {
    CharProps chars;
    ParaProps para;
    int basedOn = -1;
};

// A table whose rows are being read: the rows so far, the cells of the current row and what
// the current cell holds so far.
struct OpenTable {
    Table table;
    std::vector<Cell> cells;
    std::vector<Item> items;
};

// Where text goes: the document, or a footnote. Each has its own paragraph and open tables.
struct Flow {
    Paragraph paragraph;
    ParaProps textProps;  // the paragraph properties in effect where text was last added
    std::vector<OpenTable> tables;
    int note = -1;              // the note it fills; -1 for the document
    bool numbered = false;      // the note wrote its own number (\chftn)
    bool spaceAfterNumber = false;
    bool marker = false;  // a \listtext or \pntext gave the paragraph its number
    // Old-style numbering: the last number of each list, and of each outline level.
    std::vector<std::pair<Numbering, int>> lists;
    std::array<std::optional<int>, 10> outline;
};

struct PictureData {
    PictureKind kind = PictureKind::None;
    int width = 0;  // \picw, \pich: pixels for bitmaps, hundredths of a millimetre for metafiles
    int height = 0;
    int goalWidth = 0;  // \picwgoal, \pichgoal: twips
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
    int bitsPerPixel = 0;  // \wbitmap's \wbmbitspixel, \wbmplanes, \wbmwidthbytes
    int planes = 1;
    int widthBytes = 0;
    QByteArray data;
    int nibble = -1;  // the first hex digit of a byte not yet complete
};

struct ShapeData {
    int left = 0, top = 0, right = 0, bottom = 0;  // twips
    QString propertyName;
    bool pictureShown = false;
};

enum class Word {
    // document
    Ansicpg, Mac, Pc, Pca, Deff, Deftab, Paperw, Margl, Margr, Uc, U,
    // tables of fonts, colours and styles
    Fonttbl, Colortbl, Stylesheet, F, Fcharset, Cpg, Fnil, Froman, Fswiss, Fmodern, Fscript,
    Fdecor, Ftech, Falt, Red, Green, Blue, S, Cs, Ds, Sbasedon,
    // characters
    Plain, B, I, Ul, Ulnone, Strike, V, Caps, Scaps, Fs, Cf, Cb, Super, Sub, Nosupersub,
    // paragraphs
    Pard, Par, Line, Tab, Ql, Qr, Qc, Qj, Li, Ri, Fi, Sb, Sa, Sl, Slmult, Tx, Tqr, Tqc, Tqdec,
    Rtlpar, Ltrpar, Intbl, Itap, Listtext,
    // tables
    Trowd, Cellx, Cell, Nestcell, Row, Nestrow, Nesttableprops, Trleft, Trgaph, Trhdr, Trql,
    Trqr, Trqc, Trbrdrt, Trbrdrl, Trbrdrb, Trbrdrr, Trbrdrh, Trbrdrv, Trpaddl, Trpaddt,
    Trpaddr, Trpaddb, Trpaddfl, Trpaddft, Trpaddfr, Trpaddfb, Clbrdrt, Clbrdrl, Clbrdrb,
    Clbrdrr, Clpadl, Clpadt, Clpadr, Clpadb, Clpadfl, Clpadft, Clpadfr, Clpadfb, Clcbpat,
    Clvertalt, Clvertalc, Clvertalb, Clmgf, Clmrg, Clvmgf, Clvmrg, Brdrnone, Brdrs, Brdrdb,
    Brdrdot, Brdrdash, Brdrw, Brdrcf, ParagraphBorder,
    // pictures and shapes
    Pict, Pngblip, Jpegblip, Dibitmap, Wbitmap, Metafile, Picw, Pich, Picwgoal, Pichgoal,
    Picscalex, Picscaley, Wbmbitspixel, Wbmplanes, Wbmwidthbytes, Shp, Shpinst, Shprslt,
    Shpleft, Shptop, Shpright, Shpbottom, Sn, Sv, Shppict,
    // old-style paragraph numbering
    Pn, Pnseclvl, Pnlvl, Pnlvlbody, Pnlvlblt, Pnlvlcont, Pndec, Pnucltr, Pnlcltr, Pnucrm, Pnlcrm,
    Pnord, Pnordt, Pncard, Pnstart, Pnindent, Pnhang, Pnf, Pntxtb, Pntxta, Ls,
    // notes
    Footnote, Chftn,
    // special characters
    Emdash, Endash, Bullet, Lquote, Rquote, Ldblquote, Rdblquote, Emspace, Enspace, Qmspace,
    // groups whose text is never shown
    SkipDestination,
};

const std::unordered_map<std::string_view, Word>& wordTable()
{
    static const std::unordered_map<std::string_view, Word> table = [] {
        std::unordered_map<std::string_view, Word> t = {
            {"ansicpg", Word::Ansicpg}, {"mac", Word::Mac}, {"pc", Word::Pc}, {"pca", Word::Pca},
            {"deff", Word::Deff}, {"deftab", Word::Deftab}, {"paperw", Word::Paperw},
            {"pgwsxn", Word::Paperw}, {"margl", Word::Margl}, {"marglsxn", Word::Margl},
            {"margr", Word::Margr}, {"margrsxn", Word::Margr}, {"uc", Word::Uc}, {"u", Word::U},

            {"fonttbl", Word::Fonttbl}, {"colortbl", Word::Colortbl},
            {"stylesheet", Word::Stylesheet}, {"f", Word::F}, {"fcharset", Word::Fcharset},
            {"cpg", Word::Cpg}, {"fnil", Word::Fnil}, {"froman", Word::Froman},
            {"fswiss", Word::Fswiss}, {"fmodern", Word::Fmodern}, {"fscript", Word::Fscript},
            {"fdecor", Word::Fdecor}, {"ftech", Word::Ftech}, {"falt", Word::Falt},
            {"red", Word::Red}, {"green", Word::Green}, {"blue", Word::Blue}, {"s", Word::S},
            {"cs", Word::Cs}, {"ds", Word::Ds}, {"sbasedon", Word::Sbasedon},

            {"plain", Word::Plain}, {"b", Word::B}, {"i", Word::I}, {"ul", Word::Ul},
            {"uld", Word::Ul}, {"uldb", Word::Ul}, {"ulw", Word::Ul}, {"uldash", Word::Ul},
            {"ulth", Word::Ul}, {"ulwave", Word::Ul}, {"ulnone", Word::Ulnone},
            {"strike", Word::Strike}, {"striked", Word::Strike}, {"v", Word::V},
            {"caps", Word::Caps}, {"scaps", Word::Scaps}, {"fs", Word::Fs}, {"cf", Word::Cf},
            {"cb", Word::Cb}, {"highlight", Word::Cb}, {"chcbpat", Word::Cb},
            {"super", Word::Super}, {"sub", Word::Sub}, {"nosupersub", Word::Nosupersub},

            {"pard", Word::Pard}, {"par", Word::Par}, {"sect", Word::Par}, {"page", Word::Par},
            {"line", Word::Line}, {"tab", Word::Tab}, {"ql", Word::Ql}, {"qr", Word::Qr},
            {"qc", Word::Qc}, {"qj", Word::Qj}, {"li", Word::Li}, {"ri", Word::Ri},
            {"fi", Word::Fi}, {"sb", Word::Sb}, {"sa", Word::Sa}, {"sl", Word::Sl},
            {"slmult", Word::Slmult}, {"tx", Word::Tx}, {"tb", Word::Tx}, {"tqr", Word::Tqr},
            {"tqc", Word::Tqc}, {"tqdec", Word::Tqdec}, {"rtlpar", Word::Rtlpar},
            {"ltrpar", Word::Ltrpar}, {"intbl", Word::Intbl},
            {"itap", Word::Itap}, {"listtext", Word::Listtext}, {"pntext", Word::Listtext},

            {"trowd", Word::Trowd}, {"cellx", Word::Cellx}, {"cell", Word::Cell},
            {"nestcell", Word::Nestcell}, {"row", Word::Row}, {"nestrow", Word::Nestrow},
            {"nesttableprops", Word::Nesttableprops}, {"trleft", Word::Trleft},
            {"trgaph", Word::Trgaph}, {"trhdr", Word::Trhdr}, {"trql", Word::Trql},
            {"trqr", Word::Trqr}, {"trqc", Word::Trqc}, {"trbrdrt", Word::Trbrdrt},
            {"trbrdrl", Word::Trbrdrl}, {"trbrdrb", Word::Trbrdrb}, {"trbrdrr", Word::Trbrdrr},
            {"trbrdrh", Word::Trbrdrh}, {"trbrdrv", Word::Trbrdrv}, {"trpaddl", Word::Trpaddl},
            {"trpaddt", Word::Trpaddt}, {"trpaddr", Word::Trpaddr}, {"trpaddb", Word::Trpaddb},
            {"trpaddfl", Word::Trpaddfl}, {"trpaddft", Word::Trpaddft},
            {"trpaddfr", Word::Trpaddfr}, {"trpaddfb", Word::Trpaddfb},
            {"clbrdrt", Word::Clbrdrt}, {"clbrdrl", Word::Clbrdrl}, {"clbrdrb", Word::Clbrdrb},
            {"clbrdrr", Word::Clbrdrr}, {"clpadl", Word::Clpadl}, {"clpadt", Word::Clpadt},
            {"clpadr", Word::Clpadr}, {"clpadb", Word::Clpadb}, {"clpadfl", Word::Clpadfl},
            {"clpadft", Word::Clpadft}, {"clpadfr", Word::Clpadfr}, {"clpadfb", Word::Clpadfb},
            {"clcbpat", Word::Clcbpat}, {"clvertalt", Word::Clvertalt},
            {"clvertalc", Word::Clvertalc}, {"clvertalb", Word::Clvertalb},
            {"clmgf", Word::Clmgf}, {"clmrg", Word::Clmrg}, {"clvmgf", Word::Clvmgf},
            {"clvmrg", Word::Clvmrg}, {"brdrnone", Word::Brdrnone}, {"brdrnil", Word::Brdrnone},
            {"brdrtbl", Word::Brdrnone}, {"brdrs", Word::Brdrs}, {"brdrth", Word::Brdrs},
            {"brdrsh", Word::Brdrs}, {"brdrhair", Word::Brdrs}, {"brdrtriple", Word::Brdrs},
            {"brdrthtnsg", Word::Brdrs}, {"brdrtnthsg", Word::Brdrs}, {"brdrwavy", Word::Brdrs},
            {"brdrinset", Word::Brdrs}, {"brdroutset", Word::Brdrs},
            {"brdremboss", Word::Brdrs}, {"brdrengrave", Word::Brdrs},
            {"brdrdb", Word::Brdrdb}, {"brdrdot", Word::Brdrdot}, {"brdrdash", Word::Brdrdash},
            {"brdrdashsm", Word::Brdrdash}, {"brdrdashd", Word::Brdrdash},
            {"brdrdashdd", Word::Brdrdash}, {"brdrw", Word::Brdrw}, {"brdrcf", Word::Brdrcf},
            {"brdrt", Word::ParagraphBorder}, {"brdrb", Word::ParagraphBorder},
            {"brdrl", Word::ParagraphBorder}, {"brdrr", Word::ParagraphBorder},
            {"brdrbtw", Word::ParagraphBorder}, {"brdrbar", Word::ParagraphBorder},
            {"box", Word::ParagraphBorder},

            {"pict", Word::Pict}, {"pngblip", Word::Pngblip}, {"jpegblip", Word::Jpegblip},
            {"dibitmap", Word::Dibitmap}, {"wbitmap", Word::Wbitmap},
            {"wmetafile", Word::Metafile}, {"emfblip", Word::Metafile},
            {"pmmetafile", Word::Metafile}, {"macpict", Word::Metafile}, {"picw", Word::Picw},
            {"pich", Word::Pich}, {"picwgoal", Word::Picwgoal}, {"pichgoal", Word::Pichgoal},
            {"picscalex", Word::Picscalex}, {"picscaley", Word::Picscaley},
            {"wbmbitspixel", Word::Wbmbitspixel}, {"wbmplanes", Word::Wbmplanes},
            {"wbmwidthbytes", Word::Wbmwidthbytes}, {"shp", Word::Shp},
            {"shpinst", Word::Shpinst}, {"shprslt", Word::Shprslt}, {"shpleft", Word::Shpleft},
            {"shptop", Word::Shptop}, {"shpright", Word::Shpright},
            {"shpbottom", Word::Shpbottom}, {"sn", Word::Sn}, {"sv", Word::Sv},
            {"shppict", Word::Shppict},

            {"pn", Word::Pn}, {"pnseclvl", Word::Pnseclvl}, {"pnlvl", Word::Pnlvl},
            {"pnlvlbody", Word::Pnlvlbody}, {"pnlvlblt", Word::Pnlvlblt},
            {"pnlvlcont", Word::Pnlvlcont}, {"pndec", Word::Pndec}, {"pnucltr", Word::Pnucltr},
            {"pnlcltr", Word::Pnlcltr}, {"pnucrm", Word::Pnucrm}, {"pnlcrm", Word::Pnlcrm},
            {"pnord", Word::Pnord}, {"pnordt", Word::Pnordt}, {"pncard", Word::Pncard},
            {"pnstart", Word::Pnstart}, {"pnindent", Word::Pnindent}, {"pnhang", Word::Pnhang},
            {"pnf", Word::Pnf}, {"pntxtb", Word::Pntxtb}, {"pntxta", Word::Pntxta},
            {"ls", Word::Ls},

            {"footnote", Word::Footnote}, {"chftn", Word::Chftn},

            {"emdash", Word::Emdash}, {"endash", Word::Endash}, {"bullet", Word::Bullet},
            {"lquote", Word::Lquote}, {"rquote", Word::Rquote}, {"ldblquote", Word::Ldblquote},
            {"rdblquote", Word::Rdblquote}, {"emspace", Word::Emspace},
            {"enspace", Word::Enspace}, {"qmspace", Word::Qmspace},
        };
        // Destinations whose contents are not part of the text. Fields show their \fldrslt,
        // list items the number the writer wrote in \listtext or \pntext, objects their
        // \result; they are read as ordinary text.
        for (std::string_view skipped :
             {"info", "fldinst", "objdata", "objclass", "objname", "objalias", "objsect",
              "objtime", "header", "headerl", "headerr", "headerf", "footer", "footerl",
              "footerr", "footerf", "annotation", "atnid", "atnauthor", "listtable",
              "listoverridetable", "revtbl", "rsidtbl", "filetbl", "xmlnstbl", "themedata",
              "colorschememapping", "datastore", "latentstyles", "generator", "pgdsctbl",
              "bkmkstart", "bkmkend", "private", "userprops", "docvar", "nonshppict",
              "nonesttables", "shptxt", "shpgrp", "template", "ftnsep", "ftnsepc", "ftncn",
              "aftnsep", "aftnsepc", "aftncn", "txe", "xe", "tc", "tcn", "author", "operator",
              "title", "subject", "keywords", "comment", "doccomm", "company", "manager",
              "category", "hlinkbase", "creatim", "revtim", "printim", "buptim", "panose",
              "fontemb", "fontfile", "picprop", "blipuid", "do"})
            t.emplace(skipped, Word::SkipDestination);
        return t;
    }();
    return table;
}

// The {\* ...} destinations this reader reads; every other starred group is skipped whole.
bool readWhenStarred(Word word)
{
    switch (word) {
    case Word::Footnote:
    case Word::Shpinst:
    case Word::Shppict:
    case Word::Nesttableprops:
    case Word::Cs:
    case Word::Falt:
    case Word::Pn:
    case Word::Pnseclvl:
        return true;
    default:
        return false;
    }
}

// Paragraph properties a style sets (those other than the defaults) laid over others.
void overlay(CharProps& to, const CharProps& from)
{
    const CharProps none;
    if (from.bold != none.bold) to.bold = from.bold;
    if (from.italic != none.italic) to.italic = from.italic;
    if (from.underline != none.underline) to.underline = from.underline;
    if (from.strike != none.strike) to.strike = from.strike;
    if (from.hidden != none.hidden) to.hidden = from.hidden;
    if (from.caps != none.caps) to.caps = from.caps;
    if (from.verticalAlign != none.verticalAlign) to.verticalAlign = from.verticalAlign;
    if (from.halfPoints != none.halfPoints) to.halfPoints = from.halfPoints;
    if (from.color != none.color) to.color = from.color;
    if (from.background != none.background) to.background = from.background;
    if (from.font != none.font) to.font = from.font;
}

void overlay(ParaProps& to, const ParaProps& from)
{
    const ParaProps none;
    if (from.align != none.align) to.align = from.align;
    if (from.left != none.left) to.left = from.left;
    if (from.right != none.right) to.right = from.right;
    if (from.first != none.first) to.first = from.first;
    if (from.before != none.before) to.before = from.before;
    if (from.after != none.after) to.after = from.after;
    if (from.lineSpacing != none.lineSpacing) {
        to.lineSpacing = from.lineSpacing;
        to.lineMultiple = from.lineMultiple;
    }
    if (from.tabCount > 0) {
        to.tabCount = from.tabCount;
        to.tabs = from.tabs;
    }
}

// The table nesting a paragraph belongs to: 0 outside tables.
int tableLevel(const ParaProps& para)
{
    const int level = para.inTable ? std::max(1, para.nesting) : para.nesting;
    return std::clamp(level, 0, kMaxTableNesting);
}

quint32 littleEndian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | uchar(bytes[at + i]);
    return value;
}

void appendLittleEndian(QByteArray& bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
}

QByteArray bitmapFileHeader(qsizetype fileSize, qsizetype pixelOffset)
{
    QByteArray header("BM");
    appendLittleEndian(header, quint32(fileSize), 4);
    appendLittleEndian(header, 0, 4);
    appendLittleEndian(header, quint32(pixelOffset), 4);
    return header;
}

// A device-independent bitmap (\dibitmap) is a BMP file without its file header. Qt's BMP reader
// takes pixel data that is cut short for a whole picture, so the size is checked here.
QByteArray bmpFromDib(const QByteArray& dib)
{
    if (dib.size() < 12)
        return {};
    const quint32 headerSize = littleEndian(dib, 0, 4);
    if (headerSize != 12 && (headerSize < 40 || headerSize > quint32(dib.size())))
        return {};
    qint64 width, height;
    int bits;
    quint32 compression = 0, colorsUsed = 0;
    if (headerSize == 12) {
        width = littleEndian(dib, 4, 2);
        height = littleEndian(dib, 6, 2);
        bits = int(littleEndian(dib, 10, 2));
    } else {
        width = qint32(littleEndian(dib, 4, 4));
        height = qint32(littleEndian(dib, 8, 4));
        bits = int(littleEndian(dib, 14, 2));
        compression = littleEndian(dib, 16, 4);
        colorsUsed = littleEndian(dib, 32, 4);
    }
    if (width <= 0 || height == 0 || width > 65535 || std::abs(height) > 65535)
        return {};
    qint64 palette = 0;
    if (bits <= 8) {
        const quint32 full = 1u << std::clamp(bits, 1, 8);
        palette = qint64(colorsUsed > 0 && colorsUsed < full ? colorsUsed : full) *
                  (headerSize == 12 ? 3 : 4);
    }
    const qint64 masks = headerSize == 40 && compression == 3 ? 12 : 0;
    const qint64 pixels = headerSize + masks + palette;
    if (compression == 0 || compression == 3) {
        const qint64 stride = (width * bits + 31) / 32 * 4;
        if (dib.size() - pixels < stride * std::abs(height))
            return {};
    }
    return bitmapFileHeader(14 + dib.size(), 14 + pixels) + dib;
}

// A Windows 3 device-dependent bitmap (\wbitmap): rows of \wbmwidthbytes, top row first, in the
// screen's format. Only monochrome and true-colour ones carry their colours.
QByteArray bmpFromDdb(const PictureData& p)
{
    const int bits = p.bitsPerPixel;
    if (p.planes != 1 || (bits != 1 && bits != 24 && bits != 32) || p.width <= 0 ||
        p.height <= 0 || p.width > 65535 || p.height > 65535)
        return {};
    const qint64 stride = (qint64(p.width) * bits + 31) / 32 * 4;
    const qint64 rowBytes = p.widthBytes > 0 ? p.widthBytes : (qint64(p.width) * bits + 15) / 16 * 2;
    if (rowBytes * 8 < qint64(p.width) * bits || p.data.size() < rowBytes * p.height)
        return {};
    QByteArray info;
    appendLittleEndian(info, 40, 4);
    appendLittleEndian(info, quint32(p.width), 4);
    appendLittleEndian(info, quint32(-p.height), 4);  // top row first
    appendLittleEndian(info, 1, 2);
    appendLittleEndian(info, quint32(bits), 2);
    for (int i = 0; i < 6; ++i)
        appendLittleEndian(info, 0, 4);
    if (bits == 1)
        info += QByteArray("\0\0\0\0\xff\xff\xff\0", 8);  // black and white
    QByteArray pixels;
    pixels.reserve(stride * p.height);
    for (int y = 0; y < p.height; ++y) {
        QByteArray row = p.data.mid(rowBytes * y, std::min(rowBytes, stride));
        row.resize(stride, '\0');
        pixels += row;
    }
    return bitmapFileHeader(14 + info.size() + pixels.size(), 14 + info.size()) + info + pixels;
}

// A number in roman numerals; numbers past 3999, which have none, and 0 stay in digits.
QString romanNumber(int n, bool upper)
{
    if (n < 1 || n > 3999)
        return QString::number(n);
    static constexpr std::pair<int, const char*> kNumerals[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
        {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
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
        "", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
        "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen",
        "nineteen"};
    static constexpr const char* kUnitsOrdinal[] = {
        "", "first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth",
        "tenth", "eleventh", "twelfth", "thirteenth", "fourteenth", "fifteenth", "sixteenth",
        "seventeenth", "eighteenth", "nineteenth"};
    static constexpr const char* kTens[] = {"", "", "twenty", "thirty", "forty", "fifty",
                                            "sixty", "seventy", "eighty", "ninety"};
    static constexpr const char* kTensOrdinal[] = {"", "", "twentieth", "thirtieth", "fortieth",
                                                   "fiftieth", "sixtieth", "seventieth",
                                                   "eightieth", "ninetieth"};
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

class RtfParser {
public:
    RtfParser(QByteArrayView input, const QFont& font, const QColor& color)
        : in(input), doc(std::make_unique<QTextDocument>()), formats(doc.get(), font, color),
          writer(doc.get(), formats)
    {
        doc->setUndoRedoEnabled(false);
        doc->setDefaultFont(font);
        setDefaultTab(720);
        flows.reserve(2);
        flows.emplace_back();
    }

    std::unique_ptr<QTextDocument> run()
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
            case '\\':
                readControl();
                break;
            case '\r':
            case '\n':
                break;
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

private:
    // A byte-order mark and white space before "{\rtf"; a file that begins with the mark was
    // saved as UTF-8, so its raw (unescaped) letters are read as UTF-8.
    void skipPreamble()
    {
        if (in.startsWith(QByteArrayView("\xEF\xBB\xBF"))) {
            pos = 3;
            rawUtf8 = true;
        }
        while (pos < in.size() && (in[pos] == ' ' || in[pos] == '\t' || in[pos] == '\r' ||
                                   in[pos] == '\n'))
            ++pos;
    }

    // Groups deeper than kMaxDepth are dropped whole: only their braces are counted, so the
    // reader's state never grows with the nesting.
    void skipDropped(uchar c)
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

    void openGroup()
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

    void closeGroup()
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
    bool takeSkipped()
    {
        if (pendingSkip <= 0)
            return false;
        --pendingSkip;
        return true;
    }

    void readControl()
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
        const auto& table = wordTable();
        const auto found = table.find(name);
        if (state.ignorable) {
            state.ignorable = false;
            if (found == table.end() || !readWhenStarred(found->second)) {
                state.destination = Destination::Skip;
                return;
            }
        }
        if (found != table.end())
            controlWord(found->second, hasParameter, parameter);
    }

    // Binary data: its bytes are no RTF at all, whatever they hold; a picture takes them.
    void binary(int length)
    {
        const qsizetype count = std::clamp<qsizetype>(length, 0, in.size() - pos);
        if (state.destination == Destination::Picture)
            picture.data.append(in.data() + pos, count);
        pos += count;
        takeSkipped();
    }

    void readSymbol(uchar c)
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
        case '}':
            textByte(c, false);
            break;
        case '~': put(0x00A0); break;
        case '-': put(0x00AD); break;
        case '_': put(0x2011); break;
        case '\r':
        case '\n': endParagraph(); break;
        case '\t': put('\t'); break;
        default: break;
        }
    }

    void controlWord(Word word, bool hasParameter, int parameter)
    {
        CharProps& chars = state.chars;
        ParaProps& para = state.para;
        const bool on = !hasParameter || parameter != 0;
        switch (word) {
        case Word::Ansicpg: if (parameter > 0) documentCodePage = parameter; break;
        case Word::Mac: documentCodePage = 10000; break;
        case Word::Pc: documentCodePage = 437; break;
        case Word::Pca: documentCodePage = 850; break;
        case Word::Deff: defaultFontNumber = parameter; break;
        case Word::Deftab: if (parameter > 0) setDefaultTab(parameter); break;
        case Word::Paperw: if (parameter > 0) formats.pageWidth = parameter; break;
        case Word::Margl: if (parameter >= 0) formats.marginLeft = parameter; break;
        case Word::Margr: if (parameter >= 0) formats.marginRight = parameter; break;
        case Word::Uc: state.unicodeSkip = std::max(0, parameter); break;
        case Word::U: unicode(parameter); break;

        case Word::Fonttbl: state.destination = Destination::FontTable; break;
        case Word::Colortbl:
            state.destination = Destination::ColorTable;
            colorHasValue = false;
            red = green = blue = 0;
            break;
        case Word::Stylesheet:
            state.destination = Destination::StyleSheet;
            styleSheetLevel = stack.size();
            break;
        case Word::F: fontWord(parameter); break;
        case Word::Fcharset:
            if (inFontTable() && currentFont)
                formats.fonts[*currentFont].codePage = charsetCodePage(parameter);
            break;
        case Word::Cpg:
            if (inFontTable() && currentFont && parameter > 0)
                formats.fonts[*currentFont].codePage = parameter;
            break;
        case Word::Fnil: fontHint(QFont::AnyStyle); break;
        case Word::Froman: fontHint(QFont::Serif); break;
        case Word::Fswiss: fontHint(QFont::SansSerif); break;
        case Word::Fmodern: fontHint(QFont::TypeWriter); break;
        case Word::Fscript: fontHint(QFont::Cursive); break;
        case Word::Fdecor: fontHint(QFont::Decorative); break;
        case Word::Ftech: fontHint(QFont::AnyStyle); break;
        case Word::Falt:
            if (inFontTable())
                state.destination = Destination::FontAlternative;
            else
                state.destination = Destination::Skip;
            break;
        case Word::Red: red = std::clamp(parameter, 0, 255); colorHasValue = true; break;
        case Word::Green: green = std::clamp(parameter, 0, 255); colorHasValue = true; break;
        case Word::Blue: blue = std::clamp(parameter, 0, 255); colorHasValue = true; break;
        case Word::S:
            if (state.destination == Destination::StyleSheet)
                styleNumber = parameter;
            else
                applyStyle(parameter, true);
            break;
        case Word::Cs:
            if (state.destination == Destination::StyleSheet)
                styleNumber = parameter;
            else
                applyStyle(parameter, false);
            break;
        case Word::Ds:
            if (state.destination == Destination::StyleSheet)
                styleNumber = -1;  // a section style: nothing here uses it
            break;
        case Word::Sbasedon: styleBase = parameter; break;

        case Word::Plain: chars = CharProps(); break;
        case Word::B: chars.bold = on; break;
        case Word::I: chars.italic = on; break;
        case Word::Ul: chars.underline = on; break;
        case Word::Ulnone: chars.underline = false; break;
        case Word::Strike: chars.strike = on; break;
        case Word::V: chars.hidden = on; break;
        case Word::Caps: chars.caps = on ? 1 : 0; break;
        case Word::Scaps: chars.caps = on ? 2 : 0; break;
        case Word::Fs: chars.halfPoints = hasParameter ? std::clamp(parameter, 0, 600) : 0; break;
        case Word::Cf: chars.color = parameter; break;
        case Word::Cb: chars.background = parameter; break;
        case Word::Super: chars.verticalAlign = 1; break;
        case Word::Sub: chars.verticalAlign = -1; break;
        case Word::Nosupersub: chars.verticalAlign = 0; break;

        case Word::Pard: para = ParaProps(); state.nextTab = TabKind::Left; break;
        case Word::Par: endParagraph(); break;
        case Word::Line: put(QChar::LineSeparator); break;
        case Word::Tab: put('\t'); break;
        case Word::Ql: para.align = Align::Left; break;
        case Word::Qr: para.align = Align::Right; break;
        case Word::Qc: para.align = Align::Center; break;
        case Word::Qj: para.align = Align::Justify; break;
        case Word::Li: para.left = parameter; break;
        case Word::Ri: para.right = parameter; break;
        case Word::Fi: para.first = parameter; break;
        case Word::Sb: para.before = parameter; break;
        case Word::Sa: para.after = parameter; break;
        case Word::Sl: para.lineSpacing = std::clamp(parameter, -30000, 30000); break;
        case Word::Slmult: para.lineMultiple = on; break;
        case Word::Tx:
            if (para.tabCount < kMaxTabStops)
                para.tabs[para.tabCount++] = TabStop{parameter, state.nextTab};
            state.nextTab = TabKind::Left;
            break;
        case Word::Tqr: state.nextTab = TabKind::Right; break;
        case Word::Tqc: state.nextTab = TabKind::Center; break;
        case Word::Tqdec: state.nextTab = TabKind::Decimal; break;
        case Word::Rtlpar: para.rightToLeft = true; break;
        case Word::Ltrpar: para.rightToLeft = false; break;
        case Word::Intbl: para.inTable = true; break;
        case Word::Itap: para.nesting = std::clamp(parameter, 0, 1000); break;
        case Word::Listtext:
            if (inText()) {
                state.listText = true;
                Flow& flow = currentFlow();
                listTextRuns = flow.paragraph.runs.size();
                listTextLength = listTextRuns > 0 ? flow.paragraph.runs.back().text.size() : 0;
            }
            break;

        case Word::Trowd:
            rowDef() = RowDef();
            border = nullptr;
            break;
        case Word::Cellx:
            if (rowDef().cells.size() < size_t(kMaxCells)) {
                rowDef().next.right = parameter;
                rowDef().cells.push_back(rowDef().next);
            }
            rowDef().next = CellDef();
            border = nullptr;
            break;
        case Word::Cell:
        case Word::Nestcell: endCell(); break;
        case Word::Row: endRow(1); break;
        case Word::Nestrow: endRow(std::max(2, tableLevel(para))); break;
        case Word::Nesttableprops: state.nestedRowProps = true; break;
        case Word::Trleft: rowDef().props.left = parameter; break;
        case Word::Trgaph: rowDef().props.gap = parameter; break;
        case Word::Trhdr: rowDef().props.header = true; break;
        case Word::Trql: rowDef().props.align = Align::Left; break;
        case Word::Trqr: rowDef().props.align = Align::Right; break;
        case Word::Trqc: rowDef().props.align = Align::Center; break;
        case Word::Trbrdrt: border = &rowDef().props.borders[Top]; break;
        case Word::Trbrdrl: border = &rowDef().props.borders[Left]; break;
        case Word::Trbrdrb: border = &rowDef().props.borders[Bottom]; break;
        case Word::Trbrdrr: border = &rowDef().props.borders[Right]; break;
        case Word::Trbrdrh: border = &rowDef().props.borders[InsideHorizontal]; break;
        case Word::Trbrdrv: border = &rowDef().props.borders[InsideVertical]; break;
        case Word::Trpaddl: rowDef().props.padding[Left] = parameter; break;
        case Word::Trpaddt: rowDef().props.padding[Top] = parameter; break;
        case Word::Trpaddr: rowDef().props.padding[Right] = parameter; break;
        case Word::Trpaddb: rowDef().props.padding[Bottom] = parameter; break;
        case Word::Trpaddfl: rowDef().props.paddingUnit[Left] = parameter; break;
        case Word::Trpaddft: rowDef().props.paddingUnit[Top] = parameter; break;
        case Word::Trpaddfr: rowDef().props.paddingUnit[Right] = parameter; break;
        case Word::Trpaddfb: rowDef().props.paddingUnit[Bottom] = parameter; break;
        case Word::Clbrdrt: border = &rowDef().next.borders[Top]; break;
        case Word::Clbrdrl: border = &rowDef().next.borders[Left]; break;
        case Word::Clbrdrb: border = &rowDef().next.borders[Bottom]; break;
        case Word::Clbrdrr: border = &rowDef().next.borders[Right]; break;
        case Word::Clpadl: rowDef().next.padding[Left] = parameter; break;
        case Word::Clpadt: rowDef().next.padding[Top] = parameter; break;
        case Word::Clpadr: rowDef().next.padding[Right] = parameter; break;
        case Word::Clpadb: rowDef().next.padding[Bottom] = parameter; break;
        case Word::Clpadfl: rowDef().next.paddingUnit[Left] = parameter; break;
        case Word::Clpadft: rowDef().next.paddingUnit[Top] = parameter; break;
        case Word::Clpadfr: rowDef().next.paddingUnit[Right] = parameter; break;
        case Word::Clpadfb: rowDef().next.paddingUnit[Bottom] = parameter; break;
        case Word::Clcbpat: rowDef().next.shading = parameter; break;
        case Word::Clvertalt: rowDef().next.verticalAlign = VerticalAlign::Top; break;
        case Word::Clvertalc: rowDef().next.verticalAlign = VerticalAlign::Middle; break;
        case Word::Clvertalb: rowDef().next.verticalAlign = VerticalAlign::Bottom; break;
        case Word::Clmgf: rowDef().next.mergeFirst = true; break;
        case Word::Clmrg: rowDef().next.merged = true; break;
        case Word::Clvmgf: rowDef().next.mergeDown = true; break;
        case Word::Clvmrg: rowDef().next.mergedDown = true; break;
        case Word::Brdrnone: borderStyle(BorderStyle::None); break;
        case Word::Brdrs: borderStyle(BorderStyle::Solid); break;
        case Word::Brdrdb: borderStyle(BorderStyle::Double); break;
        case Word::Brdrdot: borderStyle(BorderStyle::Dotted); break;
        case Word::Brdrdash: borderStyle(BorderStyle::Dashed); break;
        case Word::Brdrw:
            if (border)
                border->width = std::clamp(parameter, 0, 1500);
            break;
        case Word::Brdrcf:
            if (border)
                border->color = parameter;
            break;
        case Word::ParagraphBorder: border = &paragraphBorder; break;

        case Word::Pict: beginPicture(); break;
        case Word::Pngblip: pictureKind(PictureKind::Png); break;
        case Word::Jpegblip: pictureKind(PictureKind::Jpeg); break;
        case Word::Dibitmap: pictureKind(PictureKind::Dib); break;
        case Word::Wbitmap: pictureKind(PictureKind::Ddb); break;
        case Word::Metafile: pictureKind(PictureKind::Metafile); break;
        case Word::Picw: picture.width = parameter; break;
        case Word::Pich: picture.height = parameter; break;
        case Word::Picwgoal: picture.goalWidth = parameter; break;
        case Word::Pichgoal: picture.goalHeight = parameter; break;
        case Word::Picscalex: if (parameter > 0) picture.scaleX = parameter; break;
        case Word::Picscaley: if (parameter > 0) picture.scaleY = parameter; break;
        case Word::Wbmbitspixel: picture.bitsPerPixel = parameter; break;
        case Word::Wbmplanes: picture.planes = parameter; break;
        case Word::Wbmwidthbytes: picture.widthBytes = parameter; break;
        case Word::Shp:
            if (inText()) {
                state.destination = Destination::Shape;
                state.shape = true;
                shape = ShapeData();
            } else {
                state.destination = Destination::Skip;
            }
            break;
        case Word::Shpinst: break;
        case Word::Shprslt:
            // A shape's picture shown from its properties; the result is the same again, for
            // readers that cannot read them.
            state.destination =
                state.shape && !shape.pictureShown ? Destination::Text : Destination::Skip;
            break;
        case Word::Shpleft: shape.left = parameter; break;
        case Word::Shptop: shape.top = parameter; break;
        case Word::Shpright: shape.right = parameter; break;
        case Word::Shpbottom: shape.bottom = parameter; break;
        case Word::Sn:
            if (state.destination == Destination::Shape) {
                state.destination = Destination::ShapeName;
                shape.propertyName.clear();
            }
            break;
        case Word::Sv:
            // Of a shape's properties only its picture ("pib") is shown: a fill picture is not.
            if (state.destination == Destination::Shape &&
                shape.propertyName.trimmed() != u"pib"_s)
                state.destination = Destination::Skip;
            break;
        case Word::Shppict: break;

        case Word::Pn:
            if (inText()) {
                state.destination = Destination::Numbering;
                numbering = Numbering();
            } else {
                state.destination = Destination::Skip;
            }
            break;
        case Word::Pnseclvl:
            if (inText() && parameter >= 1 && parameter <= 9) {
                state.destination = Destination::NumberingLevel;
                numbering = Numbering();
                numbering.level = quint8(parameter);
            } else {
                state.destination = Destination::Skip;
            }
            break;
        case Word::Pnlvl:
            // An outline level takes the form the section gave it; what follows may change it.
            if (state.destination == Destination::Numbering && parameter >= 1 && parameter <= 9) {
                numbering = sectionLevels[size_t(parameter)];
                numbering.level = quint8(parameter);
            }
            break;
        case Word::Pnlvlbody: numberLevel(Numbering::kBody); break;
        case Word::Pnlvlblt: numberLevel(Numbering::kBullet); break;
        case Word::Pnlvlcont: numberLevel(Numbering::kContinue); break;
        case Word::Pndec: numberKind(NumberKind::Decimal); break;
        case Word::Pnucltr: numberKind(NumberKind::UpperLetter); break;
        case Word::Pnlcltr: numberKind(NumberKind::LowerLetter); break;
        case Word::Pnucrm: numberKind(NumberKind::UpperRoman); break;
        case Word::Pnlcrm: numberKind(NumberKind::LowerRoman); break;
        case Word::Pnord: numberKind(NumberKind::Ordinal); break;
        case Word::Pnordt: numberKind(NumberKind::OrdinalText); break;
        case Word::Pncard: numberKind(NumberKind::CardinalText); break;
        case Word::Pnstart: if (inNumbering()) numbering.start = std::max(0, parameter); break;
        case Word::Pnindent:
            if (inNumbering())
                numbering.indent = std::clamp(parameter, 0, 30000);
            break;
        case Word::Pnhang: if (inNumbering()) numbering.hang = on; break;
        case Word::Pnf:
            if (inNumbering()) {
                numbering.font = parameter;
                // The bullet's character is in this font's code page (the Symbol font's own).
                chars.font = parameter;
            }
            break;
        case Word::Pntxtb:
        case Word::Pntxta:
            if (inNumbering()) {
                const bool before = word == Word::Pntxtb;
                (before ? numbering.before : numbering.after).clear();
                state.destination = before ? Destination::NumberBefore : Destination::NumberAfter;
            }
            break;
        case Word::Ls: if (inNumbering()) numbering.list = parameter; break;

        case Word::Footnote: beginNote(); break;
        case Word::Chftn: noteNumber(); break;

        case Word::Emdash: put(0x2014); break;
        case Word::Endash: put(0x2013); break;
        case Word::Bullet: put(0x2022); break;
        case Word::Lquote: put(0x2018); break;
        case Word::Rquote: put(0x2019); break;
        case Word::Ldblquote: put(0x201C); break;
        case Word::Rdblquote: put(0x201D); break;
        case Word::Emspace: put(0x2003); break;
        case Word::Enspace: put(0x2002); break;
        case Word::Qmspace: put(0x2005); break;
        case Word::SkipDestination: state.destination = Destination::Skip; break;
        }
    }

    bool inText() const { return state.destination == Destination::Text; }
    bool inNumbering() const
    {
        return state.destination == Destination::Numbering ||
               state.destination == Destination::NumberingLevel;
    }
    void numberKind(NumberKind kind)
    {
        if (inNumbering())
            numbering.kind = kind;
    }
    // A section's outline level stays the level it describes.
    void numberLevel(quint8 level)
    {
        if (state.destination == Destination::Numbering)
            numbering.level = level;
    }
    bool inFontTable() const { return state.destination == Destination::FontTable; }
    Flow& currentFlow() { return flows[std::min<size_t>(state.flow, flows.size() - 1)]; }

    void setDefaultTab(int twips)
    {
        QTextOption option = doc->defaultTextOption();
        option.setTabStopDistance(std::clamp(twips, 15, 30000) / 15.0);
        doc->setDefaultTextOption(option);
    }

    // \uN: a signed 16-bit value, so characters above 32767 come negative.
    void unicode(int value)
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
    void textByte(uchar byte, bool escaped)
    {
        if (state.ignorable) {
            state.ignorable = false;
            state.destination = Destination::Skip;
        }
        switch (state.destination) {
        case Destination::Skip:
        case Destination::Shape:
        case Destination::Numbering:
        case Destination::NumberingLevel:
            return;
        case Destination::ColorTable:
            if (byte == ';' && !escaped)
                finishColor();
            return;
        case Destination::StyleSheet:
            if (byte == ';' && !escaped)
                finishStyle();
            return;
        case Destination::Picture:
            pictureByte(byte);
            return;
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
        case Destination::Text:
            break;
        }
        if (byte < 0x20 && byte != '\t' && !escaped)
            return;
        const int codePageNow = rawUtf8 && !escaped && byte >= 0x80 ? 65001 : codePage();
        if (!pendingBytes.isEmpty() && codePageNow != pendingCodePage)
            decodePending();
        pendingBytes += char(byte);
        pendingCodePage = codePageNow;
    }

    void decodePending()
    {
        if (pendingBytes.isEmpty())
            return;
        const QString text = decodeCodePage(pendingBytes, pendingCodePage);
        pendingBytes.clear();
        putText(text);
    }

    // The code page of the font in use: in the font table the font being described, in the text
    // the chosen font or else the default one.
    int codePage() const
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

    void put(char32_t ch)
    {
        decodePending();
        putText(QString::fromUcs4(&ch, 1));
    }

    void putText(const QString& text)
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
            QString& to = state.destination == Destination::NumberBefore ? numbering.before
                                                                         : numbering.after;
            for (const QChar ch : text) {
                if (ch.unicode() >= 0x20 && to.size() < kMaxNumberText)
                    to += ch;
            }
            return;
        }
        case Destination::Text:
            break;
        default:
            return;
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

    // A list item's number as the file wrote it for readers that do not number lists; a number
    // that is only white space (a heading's outline level without a number, AbiWord's
    // "{\listtext\tab}") is dropped. True when it was.
    bool dropBlankListText(Flow& flow)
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

    // ---- fonts, colours, styles

    void fontWord(int number)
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

    void fontHint(QFont::StyleHint hint)
    {
        if (inFontTable() && currentFont)
            formats.fonts[*currentFont].hint = hint;
    }

    void finishFontName()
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

    void finishColor()
    {
        if (formats.colors.size() < kMaxTableEntries)
            formats.colors.push_back(colorHasValue ? std::optional<QColor>(QColor(red, green, blue))
                                                   : std::nullopt);
        colorHasValue = false;
        red = green = blue = 0;
    }

    void beginStyle()
    {
        state.chars = CharProps();
        state.para = ParaProps();
        styleNumber = 0;
        styleBase = -1;
        styleOpen = true;
    }

    void finishStyle()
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
    void applyStyle(int number, bool paragraph)
    {
        const auto found = resolvedStyles.find(number);
        const Style* style = found != resolvedStyles.end() ? &found->second : resolveStyle(number);
        if (!style)
            return;
        if (paragraph)
            overlay(state.para, style->para);
        overlay(state.chars, style->chars);
    }

    const Style* resolveStyle(int number)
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

    // ---- paragraphs and tables

    RowDef& rowDef() { return state.nestedRowProps ? nestedRowDef : topRowDef; }

    void borderStyle(BorderStyle style)
    {
        if (!border)
            return;
        border->set = true;
        border->style = style;
        if (style != BorderStyle::None && border->width == 0)
            border->width = 15;
    }

    Paragraph takeParagraph(Flow& flow, const ParaProps& props, const CharProps& mark)
    {
        Paragraph paragraph = std::move(flow.paragraph);
        flow.paragraph = Paragraph();
        paragraph.props = props;
        paragraph.mark = mark;
        number(flow, paragraph);
        flow.marker = false;
        return paragraph;
    }

    // ---- old-style paragraph numbering

    // The number of a paragraph the file numbers with {\*\pn}, counted in its flow, and written
    // in front of its text with a tab, as a \listtext gives it, unless the file wrote the
    // paragraph a marker of its own. A list counts on across paragraphs of other text, as in
    // LibreOffice; a paragraph numbered otherwise (another kind, start or list) counts in a list
    // of its own, and a list taken up again goes on where it stopped. Outline levels count through
    // the document, each level starting again under a new paragraph of a higher level.
    void number(Flow& flow, Paragraph& paragraph)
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
        CharProps look = !runs.empty() && runs.front().picture < 0 ? runs.front().props
                                                                    : paragraph.mark;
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

    int listNumber(Flow& flow, const Numbering& n)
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

    int outlineNumber(Flow& flow, const Numbering& n)
    {
        std::optional<int>& at = flow.outline[n.level];
        at = at ? *at + 1 : n.start;
        for (size_t deeper = size_t(n.level) + 1; deeper < flow.outline.size(); ++deeper)
            flow.outline[deeper].reset();
        return *at;
    }

    // A paragraph goes to the table cell its nesting says, opening and closing tables on the way.
    void place(Flow& flow, Item&& item, int level)
    {
        openTables(flow, level);
        if (level == 0)
            output(flow, std::move(item));
        else
            flow.tables[size_t(level) - 1].items.push_back(std::move(item));
    }

    void openTables(Flow& flow, int level)
    {
        while (int(flow.tables.size()) > level)
            closeTable(flow);
        while (int(flow.tables.size()) < level)
            flow.tables.emplace_back();
    }

    void output(Flow& flow, Item&& item)
    {
        if (flow.note < 0)
            writer.write(item);
        else
            notes[size_t(flow.note)].push_back(std::move(item));
    }

    void endParagraph()
    {
        if (!inText() || state.chars.hidden)
            return;
        decodePending();
        Flow& flow = currentFlow();
        place(flow, Item{takeParagraph(flow, state.para, state.chars), nullptr},
              tableLevel(state.para));
    }

    void endCell()
    {
        if (!inText())
            return;
        decodePending();
        Flow& flow = currentFlow();
        const int level = std::max(1, tableLevel(state.para));
        place(flow, Item{takeParagraph(flow, state.para, state.chars), nullptr}, level);
        closeCell(flow.tables[size_t(level) - 1]);
    }

    static void closeCell(OpenTable& table)
    {
        if (table.cells.size() < size_t(kMaxCells)) {
            table.cells.push_back(Cell{std::move(table.items), {}});
        } else {
            // Past the limit the text joins the row's last cell.
            std::vector<Item>& last = table.cells.back().items;
            std::move(table.items.begin(), table.items.end(), std::back_inserter(last));
        }
        table.items.clear();
    }

    void endRow(int level)
    {
        if (!inText())
            return;
        decodePending();
        Flow& flow = currentFlow();
        level = std::clamp(level, 1, kMaxTableNesting);
        // Text after a row's last \cell is a cell of its own.
        if (!flow.paragraph.empty())
            place(flow, Item{takeParagraph(flow, state.para, state.chars), nullptr}, level);
        openTables(flow, level);
        finishRow(flow.tables[size_t(level) - 1], level == 1 ? topRowDef : nestedRowDef);
    }

    // The row takes the definition in effect at its end: Word writes it again before \row, and
    // a nested row's comes only then, in \nesttableprops.
    static void finishRow(OpenTable& open, const RowDef& def)
    {
        if (!open.items.empty())
            closeCell(open);
        // Empty cells past the ones the row defines (LibreOffice writes some after a nested
        // table) are no cells.
        while (open.cells.size() > std::max<size_t>(def.cells.size(), 1) &&
               blank(open.cells.back()))
            open.cells.pop_back();
        if (open.cells.empty())
            return;
        Row row{def.props, std::move(open.cells)};
        for (size_t i = 0; i < row.cells.size() && i < def.cells.size(); ++i)
            row.cells[i].def = def.cells[i];
        open.table.rows.push_back(std::move(row));
        open.cells.clear();
    }

    static bool blank(const Cell& cell)
    {
        return std::all_of(cell.items.begin(), cell.items.end(), [](const Item& item) {
            return !item.table && item.paragraph.empty();
        });
    }

    void closeTable(Flow& flow)
    {
        OpenTable open = std::move(flow.tables.back());
        flow.tables.pop_back();
        const int level = int(flow.tables.size()) + 1;
        // A row the file did not end still belongs to the table.
        finishRow(open, level == 1 ? topRowDef : nestedRowDef);
        if (open.table.rows.empty())
            return;
        Item item{Paragraph(), std::make_unique<Table>(std::move(open.table))};
        if (flow.tables.empty())
            output(flow, std::move(item));
        else
            flow.tables.back().items.push_back(std::move(item));
    }

    // The end of the document or of a note: a last paragraph without its mark takes the
    // properties its text was written with.
    void finishFlow(Flow& flow)
    {
        if (!flow.paragraph.empty()) {
            const CharProps mark = flow.paragraph.runs.back().props;
            place(flow, Item{takeParagraph(flow, flow.textProps, mark), nullptr},
                  tableLevel(flow.textProps));
        }
        openTables(flow, 0);
    }

    // ---- footnotes

    void beginNote()
    {
        // A note inside a note is not one.
        if (!inText() || flows.size() > 1) {
            state.destination = Destination::Skip;
            return;
        }
        notes.emplace_back();
        Flow note;
        note.note = int(notes.size()) - 1;
        flows.push_back(std::move(note));
        state.flow = 1;
    }

    void finishNote()
    {
        Flow& flow = flows.back();
        finishFlow(flow);
        std::vector<Item>& items = notes[size_t(flow.note)];
        if (!flow.numbered && !items.empty()) {
            // A note that does not write its number gets it in front.
            if (!items.front().table) {
                Paragraph* first = &items.front().paragraph;
                const QString number = QString::number(flow.note + 1) + u' ';
                if (!first->runs.empty() && first->runs.front().picture < 0)
                    first->runs.front().text.prepend(number);
                else
                    first->runs.insert(first->runs.begin(), Run{number, first->mark, -1});
            }
        }
        flows.pop_back();
    }

    // \chftn: in the text the number of the note that follows, in the note its own.
    void noteNumber()
    {
        if (!inText())
            return;
        Flow& flow = currentFlow();
        const int number = flow.note >= 0 ? flow.note + 1 : int(notes.size()) + 1;
        putText(QString::number(number));
        if (flow.note >= 0) {
            flow.numbered = true;
            flow.spaceAfterNumber = true;
        }
    }

    // ---- pictures

    void beginPicture()
    {
        if (state.destination != Destination::Text && state.destination != Destination::Shape) {
            state.destination = Destination::Skip;
            return;
        }
        state.destination = Destination::Picture;
        picture = PictureData();
    }

    void pictureKind(PictureKind kind)
    {
        if (state.destination == Destination::Picture)
            picture.kind = kind;
    }

    void pictureByte(uchar byte)
    {
        const int digit = hexValue(byte);
        if (digit < 0)
            return;
        if (picture.nibble < 0) {
            picture.nibble = digit;
        } else {
            picture.data += char(picture.nibble * 16 + digit);
            picture.nibble = -1;
        }
    }

    // The picture's size on the page: the shape's box, or the goal size the file asks for, or
    // its own size; in pixels at 96 dpi.
    QSize pictureSize(const QImage& image, bool inShape) const
    {
        const PictureData& p = picture;
        double width = 0, height = 0;
        if (inShape && shape.right > shape.left && shape.bottom > shape.top) {
            width = (shape.right - shape.left) / 15.0;
            height = (shape.bottom - shape.top) / 15.0;
        } else {
            if (p.goalWidth > 0 && p.goalHeight > 0) {
                width = p.goalWidth / 15.0;
                height = p.goalHeight / 15.0;
            } else if (!image.isNull() && p.kind != PictureKind::Metafile) {
                width = image.width();
                height = image.height();
            } else if (p.width > 0 && p.height > 0) {
                // Metafiles measure themselves in hundredths of a millimetre.
                const double unit = p.kind == PictureKind::Metafile ? 96.0 / 2540 : 1.0;
                width = p.width * unit;
                height = p.height * unit;
            }
            width *= p.scaleX / 100.0;
            height *= p.scaleY / 100.0;
        }
        return QSize(int(std::clamp(width + 0.5, 0.0, double(kMaxPictureSide))),
                     int(std::clamp(height + 0.5, 0.0, double(kMaxPictureSide))));
    }

    QImage decodePicture()
    {
        QByteArray bytes;
        const char* format = nullptr;
        switch (picture.kind) {
        case PictureKind::Png: bytes = picture.data; format = "png"; break;
        case PictureKind::Jpeg: bytes = picture.data; format = "jpeg"; break;
        case PictureKind::Dib: bytes = bmpFromDib(picture.data); format = "bmp"; break;
        case PictureKind::Ddb: bytes = bmpFromDdb(picture); format = "bmp"; break;
        case PictureKind::Metafile:
        case PictureKind::None: return {};
        }
        if (bytes.isEmpty())
            return {};
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        // Qt's BMP reader gives a bitmap stored top row first a negative height.
        const QSize size(reader.size().width(), std::abs(reader.size().height()));
        const qint64 pixels = qint64(size.width()) * size.height();
        if (size.isEmpty() || pixels > kMaxPicturePixels || pixels > pixelBudget)
            return {};
        QImage image;
        if (!reader.read(&image))
            return {};
        pixelBudget -= pixels;
        return image;
    }

    void finishPicture(bool inShape)
    {
        if (state.destination != Destination::Text && state.destination != Destination::Shape)
            return;
        QImage image = decodePicture();
        const QSize size = pictureSize(image, inShape);
        picture = PictureData();
        if (size.isEmpty())
            return;
        if (!image.isNull() && (image.width() > size.width() || image.height() > size.height()))
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int index = formats.addPicture(image, size, pixelBudget);
        if (inShape)
            shape.pictureShown = true;
        Flow& flow = currentFlow();
        flow.paragraph.runs.push_back(Run{QString(), state.chars, index});
        flow.textProps = state.para;
    }

    static bool isLetter(uchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(uchar c) { return c >= '0' && c <= '9'; }
    static int hexValue(uchar c)
    {
        if (isDigit(c))
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    QByteArrayView in;
    qsizetype pos = 0;
    std::unique_ptr<QTextDocument> doc;
    RtfFormats formats;
    RtfDocumentWriter writer;

    GroupState state;
    std::vector<GroupState> stack;
    int dropped = 0;
    int pendingSkip = 0;
    char16_t highSurrogate = 0;
    QByteArray pendingBytes;  // text bytes not yet decoded, and their code page
    int pendingCodePage = 0;
    bool rawUtf8 = false;

    int documentCodePage = 1250;
    int defaultFontNumber = -1;
    std::optional<int> currentFont;
    QString fontName;
    QString fontAlternative;
    int red = 0, green = 0, blue = 0;
    bool colorHasValue = false;

    size_t styleSheetLevel = 0;
    int styleNumber = 0;
    int styleBase = -1;
    bool styleOpen = false;
    std::map<int, Style> styles;
    std::map<int, Style> resolvedStyles;

    std::vector<Flow> flows;
    std::vector<std::vector<Item>> notes;
    Numbering numbering;  // the {\*\pn} or {\*\pnseclvlN} being read
    std::array<Numbering, 10> sectionLevels{};  // the outline levels' forms, by level
    size_t listTextRuns = 0;
    qsizetype listTextLength = 0;

    RowDef topRowDef;
    RowDef nestedRowDef;
    Border* border = nullptr;  // the border \brdr... words describe
    Border paragraphBorder;    // paragraph borders are read and not drawn

    PictureData picture;
    ShapeData shape;
    qint64 pixelBudget = kMaxDocumentPixels;
};

qsizetype rtfStart(QByteArrayView bytes)
{
    qsizetype pos = bytes.startsWith(QByteArrayView("\xEF\xBB\xBF")) ? 3 : 0;
    while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t' ||
                                  bytes[pos] == '\r' || bytes[pos] == '\n'))
        ++pos;
    return pos;
}

}  // namespace

bool isRtf(QByteArrayView bytes)
{
    return bytes.sliced(rtfStart(bytes)).startsWith(QByteArrayView("{\\rtf"));
}

std::unique_ptr<QTextDocument> readRtf(QByteArrayView bytes, const QFont& defaultFont,
                                       const QColor& defaultColor)
{
    return RtfParser(bytes, defaultFont, defaultColor).run();
}
