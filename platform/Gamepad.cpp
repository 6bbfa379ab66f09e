// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/Gamepad.h"

#include "platform/GamepadBindings.h"

#include <SDL.h>

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <algorithm>
#include <type_traits>

namespace {

// SDL, loaded when the pads are first looked for rather than with the game: linked in, it would
// bring some thirty libraries of its own (sound, video, codecs) into every start. Its headers
// give the types; the functions are taken from the library the system has.
struct SdlLibrary {
    decltype(&SDL_GameControllerClose) GameControllerClose = nullptr;
    decltype(&SDL_GameControllerGetJoystick) GameControllerGetJoystick = nullptr;
    decltype(&SDL_GameControllerName) GameControllerName = nullptr;
    decltype(&SDL_GameControllerOpen) GameControllerOpen = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_JoystickInstanceID) JoystickInstanceID = nullptr;
    decltype(&SDL_JoystickUpdate) JoystickUpdate = nullptr;
    decltype(&SDL_PeepEvents) PeepEvents = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_SetHint) SetHint = nullptr;
    bool loaded = false;

    SdlLibrary()
    {
        QLibrary library(QStringLiteral("SDL2-2.0"), 0);  // libSDL2-2.0.so.0, kept loaded
        loaded = true;
        const auto resolve = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                library.resolve(name));
            loaded = loaded && function;
        };
        resolve(GameControllerClose, "SDL_GameControllerClose");
        resolve(GameControllerGetJoystick, "SDL_GameControllerGetJoystick");
        resolve(GameControllerName, "SDL_GameControllerName");
        resolve(GameControllerOpen, "SDL_GameControllerOpen");
        resolve(InitSubSystem, "SDL_InitSubSystem");
        resolve(JoystickInstanceID, "SDL_JoystickInstanceID");
        resolve(JoystickUpdate, "SDL_JoystickUpdate");
        resolve(PeepEvents, "SDL_PeepEvents");
        resolve(QuitSubSystem, "SDL_QuitSubSystem");
        resolve(SetHint, "SDL_SetHint");
    }
};

const SdlLibrary& sdl()
{
    static const SdlLibrary library;
    return library;
}

}  // namespace

namespace {

// A control of one pad, for the repeat: the pad's instance and the binding.
int repeatId(int instance, int binding)
{
    return instance * GamepadBindings::kBindingCount + binding;
}

}  // namespace

Gamepad::Gamepad(QString deviceFolder, Detection detection, QObject* parent)
    : QObject(parent),
      deviceFolder(std::move(deviceFolder)),
      detection(detection)
{
    pollTimer.setInterval(kPollMs);
    settleTimer.setInterval(kSettleMs);
    repeatTimer.setSingleShot(true);
    // The repeat keeps a keyboard's rate, not a coarse timer's.
    repeatTimer.setTimerType(Qt::PreciseTimer);
    connect(&pollTimer, &QTimer::timeout, this, &Gamepad::read);
    connect(&settleTimer, &QTimer::timeout, this, [this] {
        if (--settleLooksLeft <= 0)
            settleTimer.stop();
        read();
    });
    connect(&repeatTimer, &QTimer::timeout, this, &Gamepad::repeatDue);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &Gamepad::deviceFolderChanged);
}

