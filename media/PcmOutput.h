#pragma once

#include <QString>

// Where a rendered tune is played: a stream to the desktop's sound server. The one in the game
// lives in a module beside the executable (libglimmet_pcm.so, the sound server's client
// library with it), loaded at the first rendered tune; tests use a fake.
class PcmOutput {
public:
    virtual ~PcmOutput() = default;

    // Connects to the sound server unless connected; false when there is none to reach.
    virtual bool connect() = 0;
    // Starts playing `frames` frames of 16-bit stereo at `sampleRate` from byte `offset` of the
    // file `path`, from their beginning, in place of whatever plays. Returns at once; false when
    // there is no sound server to play to (nothing plays then).
    virtual bool play(const QString& path, qint64 offset, qint64 frames, int sampleRate) = 0;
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
