// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "platform/GamepadAction.h"
#include "platform/KeyRepeat.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <vector>

// The gamepads, through SDL's game-controller layer and its database of pads: each press of a
// bound control (GamepadBindings) comes out as the action it stands for, the sideways moves
// repeating while held (KeyRepeat). Any number of pads play at once; pads come and go while the
// game runs. Owned by the main window, which turns the actions into its keys.
//
// Nothing runs while no pad is there: SDL is asked about new pads only at start and when the
// device folder (/dev/input, or a folder a test gives) changes, and for a few seconds after,
// while the system sets the new device up. Only while a pad is open is SDL read, often while
// the pad is played and seldom while it lies untouched.
// One object at a time in a process: SDL has one event queue.
class Gamepad : public QObject {
    Q_OBJECT

public:
    // How often an open pad is read: kPollMs apart while a control is held and for kBusyMs
    // after the last press or release, so that a move comes at most that late; kRestingPollMs
    // apart once the pad has lain untouched, where each wake-up of the process would cost more
    // than the pad is worth. The repeat has a timer of its own and is not held up by either.
    static constexpr int kPollMs = 10;
    static constexpr int kRestingPollMs = 100;
    static constexpr int kBusyMs = 3000;
    // After the device folder changes: looks every kSettleMs, kSettleLooks times.
    static constexpr int kSettleMs = 250;
    static constexpr int kSettleLooks = 12;

    // When SDL is started: at once, or only once the device folder holds a joystick's node
    // (a js* node, or a by-id link ending in "-joystick"): SDL brings some thirty libraries
    // of its own, which a player without a pad should not carry.
    enum class Detection { Always, WhenJoystickNode };

    explicit Gamepad(QString deviceFolder = QStringLiteral("/dev/input"),
                     Detection detection = Detection::Always, QObject* parent = nullptr);
    ~Gamepad() override;

    // Starts SDL's game-controller subsystem (with SDL_GAMECONTROLLERCONFIG's mappings) and
    // takes the pads already there; with WhenJoystickNode and no joystick node yet, only
    // watches the device folder and starts SDL when one appears. Returns false, and stays idle,
    // when SDL cannot start.
    bool start();
    bool started() const { return sdlStarted; }

    // The names of the pads taken, in the order they came.
    QStringList names() const;
    // Whether SDL is being read (an open pad, or the settling after a change).
    bool polling() const { return pollTimer.isActive() || settleTimer.isActive(); }

signals:
    void pressed(GamepadAction action);
    void connected(const QString& name);
    void disconnected(const QString& name);

private:
    struct Pad {
        int instance;
        void* controller;  // SDL_GameController
        QString name;
        std::vector<bool> held;  // by binding
    };

    void deviceFolderChanged();
    bool holdsJoystickNode() const;
    void read();
    void open(int deviceIndex);
    void close(int instance);
    void control(int instance, bool axis, int control, int value);
    void hold(int instance, int binding, bool held);
    Pad* find(int instance);
    void repeatDue();
    void scheduleRepeat();
    void updatePolling();

    QString deviceFolder;
    Detection detection;
    QFileSystemWatcher watcher;
    QTimer pollTimer;
    QTimer settleTimer;
    QTimer repeatTimer;
    int settleLooksLeft = 0;
    bool sdlStarted = false;
    std::vector<Pad> pads;
    KeyRepeat repeat;
    KeyRepeat::Clock::time_point lastTouched;
};