Gamepad::~Gamepad()
{
    if (!sdlStarted)
        return;
    for (const Pad& pad : pads)
        sdl().GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
    sdl().QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepad::start()
{
    if (sdlStarted)
        return true;
    // The folder may be missing (no input devices at all): then only the pads there at start
    // are found.
    if (watcher.directories().isEmpty() && QFileInfo::exists(deviceFolder)) {
        watcher.addPath(deviceFolder);
        if (QFileInfo::exists(deviceFolder + QStringLiteral("/by-id")))
            watcher.addPath(deviceFolder + QStringLiteral("/by-id"));
    }
    if (detection == Detection::WhenJoystickNode && !holdsJoystickNode())
        return true;
    if (!sdl().loaded)
        return false;
    // The game ends on its own signals; SDL must not take SIGINT and SIGTERM for itself.
    sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL reads SDL_GAMECONTROLLERCONFIG (and SDL_GAMECONTROLLERCONFIG_FILE) as it starts.
    if (sdl().InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    sdlStarted = true;
    read();
    return true;
}

QStringList Gamepad::names() const
{
    QStringList list;
    for (const Pad& pad : pads)
        list << pad.name;
    return list;
}

bool Gamepad::holdsJoystickNode() const
{
    const QDir::Filters all = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    return !QDir(deviceFolder).entryList({QStringLiteral("js*")}, all).isEmpty() ||
           !QDir(deviceFolder + QStringLiteral("/by-id"))
                .entryList({QStringLiteral("*-joystick")}, all)
                .isEmpty();
}

void Gamepad::deviceFolderChanged()
{
    if (!sdlStarted) {
        if (detection == Detection::WhenJoystickNode && holdsJoystickNode())
            start();
        return;
    }
    // A device node appears before the system has given it its rights and told SDL of it: look
    // now and a few times more.
    read();
    settleLooksLeft = kSettleLooks;
    updatePolling();
}

void Gamepad::read()
{
    if (!sdlStarted)
        return;
    // SDL looks for new pads and reads the open ones here, and queues what it saw.
    sdl().JoystickUpdate();
    SDL_Event event;
    while (sdl().PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: open(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: close(event.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            control(event.cbutton.which, false, event.cbutton.button,
                    event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            control(event.caxis.which, true, event.caxis.axis, event.caxis.value);
            break;
        default: break;  // the joystick layer's own events, and a joystick no mapping names
        }
    }
    updatePolling();
}

void Gamepad::open(int deviceIndex)
{
    SDL_GameController* controller = sdl().GameControllerOpen(deviceIndex);
    if (!controller)
        return;
    const int instance = sdl().JoystickInstanceID(sdl().GameControllerGetJoystick(controller));
    // SDL announces a pad already there once for the start and may again for the same device.
    if (find(instance)) {
        sdl().GameControllerClose(controller);  // the reference this open added
        return;
    }
    const char* name = sdl().GameControllerName(controller);
    pads.push_back({instance, controller, name ? QString::fromUtf8(name) : QString(),
                    std::vector<bool>(GamepadBindings::kBindingCount, false)});
    emit connected(pads.back().name);
}

void Gamepad::close(int instance)
{
    const auto found = std::find_if(pads.begin(), pads.end(),
                                    [&](const Pad& pad) { return pad.instance == instance; });
    if (found == pads.end())
        return;
    for (int binding = 0; binding < GamepadBindings::kBindingCount; ++binding)
        repeat.release(repeatId(instance, binding));
    sdl().GameControllerClose(static_cast<SDL_GameController*>(found->controller));
    const QString name = found->name;
    pads.erase(found);
    scheduleRepeat();
    emit disconnected(name);
}

Gamepad::Pad* Gamepad::find(int instance)
{
    const auto found = std::find_if(pads.begin(), pads.end(),
                                    [&](const Pad& pad) { return pad.instance == instance; });
    return found == pads.end() ? nullptr : &*found;
}

void Gamepad::control(int instance, bool axis, int control, int value)
{
    using GamepadBindings::Source;
    for (int binding = 0; binding < GamepadBindings::kBindingCount; ++binding) {
        const GamepadBindings::Binding& bound = GamepadBindings::kBindings[binding];
        if (bound.control != control || (bound.source != Source::Button) != axis)
            continue;
        // Looked up for each binding: what a press sets off (a game started, a message waited
        // for) runs inside the signal, and a pad may be gone when it returns.
        const Pad* pad = find(instance);
        if (!pad)
            return;
        hold(instance, binding,
             axis ? GamepadBindings::axisHeld(bound, value, pad->held[binding]) : value != 0);
    }
}

void Gamepad::hold(int instance, int binding, bool held)
{
    Pad* pad = find(instance);
    if (!pad || pad->held[binding] == held)
        return;
    pad->held[binding] = held;
    lastTouched = KeyRepeat::Clock::now();
    const GamepadAction action = GamepadBindings::kBindings[binding].action;
    if (!held) {
        repeat.release(repeatId(instance, binding));
    } else if (GamepadBindings::repeats(action)) {
        repeat.press(repeatId(instance, binding), KeyRepeat::Clock::now());
    }
    scheduleRepeat();
    if (held)
        emit pressed(action);
}

void Gamepad::repeatDue()
{
    if (!repeat.due(KeyRepeat::Clock::now())) {
        scheduleRepeat();  // woken early
        return;
    }
    const GamepadAction action =
        GamepadBindings::kBindings[repeat.control() % GamepadBindings::kBindingCount].action;
    scheduleRepeat();
    emit pressed(action);
}

void Gamepad::scheduleRepeat()
{
    if (!repeat.active()) {
        repeatTimer.stop();
        return;
    }
    using namespace std::chrono;
    const auto wait = ceil<milliseconds>(repeat.next() - KeyRepeat::Clock::now());
    repeatTimer.start(int(std::max<milliseconds::rep>(0, wait.count())));
}

void Gamepad::updatePolling()
{
    if (pads.empty()) {
        pollTimer.stop();
    } else {
        const bool held = std::any_of(pads.begin(), pads.end(), [](const Pad& pad) {
            return std::find(pad.held.begin(), pad.held.end(), true) != pad.held.end();
        });
        const bool busy =
            held || KeyRepeat::Clock::now() - lastTouched < std::chrono::milliseconds(kBusyMs);
        const int interval = busy ? kPollMs : kRestingPollMs;
        if (!pollTimer.isActive() || pollTimer.interval() != interval)
            pollTimer.start(interval);
    }
    // An open pad is read anyway, which finds the next one too; with none, the settling looks go
    // on until they run out.
    if (!pads.empty())
        settleLooksLeft = 0;
    if (settleLooksLeft <= 0)
        settleTimer.stop();
    else if (!settleTimer.isActive())
        settleTimer.start();
}
