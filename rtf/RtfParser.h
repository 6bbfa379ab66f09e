// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The reader's state while it reads one file, and the work it does, a file for each part:
//   RtfLexer.cpp         bytes to groups, control words, symbols and text; \'hh, \uN, \bin
//   RtfControlWords.cpp  the table of the control words the reader knows and what each does
//   RtfDestinations.cpp  the font, colour and style tables, and the document's settings
//   RtfTables.cpp        paragraphs into table cells, rows and tables
//   RtfNumbering.cpp     old-style paragraph numbering and the numbers the file wrote itself
//   RtfNotes.cpp         footnotes
//   RtfPictures.cpp      pictures and the shapes around them
// What it reads becomes paragraphs and tables (RtfDocument.h), written into the document as the
// file goes. Internal to the reader; nothing outside rtf/ includes this.

#include "rtf/RtfDocument.h"
#include "rtf/RtfEncoding.h"
#include "rtf/RtfReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QFont>
#include <QString>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

class QImage;

namespace rtf {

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
constexpr int kMaxPictureSide = 4096;                    // pixels on the page
constexpr int kMaxNumberText = 32;     // the text before and after an old-style number
constexpr size_t kMaxNumberings = 64;  // lists an old-style numbering counts at once

enum class Destination : quint8 {
    Text,
    FontTable,
    FontAlternative,
    ColourTable,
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
    int unicodeSkip = 1;              // \ucN: fallback characters that follow each \uN
    bool ignorable = false;           // after \*: the next word must be one the reader knows
    bool nestedRowProps = false;      // in {\*\nesttableprops}: the row words describe nested rows
    bool listText = false;            // in {\listtext} or {\pntext}
    bool shape = false;               // in {\shp}
    TabKind nextTab = TabKind::Left;  // \tqr, \tqc, \tqdec before the next \tx
    quint8 flow = 0;                  // 0: the document's text; 1: the footnote being read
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
    int note = -1;          // the note it fills; -1 for the document
    bool numbered = false;  // the note wrote its own number (\chftn)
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

class RtfParser {
public:
    RtfParser(QByteArrayView input, const QFont& font, const QColor& colour);

    std::unique_ptr<QTextDocument> run();

private:
    // What a control word does, given its parameter (0 when it has none) and whether it turns
    // a property on (no parameter, or one other than 0).
    using Handler = void (*)(RtfParser& parser, int parameter, bool on);
    struct ControlWord {
        Handler handler = nullptr;
        bool readWhenStarred = false;  // a {\* ...} destination the reader reads
    };
    // RtfControlWords.cpp
    static const std::unordered_map<std::string_view, ControlWord>& controlWords();

    // RtfLexer.cpp
    void skipPreamble();
    void skipDropped(uchar c);
    void openGroup();
    void closeGroup();
    bool takeSkipped();
    void readControl();
    void binary(int length);
    void readSymbol(uchar c);
    void unicode(int value);
    void textByte(uchar byte, bool escaped);
    void decodePending();
    int codePage() const;
    void put(char32_t ch);
    void putText(const QString& text);

    bool inText() const { return state.destination == Destination::Text; }
    bool inFontTable() const { return state.destination == Destination::FontTable; }
    bool inNumbering() const
    {
        return state.destination == Destination::Numbering ||
               state.destination == Destination::NumberingLevel;
    }
    Flow& currentFlow() { return flows[std::min<size_t>(state.flow, flows.size() - 1)]; }

    // RtfDestinations.cpp: the document, fonts, colours, styles
    void setDefaultTab(int twips);
    void fontWord(int number);
    void fontHint(QFont::StyleHint hint);
    void fontCodePage(int codePage);
    void beginFontAlternative();
    void finishFontName();
    void beginColourTable();
    void finishColour();
    void beginStyleSheet();
    void styleWord(int number, bool paragraph);
    void beginStyle();
    void finishStyle();
    void applyStyle(int number, bool paragraph);
    const Style* resolveStyle(int number);

    // RtfTables.cpp: paragraphs and tables
    RowDef& rowDef() { return state.nestedRowProps ? nestedRowDef : topRowDef; }
    void cellEdge(int right);
    void borderStyle(BorderStyle style);
    Paragraph takeParagraph(Flow& flow, const ParaProps& props, const CharProps& mark);
    void place(Flow& flow, Item&& item, int level);
    void openTables(Flow& flow, int level);
    void output(Flow& flow, Item&& item);
    void endParagraph();
    void endCell();
    static void closeCell(OpenTable& table);
    void endRow(int level);
    static void finishRow(OpenTable& open, const RowDef& def);
    static bool blank(const Cell& cell);
    void closeTable(Flow& flow);
    void finishFlow(Flow& flow);

    // RtfNumbering.cpp: old-style paragraph numbering, and the numbers the file wrote
    void beginNumbering();
    void beginSectionLevel(int level);
    void outlineLevel(int level);
    void numberKind(NumberKind kind);
    void numberLevel(quint8 level);
    void beginNumberText(bool before);
    void beginListText();
    bool dropBlankListText(Flow& flow);
    void number(Flow& flow, Paragraph& paragraph);
    int listNumber(Flow& flow, const Numbering& n);
    int outlineNumber(Flow& flow, const Numbering& n);

    // RtfNotes.cpp: footnotes
    void beginNote();
    void finishNote();
    void noteNumber();

    // RtfPictures.cpp: pictures and shapes
    void beginPicture();
    void pictureKind(PictureKind kind);
    void pictureByte(uchar byte);
    QSize pictureSize(const QImage& image, bool inShape) const;
    QImage decodePicture();
    void finishPicture(bool inShape);
    void beginShape();
    void shapeResult();
    void shapePropertyName();
    void shapePropertyValue();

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
    bool colourHasValue = false;

    size_t styleSheetLevel = 0;
    int styleNumber = 0;
    int styleBase = -1;
    bool styleOpen = false;
    std::map<int, Style> styles;
    std::map<int, Style> resolvedStyles;

    std::vector<Flow> flows;
    std::vector<std::vector<Item>> notes;
    Numbering numbering;                        // the {\*\pn} or {\*\pnseclvlN} being read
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

// The nesting of tables a paragraph belongs to: 0 outside tables.
int tableLevel(const ParaProps& para);

}  // namespace rtf
