// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "core/Settings.h"
#include "platform/GamepadAction.h"

#include <QString>

class GameEngine;
class GamePageView;
class QKeyEvent;
class QObject;
class QWidget;

// The keys typed into the main window, seen before its focused control sees them, as the
// window's key preview: Tab a group of radio buttons at a time, then the key handler first; on
// the settings page the character a consumed key types goes on to the focused control, and
// Alt+O, Alt+H and Space press the controls they name; in a game Escape is the cancel button
// and F2 tells a screen reader the next piece (unless it steers). A gamepad's buttons come
// the same way, as the keys they stand for. Owned by the main window, which it reaches through
// its view.
class KeyRouter {
public:
    KeyRouter(QWidget& window, GamePageView& view, const Settings& settings,
              const GameEngine& engine)
        : window(window),
          view(view),
          settings(settings),
          engine(engine)
    {
    }

    // A key press on its way to `watched`; returns whether it was taken.
    bool keyPress(QObject* watched, QKeyEvent& event);
    // A gamepad's press, taken as the key it stands for: the player's control keys, Enter on
    // the settings page, the pause button or a resuming key in a game, Escape as the cancel
    // button. Only while the game has the keyboard.
    void gamepadPress(GamepadAction action);

private:
    // Where Tab (or Shift+Tab) moves the focus from a control of the window: the next stop,
    // with a group of radio buttons as one stop standing for its checked button.
    QWidget* nextTabStop(QWidget* from, bool back) const;
    // Whether a key is one of the five the pieces are steered with.
    bool isControlKey(int code) const;
    // The next piece's colours, as a screen reader tells them.
    QString nextPieceText() const;
    // Gives the focused control of the settings page the character a consumed key types.
    void forwardCharacter(const QKeyEvent& key, int code, QWidget* focus);

    static constexpr int kNextPieceKey = 0x71;  // VK_F2
    static constexpr int kPauseKey = 0x13;      // VK_PAUSE

    QWidget& window;
    GamePageView& view;
    const Settings& settings;
    const GameEngine& engine;
    bool forwardingText = false;  // a typed character on its way: not a key of the player's
};
