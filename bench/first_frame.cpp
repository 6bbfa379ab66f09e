// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "first_frame.h"

#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XShm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <sys/ipc.h>
#include <sys/select.h>
#include <sys/shm.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = FirstFrameWatch::Clock;
using namespace std::chrono_literals;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A window may be gone by the time it is asked about (a closing program): such a request fails
// and is treated as finding nothing.
int ignoreErrors(Display*, XErrorEvent*)
{
    // Xlib ignores the returned value. What matters is returning at all, since its default handler
    // would end the program.
    return 0;
}

// A text caret: two pixels wide, thirty high.
constexpr std::size_t CaretPixels = 64;

}  // namespace

// One connection to the display with one shared image of one window. The order is candidate(),
// then prepareImage(), then readWindow(), and only then pixel(), copy() or differsFrom(), which
// look at whatever the last read left in the segment. Nothing here is locked: during a watch each
// reader belongs to one thread.
struct FirstFrameWatch::Reader {
    explicit Reader(bool withDamage)
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            throw std::runtime_error("cannot open the display");
        // The handler is one for the whole process, not for each connection, so both readers share
        // it.
        XSetErrorHandler(ignoreErrors);
        root = DefaultRootWindow(display);
        // False creates the atom if no program has named it yet, so the number is already right
        // for a window that sets the property later.
        pidAtom = XInternAtom(display, "_NET_WM_PID", False);
        int major = 0, minor = 0;
        Bool pixmaps = False;
        if (!XShmQueryVersion(display, &major, &minor, &pixmaps))
            throw std::runtime_error("the display has no MIT-SHM extension");
        if (withDamage) {
            int error = 0;
            if (!XDamageQueryExtension(display, &damageEvent, &error))
                throw std::runtime_error("the display has no DAMAGE extension");
            // Raw rectangles are sent for each drawing without the damage having to be subtracted
            // in between, so the event loop only has to read them.
            damage = XDamageCreate(display, root, XDamageReportRawRectangles);
        }
        // Room for a window as large as the screen, shared with the server from the start, so
        // that reading a window newly mapped costs no more than its reading.
        Screen* screen = DefaultScreenOfDisplay(display);
        // Four bytes for each pixel: a 1280 x 1024 screen takes 5,242,880 bytes.
        segment.shmid = shmget(IPC_PRIVATE,
                               std::size_t(WidthOfScreen(screen)) *
                                   std::size_t(HeightOfScreen(screen)) * sizeof(std::uint32_t),
                               IPC_CREAT | 0600);
        if (segment.shmid < 0)
            throw std::runtime_error("no shared memory for the window's pixels");
        segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        // The server writes the pixels into the segment, so it must not be attached read-only.
        segment.readOnly = False;
        XShmAttach(display, &segment);
        // Reports the mapping of the root's direct children, which are the top-level windows.
        XSelectInput(display, root, SubstructureNotifyMask);
        // Waits until the server has handled the attach and the event selection. The segment is
        // marked for removal next, and windows mapped from here on must be reported.
        XSync(display, False);
        // Removed now, so it goes once both sides have let it go, whatever happens.
        shmctl(segment.shmid, IPC_RMID, nullptr);
    }

    ~Reader()
    {
        // The image goes first, while the segment its data points into is still attached.
        releaseImage();
        XShmDetach(display, &segment);
        if (damage)
            XDamageDestroy(display, damage);
        XCloseDisplay(display);
        shmdt(segment.shmaddr);
    }

    // The attributes are those at the moment of asking. The image size and the damage test both
    // use them, and a later move or resize is not followed.
    struct Mapped {
        Window window;
        XWindowAttributes attributes;
    };

    // A top-level window worth watching: not a menu or tooltip (override-redirect), not a
    // one-pixel helper, and, when `pid` is given, one whose _NET_WM_PID is that process or that
    // names no process.
    std::optional<Mapped> candidate(Window window, pid_t pid)
    {
        Mapped mapped{window, {}};
        // A zero result means the window is already gone. The size limit lets 32 pixels through
        // and turns 31 away.
        if (!XGetWindowAttributes(display, window, &mapped.attributes) ||
            mapped.attributes.override_redirect || mapped.attributes.width < 32 ||
            mapped.attributes.height < 32)
            return std::nullopt;
        // A pid of 0 skips the property, which is how the damage reader takes windows of any
        // process.
        if (pid > 0) {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            // Asks for one 32-bit item. A window without the property still gives Success but no
            // data, and so is accepted.
            if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                   &format, &count, &after, &data) == Success &&
                data) {
                // Xlib hands over format 32 items as longs, even where a long has 64 bits, hence
                // the cast to unsigned long.
                const bool other = count == 1 && format == 32 &&
                                   pid_t(*reinterpret_cast<unsigned long*>(data)) != pid;
                XFree(data);
                if (other)
                    return std::nullopt;
            }
        }
        return mapped;
    }

    // The next event, waiting until `until` at most.
    bool nextEvent(XEvent& event, Clock::time_point until)
    {
        // XPending also sends buffered requests and takes in what has arrived, so the select below
        // sleeps only when no event is queued. It is asked again after each wake, because select
        // can return without a whole event being there.
        while (!XPending(display)) {
            const auto left = until - Clock::now();
            // Reached only with an empty queue: an event already waiting is returned even after
            // `until`.
            if (left <= 0s)
                return false;
            const int fd = ConnectionNumber(display);
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
            // Split into whole seconds and the rest: 1,500,000 µs gives 1 s and 500,000 µs.
            timeval timeout{time_t(us / 1000000), suseconds_t(us % 1000000)};
            select(fd + 1, &set, nullptr, nullptr, &timeout);
        }
        XNextEvent(display, &event);
        return true;
    }

    void prepareImage(const Mapped& mapped)
    {
        releaseImage();
        image =
            XShmCreateImage(display, mapped.attributes.visual, unsigned(mapped.attributes.depth),
                            ZPixmap, segment.shmaddr, &segment, unsigned(mapped.attributes.width),
                            unsigned(mapped.attributes.height));
        // Rows without padding and four bytes a pixel are what let pixel() treat the segment as
        // one flat array, with pixel i in row i / width.
        if (!image || image->bits_per_pixel != 32 ||
            image->bytes_per_line != image->width * int(sizeof(std::uint32_t)))
            throw std::runtime_error("the window's pixels are not 32-bit");
        window = mapped.window;
        // With masks ff0000, ff00 and ff this is ffffff, so the unused top byte cannot make two
        // equal pictures differ.
        colours = std::uint32_t(image->red_mask | image->green_mask | image->blue_mask);
    }

    void releaseImage()
    {
        // Also reached with no image, before the first prepareImage() and from the destructor.
        if (!image)
            return;
        image->data = nullptr;  // the segment's, not the image's
        XDestroyImage(image);
        image = nullptr;
    }

    // Reads the window into the shared segment; false when it is gone.
    bool readWindow() { return XShmGetImage(display, window, image, 0, 0, AllPlanes); }

    // The pixel i of the last read, its colour bits only.
    std::uint32_t pixel(std::size_t i) const
    {
        return reinterpret_cast<const std::uint32_t*>(segment.shmaddr)[i] & colours;
    }
    std::size_t pixelCount() const
    {
        return std::size_t(image->width) * std::size_t(image->height);
    }

    // Whether the last read differs from `frame` anywhere.
    bool differsFrom(const std::vector<std::uint32_t>& frame) const
    {
        for (std::size_t i = 0; i < frame.size(); ++i)
            if (pixel(i) != frame[i])
                return true;
        // Frames copied since the same prepareImage() have the same size, so this gives false for
        // them.
        return frame.size() != pixelCount();
    }
    std::vector<std::uint32_t> copy() const
    {
        // A copy of its own, because the next read overwrites the segment.
        std::vector<std::uint32_t> frame(pixelCount());
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = pixel(i);
        return frame;
    }

    Display* display = nullptr;
    Window root = 0;
    Atom pidAtom = 0;
    // The first event number the server gave the extension; XDamageNotify is added to it to
    // recognise a report. Stays 0 in a reader without damage.
    int damageEvent = 0;
    Damage damage = 0;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    Window window = 0;
    std::uint32_t colours = 0;
};

