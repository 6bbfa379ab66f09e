// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <malloc.h>

#include <thread>

// What the program asks of the operating system for itself: its working folder, memory it has
// freed, the font configuration (QtCore, fontconfig and POSIX only: the audio modules use it).
namespace Process {

// Makes the executable's folder the working folder, so that the files beside the executable
// are opened by bare names. The folders are compared as paths: on a case-sensitive file system
// two names that differ only in case are two folders. Throws GlimmetError when it cannot.
void enterProgramFolder();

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
