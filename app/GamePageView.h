// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "game/GameHost.h"

#include <array>

class QKeyEvent;
class QPushButton;
class QString;
class QWidget;
class TLabel3D;
class TPaintBox;
class TShape;

// The game page's widgets, as the window's helpers reach them.
struct GamePage {
    QWidget* wellPanel = nullptr;  // the panel the well is centred in
    TPaintBox* well = nullptr;
    std::array<TShape*, 3> wellFrame{};  // the bars left of, right of and below the well
    QWidget* sidePanel = nullptr;        // beside the well: the counters and the preview
    TPaintBox* preview = nullptr;
    std::array<TLabel3D*, 3> counters{};  // by Counter: the score, the lives, the round
    std::array<TLabel3D*, 3> captions{};  // theirs: "Body:", "Životy:", "Kolo:"
    QPushButton* pauseButton = nullptr;   // "Pausa"
    QPushButton* endButton = nullptr;     // "Konec hry", the window's cancel button
};

// What the main window's two helpers, the engine's host (WindowGameHost) and the key router
// (KeyRouter), may reach of it: the game page's widgets, the pages, and the few things of the
// window they ask for or do. The window implements it; nothing else of the window is theirs.
class GamePageView {
public:
    // The keys the settings page answers, as virtual-key codes like the settings' keys.
    static constexpr int ReturnKey = 0x0D;
    static constexpr int EscapeKey = 0x1B;

    virtual ~GamePageView() = default;

    virtual const GamePage& gamePage() const = 0;
    // The pages: which one is shown, showing the other, the keyboard focus given to them.
    virtual bool gamePageShown() const = 0;
    virtual void showPage(Page page) = 0;
    virtual void focusPages() = 0;
    // Whether the cells carry the symbols of their colours.
    virtual bool colourSymbols() const = 0;
    // Tells a screen reader, without moving the keyboard focus.
    virtual void announce(const QString& text) = 0;

    // For the engine's host: a tune by its number and a timed wait, as the program provides
    // them; the settings written now, for a new record has its holder; whether the program is
    // ending (a termination signal, the window closing).
    virtual void playTune(int tune) = 0;
    virtual void delay(int ms) = 0;
    virtual void saveRecord() = 0;
    virtual bool ending() const = 0;

    // For the key router: the window's key handler (true when it consumed the key), the
    // settings page's keyboard commands (Alt+O, Alt+H, Space on a picture), and whether a
    // control is one of those that take the focus only for the keyboard's sake.
    virtual bool FormKeyDown(int key) = 0;
    virtual bool KeyboardCommand(const QKeyEvent& key, int code, QWidget* focus) = 0;
    virtual bool isKeyboardStop(const QWidget* widget) const = 0;
};
