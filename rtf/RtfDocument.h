// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// What the RTF reader makes of a file before it becomes a QTextDocument: paragraphs as runs of
// formatted text and pictures, tables as rows of cells that hold paragraphs and tables in turn,
// and the tables of fonts, colours and pictures the formatting refers to. The reader
// (RtfReader.cpp) builds them; RtfDocumentWriter writes them into the document. Internal to the
// reader; nothing outside rtf/ includes this.

#include <QColor>
#include <QFont>
#include <QList>
#include <QSize>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextImageFormat>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

namespace rtf {

constexpr int kMaxTabStops = 32;  // per paragraph; word processors allow about as many

enum class Align : quint8 { Left, Right, Center, Justify };
enum class TabKind : quint8 { Left, Center, Right, Decimal };
enum class BorderStyle : quint8 { None, Solid, Double, Dotted, Dashed };
enum class VerticalAlign : quint8 { Top, Middle, Bottom };

// Sides of a cell, and of a row with its inside lines.
enum Side : quint8 { Left, Top, Right, Bottom, InsideHorizontal, InsideVertical };

struct CharProps {
    qint8 bold = -1;  // -1: the caller's default
    qint8 italic = -1;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    qint8 caps = 0;           // 1 all capitals, 2 small capitals
    qint8 verticalAlign = 0;  // 1 superscript, -1 subscript
    int halfPoints = 0;       // 0: the caller's size
    int colour = 0;           // colour table index; 0 is "auto", the caller's colour
    int background = 0;
    int font = -1;  // font table number; -1: the caller's font
    bool operator==(const CharProps&) const = default;
};

struct TabStop {
    int position = 0;  // twips from the left margin
    TabKind kind = TabKind::Left;
    bool operator==(const TabStop&) const = default;
};

// How old-style paragraph numbering ({\*\pn ...}) counts: in numbers, letters, roman numerals
// or English words.
enum class NumberKind : quint8 {
    Decimal,
    UpperLetter,
    LowerLetter,
    UpperRoman,
    LowerRoman,
    Ordinal,
    OrdinalText,
    CardinalText
};

// A paragraph's old-style numbering, as Word 95 and AbiWord describe it. The reader counts the
// paragraphs and writes the number in front of the text when the file wrote no marker of its own.
struct Numbering {
    static constexpr quint8 kBody = 10;      // \pnlvlbody: a numbered paragraph
    static constexpr quint8 kBullet = 11;    // \pnlvlblt
    static constexpr quint8 kContinue = 12;  // \pnlvlcont: part of the item before, no number
    quint8 level = 0;  // 0: not numbered; 1-9: an outline level (\pnlvlN); or one of the above
    NumberKind kind = NumberKind::Decimal;
    int start = 1;      // \pnstart
    int indent = 0;     // \pnindent: twips from the margin to the text
    bool hang = false;  // \pnhang: the number hangs in the indent
    int font = -1;      // \pnf: the font of the number or bullet
    int list = -1;      // \ls in the group: the list AbiWord counts the paragraph in
    QString before;     // \pntxtb: the text before the number; a bullet's character
    QString after;      // \pntxta
    bool operator==(const Numbering&) const = default;
};

struct ParaProps {
    Align align = Align::Left;
    int left = 0;  // twips
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    int lineSpacing = 0;        // \sl: 0 single, > 0 at least, < 0 exactly, in twips
    bool lineMultiple = false;  // \slmult1: a positive \sl counts 240ths of a single line
    quint8 tabCount = 0;
    std::array<TabStop, kMaxTabStops> tabs{};
    bool rightToLeft = false;  // \rtlpar
    bool inTable = false;      // \intbl
    int nesting = 0;           // \itap: 1 for a table, 2 for a table in its cells, ...
    Numbering numbering;       // {\*\pn ...}
    bool operator==(const ParaProps&) const = default;
};

struct Border {
    bool set = false;  // the file described this side
    BorderStyle style = BorderStyle::None;
    int width = 0;   // twips
    int colour = 0;  // colour table index; 0 is black
};

// A cell's look, from the row definition: its right edge and what is drawn around it.
struct CellDef {
    int right = 0;  // \cellx: twips from the left margin; 0 when the row never said
    std::array<Border, 4> borders{};
    std::array<int, 4> padding{-1, -1, -1, -1};  // twips where the unit is twips, by Side
    std::array<int, 4> paddingUnit{};            // \clpadf?N: 3 is twips, anything else unset
    int shading = 0;                             // \clcbpat colour index
    VerticalAlign verticalAlign = VerticalAlign::Top;
    bool mergeFirst = false;  // \clmgf, \clmrg: old-style cells merged across
    bool merged = false;
    bool mergeDown = false;  // \clvmgf, \clvmrg: cells merged down
    bool mergedDown = false;
};

// The row's own properties, apart from its cells.
struct RowProps {
    int left = 0;  // \trleft: where the first cell begins
    int gap = 0;   // \trgaph: the space each side of a cell's text when the file sets no padding
    bool header = false;
    Align align = Align::Left;
    std::array<Border, 6> borders{};  // by Side, with the inside lines
    std::array<int, 4> padding{-1, -1, -1, -1};
    std::array<int, 4> paddingUnit{};
};

struct Run {
    QString text;
    CharProps props;
    int picture = -1;  // a picture instead of text: its index in RtfFormats
};

struct Paragraph {
    std::vector<Run> runs;
    ParaProps props;
    CharProps mark;  // the formatting of the paragraph mark, which sets an empty line's height
    bool empty() const { return runs.empty(); }
};

struct Table;

// A paragraph, or a table when it has one.
struct Item {
    Paragraph paragraph;
    std::unique_ptr<Table> table;
};

struct Cell {
    std::vector<Item> items;
    CellDef def;
};

struct Row {
    RowProps props;
    std::vector<Cell> cells;
};

struct Table {
    std::vector<Row> rows;
};

struct FontEntry {
    QString name;
    QString alternative;  // \falt: the name to try when the first is not installed
    int codePage = 0;     // 0: the document's
    QFont::StyleHint hint = QFont::AnyStyle;
    bool symbol = false;  // the Symbol font: its text is read as Unicode, in the text's font
    std::optional<QString> family;  // the installed family it is drawn in, once looked up
};

// The tables the formatting refers to (fonts, colours, pictures) and the page the file was laid
// out on, and how they turn into Qt's formats.
class RtfFormats {
public:
    RtfFormats(QTextDocument* doc, const QFont& defaultFont, const QColor& defaultColour);

