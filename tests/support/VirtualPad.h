// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SDL.h>

#include <QDateTime>
#include <QFile>
#include <QString>

// A gamepad made of SDL's virtual joystick: a pad SDL takes for a game controller of the
// standard layout (button n and axis n are SDL's controller button and axis n), held and let go
// by the test. Unlike a real pad it keeps a state, not a queue of events: a button pressed and
// let go before the game reads the pad was never pressed. seen() says when the game's read has
// taken a state (the game is the only one in the process that updates SDL's joysticks), so a
// test holds each state until then. Attaching it tells SDL of it as plugging in a pad does; the game finds it only the
// way it finds a real one, by looking when its device folder changes (plugged() touches a file
// there, as a new device node would).
class VirtualPad {
public:
    explicit VirtualPad(const char* name = "Test pad")
    {
        // The test's own hold on the subsystem: the game's may come and go.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        initialised = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        const int index = initialised ? SDL_JoystickAttachVirtualEx(&desc) : -1;
        if (index >= 0) {
            instance = SDL_JoystickGetDeviceInstanceID(index);
            joystick = SDL_JoystickOpen(index);
        }
    }
    ~VirtualPad()
    {
        unplug();
        if (initialised)
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool valid() const { return joystick != nullptr; }

    void button(SDL_GameControllerButton which, bool down)
    {
        SDL_JoystickSetVirtualButton(joystick, which, down ? 1 : 0);
    }
    void axis(SDL_GameControllerAxis which, int value)
    {
        SDL_JoystickSetVirtualAxis(joystick, which, Sint16(value));
    }

    bool seen(SDL_GameControllerButton which, bool down) const
    {
        return joystick && (SDL_JoystickGetButton(joystick, which) != 0) == down;
    }
    bool seen(SDL_GameControllerAxis which, int value) const
    {
        return joystick && SDL_JoystickGetAxis(joystick, which) == value;
    }

    // The pad taken away, as pulling its cable does.
    void unplug()
    {
        if (!joystick)
            return;
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == instance)
                SDL_JoystickDetachVirtual(index);
    }

    // What the system does to the device folder as a pad comes or goes.
    static void touchFolder(const QString& folder)
    {
        QFile node(folder + QStringLiteral("/event%1").arg(QDateTime::currentMSecsSinceEpoch()));
        node.open(QIODevice::WriteOnly);
        node.close();
        node.remove();
    }

private:
    bool initialised = false;
    SDL_JoystickID instance = -1;
    SDL_Joystick* joystick = nullptr;
};