namespace {

// Both frames must have the same size: `b` is indexed by the length of `a`.
std::size_t differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

// A window with ms still -1 was found but gave no settled picture; window 0 means none was mapped
// in time.
struct Settled {
    Window window = 0;
    int width = 0, height = 0;
    double ms = -1;
};

// First waits for the program's window, then polls it and keeps each picture that differs from the
// one before, and at the end looks back for the earliest that already matched the last.
Settled readSettled(FirstFrameWatch::Reader& reader, pid_t pid, Clock::time_point started,
                    Clock::duration limit)
{
    Settled out;
    // Bounds the wait for the window only; the polling after it has its own end, counted from the
    // mapping.
    const auto deadline = started + limit;
    Clock::time_point mappedAt;
    std::optional<FirstFrameWatch::Reader::Mapped> mapped;
    XEvent event;
    while (!mapped && reader.nextEvent(event, deadline)) {
        if (event.type == MapNotify) {
            // Taken before candidate() asks the server, so those round trips do not shift the
            // watch.
            mappedAt = Clock::now();
            mapped = reader.candidate(event.xmap.window, pid);
        }
    }
    if (!mapped)
        return out;
    out.window = mapped->window;
    out.width = mapped->attributes.width;
    out.height = mapped->attributes.height;
    reader.prepareImage(*mapped);

    struct Frame {
        Clock::time_point read;
        std::vector<std::uint32_t> pixels;
    };
    std::vector<Frame> frames;
    const auto end = mappedAt + 1500ms;
    auto lastChange = mappedAt;
    for (;;) {
        // The time before the read, so the cost of reading and comparing is not added to the
        // figure.
        const auto read = Clock::now();
        if (read >= end || !reader.readWindow())
            break;
        if (frames.empty() || reader.differsFrom(frames.back().pixels)) {
            frames.push_back({read, reader.copy()});
            lastChange = read;
        }
        // Counted from the start of this read, so the time it took is part of the interval. After
        // a change at 100 ms the reads come every 0.5 ms until 350 ms, then every 5 ms.
        std::this_thread::sleep_until(read + (read - lastChange < 250ms ? 500us : 5ms));
    }
    // With the end at 1500 ms after mapping, a last change at 1000 ms still counts as settled and
    // one at 1001 ms does not.
    if (frames.empty() || lastChange > end - 500ms)
        return out;
    const auto& last = frames.back().pixels;
    // The last frame differs from itself by 0, so one is always found. A frame lacking only a 2 x
    // 30 caret differs by 60 pixels and is taken; an empty one before the text was drawn normally
    // differs by far more.
    for (const auto& frame : frames)
        if (differing(frame.pixels, last) <= CaretPixels) {
            out.ms = ms(frame.read - started);
            break;
        }
    return out;
}

// One loop serves both the wait for a window and the watch on it: `watching` is set by the first
// accepted window, `reported` by the first damage that touches it, and only after both are pixels
// read.
double readFirstDrawn(FirstFrameWatch::Reader& reader, Clock::time_point started,
                      Clock::duration limit)
{
    const auto deadline = started + limit;
    int left = 0, top = 0, width = 0, height = 0;
    bool watching = false;
    auto nextPoll = Clock::now();
    // True when the window's pixels are not all of one colour.
    const auto drawn = [&] {
        if (!reader.readWindow())
            return false;
        const std::uint32_t first = reader.pixel(0);
        for (std::size_t i = 1; i < reader.pixelCount(); ++i)
            if (reader.pixel(i) != first)
                return true;
        return false;
    };
    // Until something is drawn into it, a window whose background is none (Qt's) shows what the
    // screen showed there before, which may be anything: only what the damage reports bring in
    // counts.
    bool reported = false;
    for (;;) {
        XEvent event;
        // Before the first report there is nothing to poll for, so the wait lasts until the
        // deadline. Afterwards it ends at the next poll if no event comes sooner.
        const bool got =
            reader.nextEvent(event, reported ? std::min(nextPoll, deadline) : deadline);
        const auto now = Clock::now();
        bool look = false;
        if (got && event.type == MapNotify && !watching) {
            if (const auto mapped = reader.candidate(event.xmap.window, 0)) {
                watching = true;
                left = mapped->attributes.x;
                top = mapped->attributes.y;
                width = mapped->attributes.width;
                height = mapped->attributes.height;
                reader.prepareImage(*mapped);
            }
        } else if (got && watching && event.type == reader.damageEvent + XDamageNotify) {
            // Extension events arrive in the storage of a plain XEvent and are read through their
            // own type.
            const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
            // Both rectangles are in root coordinates, and sharing only an edge is no overlap: for
            // a window at 100 that is 50 wide, an area starting at 150 does not touch it, nor does
            // one at 90 that is 10 wide.
            look = area.x < left + width && left < area.x + area.width && area.y < top + height &&
                   top < area.y + area.height;
            reported = reported || look;
        } else if (!got && now >= deadline) {
            return -1;
        }
        // Once something has been drawn into it, every 5 ms besides the reports.
        look = look || (reported && now >= nextPoll);
        if (look) {
            if (drawn())
                return ms(now - started);
            // Any look, whether from a report or a poll, puts the next poll off by 5 ms.
            nextPoll = now + 5ms;
        }
    }
}

}  // namespace

