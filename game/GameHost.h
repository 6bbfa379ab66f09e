// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>

enum class Counter { Score, Lives, Round };

// Everything the engine needs of the window. Implemented by TMainForm; a recording fake in the
// tests. The engine asks for the window's state each time instead of caching it, because pages
// change and windows open inside the calls that may wait (marked below).
class GameHost {
public:
    virtual ~GameHost() = default;

    // The well: one 15 x 15 cell square with its outline and fill colours (0xRRGGBB), at pixel
    // (left, top) of GameBox; and the silver fill of the whole field.
    virtual void paintFieldSquare(int left, int top, unsigned outline, unsigned fill) = 0;
    virtual void fillField(unsigned color) = 0;
    // Sizes GameBox to the columns and centres it in Panel1, with the three frame bars.
    virtual void layoutField(int columnCount) = 0;

    // The preview.
    virtual int previewWidth() const = 0;
    virtual int previewHeight() const = 0;
    virtual void fillPreview(unsigned color) = 0;
    virtual void paintPreviewSquare(int left, int top, int size, unsigned outline, unsigned fill) = 0;

    // GameTimer: enabling an enabled timer or setting the interval it has changes nothing; a
    // start, a stop or a different interval restarts the period.
    virtual void setTimerEnabled(bool on) = 0;
    virtual void setTimerInterval(int ms) = 0;
    virtual bool timerEnabled() const = 0;
    virtual int timerInterval() const = 0;

    virtual bool gamePageShown() const = 0;
    virtual void showPage(int page) = 0;
    virtual bool overlayVisible() const = 0;
    // The pause mark is a disabled PauseBtn.
    virtual bool pauseButtonEnabled() const = 0;
    virtual void setPauseButtonEnabled(bool enabled) = 0;
    // Makes Notebook1 the active control, so that neither button keeps the keyboard focus.
    virtual void focusNotebook() = 0;
    virtual void showCounter(Counter which, int value) = 0;
    // The text ScoreLabel shows.
    virtual std::string scoreText() const = 0;
    // Repaints Panel4 (counters and preview) at once.
    virtual void repaintSidePanel() = 0;

    // Enter and Escape on the settings page.
    virtual void startGameClick() = 0;
    virtual void closeMainWindow() = 0;

    // These may run a nested event loop: anything can happen inside them.
    virtual void playTune(int n) = 0;
    virtual std::string inputString(const std::string& caption, const std::string& prompt,
                                    const std::string& initial) = 0;
    virtual void showInfo(const std::string& upper, const std::string& lower) = 0;
    virtual void delay(int ms) = 0;
    virtual void hideInfo() = 0;

    // Whether a text fits one line of the message box (its lines are fixed and do not scroll).
    virtual bool infoLineFits(const std::string& text) const = 0;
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
