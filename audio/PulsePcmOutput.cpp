// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The module the game loads at its first rendered tune: a PcmOutput to a PulseAudio server (or
// PipeWire's PulseAudio service). The sound server asks for data when its buffer runs low; the
// samples are read from the file for each request, so only a fraction of a second of the tune is
// in memory at a time.
//
// Everything that waits for the server happens on the client library's own thread: the commands
// take its lock for a moment, ask, and return. The one wait of a command, for the answer to a new
// connection, is ended by a timer on that thread, so it ends in time whatever the server does.
#include "audio/PcmOutput.h"
#include "storage/RegularFile.h"

#include <QFile>

#include <pulse/pulseaudio.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace {

// The stream's buffer: a quarter of a second ahead, asked for in pieces of a tenth, so the feeding
// thread wakes about ten times a second while a tune plays, and a replaced tune stops at once
// (its stream is taken away, buffer and all).
constexpr int BufferMs = 250;
constexpr int RequestMs = 100;
// How long a command waits for the answer to a new connection. A server that runs answers within
// a few milliseconds; one that has stopped (a laptop just woken, a server being restarted) does
// not answer at all, and the game must not wait for it.
constexpr int ConnectWaitMs = 250;
// A connection, or a stream's set-up, that the server has not answered within this is given up:
// the server counts as absent for the connection, the tune is not heard for the stream. A tune
// starting later than this would no longer go with its moment of the game.
constexpr int AnswerTimeoutMs = 2000;

class PulsePcmOutput final : public PcmOutput {
public:
    ~PulsePcmOutput() override { release(); }

    Server connect() override
    {
        if (!loop) {
            loop = pa_threaded_mainloop_new();
            if (!loop)
                return Server::Absent;
            if (pa_threaded_mainloop_start(loop) != 0) {
                pa_threaded_mainloop_free(loop);
                loop = nullptr;
                return Server::Absent;
            }
        }
        pa_threaded_mainloop_lock(loop);
        const Server server = connectLocked();
        pa_threaded_mainloop_unlock(loop);
        return server;
    }

    Server play(const QString& path, qint64 offset, qint64 frames, int sampleRate) override
    {
        if (connect() == Server::Absent)
            return Server::Absent;
        pa_threaded_mainloop_lock(loop);
        dropStream();
        Server server = context ? serverState() : Server::Absent;
        if (server != Server::Absent) {
            fd = RegularFile::openDescriptor(QFile::encodeName(path).constData(),
                                             RegularFile::Access::Read);
            if (fd < 0)
                server = Server::Absent;
        }
        if (server != Server::Absent) {
            next = offset;
            end = offset + frames * 4;
            format = pa_sample_spec{PA_SAMPLE_S16LE, uint32_t(sampleRate), 2};
            // Connected: the stream is set up now. Still connecting: when the server answers.
            if (server == Server::Ready)
                startStream();
            else
                pending = true;
        }
        pa_threaded_mainloop_unlock(loop);
        return server;
    }

    void stop() override
    {
        if (!loop)
            return;
        pa_threaded_mainloop_lock(loop);
        dropStream();
        pa_threaded_mainloop_unlock(loop);
    }

    void release() override
    {
        if (!loop)
            return;
        pa_threaded_mainloop_lock(loop);
        dropContext();
        pa_threaded_mainloop_unlock(loop);
        // The loop's thread only ever waits in its poll, never in the server: it ends at once.
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }

private:
    // The rest runs with the loop locked: in a command, or in a callback on the loop's thread.

