// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QLibrary>
#include <QString>

// The factory a module of the game's own exports (the synthesizer, the sound-server output),
// loaded at its first use. The module stays loaded for the rest of the run (QLibrary leaves it
// loaded when it goes), since what the factory made may outlive the call. Null when the module
// or the symbol is missing.
template <typename Factory>
Factory loadModuleFactory(const QString& path, const char* symbol)
{
    QLibrary module(path);
    return reinterpret_cast<Factory>(module.resolve(symbol));
}
