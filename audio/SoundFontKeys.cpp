// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "audio/SoundFontKeys.h"

#include "storage/RegularFile.h"

#include <sys/types.h>
#include <unistd.h>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr std::uint16_t KeyRangeGenerator = 43;
constexpr std::uint16_t InstrumentGenerator = 41;
constexpr std::uint16_t SampleIdGenerator = 53;
// No SoundFont's preset data comes near this; a size beyond it is damage.
constexpr std::uint32_t LargestPresetData = 64u << 20;

std::uint16_t u16(const unsigned char* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t u32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

struct Table {
    const unsigned char* data = nullptr;
    std::size_t recordSize = 0;
    std::size_t count = 0;
    bool has(std::size_t i) const { return i < count; }
    const unsigned char* at(std::size_t i) const { return data + i * recordSize; }
};

MidiKeys rangeKeys(int low, int high)
{
    MidiKeys keys;
    for (int key = low; key <= high && key < 128; ++key)
        keys.set(std::size_t(key));
    return keys;
}

// One zone: the keys it takes and the record its last generator points at (an instrument for a
// preset zone, a sample for an instrument zone), when it has one: a zone without is global.
struct Zone {
    MidiKeys keys = rangeKeys(0, 127);
    std::optional<std::uint16_t> target;
};

// The zones of header `index`: bags from that header's to the next one's.
std::vector<Zone> zonesOf(const Table& headers, std::size_t bagField, const Table& bags,
                          const Table& generators, std::uint16_t targetGenerator, std::size_t index)
{
    std::vector<Zone> zones;
    if (!headers.has(index + 1))
        return zones;
    const std::size_t firstBag = u16(headers.at(index) + bagField);
    const std::size_t endBag = u16(headers.at(index + 1) + bagField);
    for (std::size_t bag = firstBag; bag < endBag && bags.has(bag + 1); ++bag) {
        Zone zone;
        const std::size_t endGenerator = u16(bags.at(bag + 1));
        for (std::size_t g = u16(bags.at(bag)); g < endGenerator && generators.has(g); ++g) {
            const unsigned char* record = generators.at(g);
            const std::uint16_t kind = u16(record);
            if (kind == KeyRangeGenerator)
                zone.keys = rangeKeys(record[2], record[3]);
            else if (kind == targetGenerator)
                zone.target = u16(record + 2);
        }
        zones.push_back(zone);
    }
    return zones;
}

// The keys of one header's zones that reach a target, within its global zone's range.
template <class Visit>
void forTargetZones(const std::vector<Zone>& zones, Visit&& visit)
{
    MidiKeys global = rangeKeys(0, 127);
    for (std::size_t i = 0; i < zones.size(); ++i) {
        if (!zones[i].target) {
            if (i == 0)
                global = zones[i].keys;
            continue;
        }
        visit(zones[i].keys & global, *zones[i].target);
    }
}

}  // namespace

std::map<MidiPreset, MidiKeys> soundFontKeys(const unsigned char* pdta, std::size_t size)
{
    struct Wanted {
        const char* name;
        std::size_t recordSize;
        Table table;
    };
    Wanted wanted[] = {{"phdr", 38, {}}, {"pbag", 4, {}}, {"pgen", 4, {}},
                       {"inst", 22, {}}, {"ibag", 4, {}}, {"igen", 4, {}}};
    std::size_t at = 0;
    while (size - at >= 8) {
        const std::size_t length = std::min<std::size_t>(u32(pdta + at + 4), size - at - 8);
        for (Wanted& w : wanted) {
            if (std::memcmp(pdta + at, w.name, 4) == 0)
                w.table = {pdta + at + 8, w.recordSize, length / w.recordSize};
        }
        at += 8 + length;
        if (length & 1) {
            if (at == size)
                break;
            ++at;
        }
    }
    const Table &phdr = wanted[0].table, &pbag = wanted[1].table, &pgen = wanted[2].table,
                &inst = wanted[3].table, &ibag = wanted[4].table, &igen = wanted[5].table;

    std::map<std::uint16_t, MidiKeys> instrumentKeys;
    auto keysOf = [&](std::uint16_t instrument) {
        auto known = instrumentKeys.find(instrument);
        if (known != instrumentKeys.end())
            return known->second;
        MidiKeys keys;
        forTargetZones(zonesOf(inst, 20, ibag, igen, SampleIdGenerator, instrument),
                       [&](const MidiKeys& zoneKeys, std::uint16_t) { keys |= zoneKeys; });
        return instrumentKeys[instrument] = keys;
    };

    std::map<MidiPreset, MidiKeys> presets;
    for (std::size_t i = 0; phdr.has(i + 1); ++i) {
        const MidiPreset preset{u16(phdr.at(i) + 22), u16(phdr.at(i) + 20)};
        MidiKeys keys;
        forTargetZones(zonesOf(phdr, 24, pbag, pgen, InstrumentGenerator, i),
                       [&](const MidiKeys& zoneKeys, std::uint16_t instrument) {
                           keys |= zoneKeys & keysOf(instrument);
                       });
        // FluidSynth takes the first of two headers for one preset.
        presets.emplace(preset, keys);
    }
    return presets;
}

std::map<MidiPreset, MidiKeys> soundFontKeys(const std::string& path)
{
    // Opened as every file the game reads: a regular file only, and without waiting.
    const int fd = RegularFile::openDescriptor(path.c_str(), RegularFile::Access::Read);
    if (fd < 0)
        return {};
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    unsigned char riff[12];
    if (::pread(fd, riff, sizeof riff, 0) != ssize_t(sizeof riff) ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "sfbk", 4) != 0)
        return {};
    // The three lists of the file, the sample data among them, are stepped over to "pdta".
    off_t at = sizeof riff;
    unsigned char header[12];
    while (::pread(fd, header, sizeof header, at) == ssize_t(sizeof header)) {
        const std::uint32_t length = u32(header + 4);
        if (std::memcmp(header, "LIST", 4) == 0 && std::memcmp(header + 8, "pdta", 4) == 0) {
            if (length < 4 || length > LargestPresetData)
                return {};
            std::vector<unsigned char> pdta(length - 4);
            const ssize_t got = ::pread(fd, pdta.data(), pdta.size(), at + off_t(sizeof header));
            return soundFontKeys(pdta.data(), got > 0 ? std::size_t(got) : 0);
        }
        // Past the chunk and its pad byte.
        at += 8 + off_t(length) + (length & 1);
    }
    return {};
}