    Server serverState() const
    {
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY)
            return Server::Ready;
        return PA_CONTEXT_IS_GOOD(state) ? Server::Connecting : Server::Absent;
    }

    Server connectLocked()
    {
        if (context) {
            const Server server = serverState();
            if (server != Server::Absent)
                return server;
            // It failed, or the server went away since: a new connection.
            dropContext();
        }
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Glimmet");
        if (!context)
            return Server::Absent;
        pa_context_set_state_callback(context, &PulsePcmOutput::onContextState, this);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            dropContext();
            return Server::Absent;
        }
        connectDeadline =
            pa_context_rttime_new(context, pa_rtclock_now() + msToUsec(AnswerTimeoutMs),
                                  &PulsePcmOutput::onConnectDeadline, this);
        // A server that left the last connection unanswered (stopped, not gone) is not waited
        // for again until it has answered one: the connection goes on being made on the loop's
        // thread, and the play waits for it there.
        if (unanswered)
            return serverState();
        // The wait for the answer, ended by its timer if no answer ends it first.
        waitOver = false;
        pa_time_event* wake = pa_context_rttime_new(
            context, pa_rtclock_now() + msToUsec(ConnectWaitMs), &PulsePcmOutput::onWaitOver, this);
        while (!waitOver && wake && context && serverState() == Server::Connecting)
            pa_threaded_mainloop_wait(loop);
        if (wake)
            api()->time_free(wake);
        if (!context)
            return Server::Absent;
        const Server server = serverState();
        if (server == Server::Absent)
            dropContext();
        else if (server == Server::Connecting)
            unanswered = true;
        return server;
    }

    void startStream()
    {
        pending = false;
        stream = pa_stream_new(context, "Glimmet", &format, nullptr);
        if (!stream)
            return;
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(pa_usec_to_bytes(msToUsec(BufferMs), &format));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(pa_usec_to_bytes(msToUsec(RequestMs), &format));
        attr.fragsize = uint32_t(-1);
        pa_stream_set_write_callback(stream, &PulsePcmOutput::onWritable, this);
        pa_stream_set_state_callback(stream, &PulsePcmOutput::onStreamState, this);
        if (pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                       nullptr) != 0) {
            dropStream();
            return;
        }
        streamDeadline =
            pa_context_rttime_new(context, pa_rtclock_now() + msToUsec(AnswerTimeoutMs),
                                  &PulsePcmOutput::onStreamDeadline, this);
    }

    void dropStream()
    {
        pending = false;
        freeEvent(streamDeadline);
        if (stream) {
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            switch (pa_stream_get_state(stream)) {
            case PA_STREAM_CREATING:
                // Not set up by the server yet, so it cannot be taken back yet: it is as soon as
                // it is set up (the connection keeps it until then).
                pa_stream_set_state_callback(stream, &PulsePcmOutput::disconnectWhenReady, nullptr);
                break;
            case PA_STREAM_READY:
                pa_stream_set_state_callback(stream, nullptr, nullptr);
                pa_stream_disconnect(stream);
                break;
            default: pa_stream_set_state_callback(stream, nullptr, nullptr); break;
            }
            pa_stream_unref(stream);
            stream = nullptr;
        }
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

    void dropContext()
    {
        dropStream();
        freeEvent(connectDeadline);
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
    }

    pa_mainloop_api* api() const { return pa_threaded_mainloop_get_api(loop); }

    void freeEvent(pa_time_event*& event)
    {
        if (event) {
            api()->time_free(event);
            event = nullptr;
        }
    }

    static pa_usec_t msToUsec(int ms) { return pa_usec_t(ms) * PA_USEC_PER_MSEC; }

    static void onContextState(pa_context* context, void* data)
    {
        auto* self = static_cast<PulsePcmOutput*>(data);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) {
            self->freeEvent(self->connectDeadline);
            // An answer, or a refusal (nothing listens there): the next connection is waited
            // for again.
            self->unanswered = false;
        }
        if (state == PA_CONTEXT_READY && self->pending)
            self->startStream();
        else if (!PA_CONTEXT_IS_GOOD(state))
            self->pending = false;
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    // The server has not answered the connection in time: it counts as absent, and the next
    // command connects anew.
    static void onConnectDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                  void* data)
    {
        auto* self = static_cast<PulsePcmOutput*>(data);
        self->freeEvent(self->connectDeadline);
        if (self->context && self->serverState() != Server::Ready)
            self->dropContext();
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void onWaitOver(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data)
    {
        auto* self = static_cast<PulsePcmOutput*>(data);
        self->waitOver = true;
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void onStreamState(pa_stream* stream, void* data)
    {
        auto* self = static_cast<PulsePcmOutput*>(data);
        if (pa_stream_get_state(stream) != PA_STREAM_CREATING)
            self->freeEvent(self->streamDeadline);
    }

    // The server has not set the stream up in time: this tune is not heard.
    static void onStreamDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                 void* data)
    {
        auto* self = static_cast<PulsePcmOutput*>(data);
        self->freeEvent(self->streamDeadline);
        if (self->stream && pa_stream_get_state(self->stream) == PA_STREAM_CREATING)
            self->dropStream();
    }

    static void disconnectWhenReady(pa_stream* stream, void*)
    {
        if (pa_stream_get_state(stream) == PA_STREAM_READY)
            pa_stream_disconnect(stream);
    }

    // On the feeding thread: the server wants `wanted` bytes. What is left of the tune goes, then
    // nothing more (the stream runs dry into silence until it is stopped or replaced).
    static void onWritable(pa_stream* stream, size_t wanted, void* data)
    {
        auto* self = static_cast<PulsePcmOutput*>(data);
        while (wanted > 0 && self->next < self->end && self->fd >= 0) {
            void* buffer = nullptr;
            size_t room = std::min<size_t>(wanted, size_t(self->end - self->next));
            if (pa_stream_begin_write(stream, &buffer, &room) != 0 || !buffer || room == 0)
                return;
            room -= room % 4;
            const ssize_t got = room ? ::pread(self->fd, buffer, room, self->next) : 0;
            if (got <= 0) {
                pa_stream_cancel_write(stream);
                self->next = self->end;
                return;
            }
            const size_t whole = size_t(got) - size_t(got) % 4;
            if (whole == 0 ||
                pa_stream_write(stream, buffer, whole, nullptr, 0, PA_SEEK_RELATIVE) != 0) {
                pa_stream_cancel_write(stream);
                return;
            }
            self->next += qint64(whole);
            wanted -= std::min(wanted, whole);
        }
    }

    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* connectDeadline = nullptr;
    pa_time_event* streamDeadline = nullptr;
    bool waitOver = false;
    bool unanswered = false;  // the last connection waited for was not answered in time
    bool pending = false;     // a play waits for the connection
    pa_sample_spec format{};
    int fd = -1;
    qint64 next = 0, end = 0;
};

}  // namespace

extern "C" Q_DECL_EXPORT PcmOutput* glimmet_create_pcm_output()
{
    return new PulsePcmOutput;
}
