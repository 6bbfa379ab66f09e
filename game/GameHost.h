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
constexpr Colour cellColour(int colourIndex)
{
    return colourIndex < 0 ? Colour::EmptyCell : static_cast<Colour>(colourIndex);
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

// Everything the engine needs of the window, grouped by what it is for. The main window
// implements it (WindowGameHost); the tests' and benchmarks' hosts build on the null host in
// tests/support. The engine asks for the window's state each time instead of caching it, because
// pages change and windows open inside the calls that may wait.
//
// A new call goes into its group here, into the engine that makes it and into the window's host.
// What the engine only tells (the last group) does nothing unless a host listens, so no other
// host has to change for it.
class GameHost {
public:
    virtual ~GameHost() = default;

    // Drawing the well: as wide as the columns in play, centred, with the frame around it; the
    // whole well filled with one colour; one 15 x 15 cell square with its outline and inside
    // colours, at pixel (left, top) of the well.
    virtual void layoutField(int columnCount) = 0;
    virtual void fillField(Colour colour) = 0;
    virtual void paintFieldSquare(int left, int top, Colour outline, Colour fill) = 0;
    // Drawing the preview of the next piece: its size in pixels, filled whole, one square.
    virtual int previewWidth() const = 0;
    virtual int previewHeight() const = 0;
    virtual void fillPreview(Colour colour) = 0;
    virtual void paintPreviewSquare(int left, int top, int size, Colour outline, Colour fill) = 0;

    // The counters beside the well. The score as its counter shows it is the score a game
    // ends with. The side panel (the counters and the preview) is repainted at once at a game's
    // start.
    virtual void showCounter(Counter which, int value) = 0;
    virtual std::string scoreText() const = 0;
    virtual void repaintSidePanel() = 0;

    // The game timer: enabling an enabled timer or setting the interval it has changes nothing; a
    // start, a stop or a different interval restarts the period.
    virtual void setTimerEnabled(bool on) = 0;
    virtual void setTimerInterval(int ms) = 0;

    // The window's state, which the engine asks about and changes. A game is on while the game
    // page is shown. A paused game shows its pause button disabled. The overlay is the message
    // box (the key set-up, the end of a game, the farewell).
    virtual bool gamePageShown() const = 0;
    virtual void showPage(Page page) = 0;
    virtual bool overlayVisible() const = 0;
    virtual bool pauseButtonEnabled() const = 0;
    virtual void setPauseButtonEnabled(bool enabled) = 0;
    // Moves the keyboard focus to the pages, so that neither button keeps it.
    virtual void focusNotebook() = 0;
    // Whether the program has been asked to end (a termination signal): the name dialog closed
    // then is not asked again, and what was typed so far is the holder's name.
    virtual bool ending() const = 0;

    // What may wait: each of these may run a nested event loop, and anything can happen inside
    // it (ticks, keys, a click on "Konec hry", the window closing).
    virtual void playTune(Tune tune) = 0;
    // The name dialog: its caption and prompt, the text it starts with; returns what was typed.
    virtual std::string inputString(const Message& caption, const Message& prompt,
                                    const std::string& initial) = 0;
    // The message overlay's two lines, shown, waited behind and hidden again.
    virtual void showInfo(const Message& upper, const Message& lower) = 0;
    virtual void delay(int ms) = 0;
    virtual void hideInfo() = 0;
    // Whether a message fits one line of the overlay, in the language it is shown in (its lines
    // are fixed and do not scroll).
    virtual bool infoLineFits(const Message& line) const = 0;
    // A record holder's name as the record file keeps it: its code page lacks some characters,
    // which it stores as '?'. The game shows the name as stored, not as typed.
    virtual std::string storedName(const std::string& name) const = 0;

    // What the engine tells as a game goes.
    //
    // A landing cleared runs: the piece that landed scored `points` from the moment it appeared
    // (its fast drop, the cells cleared, the bonuses), and the score is now `score`. Told once
    // the next piece is in.
    virtual void landingScored(int /*points*/, int /*score*/) {}
    // A new record has its holder: the window writes the settings file at once, so the record
    // outlives whatever ends the program afterwards (a lost display, a logout, a crash).
    virtual void recordMade() {}
};
