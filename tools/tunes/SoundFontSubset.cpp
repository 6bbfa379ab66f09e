// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Writes the game's own SoundFont: the presets its tunes play, at the keys they play them,
// taken from a General MIDI SoundFont, and nothing else.
//
//   glimmet_soundfont <General MIDI .sf2> <out.sf2> <tune.mid>...
//
// A General MIDI SoundFont holds some 130 presets and 2000 instrument zones, and FluidSynth
// keeps every zone in memory (about 2 KB each) whatever a piece plays. The game's tunes use a
// dozen programs and the drum kit, and each of them over a few keys (six drums of the kit's
// forty-six), so the game loads only those: its music sounds the same, sample for sample, in a
// fraction of the memory and loading time.
//
// A zone is kept when its key range takes a key the tunes play with its preset (velocity ranges
// are not looked at: every layer of a kept key comes along); global zones are always kept. Every
// instrument, sample and stereo partner the kept zones use comes along. Each sample's
// points are copied with the 46 points that follow it in the source (the synthesizer's
// interpolation reads a few of them), so that nothing of the sound changes.

#include "audio/MidiPresets.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// These numbers are generator operators of the SoundFont 2 format. A generator record is four
// bytes, the operator and then a 16-bit amount. For the key range the amount is a low and a high
// key, one byte each; for the other two it is an index into the inst or shdr table, which is why
// those amounts are renumbered on writing.
constexpr std::uint16_t KeyRangeGenerator = 43;
constexpr std::uint16_t InstrumentGenerator = 41;
constexpr std::uint16_t SampleIdGenerator = 53;
// Counted in 16-bit points, not bytes, so 46 points take 92 bytes in the smpl chunk.
constexpr std::size_t SamplePadding = 46;

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Puts the value together byte by byte, low byte first as RIFF stores it, so neither the host's
// byte order nor the alignment of p matters. The caller makes sure that two bytes are there.
std::uint16_t u16(const unsigned char* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t u32(const unsigned char* p)
{
    // Each byte is widened before its shift: a plain byte would become a signed int, and a top
    // byte of 0x80 or more shifted by 24 would run into the sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void put16(Bytes& out, std::uint32_t value)
{
    // Bag entries are 16-bit record indexes. An index of 65536 would be stored as 0 and lead to
    // the first record, so the run stops instead.
    if (value > 0xFFFF)
        throw std::runtime_error("more records than a SoundFont can index");
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void put32(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

void set16(unsigned char* p, std::uint32_t value)
{
    p[0] = std::uint8_t(value);
    p[1] = std::uint8_t(value >> 8);
}

void set32(unsigned char* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(value >> (8 * i));
}

// The size field counts the payload alone, while the zero that pads an odd payload to an even
// length is left out of it. A payload of 5 bytes gives a size of 5 and a chunk of 8 + 5 + 1 = 14
// bytes.
Bytes chunk(const char* name, const Bytes& payload)
{
    Bytes out(name, name + 4);
    put32(out, std::uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() & 1)
        out.push_back(0);
    return out;
}

// A record table of the preset data: fixed-size records, the last one a terminal record.
struct Table {
    std::size_t recordSize = 0;
    const unsigned char* data = nullptr;
    std::size_t count = 0;  // terminal record included
    // Indexes come from the file itself, so each is checked here before it becomes a pointer. The
    // terminal record can be read too, because the end of the last real entry is found in it.
    const unsigned char* at(std::size_t i) const
    {
        if (i >= count)
            throw std::runtime_error("a SoundFont index points outside its table");
        return data + i * recordSize;
    }
};

// The tables and smpl are pointers into `file`, as are the zones read from them later. The object
// must therefore outlive every Zone, and a copy of it would still point into the first object's
// bytes.
struct SoundFont {
    Bytes file;
    // The INFO list without its four-letter type, which subset() puts back in front.
    Bytes info;
    const unsigned char* smpl = nullptr;
    std::size_t smplPoints = 0;
    std::map<std::string, Table> tables;

    explicit SoundFont(const std::string& path) : file(readFile(path))
    {
        if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
            std::memcmp(file.data() + 8, "sfbk", 4) != 0)
            throw std::runtime_error(path + " is not a SoundFont");
        // Bytes per record of each table. The same list serves below as the list of tables that
        // must be present.
        const std::map<std::string, std::size_t> sizes = {{"phdr", 38}, {"pbag", 4},  {"pmod", 10},
                                                          {"pgen", 4},  {"inst", 22}, {"ibag", 4},
                                                          {"imod", 10}, {"igen", 4},  {"shdr", 46}};
        // The walk begins after the 12-byte RIFF header and runs to the end of the file; the size
        // in that header is not used. Tables are recognised by their own names, whichever LIST
        // they are in.
        forChunks(
            12, file.size(), [&](const std::string& name, std::size_t start, std::size_t size) {
                if (name != "LIST" || size < 4)
                    return;
                const std::string kind(reinterpret_cast<const char*>(&file[start]), 4);
                if (kind == "INFO")
                    info.assign(file.begin() + std::ptrdiff_t(start + 4),
                                file.begin() + std::ptrdiff_t(start + size));
                forChunks(start + 4, start + size,
                          [&](const std::string& inner, std::size_t at, std::size_t length) {
                              if (inner == "smpl") {
                                  smpl = &file[at];
                                  smplPoints = length / 2;
                              } else if (inner == "sm24") {
                                  // The sm24 chunk holds the low bytes of 24-bit samples. Copying
                                  // smpl without it would change the sound, so such a font is
                                  // refused.
                                  throw std::runtime_error("24-bit samples are not handled");
                              } else if (const auto it = sizes.find(inner); it != sizes.end()) {
                                  // The division rounds down, so an incomplete record at the end
                                  // of a table is not counted.
                                  tables[inner] = {it->second, &file[at], length / it->second};
                              }
                          });
            });
        // Looking up a missing table creates it with a count of 0, which is caught here. After
        // this loop the lookups with tables.at() find their table, and each count is at least 1.
        for (const auto& [name, size] : sizes)
            if (tables[name].count == 0)
                throw std::runtime_error(path + " has no " + name + " records");
        if (!smpl)
            throw std::runtime_error(path + " has no samples");
    }

    template <class F>
    void forChunks(std::size_t at, std::size_t end, F&& visit)
    {
        end = std::min(end, file.size());
        while (at + 8 <= end) {
            const std::string name(reinterpret_cast<const char*>(&file[at]), 4);
            // A chunk that claims more than is left is cut to what is there. The subtraction
            // cannot wrap, since the loop condition has just shown that the 8 header bytes fit.
            const std::size_t size = std::min<std::size_t>(u32(&file[at + 4]), end - at - 8);
            visit(name, at + 8, size);
            // Steps over the padding byte as well: a chunk at 12 with a size of 5 has its payload
            // at 20, and the next chunk begins at 26.
            at += 8 + size + (size & 1);
        }
    }
};

// Pointers to the 4-byte generator and 10-byte modulator records in the font's bytes, in source
// order, which writeZones() keeps.
struct Zone {
    std::vector<const unsigned char*> generators;
    std::vector<const unsigned char*> modulators;

    // The generator of `kind`'s amount, if the zone has one.
    const unsigned char* find(std::uint16_t kind) const
    {
        for (const unsigned char* g : generators)
            if (u16(g) == kind)
                return g + 2;
        // Null has a meaning for the callers: without a link generator the zone is global, and
        // without a key range it covers all the keys.
        return nullptr;
    }
    MidiKeys keys() const
    {
        MidiKeys all;
        const unsigned char* range = find(KeyRangeGenerator);
        // Both ends belong to the range, so the bytes 36 and 40 give keys 36 to 40. The last test
        // is for a high byte above 127, beyond the MIDI keys; a low key above the high one gives
        // an empty set.
        for (int key = range ? range[0] : 0; key <= (range ? range[1] : 127) && key < 128; ++key)
            all.set(std::size_t(key));
        return all;
    }
};

// The zones of header `index` of `headers`, whose bag index sits `bagOffset` bytes in.
std::vector<Zone> zonesOf(const SoundFont& font, const char* headers, std::size_t bagOffset,
                          const char* bags, const char* generators, const char* modulators,
                          std::size_t index)
{
    const Table& h = font.tables.at(headers);
    const Table& b = font.tables.at(bags);
    const Table& g = font.tables.at(generators);
    const Table& m = font.tables.at(modulators);
    std::vector<Zone> zones;
    // A header stores only its first bag, and its zones end where the next header's begin: first
    // bags 4 and 7 mean bags 4, 5 and 6. The last real header thus needs the terminal record after
    // it.
    for (std::size_t bag = u16(h.at(index) + bagOffset); bag < u16(h.at(index + 1) + bagOffset);
         ++bag) {
        Zone zone;
        // A bag works the same way, with its first generator in bytes 0 and 1 and its first
        // modulator in bytes 2 and 3, each ending at the next bag's value.
        for (std::size_t i = u16(b.at(bag)); i < u16(b.at(bag + 1)); ++i)
            zone.generators.push_back(g.at(i));
        for (std::size_t i = u16(b.at(bag) + 2); i < u16(b.at(bag + 1) + 2); ++i)
            zone.modulators.push_back(m.at(i));
        zones.push_back(std::move(zone));
    }
    return zones;
}

// Headers with their zones, written as header, bag, generator and modulator tables; the
// generator `link` has its amount renumbered through `renumber`.
struct Written {
    Bytes headers, bags, generators, modulators;
};

// Serves presets and instruments alike. zones[i] belongs to headers[i], and the running counts of
// records written so far become the new indexes, so the order of writing is the numbering.
Written writeZones(const std::vector<const unsigned char*>& headers,
                   const std::vector<std::vector<Zone>>& zones, std::size_t headerSize,
                   std::size_t bagOffset, const char* terminalName, std::uint16_t link,
                   const std::map<std::uint16_t, std::uint16_t>& renumber)
{
    Written out;
    std::size_t bags = 0, generators = 0, modulators = 0;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        Bytes header(headers[i], headers[i] + headerSize);
        // Set before the zones are counted, so it names the first of them. Everything else in the
        // header, such as its name, stays as in the source.
        set16(&header[bagOffset], std::uint32_t(bags));
        out.headers.insert(out.headers.end(), header.begin(), header.end());
        for (const Zone& zone : zones[i]) {
            put16(out.bags, std::uint32_t(generators));
            put16(out.bags, std::uint32_t(modulators));
            ++bags;
            for (const unsigned char* g : zone.generators) {
                Bytes record(g, g + 4);
                // Only the link's amount changes. at() throws for an index without a new number,
                // but subset() has collected the target of every zone it keeps.
                if (u16(g) == link)
                    set16(&record[2], renumber.at(u16(g + 2)));
                out.generators.insert(out.generators.end(), record.begin(), record.end());
                ++generators;
            }
            for (const unsigned char* m : zone.modulators)
                out.modulators.insert(out.modulators.end(), m, m + 10);
            modulators += zone.modulators.size();
        }
    }
    // The terminal header carries the total number of bags, which closes the last real header's
    // zones. The terminal bag written after it closes the last zone's generators and modulators in
    // the same way.
    Bytes terminal(headerSize, 0);
    std::memcpy(terminal.data(), terminalName, std::strlen(terminalName));
    set16(&terminal[bagOffset], std::uint32_t(bags));
    out.headers.insert(out.headers.end(), terminal.begin(), terminal.end());
    put16(out.bags, std::uint32_t(generators));
    put16(out.bags, std::uint32_t(modulators));
    out.generators.insert(out.generators.end(), 4, 0);
    out.modulators.insert(out.modulators.end(), 10, 0);
    return out;
}

// Works downwards, from presets to instruments to samples, and collects what is used before
// anything gets a new number. Only when the sets are complete can the tables be written and the
// sample data be copied.
Bytes subset(const SoundFont& font, const std::map<MidiPreset, MidiKeys>& wanted)
{
    const Table& phdr = font.tables.at("phdr");
    std::vector<std::size_t> presets;
    std::set<MidiPreset> found;
    for (std::size_t i = 0; i + 1 < phdr.count; ++i) {
        // The pair is bank, then program, though the record stores the program first, at offset
        // 20.
        const MidiPreset preset{u16(phdr.at(i) + 22), u16(phdr.at(i) + 20)};
        // If the source has the same bank and program twice, insert() fails for the second and
        // only the first is taken.
        if (wanted.count(preset) && found.insert(preset).second)
            presets.push_back(i);
    }
    for (const auto& entry : wanted)
        if (!found.count(entry.first))
            throw std::runtime_error("the SoundFont has no preset for bank " +
                                     std::to_string(entry.first.first) + ", program " +
                                     std::to_string(entry.first.second));

    // A zone that points elsewhere (an instrument, a sample) stays when it takes a key that
    // reaches it; the others, global zones, always stay.
    auto keep = [](const Zone& zone, std::uint16_t target, const MidiKeys& reaching) {
        // With the played keys 40 and 60, a zone over 36 to 40 stays because of key 40, and one
        // over 41 to 59 goes.
        return !zone.find(target) || (zone.keys() & reaching).any();
    };
    std::vector<std::vector<Zone>> presetZones;
    std::map<std::uint16_t, MidiKeys> instruments;  // each with the keys that reach it
    for (std::size_t i : presets) {
        const MidiKeys& played = wanted.at({u16(phdr.at(i) + 22), u16(phdr.at(i) + 20)});
        std::vector<Zone> kept;
        for (Zone& zone : zonesOf(font, "phdr", 24, "pbag", "pgen", "pmod", i)) {
            if (!keep(zone, InstrumentGenerator, played))
                continue;
            // Only keys that are both played and in this zone reach the instrument. If 36, 38 and
            // 60 are played, a zone over 36 to 40 adds 36 and 38. Several zones or presets may
            // share an instrument, so their keys are joined.
            if (const unsigned char* instrument = zone.find(InstrumentGenerator))
                instruments[u16(instrument)] |= zone.keys() & played;
            kept.push_back(std::move(zone));
        }
        presetZones.push_back(std::move(kept));
    }
    std::vector<std::vector<Zone>> instrumentZones;
    std::set<std::uint16_t> samples;
    // The map runs in ascending source index, and the numbering loop below runs over it again in
    // the same order. That keeps instrumentZones, instrumentHeaders and the new numbers in step.
    for (const auto& [i, reaching] : instruments) {
        std::vector<Zone> kept;
        for (Zone& zone : zonesOf(font, "inst", 20, "ibag", "igen", "imod", i)) {
            if (!keep(zone, SampleIdGenerator, reaching))
                continue;
            if (const unsigned char* sample = zone.find(SampleIdGenerator))
                samples.insert(u16(sample));
            kept.push_back(std::move(zone));
        }
        instrumentZones.push_back(std::move(kept));
    }
    const Table& shdr = font.tables.at("shdr");
    // Walks a copy because the loop adds to `samples`; the partners added here are not searched
    // for partners of their own.
    for (std::uint16_t s : std::set<std::uint16_t>(samples)) {  // stereo partners
        const unsigned char* record = shdr.at(s);
        // Bits 2 and 4 of the sample type mark right and left samples, whose link at offset 42
        // names the other half. The second test leaves out the terminal record and anything beyond
        // it.
        if ((u16(record + 44) & 0x6) && u16(record + 42) + 1u < shdr.count)
            samples.insert(u16(record + 42));
    }

    std::map<std::uint16_t, std::uint16_t> newInstrument, newSample;
    std::vector<const unsigned char*> instrumentHeaders, presetHeaders;
    for (const auto& [i, reaching] : instruments) {
        // The right side is evaluated first, so the size is taken before the new entry exists:
        // source instruments 5, 9 and 40 become 0, 1 and 2.
        newInstrument[i] = std::uint16_t(newInstrument.size());
        instrumentHeaders.push_back(font.tables.at("inst").at(i));
    }
    for (std::uint16_t s : samples)
        newSample[s] = std::uint16_t(newSample.size());
    for (std::size_t i : presets)
        presetHeaders.push_back(phdr.at(i));

    const Written p =
        writeZones(presetHeaders, presetZones, 38, 24, "EOP", InstrumentGenerator, newInstrument);
    const Written n =
        writeZones(instrumentHeaders, instrumentZones, 22, 20, "EOI", SampleIdGenerator, newSample);

    Bytes smpl, sampleHeaders;
    for (std::uint16_t s : samples) {
        Bytes record(shdr.at(s), shdr.at(s) + 46);
        const std::uint32_t start = u32(&record[20]), end = u32(&record[24]);
        if (start > end || end > font.smplPoints)
            throw std::runtime_error("a sample lies outside the sample data");
        // The source may end before the padding does, and zeros then make up the rest. With an end
        // of 1000 and 1020 points in the source, 20 points of padding are copied and 26 zeros (52
        // bytes) follow.
        const std::size_t copyEnd = std::min(font.smplPoints, end + SamplePadding);
        // The distance, in points, from the old place to the new. It is signed because samples
        // mostly move towards the front: a start of 5000 that lands at 300 gives -4700.
        const std::int64_t moved = std::int64_t(smpl.size() / 2) - start;
        smpl.insert(smpl.end(), font.smpl + 2 * start, font.smpl + 2 * copyEnd);
        smpl.insert(smpl.end(), 2 * (end + SamplePadding - copyEnd), 0);
        // The four fields are start, end, loop start and loop end, all counted from the beginning
        // of the smpl chunk, so they move together: with -4700, a loop start of 5100 becomes 400.
        for (std::size_t field = 20; field < 36; field += 4)
            set32(&record[field], std::uint32_t(std::int64_t(u32(&record[field])) + moved));
        if (u16(&record[44]) & 0x6) {
            const auto partner = newSample.find(u16(&record[42]));
            // A partner has no new number if its link led outside the real records above; the link
            // is then 0.
            set16(&record[42], partner == newSample.end() ? 0 : partner->second);
        }
        sampleHeaders.insert(sampleHeaders.end(), record.begin(), record.end());
    }
    Bytes terminal(46, 0);
    std::memcpy(terminal.data(), "EOS", 3);
    sampleHeaders.insert(sampleHeaders.end(), terminal.begin(), terminal.end());

    // A list's four-letter type is part of its payload, so it goes in first and is counted in the
    // LIST chunk's size. The nine tables follow in the order the format lays down.
    Bytes pdta = {'p', 'd', 't', 'a'};
    for (const auto& [name, table] :
         std::vector<std::pair<const char*, const Bytes*>>{{"phdr", &p.headers},
                                                           {"pbag", &p.bags},
                                                           {"pmod", &p.modulators},
                                                           {"pgen", &p.generators},
                                                           {"inst", &n.headers},
                                                           {"ibag", &n.bags},
                                                           {"imod", &n.modulators},
                                                           {"igen", &n.generators},
                                                           {"shdr", &sampleHeaders}}) {
        const Bytes c = chunk(name, *table);
        pdta.insert(pdta.end(), c.begin(), c.end());
    }
    Bytes info = {'I', 'N', 'F', 'O'};
    info.insert(info.end(), font.info.begin(), font.info.end());
    Bytes sdta = {'s', 'd', 't', 'a'};
    const Bytes samplesChunk = chunk("smpl", smpl);
    sdta.insert(sdta.end(), samplesChunk.begin(), samplesChunk.end());

    Bytes body = {'s', 'f', 'b', 'k'};
    // Each list is wrapped only when complete, since chunk() writes the size ahead of the payload;
    // the RIFF chunk around them comes last for the same reason.
    for (const Bytes* list : {&info, &sdta, &pdta}) {
        const Bytes c = chunk("LIST", *list);
        body.insert(body.end(), c.begin(), c.end());
    }
    return chunk("RIFF", body);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <General MIDI .sf2> <out.sf2> <tune.mid>...\n", argv[0]);
        return 2;
    }
    try {
        std::map<MidiPreset, MidiKeys> wanted;
        for (int i = 3; i < argc; ++i) {
            const Bytes tune = readFile(argv[i]);
            // Tunes that share a preset have their keys joined, so one font serves them all.
            for (const auto& [preset, keys] : notesPlayed(tune.data(), tune.size()))
                wanted[preset] |= keys;
        }
        // The temporary SoundFont lives until this statement ends, and the result holds its own
        // bytes, so nothing points into the font afterwards.
        const Bytes out = subset(SoundFont(argv[1]), wanted);
        std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        // Flushing here brings out a failed write while it can still be reported. A file that
        // could not be opened is caught here too, because the stream is already in a failed state.
        if (!file.flush())
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        // Runs after every failure, even one before the output was opened, so neither a partial
        // file nor one from an earlier run is left to pass for the result.
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
