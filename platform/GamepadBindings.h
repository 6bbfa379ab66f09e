// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "platform/GamepadAction.h"

#include <SDL_gamecontroller.h>

#include <iterator>

// Which control of a pad does what: the one table. Controls are named as SDL's game-controller
// mapping names them, by place rather than by label, so "south" is A on one pad and the cross on
// another; a pad SDL does not know gets those names from a mapping line of the player's
// (SDL_GAMECONTROLLERCONFIG).
namespace GamepadBindings {

// A button, or one half of an axis: the stick pushed that way, the trigger pulled.
enum class Source { Button, AxisNegative, AxisPositive };

struct Binding {
    Source source;
    int control;  // SDL_GameControllerButton or SDL_GameControllerAxis
    GamepadAction action;
};

inline constexpr Binding kBindings[] = {
    {Source::Button, SDL_CONTROLLER_BUTTON_DPAD_LEFT, GamepadAction::Left},
    {Source::AxisNegative, SDL_CONTROLLER_AXIS_LEFTX, GamepadAction::Left},
    {Source::Button, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, GamepadAction::Right},
    {Source::AxisPositive, SDL_CONTROLLER_AXIS_LEFTX, GamepadAction::Right},
    {Source::Button, SDL_CONTROLLER_BUTTON_DPAD_DOWN, GamepadAction::Drop},
    {Source::AxisPositive, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, GamepadAction::Drop},
    {Source::Button, SDL_CONTROLLER_BUTTON_A, GamepadAction::ColourCycle},  // south
    {Source::Button, SDL_CONTROLLER_BUTTON_B, GamepadAction::Rotate},       // east
    {Source::Button, SDL_CONTROLLER_BUTTON_X, GamepadAction::Rotate},       // west
    {Source::Button, SDL_CONTROLLER_BUTTON_START, GamepadAction::Start},
    {Source::Button, SDL_CONTROLLER_BUTTON_BACK, GamepadAction::Back},
};
inline constexpr int kBindingCount = int(std::size(kBindings));

// An axis counts as pushed past half its travel and as let go again below a quarter, so a stick
// resting near the line does not flicker between the two.
inline constexpr int kPushedAt = 16384;
inline constexpr int kReleasedBelow = 8192;

// Whether the binding's control is held, given its axis value (for an axis) and whether it was
// held before.
constexpr bool axisHeld(const Binding& binding, int value, bool wasHeld)
{
    const int travel = binding.source == Source::AxisNegative ? -value : value;
    return travel >= (wasHeld ? kReleasedBelow : kPushedAt);
}

// The sideways moves repeat while held, as a held key does; the other actions act once a press.
constexpr bool repeats(GamepadAction action)
{
    return action == GamepadAction::Left || action == GamepadAction::Right;
}

}  // namespace GamepadBindings
