// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "tests/support/NullHost.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A host for tests: the null host's window state, every call recorded in order in `log`, and the
// name dialog answered from a script. The timer behaves like the game's timer: a start, a stop or
// a different interval restarts its period (counted in `timerRestarts`), while asking for the
// state or interval it already has changes nothing.
//
// The hooks run inside the calls that would run an event loop in the window, so a test can let
// things happen there (a tick, a key, a click) just as a nested event loop would; `onCall` runs
// at every call the log records, so a test can look at the state the window is in at that call.
class RecordingHost : public NullHost {
public:
    struct Square {
        int left;
        int top;
        int size;
        Colour outline;
        Colour fill;
        bool operator==(const Square&) const = default;
    };

    // The field as last painted: the square at each cell's corner, or none.
    std::map<std::pair<int, int>, Square> field;
    std::vector<Square> fieldPaints;     // every field square, in order
    std::vector<Square> previewSquares;  // since the last preview fill
    int fieldFills = 0;
    int previewFills = 0;
    int laidOutColumns = -1;

    int timerRestarts = 0;
    int notebookFocused = 0;
    std::map<Counter, int> counters;
    int sidePanelRepaints = 0;

    std::vector<int> tunes;           // by their numbers
    std::deque<std::string> answers;  // scripted answers of the name dialog, then "?"
    struct Question {
        std::string caption;
        std::string prompt;
        std::string initial;
    };
    std::vector<Question> questions;                         // the texts in Czech
    std::vector<std::pair<std::string, std::string>> infos;  // the two lines, in Czech
    std::vector<int> delays;
    int infoHides = 0;
    struct Landing {
        int points;
        int score;
        bool operator==(const Landing&) const = default;
    };
    std::vector<Landing> landings;  // the landings told as scoring

    // Everything the engine asked of the window, in order ("tune 5", "timer off", "page 0", ...).
    // Paints are left out, they have their own records.
    std::vector<std::string> log;

    std::function<void(int tune)> onTune;
    std::function<void(int ms)> onDelay;
    std::function<void(const std::string& call)> onCall;

    // The colour index last painted at a cell, by its fill (-1 empty); -2 when the cell was never
    // painted.
    int shownColour(int column, int row) const;

    void paintFieldSquare(int left, int top, Colour outline, Colour fill) override;
    void fillField(Colour colour) override;
    void layoutField(int columnCount) override;
    void fillPreview(Colour colour) override;
    void paintPreviewSquare(int left, int top, int size, Colour outline, Colour fill) override;
    void setTimerEnabled(bool on) override;
    void setTimerInterval(int ms) override;
    void showPage(Page shown) override;
    void setPauseButtonEnabled(bool enabled) override;
    void focusNotebook() override;
    void showCounter(Counter which, int value) override;
    std::string scoreText() const override;
    void repaintSidePanel() override;
    void playTune(Tune tune) override;
    std::string inputString(const Message& caption, const Message& prompt,
                            const std::string& initial) override;
    void showInfo(const Message& upper, const Message& lower) override;
    void delay(int ms) override;
    void hideInfo() override;
    bool infoLineFits(const Message& line) const override;
    std::string storedName(const std::string& name) const override;
    void landingScored(int points, int score) override;
    void recordMade() override;
    // Runs as each name dialog is asked, before its answer (a signal while it is up).
    std::function<void()> onInput;

    // How many characters a line of the message box holds (the window measures its font).
    std::size_t infoLineCharacters = 1000;
    // What the record file turns a typed name into; unset, it keeps the name as typed.
    std::function<std::string(const std::string&)> storeName;

    // Forgets what was recorded, keeping the window's state.
    void clearRecords();

private:
    void record(const std::string& call);
};
