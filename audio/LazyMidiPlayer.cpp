// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "audio/LazyMidiPlayer.h"
#include "audio/ModuleLoader.h"
#include "platform/Process.h"

#include <QCoreApplication>

#include <new>

// Passes commands on to a player made by a module that the first open() loads, and until then
// answers from its own name and code. load() makes the switch: once real is set, the file name,
// the error and its text come from that player, and code is no longer read. Before that,
// setFileName() just stores the name, close() does nothing and play() throws.
LazyMidiPlayer::LazyMidiPlayer(const QString& modulePath)
    : modulePath(modulePath.isEmpty()
                     ? Process::moduleFolder() + QStringLiteral("/libglimmet_synth.so")
                     : modulePath)
{
}

// The player made by the module is deleted while the module is still loaded: it stays loaded
// for the rest of the run.
LazyMidiPlayer::~LazyMidiPlayer() = default;

bool LazyMidiPlayer::load()
{
    if (real)
        return true;
    if (tried)
        return false;
    // Set before the attempt, so a factory that throws std::bad_alloc uses it up too: that open()
    // records OutOfMemory, the next finds real null and tried true, and records NoOutputDevice.
    tried = true;
    const auto create =
        loadModuleFactory<GlimmetCreateMidiPlayer>(modulePath, "glimmet_create_midi_player");
    if (!create)
        return false;
    real.reset(create());
    // A name set before the load is known only here, so the new player gets it before open() runs
    // on it.
    if (real)
        real->setFileName(name);
    return real != nullptr;
}

QString LazyMidiPlayer::fileName() const
{
    return real ? real->fileName() : name;
}

void LazyMidiPlayer::setFileName(const QString& fileName)
{
    name = fileName;
    if (real)
        real->setFileName(fileName);
}

void LazyMidiPlayer::open()
{
    bool loadedNow = false;
    try {
        loadedNow = load();
    } catch (const std::bad_alloc&) {
        code = OutOfMemory;
        throw MidiPlayerError(errorText().toStdString());
    }
    if (!loadedNow) {
        // Set before the throw, because errorText() picks its sentence by code while real is null.
        code = NoOutputDevice;
        throw MidiPlayerError(errorText().toStdString());
    }
    real->open();
}

void LazyMidiPlayer::close()
{
    if (real)
        real->close();
}

void LazyMidiPlayer::play()
{
    if (!real)
        throw MidiPlayerError("No device is open");
    real->play();
}

int LazyMidiPlayer::error() const
{
    return real ? real->error() : code;
}

QString LazyMidiPlayer::errorText() const
{
    if (real)
        return real->errorText();
    switch (code) {
    case NoError: return QCoreApplication::translate("Music", "Příkaz byl úspěšně dokončen.");
    case NoOutputDevice:
        return QCoreApplication::translate("Music",
                                           "Chybí výstup MIDI: syntezátor se nepodařilo načíst.");
    case OutOfMemory:
        return QCoreApplication::translate("Music", "Na načtení syntezátoru není dost paměti.");
    default: return QCoreApplication::translate("Music", "Neznámý kód chyby");
    }
}
