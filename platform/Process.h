// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

#include <malloc.h>

#include <thread>

// What the program asks of the operating system for itself: its folders and working folder,
// memory it has freed, the font configuration (QtCore, fontconfig and POSIX only: the audio modules use it).
namespace Process {

// The game's folders. The build's run folder, and any copy of it, hold the executable and every
// file it reads side by side. An installed game keeps them apart, as a system's games are kept:
// the executable in games/, the pictures, tunes, SoundFont, rules and translation in
// share/games/glimmet, the music modules in lib/games/glimmet (under the same prefix). It is an
// installed game when its executable's folder holds no Intro-p.zcb and the data folder is there.
//
// The executable's folder (through /proc/self/exe, so a link to the executable leads to it).
QString programFolder();
// Whether the game's files lie beside its executable (a run folder or a copy of it).
bool filesBesideProgram();
// Where the game's data files are, and where its modules are.
QString dataFolder();
QString moduleFolder();

// Makes the data folder the working folder, so that the game's files are opened by bare names.
// The folders are compared as paths: on a case-sensitive file system two names that differ only
// in case are two folders. Throws GlimmetError when it cannot.
void enterDataFolder();

// Gives the memory freed on the heap back to the system (after a first paint, a SoundFont
// read, a connection to the sound server: each leaves large buffers freed). Inline, so the
// audio modules that call it take nothing else of this file.
inline void returnFreedMemory()
{
    malloc_trim(0);
}

// A thread the program makes starts on the processor of the thread that made it, and Linux
// leaves it there for milliseconds, taking turns with its maker instead of running beside it: a
// helper of the start-up that works for 3 ms then makes the main thread 3 ms later. Called first
// thing in such a thread with the processor its maker was on (makerProcessor() in the maker), it
// moves to another processor the program may use, then lets the scheduler place it freely again.
// Where the program has one processor, or its processor is not known, it stays.
int makerProcessor();
void leaveMakersProcessor(int makerProcessor);

// Reads the font configuration (some fifty files of rules, a cache per font folder) on a thread
// of its own, beside the main thread, while the application connects to the display; wait()
// before the first text.
class FontConfigurationLoad {
public:
    FontConfigurationLoad();
    ~FontConfigurationLoad();
    void wait();

private:
    std::thread reading;
};

}  // namespace Process
