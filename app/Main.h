// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "GameEngine.h"
#include "GameHost.h"
#include "Message.h"
#include "PeriodicTimer.h"
#include "Settings.h"
#include "platform/GamepadAction.h"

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
class TLabel3D;
class WindowTitleBar;

namespace Ui {
class TMainForm;
}

// The main window: the settings page and the game page, the binding between the settings
// page's controls and the settings, start-up and shutdown, and the key preview. It owns the
// engine and its timer and forwards its handlers to the engine; the engine reaches the window
// only through GameHost.
class TMainForm : public QWidget, public GameHost {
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
        std::function<void(const Settings&)> saveSettings;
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
    Gamepad* gamepad() { return pad.get(); }

    // Handlers, named as the game names them.
    void FormCreate();
    void Notebook1PageChanged();
    void StartGameClick();
    void ControlsClick();
    void SoundButtonClick();
    void ApplicationDeactivate();
    bool FormKeyDown(int key);
    // A gamepad's press, taken as the key it stands for: the player's control keys, Enter and
    // Escape, or the pause button.
    void gamepadPressed(GamepadAction action);

    // The colour-vision aid ("Symboly barev" in the pages' context menu): every cell of the well
    // and of the preview carries the symbol of its colour. Kept in the player's preferences.
    void setColourSymbols(bool on);
    bool colourSymbols() const { return symbolsShown; }

    // GameHost
    void paintFieldSquare(int left, int top, unsigned outline, unsigned fill) override;
    void fillField(unsigned color) override;
    void layoutField(int columnCount) override;
    int previewWidth() const override;
    int previewHeight() const override;
    void fillPreview(unsigned color) override;
    void paintPreviewSquare(int left, int top, int size, unsigned outline, unsigned fill) override;
    void setTimerEnabled(bool on) override;
    void setTimerInterval(int ms) override;
    bool timerEnabled() const override;
    int timerInterval() const override;
    bool gamePageShown() const override;
    void showPage(int page) override;
    bool overlayVisible() const override;
    bool pauseButtonEnabled() const override;
    void setPauseButtonEnabled(bool enabled) override;
    void focusNotebook() override;
    void showCounter(Counter which, int value) override;
    std::string scoreText() const override;
    void repaintSidePanel() override;
    void startGameClick() override;
    void closeMainWindow() override;
    void playTune(int n) override;
    std::string inputString(const std::string& caption, const std::string& prompt,
                            const std::string& initial) override;
    void showInfo(const std::string& upper, const std::string& lower) override;
    void delay(int ms) override;
    void hideInfo() override;
    bool infoLineFits(const std::string& text) const override;
    std::string storedName(const std::string& name) const override;
    void recordMade() override;
    bool ending() const override;

    // Saves the settings unless this run never read them (see FormCreate) or they are as last
    // saved. Runs when a new record has its holder, on close, after the farewell, and as the
    // program quits.
    void saveSettingsNow();
    // The program is to end (a termination signal): the window closes the normal way, with the
    // farewell, once the event being handled is done, so that a dialog the game waits in (closed
    // by the caller) returns to the game first.
    void requestEnd();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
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
    bool KeyboardCommand(const QKeyEvent& key, int code, QWidget* focus);
    // The focus stops the keyboard needs beyond the settings: the two pictures and the music
    // switch.
    bool isAddedFocusStop(const QWidget* widget) const;
    // Whether a key is one of the five the pieces are steered with.
    bool isControlKey(int code) const;
    // The next piece's colours, as a screen reader tells them (F2 in a game, unless F2 steers).
    QString nextPieceText() const;
    static constexpr int kNextPieceKey = 0x71;  // VK_F2
    static constexpr int kEnterKey = 0x0D;       // VK_RETURN
    static constexpr int kEscapeKey = 0x1B;      // VK_ESCAPE
    static constexpr int kPauseKey = 0x13;       // VK_PAUSE
    // Where Tab (or Shift+Tab) moves the focus from a control of this window: the next stop,
    // with a group of radio buttons as one stop standing for its checked button.
    QWidget* nextTabStop(QWidget* from, bool back) const;
    // Gives the focused control of the settings page the character a consumed key types.
    void forwardCharacter(const QKeyEvent& key, int code, QWidget* focus);
    void nameCounter(TLabel3D* counter);
    // Centres a settings-page heading shorter than the box made for the Czech one.
    void placeHeading();

    static constexpr int kFrameEdge = 2;

    Settings& settings;
    Services services;
    WindowTitleBar* titleBar = nullptr;  // the window's own frame, where it draws one
    std::unique_ptr<Ui::TMainForm> ui;
    PeriodicTimer GameTimer;
    GameEngine engine;
    bool settingsRead = false;
    bool closing = false;
    bool closed = false;
    bool endRequested = false;
    bool forwardingText = false;
    bool symbolsShown = false;
    Announcer* announcer = nullptr;
    std::unique_ptr<Gamepad> pad;
    // What a landing scored, told when the next piece appears.
    bool clearedSinceLastPiece = false;
    int scoreAtLastPiece = 0;
    QAction* colourSymbolsItem = nullptr;
    EventWait keyWait;
    std::optional<Settings> lastSaved;
    bool pageTrimmed[2] = {false, false};
};

// The error box of the whole program: caption "Glimmet", an error icon and OK; a full stop is
// added when the message ends in a letter or a digit.
void showErrorBox(const QString& message);
QString errorBoxText(const QString& message);
