// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/support/RecordingHost.h"

#include "game/GameEngine.h"

// Stands in for the window by keeping what the engine asks of it as plain data. Most calls that
// change something update their own fields and pass a short text here, which is logged before
// onCall runs, so the hook finds its own call last in the log. Square paints and counter updates
// keep separate records and do not reach the log. The hooks for tunes, delays and input run after
// their call is logged, so whatever they set off is logged behind it.
void RecordingHost::record(const std::string& call)
{
    log.push_back(call);
    if (onCall)
        onCall(call);
}

// Squares are keyed by their pixel corner, hence the multiplication by CellSize. A fill that is
// neither the empty colour nor a piece colour gives -3, which matches no board value.
int RecordingHost::shownColour(int column, int row) const
{
    const auto it = field.find({column * GameEngine::CellSize, row * GameEngine::CellSize});
    if (it == field.end())
        return -2;
    if (it->second.fill == Colour::EmptyCell)
        return -1;
    const int colour = pieceColourIndex(it->second.fill);
    return colour >= 0 ? colour : -3;
}

void RecordingHost::paintFieldSquare(int left, int top, Colour outline, Colour fill)
{
    const Square square{left, top, GameEngine::CellSize, outline, fill};
    field[{left, top}] = square;
    fieldPaints.push_back(square);
}

void RecordingHost::fillField(Colour colour)
{
    ++fieldFills;
    // Forgets the squares, so shownColour gives -2 for each cell until it is painted again;
    // fieldPaints keeps its history.
    field.clear();
    record("fill field " + std::to_string(int(colour)));
}

void RecordingHost::layoutField(int columnCount)
{
    laidOutColumns = columnCount;
    record("layout " + std::to_string(columnCount));
}

void RecordingHost::fillPreview(Colour colour)
{
    ++previewFills;
    previewSquares.clear();
    record("fill preview " + std::to_string(int(colour)));
}

void RecordingHost::paintPreviewSquare(int left, int top, int size, Colour outline, Colour fill)
{
    previewSquares.push_back({left, top, size, outline, fill});
}

void RecordingHost::setTimerEnabled(bool on)
{
    // Logged before the comparison, so a repeated request shows in the log without counting as a
    // restart, and onCall still sees the old timerOn.
    record(on ? "timer on" : "timer off");
    if (on != timerOn) {
        timerOn = on;
        ++timerRestarts;
    }
}

void RecordingHost::setTimerInterval(int ms)
{
    record("interval " + std::to_string(ms));
    if (ms != interval) {
        interval = ms;
        // A new interval on a stopped timer is only stored; switching the timer on later counts
        // the restart.
        if (timerOn)
            ++timerRestarts;
    }
}

void RecordingHost::showPage(Page shown)
{
    page = int(shown);
    record("page " + std::to_string(page));
}

void RecordingHost::setPauseButtonEnabled(bool enabled)
{
    pauseEnabled = enabled;
    record(enabled ? "pause enabled" : "pause disabled");
}

void RecordingHost::focusNotebook()
{
    ++notebookFocused;
    record("focus notebook");
}

void RecordingHost::showCounter(Counter which, int value)
{
    // Keeps the base's shownScore in step with the map.
    NullHost::showCounter(which, value);
    counters[which] = value;
}

std::string RecordingHost::scoreText() const
{
    const auto it = counters.find(Counter::Score);
    // The text is empty until a score has been shown, unlike the base, which would give "0".
    return it == counters.end() ? std::string() : std::to_string(it->second);
}

void RecordingHost::repaintSidePanel()
{
    ++sidePanelRepaints;
    record("repaint side panel");
}

void RecordingHost::playTune(Tune tune)
{
    const int n = int(tune);
    tunes.push_back(n);
    record("tune " + std::to_string(n));
    if (onTune)
        onTune(n);
}

std::string RecordingHost::inputString(const Message& caption, const Message& prompt,
                                       const std::string& initial)
{
    questions.push_back({czechText(caption), czechText(prompt), initial});
    // The question is stored before onInput runs and the answers are read after it, so the hook
    // can still add the answer to this question.
    record("input");
    if (onInput)
        onInput();
    // Past the script, a name that ends the asking; the test sees the extra question.
    if (answers.empty())
        return "?";
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
}

bool RecordingHost::infoLineFits(const Message& line) const
{
    const std::string text = czechText(line);
    std::size_t characters = 0;
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes (binary 10xxxxxx): "Hráč"
    // is 6 bytes but 4 characters.
    for (const char byte : text)
        characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return characters <= infoLineCharacters;
}

std::string RecordingHost::storedName(const std::string& name) const
{
    return storeName ? storeName(name) : name;
}

void RecordingHost::landingScored(int points, int score)
{
    landings.push_back({points, score});
    record("landing scored " + std::to_string(points));
}

void RecordingHost::recordMade()
{
    record("record saved");
}

void RecordingHost::showInfo(const Message& upper, const Message& lower)
{
    infos.emplace_back(czechText(upper), czechText(lower));
    // Set before the call is logged, so onCall already sees the overlay up.
    overlay = true;
    record("show info");
}

void RecordingHost::delay(int ms)
{
    // No time passes here; onDelay stands for what would happen during the wait.
    delays.push_back(ms);
    record("delay " + std::to_string(ms));
    if (onDelay)
        onDelay(ms);
}

void RecordingHost::hideInfo()
{
    ++infoHides;
    overlay = false;
    record("hide info");
}

void RecordingHost::clearRecords()
{
    // The field map, counters, timer state, page and overlay stay, as do the hooks and unused
    // answers, so shownColour still works afterwards. The preview squares do go.
    fieldPaints.clear();
    previewSquares.clear();
    fieldFills = 0;
    previewFills = 0;
    timerRestarts = 0;
    notebookFocused = 0;
    sidePanelRepaints = 0;
    tunes.clear();
    questions.clear();
    infos.clear();
    delays.clear();
    infoHides = 0;
    landings.clear();
    log.clear();
}
