// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "audio/MidiPresets.h"

#include <array>
#include <cstdint>
#include <optional>

namespace {

// Counted from 0, as the low four bits of a status byte count channels: MIDI channel 10 is 9 here.
constexpr int PercussionChannel = 9;

// Needs four readable bytes at p. Each byte is widened before its shift, since a plain int would
// overflow for a first byte of 0x80 or more.
std::uint32_t bigEndian32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Reads one track's events; stops at the first byte that cannot be right.
class Track {
public:
    // Keeps the pointer without copying, so the bytes must outlive the track.
    Track(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    // NOLINTNEXTLINE(readability-function-cognitive-complexity): one pass over the events, each kind a few lines
    void scan(std::map<MidiPreset, MidiKeys>& notes)
    {
        std::array<int, 16> program{};
        int running = 0;  // the last channel message's status, which data bytes alone repeat
        while (at_ < size_) {
            // The delta time is read just to step over it; when a note sounds makes no difference
            // here.
            if (!varlen())
                return;
            if (at_ >= size_)
                return;
            int status = running;
            // Without the top bit the byte is already data, so at_ stays on it. After 90 3C 40,
            // the bytes 00 3E 40 are a delta time and another note-on, for key 62.
            if (data_[at_] & 0x80) {
                status = data_[at_++];
                if (status < 0xF0)
                    running = status;
            } else if (running == 0) {
                return;  // running status with nothing to run on
            }
            if (status == 0xFF) {
                if (!skip(1))
                    return;
                const std::optional<std::size_t> length = varlen();
                if (!length || !skip(*length))
                    return;
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                const std::optional<std::size_t> length = varlen();
                if (!length || !skip(*length))
                    return;
                continue;
            }
            if (status >= 0xF0)
                return;  // no other system message belongs in a file
            const int channel = status & 0x0F;
            const int kind = status & 0xF0;
            // Program change and channel pressure carry one data byte, the other channel messages
            // two.
            const std::size_t dataBytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
            if (at_ + dataBytes > size_)
                return;
            if (kind == 0xC0)
                program[std::size_t(channel)] = data_[at_] & 0x7F;
            // A note-on of velocity 0 is a note-off, so it adds no key.
            if (kind == 0x90 && data_[at_ + 1] != 0) {
                const MidiPreset preset{channel == PercussionChannel ? 128 : 0,
                                        program[std::size_t(channel)]};
                notes[preset].set(data_[at_] & 0x7F);
            }
            at_ += dataBytes;
        }
    }

private:
    // Seven bits a byte, highest first, the top bit meaning that more follow: 81 48 gives 1 * 128
    // + 72 = 200. A fourth byte that still asks for more is refused.
    std::optional<std::size_t> varlen()
    {
        std::size_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_ >= size_)
                return std::nullopt;
            const unsigned char byte = data_[at_++];
            value = value << 7 | (byte & 0x7F);
            if (!(byte & 0x80))
                return value;
        }
        return std::nullopt;
    }

    bool skip(std::size_t count)
    {
        // Compared with what is left, since at_ + count could wrap. at_ never passes size_, so the
        // subtraction cannot.
        if (count > size_ - at_)
            return false;
        at_ += count;
        return true;
    }

    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

std::map<MidiPreset, MidiKeys> notesPlayed(const unsigned char* data, std::size_t size)
{
    std::map<MidiPreset, MidiKeys> notes;
    if (size < 14 || data[0] != 'M' || data[1] != 'T' || data[2] != 'h' || data[3] != 'd')
        return notes;
    // The walk starts at the header chunk itself, whose length leads to the next chunk; chunks
    // other than MTrk are stepped over.
    std::size_t at = 0;
    while (size - at >= 8) {
        const std::uint32_t length = bigEndian32(data + at + 4);
        const std::size_t start = at + 8;
        const std::size_t available = size - start;
        const std::size_t body = length < available ? length : available;
        if (data[at] == 'M' && data[at + 1] == 'T' && data[at + 2] == 'r' && data[at + 3] == 'k')
            Track(data + start, body).scan(notes);
        // Leaving here also keeps at below size, so the unsigned size - at in the loop condition
        // cannot wrap.
        if (length >= available)
            break;
        at = start + length;
    }
    return notes;
}
