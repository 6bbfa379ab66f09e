// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "app/GamePageView.h"
#include "app/KeyRouter.h"
#include "app/PeriodicTimer.h"
#include "app/WindowGameHost.h"
#include "core/Settings.h"
#include "game/GameEngine.h"
#include "platform/GamepadAction.h"
#include "ui/Message.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Announcer;
class Gamepad;
class QAction;
class QKeyEvent;
class QRadioButton;
class WindowTitleBar;

namespace Ui {
class TMainForm;
}

// The main window: the settings page and the game page, the binding between the settings
// page's controls and the settings, start-up and shutdown, and the key preview. It owns the
// engine and its timer and forwards its handlers to the engine; the engine reaches the window
// only through its host (WindowGameHost). The host and the key router reach the window through
// its view of the game page (GamePageView).
class TMainForm : public QWidget, private GamePageView {
    Q_OBJECT
public:
    // What the window needs of the rest of the program, so tests can run it without sound,
    // dialogs or files. Unset members do nothing.
    struct Services {
        std::function<void(int)> playTune;
        std::function<bool()> soundButtonClick;  // returns whether music is now on
        std::function<void()> showRules;         // may throw GlimmetError
        // Returns false when the settings file could not be opened.
        std::function<bool(Settings&)> loadSettings;
        // Returns whether the file was written.
        std::function<bool(const Settings&)> saveSettings;
        // Where saveSettings writes, as the player is told it when a record cannot be saved.
        QString settingsFile;
        // Shows a failed start-up step; the error box when unset.
        std::function<void(const QString&)> showError;
        // Replaces the timed wait behind a message (tests shorten it).
        std::function<void(int)> delay;
        // The gamepads, made once the window is up unless the player's preferences turn them
        // off; none when unset.
        std::function<std::unique_ptr<Gamepad>()> makeGamepad;
    };

    TMainForm(Settings& settings, Services services, QWidget* parent = nullptr);
    ~TMainForm() override;

    GameEngine& game() { return engine; }
    Ui::TMainForm& form() { return *ui; }
    PeriodicTimer& timer() { return GameTimer; }
    GameHost& gameHost() { return host; }
    Gamepad* gamepad() { return pad.get(); }

    // Handlers, named as the game names them.
    void FormCreate();
    void Notebook1PageChanged();
    void StartGameClick();
    void ControlsClick();
    void SoundButtonClick();
    void ApplicationDeactivate();
    // Every key typed into the window, before its focused control: the engine records it and
    // steers with it; on the settings page Enter starts a game and Escape closes the window.
    // Returns whether the key was consumed.
    bool FormKeyDown(int key) override;
    // A gamepad's press, taken as the key it stands for (see KeyRouter).
    void gamepadPressed(GamepadAction action);

    // The colour-vision aid ("Symboly barev" in the pages' context menu): every cell of the well
    // and of the preview carries the symbol of its colour. Kept in the player's preferences.
    void setColourSymbols(bool on);
    bool colourSymbols() const override { return symbolsShown; }

    // Why the settings are saved now.
    enum class SaveReason {
        NewRecord,  // a new record has its holder
        Closing,    // the window closes: written whatever the file holds now
        Again,      // after the farewell, as the program quits, as the session ends
    };
    // Saves the settings unless this run never read them (see FormCreate), or, but at the close,
    // they are as last written. A record that cannot be written is said once, in a box, and
    // written again at the next save.
    void saveSettingsNow(SaveReason reason = SaveReason::Again);
    // The program is to end (a termination signal): the window closes the normal way, with the
    // farewell, once the event being handled is done, so that a dialog the game waits in (closed
    // by the caller) returns to the game first.
    void requestEnd();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The view of the game page, for the host and the key router.
    const GamePage& gamePage() const override { return gamePageWidgets; }
    bool gamePageShown() const override;
    void showPage(Page shown) override;
    void focusPages() override;
    void announce(const QString& text) override;
    void playTune(int tune) override;
    void delay(int ms) override;
    bool ending() const override;
    void saveRecord() override;
    bool isKeyboardStop(const QWidget* widget) const override;

    void setUpControls();
    // The items of the two radio groups ("Počet sloupců", "Počet barev"), in order.
    std::array<QRadioButton*, 4> columnItems() const;
    std::array<QRadioButton*, 4> colourItems() const;
    void runStartUpStep(const std::function<void()>& step);
    void wakeKeyWaits();
    void startGamepad();
    // The settings page without a mouse: Alt+O starts the key set-up, Alt+H switches the music,
    // and Space presses the focused picture or sound switch (Tab brings the focus to them). Runs
    // for a key the key handler has consumed on the settings page; returns whether the key was
    // such a command.
    bool KeyboardCommand(const QKeyEvent& key, int code, QWidget* focus) override;

    Settings& settings;
    Services services;
    WindowTitleBar* titleBar = nullptr;  // the window's own frame, where it draws one
    std::unique_ptr<Ui::TMainForm> ui;
    PeriodicTimer GameTimer;
    GamePage gamePageWidgets;
    WindowGameHost host{*this, GameTimer, settings, engine};
    KeyRouter keys{*this, *this, settings, engine};
    GameEngine engine;
    bool settingsRead = false;
    bool closing = false;
    bool closed = false;
    bool endRequested = false;
    bool symbolsShown = false;
    Announcer* announcer = nullptr;
    std::unique_ptr<Gamepad> pad;
    QAction* colourSymbolsItem = nullptr;
    EventWait keyWait;
    std::optional<Settings> lastSaved;  // what the last successful save wrote
    bool recordUnsaved = false;         // a new record that no save has written yet
    bool saveFailureTold = false;
    bool pageTrimmed[2] = {false, false};
};
