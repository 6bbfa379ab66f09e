// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Footnotes: each {\footnote ...} is a flow of its own, read like the text and kept to be written
// after it, with its number (\chftn) where the file put one, in front of it where not.

#include "rtf/RtfParser.h"

namespace rtf {

void RtfParser::beginNote()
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

void RtfParser::finishNote()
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
void RtfParser::noteNumber()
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

}  // namespace rtf
