// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Paragraphs, and the tables they make up: each paragraph goes to the cell its nesting says,
// \cell and \row close cells and rows, and a table is done when a paragraph outside it comes,
// or its flow ends. Each row takes its look from the row definition (\trowd, \cellx and the
// words between them), which the control words fill in.

#include "rtf/RtfParser.h"

#include <algorithm>
#include <iterator>

namespace rtf {

// The table nesting a paragraph belongs to: 0 outside tables.
int tableLevel(const ParaProps& para)
{
    const int level = para.inTable ? std::max(1, para.nesting) : para.nesting;
    return std::clamp(level, 0, kMaxTableNesting);
}

void RtfParser::cellEdge(int right)
{
    if (rowDef().cells.size() < size_t(kMaxCells)) {
        rowDef().next.right = right;
        rowDef().cells.push_back(rowDef().next);
    }
    rowDef().next = CellDef();
    border = nullptr;
}

void RtfParser::borderStyle(BorderStyle style)
{
    if (!border)
        return;
    border->set = true;
    border->style = style;
    if (style != BorderStyle::None && border->width == 0)
        border->width = 15;
}

Paragraph RtfParser::takeParagraph(Flow& flow, const ParaProps& props, const CharProps& mark)
{
    Paragraph paragraph = std::move(flow.paragraph);
    flow.paragraph = Paragraph();
    paragraph.props = props;
    paragraph.mark = mark;
    number(flow, paragraph);
    flow.marker = false;
    return paragraph;
}

// A paragraph goes to the table cell its nesting says, opening and closing tables on the way.
void RtfParser::place(Flow& flow, Item&& item, int level)
{
    openTables(flow, level);
    if (level == 0)
        output(flow, std::move(item));
    else
        flow.tables[size_t(level) - 1].items.push_back(std::move(item));
}

void RtfParser::openTables(Flow& flow, int level)
{
    while (int(flow.tables.size()) > level)
        closeTable(flow);
    while (int(flow.tables.size()) < level)
        flow.tables.emplace_back();
}

void RtfParser::output(Flow& flow, Item&& item)
{
    if (flow.note < 0)
        writer.write(item);
    else
        notes[size_t(flow.note)].push_back(std::move(item));
}

void RtfParser::endParagraph()
{
    if (!inText() || state.chars.hidden)
        return;
    decodePending();
    Flow& flow = currentFlow();
    place(flow, Item{takeParagraph(flow, state.para, state.chars), nullptr},
          tableLevel(state.para));
}

void RtfParser::endCell()
{
    if (!inText())
        return;
    decodePending();
    Flow& flow = currentFlow();
    const int level = std::max(1, tableLevel(state.para));
    place(flow, Item{takeParagraph(flow, state.para, state.chars), nullptr}, level);
    closeCell(flow.tables[size_t(level) - 1]);
}

void RtfParser::closeCell(OpenTable& table)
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

void RtfParser::endRow(int level)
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
void RtfParser::finishRow(OpenTable& open, const RowDef& def)
{
    if (!open.items.empty())
        closeCell(open);
    // Empty cells past the ones the row defines (LibreOffice writes some after a nested
    // table) are no cells.
    while (open.cells.size() > std::max<size_t>(def.cells.size(), 1) && blank(open.cells.back()))
        open.cells.pop_back();
    if (open.cells.empty())
        return;
    Row row{def.props, std::move(open.cells)};
    for (size_t i = 0; i < row.cells.size() && i < def.cells.size(); ++i)
        row.cells[i].def = def.cells[i];
    open.table.rows.push_back(std::move(row));
    open.cells.clear();
}

bool RtfParser::blank(const Cell& cell)
{
    return std::all_of(cell.items.begin(), cell.items.end(),
                       [](const Item& item) { return !item.table && item.paragraph.empty(); });
}

void RtfParser::closeTable(Flow& flow)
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
void RtfParser::finishFlow(Flow& flow)
{
    if (!flow.paragraph.empty()) {
        const CharProps mark = flow.paragraph.runs.back().props;
        place(flow, Item{takeParagraph(flow, flow.textProps, mark), nullptr},
              tableLevel(flow.textProps));
    }
    openTables(flow, 0);
}

}  // namespace rtf