// The connections exist before read() is called, so a window mapped between the two waits in each
// reader's event queue.
FirstFrameWatch::FirstFrameWatch()
    : settled(std::make_unique<Reader>(false)),
      firstDrawn(std::make_unique<Reader>(true))
{
}

// Defined here because destroying the unique_ptrs needs the complete Reader, which the header only
// declares.
FirstFrameWatch::~FirstFrameWatch() = default;

FirstFrames FirstFrameWatch::read(pid_t pid, Clock::time_point started, Clock::duration limit)
{
    FirstFrames out;
    // An exception leaving a thread would end the process, so it is kept here and thrown again
    // after the join.
    std::exception_ptr failure;
    // This thread writes only firstDrawnMs and `failure`; the calling thread touches neither until
    // it has joined.
    std::thread other([&] {
        try {
            out.firstDrawnMs = readFirstDrawn(*firstDrawn, started, limit);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    Settled found;
    try {
        found = readSettled(*settled, pid, started, limit);
    } catch (...) {
        // The thread refers to locals of this call, and destroying a std::thread not yet joined
        // ends the process, so the join comes before the exception leaves. If both readers fail,
        // the settled one's exception is the one thrown.
        other.join();
        throw;
    }
    other.join();
    if (failure)
        std::rethrow_exception(failure);
    out.window = found.window;
    out.width = found.width;
    out.height = found.height;
    out.settledMs = found.ms;
    return out;
}