    std::map<int, FontEntry> fonts;
    std::vector<std::optional<QColor>> colours;
    int pageWidth = 12240;  // twips: \paperw, \margl and \margr with RTF's defaults
    int marginLeft = 1800;
    int marginRight = 1800;

    int textWidth() const;  // the page between its margins, in twips

    QTextCharFormat charFormat(const CharProps& props);
    QTextBlockFormat blockFormat(const ParaProps& props) const;
    std::optional<QColor> tableColour(int index) const;

    // Adds a picture to the document at a size in pixels; a null image leaves an empty box of
    // the size, framed where the document's budget of pixels allows.
    int addPicture(const QImage& image, QSize size, qint64& pixelBudget);
    QTextImageFormat pictureFormat(int picture) const;

private:
    QString familyOf(FontEntry& font);
    QString addImage(const QImage& image);

    QTextDocument* doc;
    QFont defaultFont;
    QColor defaultColour;
    int resolvedFonts = 0;
    std::vector<QTextImageFormat> pictures;
    QString transparent;  // the one-pixel image of boxes too large to frame
};

// Writes paragraphs, tables and notes at the end of a QTextDocument, in the order they are given.
class RtfDocumentWriter {
public:
    RtfDocumentWriter(QTextDocument* doc, RtfFormats& formats);

    void write(const Item& item);
    // Footnotes, after a short rule, each as the file wrote it (with its number).
    void writeNotes(const std::vector<std::vector<Item>>& notes);
    void finish();

private:
    // Where the next item goes, and whether its block is the untouched empty one Qt opened
    // (at the start of the document or of a cell, or after a table).
    struct Place {
        QTextCursor cursor;
        bool fresh = true;
        bool afterTable = false;
        // The first block of a cell carries the cell's own format (spans, borders) as its
        // character format: it is merged into, never replaced.
        bool cellStart = false;
    };

    void writeItem(Place& at, const Item& item, int width);
    void writeItems(Place& at, const std::vector<Item>& items, int width);
    void writeParagraph(Place& at, const Paragraph& paragraph);
    void writeTable(Place& at, const Table& table, int width);
    void writeFlat(Place& at, const Table& table, int width);
    static void collapse(Place& at);

    RtfFormats& formats;
    Place place;
    int gridCells = 0;
    int tables = 0;
};

}  // namespace rtf
