// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

// The player's home folder, under which the game keeps the player's files when it cannot keep
// them beside itself: $HOME, or the user database's entry when HOME is unset, empty or relative
// (a service, a cron job, `env -u HOME`). Never the root folder: a user whose home is "/" (or
// who has none) has no home folder for the game, and empty is returned.
QString homeFolder();
