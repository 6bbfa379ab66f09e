// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "game/EngineMessages.h"

#include <QString>

// The engine's messages in the game's language: the Czech text of the message translated
// (context "GameEngine"), with its arguments put in.
QString engineText(const Message& message);
