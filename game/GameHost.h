// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "game/EngineMessages.h"

#include <string>

enum class Counter { Score, Lives, Round };

// The colours the engine paints with, as entries of the window's palette: the ten piece colours
// first, numbered as the board holds them (0 .. 9), then the colours of the well itself. The
// window owns their RGB values.
enum class Colour {
    EmptyCell = 10,     // an empty cell, outline and inside
    PieceOutline,       // the outline of a piece's cell, in the well and in the preview
    WellBackground,     // the whole well, under its cells
    PreviewBackground,  // the whole preview, under the next piece
};
inline constexpr int PieceColourCount = 10;

// The palette entry of a board cell's colour index; -1, the empty cell, is EmptyCell.
constexpr Colour cellColour(int colorIndex)
{
    return colorIndex < 0 ? Colour::EmptyCell : static_cast<Colour>(colorIndex);
}

// The piece colour (0 .. 9) of a palette entry; -1 for the well's own colours.
constexpr int pieceColourIndex(Colour colour)
{
    const int index = static_cast<int>(colour);
    return index >= 0 && index < PieceColourCount ? index : -1;
}

// The window's two pages, as it numbers them.
enum class Page { Settings = 0, Game = 1 };

// The game's tunes, numbered as their files are (1.mid .. 6.mid).
enum class Tune {
    RunOfThree = 1,   // a run of three cleared
    LongerRun = 2,    // a run of four or more cleared
    WellEmptied = 3,  // the bonus: no cell left in the well
    GameOver = 4,     // a game ended below the record
    NewRecord = 5,    // a game ended above it
    GameStart = 6,
};

// Everything the engine needs of the window. Implemented by the main window; a recording fake in
// the tests. The engine asks for the window's state each time instead of caching it, because pages
// change and windows open inside the calls that may wait (marked below).
class GameHost {
public:
    virtual ~GameHost() = default;

    // The well: one 15 x 15 cell square with its outline and inside colours, at pixel
    // (left, top) of the well; and the whole well filled with one colour.
    virtual void paintFieldSquare(int left, int top, Colour outline, Colour fill) = 0;
    virtual void fillField(Colour colour) = 0;
    // Makes the well as wide as the columns in play and centres it, with the frame around it.
    virtual void layoutField(int columnCount) = 0;

    // The preview of the next piece: its size in pixels, filled whole, one square painted.
    virtual int previewWidth() const = 0;
    virtual int previewHeight() const = 0;
    virtual void fillPreview(Colour colour) = 0;
    virtual void paintPreviewSquare(int left, int top, int size, Colour outline, Colour fill) = 0;

    // The game timer: enabling an enabled timer or setting the interval it has changes nothing; a
    // start, a stop or a different interval restarts the period.
    virtual void setTimerEnabled(bool on) = 0;
    virtual void setTimerInterval(int ms) = 0;
    virtual bool timerEnabled() const = 0;
    virtual int timerInterval() const = 0;

    virtual bool gamePageShown() const = 0;
    virtual void showPage(Page page) = 0;
    // Whether the message overlay is up (the key set-up, the end of a game, the farewell).
    virtual bool overlayVisible() const = 0;
    // A paused game shows its pause button disabled.
    virtual bool pauseButtonEnabled() const = 0;
    virtual void setPauseButtonEnabled(bool enabled) = 0;
    // Moves the keyboard focus to the pages, so that neither button keeps it.
    virtual void focusNotebook() = 0;
    virtual void showCounter(Counter which, int value) = 0;
    // The score as its counter shows it.
    virtual std::string scoreText() const = 0;
    // Repaints the side panel (the counters and the preview) at once.
    virtual void repaintSidePanel() = 0;

    // Enter and Escape on the settings page: start a game, close the window.
    virtual void startGameClick() = 0;
    virtual void closeMainWindow() = 0;

    // These may run a nested event loop: anything can happen inside them.
    virtual void playTune(Tune tune) = 0;
    // The name dialog: its caption and prompt, the text it starts with; returns what was typed.
    virtual std::string inputString(const Message& caption, const Message& prompt,
                                    const std::string& initial) = 0;
    // The message overlay's two lines.
    virtual void showInfo(const Message& upper, const Message& lower) = 0;
    virtual void delay(int ms) = 0;
    virtual void hideInfo() = 0;

    // Whether a message fits one line of the overlay, in the language it is shown in (its lines
    // are fixed and do not scroll).
    virtual bool infoLineFits(const Message& line) const = 0;
    // A record holder's name as the record file keeps it: its code page lacks some characters,
    // which it stores as '?'. The game shows the name as stored, not as typed.
    virtual std::string storedName(const std::string& name) const = 0;

    // A new record has its holder: the window writes the settings file at once, so the record
    // outlives whatever ends the program afterwards (a lost display, a logout, a crash).
    virtual void recordMade() = 0;
    // Whether the program has been asked to end (a termination signal): the name dialog closed
    // then is not asked again, and what was typed so far is the holder's name.
    virtual bool ending() const = 0;
};
