// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "core/Settings.h"
#include "game/GameHost.h"

class GameEngine;
class GamePageView;
class PeriodicTimer;

// The engine's window: what the engine asks of the main window (the well and the preview
// drawn, the counters, the pages, the timer, messages and the name dialog) answered by the game
// page's widgets, and what a screen reader is told as the game goes (the points a landing
// scored, the round, the game over and the record). Owned by the main window, which it reaches
// through its view.
class WindowGameHost final : public GameHost {
public:
    WindowGameHost(GamePageView& view, PeriodicTimer& timer, const Settings& settings,
                   const GameEngine& engine)
        : view(view),
          timer(timer),
          settings(settings),
          engine(engine)
    {
    }

    // Names each counter with its caption, as a screen reader reads it ("Body: 120").
    void nameCounters();

    void layoutField(int columnCount) override;
    void fillField(Colour colour) override;
    void paintFieldSquare(int left, int top, Colour outline, Colour fill) override;
    int previewWidth() const override;
    int previewHeight() const override;
    void fillPreview(Colour colour) override;
    void paintPreviewSquare(int left, int top, int size, Colour outline, Colour fill) override;
    void showCounter(Counter which, int value) override;
    std::string scoreText() const override;
    void repaintSidePanel() override;
    void setTimerEnabled(bool on) override;
    void setTimerInterval(int ms) override;
    bool gamePageShown() const override;
    void showPage(Page page) override;
    bool overlayVisible() const override;
    bool pauseButtonEnabled() const override;
    void setPauseButtonEnabled(bool enabled) override;
    void focusNotebook() override;
    bool ending() const override;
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

private:
    void nameCounter(Counter which);

    GamePageView& view;
    PeriodicTimer& timer;
    const Settings& settings;
    const GameEngine& engine;
};
