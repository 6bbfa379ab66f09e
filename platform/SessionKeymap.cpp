// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/SessionKeymap.h"

#include "platform/KeyboardLayout.h"

#include <QtGui/qguiapplication_platform.h>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

std::unique_ptr<KeyboardLayout> readX11Keymap()
{
    // The interface is null when Qt does not run on X11. The connection is Qt's own, so it is
    // borrowed here and never closed.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    // The XKB extension has to be set up on the connection before the device and keymap requests
    // below can be used.
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return nullptr;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return nullptr;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context)
        return nullptr;
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // The keymap holds its own reference to the context, so this one can go whether or not the
    // keymap was made. The keymap's reference passes to KeyboardLayout.
    xkb_context_unref(context);
    return keymap ? std::make_unique<KeyboardLayout>(keymap) : nullptr;
}

// A Wayland compositor gives its keymap to every keyboard object a client makes, and sends a new
// one when the player changes layouts. Qt keeps the one it gets to itself, so the game has a
// small connection of its own that holds a keyboard object and nothing else.
class WaylandKeymap {
public:
    WaylandKeymap()
    {
        display = wl_display_connect(nullptr);
        if (!display)
            return;
        registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &registryListener, this);
        // The first round trip announces the seat; the second brings its keyboard's keymap.
        wl_display_roundtrip(display);
        wl_display_roundtrip(display);
    }

    ~WaylandKeymap()
    {
        // The objects go before the connection they belong to. Each may be null, since setup can
        // stop at any stage: no display, no seat, or a seat without a keyboard.
        if (keyboard)
            wl_keyboard_destroy(keyboard);
        if (seat)
            wl_seat_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }

    std::unique_ptr<KeyboardLayout> read()
    {
        if (!display)
            return nullptr;
        // Takes in a keymap the compositor sent since the last look.
        wl_display_roundtrip(display);
        // The round trip also sends requests that earlier callbacks queued, such as the one for
        // the keyboard, so the text may be filled for the first time here. With no new keymap, the
        // last text is compiled again.
        return text.empty() ? nullptr : KeyboardLayout::fromText(text.data(), text.size());
    }

private:
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t)
    {
        auto* self = static_cast<WaylandKeymap*>(data);
        // Only the first seat announced is used. It is bound at version 1, and the keyboard made
        // from it inherits that version, which limits the events the listeners can receive.
        if (self->seat || std::string(interface) != wl_seat_interface.name)
            return;
        self->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        wl_seat_add_listener(self->seat, &seatListener, self);
    }
    static void globalRemove(void*, wl_registry*, uint32_t) {}

    static void capabilities(void* data, wl_seat* seat, uint32_t caps)
    {
        auto* self = static_cast<WaylandKeymap*>(data);
        // Capabilities can be announced more than once; the check keeps a single keyboard object.
        if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !self->keyboard) {
            self->keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(self->keyboard, &keyboardListener, self);
        }
    }
    static void seatName(void*, wl_seat*, const char*) {}

    static void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
    {
        auto* self = static_cast<WaylandKeymap*>(data);
        // The descriptor belongs to this client, so it is closed below on every path, even for a
        // format that is not read. A failed mapping leaves the previous text in place.
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
            void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                self->text.assign(static_cast<const char*>(mapped), size);
                ::munmap(mapped, size);
            }
        }
        ::close(fd);
    }
    static void enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
    static void leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
    static void key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}

    static constexpr wl_registry_listener registryListener{global, globalRemove};
    static constexpr wl_seat_listener seatListener{capabilities, seatName};
    // The last entry, for repeat information, can be null because that event does not exist at
    // version 1. The others need functions, even empty ones, as libwayland aborts on an event with
    // a null handler.
    static constexpr wl_keyboard_listener keyboardListener{keymap, enter,     leave,
                                                           key,    modifiers, nullptr};

    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    // A copy of the last keymap received, any terminating zero included; empty until one arrives.
    std::string text;
};

struct Session {
    std::unique_ptr<KeyboardLayout> layout;
    std::unique_ptr<WaylandKeymap> wayland;
    QElapsedTimer lastRead;
    bool tried = false;

    void read()
    {
        // Both are set before the attempt, so a failed read also counts: current() does not try
        // again, and reread() waits out its second.
        tried = true;
        lastRead.start();
        const QString platform = QGuiApplication::platformName();
        std::unique_ptr<KeyboardLayout> fresh;
        if (platform == QLatin1String("xcb")) {
            // The Wayland test is by prefix, so a platform name such as "wayland-egl" matches too.
            fresh = readX11Keymap();
        } else if (platform.startsWith(QLatin1String("wayland"))) {
            // The connection is kept between reads, so a later keymap reaches the same keyboard
            // object.
            if (!wayland)
                wayland = std::make_unique<WaylandKeymap>();
            fresh = wayland->read();
        }
        // A failed read keeps the keymap there was.
        if (fresh)
            layout = std::move(fresh);
    }
};

Session& session()
{
    static Session one;
    return one;
}

}  // namespace

namespace SessionKeymap {

const KeyboardLayout* current()
{
    Session& s = session();
    // Before the application object exists nothing is read and tried stays false, which leaves the
    // first read to a later call.
    if (!s.tried && qGuiApp)
        s.read();
    return s.layout.get();
}

const KeyboardLayout* reread()
{
    Session& s = session();
    // A call 400 ms after the last read returns the stored layout; one at 1000 ms reads again. A
    // successful read frees the old layout, so a pointer obtained earlier must be replaced with
    // the one returned here.
    if (qGuiApp && (!s.tried || s.lastRead.elapsed() >= 1000))
        s.read();
    return s.layout.get();
}

}  // namespace SessionKeymap
