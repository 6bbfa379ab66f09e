// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

// Where a rendered tune is played: a stream to the desktop's sound server. The one in the game
// lives in a module beside the executable (libglimmet_pcm.so, the sound server's client
// library with it), loaded at the first rendered tune; tests use a fake.
//
// No command waits on the sound server for long: a server that has stopped answering (a laptop
// just woken, a headset being switched, a server restarting) must not hold the game. What the
// server does not answer in time is given up on the output's own thread, and the next command
// tries again.
class PcmOutput {
public:
    // What the output knows of the sound server.
    enum class Server {
        Ready,       // connected: a play starts at once
        Connecting,  // asked, not answered yet: a play starts when it answers, if it does in time
        Absent,      // nothing answers there: nothing plays
    };

    virtual ~PcmOutput() = default;

    // Connects to the sound server unless connected or connecting. A new connection is waited
    // for a short while only (a server that answers at all answers within it); after that it
    // goes on being made, and is given up when the server has not answered within a bound.
    virtual Server connect() = 0;
    // Starts playing `frames` frames of 16-bit stereo at `sampleRate` from byte `offset` of the
    // file `path`, from their beginning, in place of whatever plays, connecting first when not
    // connected. Returns at once: the stream is set up on the output's own thread, and one the
    // server has not set up within a bound is given up (that tune is not heard). Absent when
    // there is no sound server to play to (nothing plays then).
    virtual Server play(const QString& path, qint64 offset, qint64 frames, int sampleRate) = 0;
    // Stops what plays, at once.
    virtual void stop() = 0;
    // Lets the connection to the sound server go, and with it the thread that feeds it; the next
    // play makes them again.
    virtual void release() = 0;
};

// The module's one entry point: a new output to the sound server.
extern "C" {
using GlimmetCreatePcmOutput = PcmOutput* (*)();
}
