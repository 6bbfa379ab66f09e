// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "game/GameHost.h"

#include <string>

// A window that draws nothing and never waits: the one base of the tests' and the benchmarks'
// hosts, each of which overrides only what it looks at. It keeps the state the engine asks
// about as plain fields, as the window keeps it: the page, the timer, the overlay, the pause
// button, the score as its counter shows it, the preview's size. The name dialog answers
// "Hráč".
class NullHost : public GameHost {
public:
    int page = int(Page::Settings);
    bool timerOn = false;
    int interval = 0;
    bool overlay = false;
    bool pauseEnabled = true;
    int shownScore = 0;
    int previewW = 64;
    int previewH = 64;
    bool endRequested = false;  // set, the program counts as being ended

    void layoutField(int /*columnCount*/) override {}
    void fillField(Colour /*colour*/) override {}
    void paintFieldSquare(int /*left*/, int /*top*/, Colour /*outline*/, Colour /*fill*/) override
    {
    }
    int previewWidth() const override { return previewW; }
    int previewHeight() const override { return previewH; }
    void fillPreview(Colour /*colour*/) override {}
    void paintPreviewSquare(int /*left*/, int /*top*/, int /*size*/, Colour /*outline*/,
                            Colour /*fill*/) override
    {
    }

    void showCounter(Counter which, int value) override
    {
        if (which == Counter::Score)
            shownScore = value;
    }
    std::string scoreText() const override { return std::to_string(shownScore); }
    void repaintSidePanel() override {}

    void setTimerEnabled(bool on) override { timerOn = on; }
    void setTimerInterval(int ms) override { interval = ms; }

    bool gamePageShown() const override { return page == int(Page::Game); }
    void showPage(Page shown) override { page = int(shown); }
    bool overlayVisible() const override { return overlay; }
    bool pauseButtonEnabled() const override { return pauseEnabled; }
    void setPauseButtonEnabled(bool enabled) override { pauseEnabled = enabled; }
    void focusNotebook() override {}
    bool ending() const override { return endRequested; }

    void playTune(Tune /*tune*/) override {}
    std::string inputString(const Message& /*caption*/, const Message& /*prompt*/,
                            const std::string& /*initial*/) override
    {
        return "Hráč";
    }
    void showInfo(const Message& /*upper*/, const Message& /*lower*/) override { overlay = true; }
    void delay(int /*ms*/) override {}
    void hideInfo() override { overlay = false; }
    bool infoLineFits(const Message& /*line*/) const override { return true; }
    std::string storedName(const std::string& name) const override { return name; }
};
