// The module the game loads at its first rendered tune: a PcmOutput to a PulseAudio server (or
// PipeWire's PulseAudio service). The sound server asks for data when its buffer runs low; the
// samples are read from the file for each request, so only a fraction of a second of the tune is
// in memory at a time.
#include "PcmOutput.h"
#include "RegularFile.h"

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
// How long the connection to the sound server may take before the server counts as absent.
constexpr int ConnectTimeoutMs = 2000;

class PulsePcmOutput final : public PcmOutput {
public:
    ~PulsePcmOutput() override { release(); }

    bool play(const QString& path, qint64 offset, qint64 frames, int sampleRate) override
    {
        if (!connect())
            return false;
        pa_threaded_mainloop_lock(loop);
        dropStream();
        fd = RegularFile::openDescriptor(QFile::encodeName(path).constData(), RegularFile::Access::Read);
        if (fd < 0) {
            pa_threaded_mainloop_unlock(loop);
            return false;
        }
        next = offset;
        end = offset + frames * 4;
        pa_sample_spec format{PA_SAMPLE_S16LE, uint32_t(sampleRate), 2};
        stream = pa_stream_new(context, "Glimmet", &format, nullptr);
        bool started = stream != nullptr;
        if (started) {
            pa_buffer_attr attr{};
            attr.maxlength = uint32_t(-1);
            attr.tlength = uint32_t(pa_usec_to_bytes(BufferMs * 1000, &format));
            attr.prebuf = uint32_t(-1);
            attr.minreq = uint32_t(pa_usec_to_bytes(RequestMs * 1000, &format));
            attr.fragsize = uint32_t(-1);
            pa_stream_set_write_callback(stream, &PulsePcmOutput::onWritable, this);
            started = pa_stream_connect_playback(stream, nullptr, &attr,
                                                 PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) == 0;
        }
        if (!started)
            dropStream();
        pa_threaded_mainloop_unlock(loop);
        return started;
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
        dropStream();
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }

    bool connect() override
    {
        if (loop && context && pa_context_get_state(context) == PA_CONTEXT_READY)
            return true;
        release();
        loop = pa_threaded_mainloop_new();
        if (!loop)
            return false;
        pa_threaded_mainloop_lock(loop);
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Glimmet");
        bool ready = false;
        if (context) {
            pa_context_set_state_callback(context, &PulsePcmOutput::onContextState, this);
            if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) == 0
                && pa_threaded_mainloop_start(loop) == 0) {
                const pa_usec_t until = pa_rtclock_now() + pa_usec_t(ConnectTimeoutMs) * 1000;
                while (true) {
                    const pa_context_state_t state = pa_context_get_state(context);
                    if (state == PA_CONTEXT_READY) {
                        ready = true;
                        break;
                    }
                    if (!PA_CONTEXT_IS_GOOD(state) || pa_rtclock_now() >= until)
                        break;
                    pa_threaded_mainloop_wait(loop);
                }
            }
        }
        pa_threaded_mainloop_unlock(loop);
        if (!ready)
            release();
        return ready;
    }

private:
    // With the loop locked.
    void dropStream()
    {
        if (stream) {
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

    static void onContextState(pa_context*, void* data)
    {
        pa_threaded_mainloop_signal(static_cast<PulsePcmOutput*>(data)->loop, 0);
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
            if (whole == 0 || pa_stream_write(stream, buffer, whole, nullptr, 0, PA_SEEK_RELATIVE) != 0) {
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
    int fd = -1;
    qint64 next = 0, end = 0;
};

}  // namespace

extern "C" Q_DECL_EXPORT PcmOutput* glimmet_create_pcm_output()
{
    return new PulsePcmOutput;
}
