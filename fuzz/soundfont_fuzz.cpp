// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Feeds arbitrary bytes to the reader of the keys a SoundFont has samples for, as a whole
// SoundFont file (the walk over its lists to the preset data, then the preset data) and as the
// preset data alone. The music player reads the game's own SoundFont this way; checked besides
// the sanitizers: the file holds the preset data, so the two reads agree when the file is a
// SoundFont whose only list is that preset data.

#include "audio/SoundFontKeys.h"

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string* path = nullptr;

void put32(unsigned char* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool write(const unsigned char* data, std::size_t size)
{
    std::FILE* file = std::fopen(path->c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    path = new std::string("/tmp/glimmet-soundfont-fuzz-" + std::to_string(getpid()) + ".sf2");
    std::atexit([] { std::remove(path->c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!write(data, size))
        std::abort();
    (void)soundFontKeys(*path);
    const auto direct = soundFontKeys(data, size);

    // The same bytes as the preset data of a SoundFont of one list.
    std::basic_string<unsigned char> file(24 + size + (size & 1), 0);
    std::memcpy(&file[0], "RIFF", 4);
    put32(&file[4], std::uint32_t(file.size() - 8));
    std::memcpy(&file[8], "sfbkLIST", 8);
    put32(&file[16], std::uint32_t(size + 4));
    std::memcpy(&file[20], "pdta", 4);
    if (size)
        std::memcpy(&file[24], data, size);
    if (!write(file.data(), file.size()))
        std::abort();
    if (soundFontKeys(*path) != direct)
        std::abort();
    return 0;
}
