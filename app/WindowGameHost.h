// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "game/GameHost.h"

class TMainForm;

// The engine's window: what the engine asks of the main window (the well and the preview
// drawn, the counters, the pages, the timer, messages and the name dialog) answered by its
// widgets, and what a screen reader is told as the game goes (the points a landing scored,
// the round, the game over and the record).
class WindowGameHost final : public GameHost {
public:
    explicit WindowGameHost(TMainForm& window) : window(window) {}

    void paintFieldSquare(int left, int top, Colour outline, Colour fill) override;
    void fillField(Colour colour) override;
    void layoutField(int columnCount) override;
    int previewWidth() const override;
    int previewHeight() const override;
    void fillPreview(Colour colour) override;
    void paintPreviewSquare(int left, int top, int size, Colour outline, Colour fill) override;
    void setTimerEnabled(bool on) override;
    void setTimerInterval(int ms) override;
    bool timerEnabled() const override;
    int timerInterval() const override;
    bool gamePageShown() const override;
    void showPage(Page page) override;
    bool overlayVisible() const override;
    bool pauseButtonEnabled() const override;
    void setPauseButtonEnabled(bool enabled) override;
    void focusNotebook() override;
    void showCounter(Counter which, int value) override;
    std::string scoreText() const override;
    void repaintSidePanel() override;
    void startGameClick() override;
    void closeMainWindow() override;
    void playTune(Tune tune) override;
    std::string inputString(const Message& caption, const Message& prompt,
                            const std::string& initial) override;
    void showInfo(const Message& upper, const Message& lower) override;
    void delay(int ms) override;
    void hideInfo() override;
    bool infoLineFits(const Message& line) const override;
    std::string storedName(const std::string& name) const override;
    void recordMade() override;
    bool ending() const override;

private:
    TMainForm& window;
    // What a landing scored, told when the next piece appears.
    bool clearedSinceLastPiece = false;
    int scoreAtLastPiece = 0;
};
