// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "rtf/RtfDocument.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLength>
#include <QTextOption>
#include <QTextTable>
#include <QUrl>

#include <algorithm>

namespace rtf {

namespace {

// Limits that keep hostile files cheap; real documents stay far below them.
constexpr int kMaxResolvedFonts = 64;  // fonts looked up in the font database, per document
constexpr int kMaxColumns = 128;       // distinct cell edges in one table
constexpr int kMaxGridCells = 50'000;  // table cells in one document; then tables go flat
// Tables in one document, nested ones included; then tables go flat. Qt's document walks its
// list of frames for each one it inserts and removes, so a document of many tables would take
// time by the square of their number.
constexpr int kMaxTables = 256;
constexpr int kMaxEdge = 100'000;        // twips, about 70 inches
constexpr int kSnap = 15;                // cell edges closer than a pixel are one edge
constexpr int kDefaultCellWidth = 1440;  // an inch, for cells the row gives no edge

int twipsToPixels(int twips)
{
    // 1440 twips are an inch, 96 pixels at 96 dpi; a page is never wider than a few thousand.
    return std::clamp(twips, -30000, 30000) / 15;
}

// The family the system draws a font in. A file names the fonts of the machine it was written
// on; one not installed here is drawn in the family fontconfig puts in its place, its metric twin
// where there is one (Liberation Sans for Arial, Liberation Mono for Courier New), which Qt only
// looks up when the font is the first and only family asked for. Looked up once per name.
QString installedFamily(const QString& name, const QString& alternative, QFont::StyleHint hint)
{
    static QHash<QString, QString> known;
    const QString key = name + u'\n' + alternative + u'\n' + QString::number(int(hint));
    const auto found = known.constFind(key);
    if (found != known.cend())
        return *found;
    QString family;
    if (QFontDatabase::hasFamily(name)) {
        family = name;
    } else if (!alternative.isEmpty() && QFontDatabase::hasFamily(alternative)) {
        family = alternative;
    } else {
        QFont probe(name);
        probe.setStyleHint(hint);
        family = QFontInfo(probe).family();
    }
    if (known.size() > 1024)
        known.clear();
    known.insert(key, family);
    return family;
}

QTextFrameFormat::BorderStyle qtBorderStyle(BorderStyle style)
{
    switch (style) {
    case BorderStyle::None: return QTextFrameFormat::BorderStyle_None;
    case BorderStyle::Solid: return QTextFrameFormat::BorderStyle_Solid;
    case BorderStyle::Double: return QTextFrameFormat::BorderStyle_Double;
    case BorderStyle::Dotted: return QTextFrameFormat::BorderStyle_Dotted;
    case BorderStyle::Dashed: return QTextFrameFormat::BorderStyle_Dashed;
    }
    return QTextFrameFormat::BorderStyle_None;
}

Qt::Alignment qtAlignment(Align align)
{
    switch (align) {
    case Align::Left: return Qt::AlignLeft;
    case Align::Right: return Qt::AlignRight;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Justify: return Qt::AlignJustify;
    }
    return Qt::AlignLeft;
}

// The padding of one side of a cell: the cell's own, the row's, or else the half gap each side of
// the text (left and right only), as older writers give it.
int cellPadding(const CellDef& cell, const RowProps& row, Side side)
{
    if (cell.paddingUnit[side] == 3 && cell.padding[side] >= 0)
        return cell.padding[side];
    if (row.paddingUnit[side] == 3 && row.padding[side] >= 0)
        return row.padding[side];
    return (side == Left || side == Right) ? std::max(0, row.gap) : 0;
}

// A side of a cell: its own border, or else the row's border for that side.
Border cellBorder(const CellDef& cell, const RowProps& row, Side side, bool firstColumn,
                  bool lastColumn)
{
    if (cell.borders[side].set)
        return cell.borders[side];
    switch (side) {
    case Left: return firstColumn ? row.borders[Left] : row.borders[InsideVertical];
    case Right: return lastColumn ? row.borders[Right] : row.borders[InsideVertical];
    default: return row.borders[side];
    }
}

}  // namespace

RtfFormats::RtfFormats(QTextDocument* document, const QFont& font, const QColor& colour)
    : doc(document),
      defaultFont(font),
      defaultColour(colour)
{
}

int RtfFormats::textWidth() const
{
    // A page too narrow for its margins, as a damaged file may give, is read as the default page.
    const int width = pageWidth - marginLeft - marginRight;
    return width >= 720 ? width : 8640;
}

std::optional<QColor> RtfFormats::tableColour(int index) const
{
    if (index <= 0 || index >= int(colours.size()))
        return std::nullopt;
    return colours[size_t(index)];
}

QString RtfFormats::familyOf(FontEntry& font)
{
    if (!font.family) {
        // A file with thousands of fonts gets its first ones looked up; the others keep their
        // names and Qt's own choice.
        font.family = resolvedFonts < kMaxResolvedFonts
                          ? installedFamily(font.name, font.alternative, font.hint)
                          : font.name;
        ++resolvedFonts;
    }
    return *font.family;
}

QTextCharFormat RtfFormats::charFormat(const CharProps& p)
{
    QTextCharFormat format;
    if (p.bold >= 0)
        format.setFontWeight(p.bold ? QFont::Bold : QFont::Normal);
    if (p.italic >= 0)
        format.setFontItalic(p.italic);
    if (p.underline)
        format.setFontUnderline(true);
    if (p.strike)
        format.setFontStrikeOut(true);
    if (p.caps)
        format.setFontCapitalization(p.caps == 1 ? QFont::AllUppercase : QFont::SmallCaps);
    if (p.verticalAlign)
        format.setVerticalAlignment(p.verticalAlign > 0 ? QTextCharFormat::AlignSuperScript
                                                        : QTextCharFormat::AlignSubScript);
    if (p.halfPoints > 0) {
        // Half-points at 96 dpi: \fs24, twelve points, is 16 pixels.
        format.setProperty(QTextFormat::FontPixelSize, std::max(1, (p.halfPoints * 2 + 1) / 3));
    }
    if (p.font >= 0) {
        const auto found = fonts.find(p.font);
        // Symbol text has been turned into the Unicode characters it shows, which the text's
        // own font draws better than a symbol font would.
        if (found != fonts.end() && !found->second.name.isEmpty() && !found->second.symbol)
            format.setFontFamilies(QStringList{familyOf(found->second)} + defaultFont.families());
    }
    format.setForeground(tableColour(p.colour).value_or(defaultColour));
    if (const auto background = tableColour(p.background))
        format.setBackground(*background);
    return format;
}

QTextBlockFormat RtfFormats::blockFormat(const ParaProps& p) const
{
    QTextBlockFormat format;
    format.setAlignment(qtAlignment(p.align));
    // A paragraph reads left to right unless the file says otherwise; Qt would guess from its
    // first letter and turn a Hebrew line round.
    format.setLayoutDirection(p.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    const int left = twipsToPixels(p.left);
    format.setLeftMargin(left);
    format.setRightMargin(twipsToPixels(p.right));
    format.setTextIndent(twipsToPixels(p.first));
    format.setTopMargin(std::max(0, twipsToPixels(p.before)));
    format.setBottomMargin(std::max(0, twipsToPixels(p.after)));

    if (p.lineSpacing > 0 && p.lineMultiple)
        format.setLineHeight(std::min(p.lineSpacing, 2400) * 100.0 / 240,
                             QTextBlockFormat::ProportionalHeight);
    else if (p.lineSpacing > 0)
        format.setLineHeight(twipsToPixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (p.lineSpacing < 0)
        format.setLineHeight(twipsToPixels(-p.lineSpacing), QTextBlockFormat::FixedHeight);

    // The file measures tab stops from the left margin; Qt from where the line begins. Measured
    // from the first line, which is where tabs are met: after a line break a hanging paragraph's
    // tabs land the indent further right.
    const int origin = p.left + p.first;
    QList<QTextOption::Tab> tabs;
    for (int i = 0; i < p.tabCount; ++i) {
        const TabStop& stop = p.tabs[size_t(i)];
        const qreal position = std::clamp(stop.position - origin, -30000, 30000) / 15.0;
        if (position <= 0)
            continue;
        switch (stop.kind) {
        case TabKind::Left: tabs.append(QTextOption::Tab(position, QTextOption::LeftTab)); break;
        case TabKind::Center:
            tabs.append(QTextOption::Tab(position, QTextOption::CenterTab));
            break;
        case TabKind::Right: tabs.append(QTextOption::Tab(position, QTextOption::RightTab)); break;
        case TabKind::Decimal:
            tabs.append(QTextOption::Tab(position, QTextOption::DelimiterTab, u'.'));
            break;
        }
    }
    // A hanging first line ("\fi-360\li360", the shape of a bulleted item) tabs to the
    // paragraph's indent, as word processors do.
    if (p.first < 0 && left > 0)
        tabs.append(QTextOption::Tab(twipsToPixels(-p.first), QTextOption::LeftTab));
    std::sort(tabs.begin(), tabs.end(), [](const QTextOption::Tab& a, const QTextOption::Tab& b) {
        return a.position < b.position;
    });
    if (!tabs.isEmpty())
        format.setTabPositions(tabs);
    return format;
}

QString RtfFormats::addImage(const QImage& image)
{
    QString name = QStringLiteral("rtf-picture:%1").arg(pictures.size());
    doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    return name;
}

int RtfFormats::addPicture(const QImage& image, QSize size, qint64& pixelBudget)
{
    QTextImageFormat format;
    format.setWidth(size.width());
    format.setHeight(size.height());
    if (!image.isNull()) {
        format.setName(addImage(image));
    } else if (qint64(size.width()) * size.height() <= pixelBudget) {
        // A thin grey frame says a picture belongs here.
        pixelBudget -= qint64(size.width()) * size.height();
        QImage box(size, QImage::Format_ARGB32_Premultiplied);
        box.fill(Qt::transparent);
        QPainter painter(&box);
        painter.setPen(QColor(160, 160, 160));
        painter.drawRect(box.rect().adjusted(0, 0, -1, -1));
        painter.end();
        format.setName(addImage(box));
    } else {
        if (transparent.isEmpty()) {
            QImage empty(1, 1, QImage::Format_ARGB32);
            empty.fill(Qt::transparent);
            transparent = addImage(empty);
        }
        format.setName(transparent);
    }
    pictures.push_back(format);
    return int(pictures.size()) - 1;
}

QTextImageFormat RtfFormats::pictureFormat(int picture) const
{
    return pictures.at(size_t(picture));
}

RtfDocumentWriter::RtfDocumentWriter(QTextDocument* doc, RtfFormats& f)
    : formats(f),
      place{QTextCursor(doc)}
{
}

void RtfDocumentWriter::write(const Item& item)
{
    writeItem(place, item, formats.textWidth());
}

void RtfDocumentWriter::writeNotes(const std::vector<std::vector<Item>>& notes)
{
    if (notes.empty())
        return;
    // A short rule at the left, two inches long, as a printed page separates its footnotes from
    // the text.
    QImage black(1, 1, QImage::Format_RGB32);
    black.fill(Qt::black);
    qint64 budget = 0;
    Paragraph rule;
    rule.props.before = 240;
    rule.mark.halfPoints = 2;
    rule.runs.push_back(
        Run{QString(), rule.mark, formats.addPicture(black, QSize(192, 1), budget)});
    writeParagraph(place, rule);
    for (const std::vector<Item>& note : notes)
        writeItems(place, note, formats.textWidth());
}

void RtfDocumentWriter::finish()
{
    if (place.fresh && place.afterTable)
        collapse(place);
}

void RtfDocumentWriter::writeItem(Place& at, const Item& item, int width)
{
    if (item.table)
        writeTable(at, *item.table, width);
    else
        writeParagraph(at, item.paragraph);
}

void RtfDocumentWriter::writeItems(Place& at, const std::vector<Item>& items, int width)
{
    for (const Item& item : items)
        writeItem(at, item, width);
}

void RtfDocumentWriter::writeParagraph(Place& at, const Paragraph& paragraph)
{
    const QTextBlockFormat block = formats.blockFormat(paragraph.props);
    const QTextCharFormat mark = formats.charFormat(paragraph.mark);
    if (at.fresh) {
        at.cursor.setBlockFormat(block);
        if (at.cellStart)
            at.cursor.mergeBlockCharFormat(mark);
        else
            at.cursor.setBlockCharFormat(mark);
    } else {
        at.cursor.insertBlock(block, mark);
    }
    at.fresh = false;
    at.afterTable = false;
    at.cellStart = false;
    for (const Run& run : paragraph.runs) {
        if (run.picture >= 0)
            at.cursor.insertImage(formats.pictureFormat(run.picture));
        else
            at.cursor.insertText(run.text, formats.charFormat(run.props));
    }
}

// Qt keeps the block a table is inserted into before the table, and opens one after it; where
// no text of the file goes into them they take no room.
void RtfDocumentWriter::collapse(Place& at)
{
    QTextBlockFormat block;
    block.setLineHeight(0, QTextBlockFormat::FixedHeight);
    at.cursor.setBlockFormat(block);
    QTextCharFormat tiny;
    tiny.setProperty(QTextFormat::FontPixelSize, 1);
    if (at.cellStart)
        at.cursor.mergeBlockCharFormat(tiny);
    else
        at.cursor.setBlockCharFormat(tiny);
}

// A table as the file lays it out: every row's cell edges together make the table's columns, so
// rows with other edges (cells merged across, rows of their own shape) line up where they meet.
// Widths are shares of the page the file was written for, so a table as wide as the page is as
// wide as the window.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): widths, spans and borders in one pass; to be split
void RtfDocumentWriter::writeTable(Place& at, const Table& table, int width)
{
    const int rows = int(table.rows.size());
    std::vector<std::vector<int>> rowEdges(table.rows.size());
    std::vector<int> all;
    size_t widestRow = 0;
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const Row& row = table.rows[r];
        std::vector<int>& edges = rowEdges[r];
        int x = std::clamp(row.props.left, -kMaxEdge, kMaxEdge);
        edges.push_back(x);
        for (const Cell& cell : row.cells) {
            const int right = cell.def.right > x ? cell.def.right : x + kDefaultCellWidth;
            x = std::min(right, x + kMaxEdge);
            edges.push_back(x);
        }
        all.insert(all.end(), edges.begin(), edges.end());
        if (row.cells.size() > table.rows[widestRow].cells.size())
            widestRow = r;
    }
    std::sort(all.begin(), all.end());
    std::vector<int> edges;
    for (const int x : all) {
        if (edges.empty() || x - edges.back() >= kSnap)
            edges.push_back(x);
    }
    // Rows of many different shapes would make a grid of their product; such a table gets one
    // column per cell of its widest row instead.
    const bool grid = edges.size() >= 2 && int(edges.size()) - 1 <= kMaxColumns;
    if (!grid)
        edges = rowEdges[widestRow];
    const int columns = std::max(1, int(edges.size()) - 1);
    if (gridCells + rows * columns > kMaxGridCells || tables >= kMaxTables) {
        writeFlat(at, table, width);
        return;
    }
    gridCells += rows * columns;
    ++tables;
    auto columnOf = [&](int x) {
        return int(std::upper_bound(edges.begin(), edges.end(), x) - edges.begin()) - 1;
    };

    // The cells as they lie on the grid, merged ones as one.
    struct Slot {
        int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
        const Cell* cell = nullptr;
        const Row* owner = nullptr;
        std::vector<const Cell*> more;  // merged cells' contents, after the first's
    };
    std::vector<Slot> spans;
    std::vector<int> openDown(size_t(columns), -1);  // a slot merged down, by its column
    for (int r = 0; r < rows; ++r) {
        const Row& row = table.rows[size_t(r)];
        int next = 0;
        int previous = -1;
        std::vector<int> downHere(size_t(columns), -1);
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const Cell& cell = row.cells[i];
            int start = grid ? std::max(columnOf(rowEdges[size_t(r)][i]), next) : int(i);
            int end = grid ? std::max(columnOf(rowEdges[size_t(r)][i + 1]), start + 1) : start + 1;
            if (start >= columns) {
                // No room left in the row: the text joins the cell before.
                if (previous >= 0)
                    spans[size_t(previous)].more.push_back(&cell);
                continue;
            }
            end = std::min(end, columns);
            next = end;
            if (cell.def.merged && previous >= 0 && spans[size_t(previous)].row == r) {
                Slot& first = spans[size_t(previous)];
                first.columnSpan = end - first.column;
                first.more.push_back(&cell);
                continue;
            }
            const int above = openDown[size_t(start)];
            if (cell.def.mergedDown && above >= 0 &&
                spans[size_t(above)].columnSpan == end - start &&
                spans[size_t(above)].row + spans[size_t(above)].rowSpan == r) {
                Slot& first = spans[size_t(above)];
                ++first.rowSpan;
                first.more.push_back(&cell);
                downHere[size_t(start)] = above;
                continue;
            }
            spans.push_back(Slot{r, start, 1, end - start, &cell, &row, {}});
            previous = int(spans.size()) - 1;
            if (cell.def.mergeDown)
                downHere[size_t(start)] = previous;
        }
        openDown = downHere;
    }

    const int total = std::max(1, edges.back() - edges.front());
    const int available = std::max(1, width);
    const int left = std::max(0, edges.front());
    QTextTableFormat format;
    format.setBorder(0);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setMargin(0);
    format.setLeftMargin(twipsToPixels(left));
    format.setAlignment(qtAlignment(table.rows.front().props.align));
    const qreal share = std::min<qreal>(100.0 * total / available,
                                        100.0 * std::max(1, available - left) / available);
    format.setWidth(QTextLength(QTextLength::PercentageLength, share));
    QList<QTextLength> widths;
    for (int c = 0; c < columns; ++c)
        widths.append(QTextLength(QTextLength::PercentageLength,
                                  100.0 * (edges[size_t(c) + 1] - edges[size_t(c)]) / total));
    format.setColumnWidthConstraints(widths);
    int headers = 0;
    while (headers < rows && table.rows[size_t(headers)].props.header)
        ++headers;
    format.setHeaderRowCount(headers);

    if (at.fresh)
        collapse(at);
    QTextTable* qtable = at.cursor.insertTable(rows, columns, format);
    for (const Slot& slot : spans) {
        if (slot.rowSpan > 1 || slot.columnSpan > 1)
            qtable->mergeCells(slot.row, slot.column, slot.rowSpan, slot.columnSpan);
    }
    for (const Slot& slot : spans) {
        const CellDef& def = slot.cell->def;
        const RowProps& rowProps = slot.owner->props;
        QTextTableCell qcell = qtable->cellAt(slot.row, slot.column);
        QTextTableCellFormat cellFormat = qcell.format().toTableCellFormat();
        const bool firstColumn = slot.column == 0;
        const bool lastColumn = slot.column + slot.columnSpan == columns;
        for (const Side side : {Left, Top, Right, Bottom}) {
            const Border border = cellBorder(def, rowProps, side, firstColumn, lastColumn);
            qreal px = 0;
            if (border.style != BorderStyle::None && border.width > 0)
                px = std::max<qreal>(border.style == BorderStyle::Double ? 3 : 1,
                                     qRound(std::min(border.width, 1500) / 15.0));
            const QBrush brush(formats.tableColour(border.colour).value_or(Qt::black));
            const auto style = qtBorderStyle(px > 0 ? border.style : BorderStyle::None);
            const qreal padding = twipsToPixels(cellPadding(def, rowProps, side));
            switch (side) {
            case Left:
                cellFormat.setLeftBorder(px);
                cellFormat.setLeftBorderStyle(style);
                cellFormat.setLeftBorderBrush(brush);
                cellFormat.setLeftPadding(padding);
                break;
            case Top:
                cellFormat.setTopBorder(px);
                cellFormat.setTopBorderStyle(style);
                cellFormat.setTopBorderBrush(brush);
                cellFormat.setTopPadding(padding);
                break;
            case Right:
                cellFormat.setRightBorder(px);
                cellFormat.setRightBorderStyle(style);
                cellFormat.setRightBorderBrush(brush);
                cellFormat.setRightPadding(padding);
                break;
            case Bottom:
                cellFormat.setBottomBorder(px);
                cellFormat.setBottomBorderStyle(style);
                cellFormat.setBottomBorderBrush(brush);
                cellFormat.setBottomPadding(padding);
                break;
            default: break;
            }
        }
        if (const auto shading = formats.tableColour(def.shading))
            cellFormat.setBackground(*shading);
        if (def.verticalAlign == VerticalAlign::Middle)
            cellFormat.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        else if (def.verticalAlign == VerticalAlign::Bottom)
            cellFormat.setVerticalAlignment(QTextCharFormat::AlignBottom);
        qcell.setFormat(cellFormat);

        // What is inside a cell is laid out in the cell's width, less its padding.
        const int inner = std::max(
            1, edges[size_t(slot.column) + size_t(slot.columnSpan)] - edges[size_t(slot.column)] -
                   cellPadding(def, rowProps, Left) - cellPadding(def, rowProps, Right));
        Place inside{qcell.firstCursorPosition(), true, false, true};
        writeItems(inside, slot.cell->items, inner);
        // A merged cell's text joins the first's; the empty paragraph every cell ends with does not.
        for (const Cell* more : slot.more) {
            const bool blank =
                std::all_of(more->items.begin(), more->items.end(),
                            [](const Item& item) { return !item.table && item.paragraph.empty(); });
            if (!blank)
                writeItems(inside, more->items, inner);
        }
        if (inside.fresh && inside.afterTable)
            collapse(inside);
    }
    at.cursor = qtable->lastCursorPosition();
    at.cursor.movePosition(QTextCursor::NextBlock);
    at.fresh = true;
    at.afterTable = true;
}

// A table past the document's limit of table cells keeps its text, cell after cell.
void RtfDocumentWriter::writeFlat(Place& at, const Table& table, int width)
{
    for (const Row& row : table.rows) {
        for (const Cell& cell : row.cells)
            writeItems(at, cell.items, width);
    }
}

}  // namespace rtf
