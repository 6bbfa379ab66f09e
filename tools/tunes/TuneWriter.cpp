// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Writes the game's six tunes as Standard MIDI Files, 1.mid to 6.mid, into the folder given on
// the command line. The tunes are written out below as note lists, one list per part; the build
// runs this program so the .mid files are never edited by hand.
//
// Notes are named like "C5" (middle C is C4, MIDI key 60), "F#4" or "Bb3"; "-" is a rest and
// "C4+E4+G4" a chord. The percussion part (MIDI channel 10) names its drums instead ("kick",
// "snare", "hat", ...). Lengths are in ticks, 480 to the quarter note.
//
// The parts' volumes (MIDI controller 7) and velocities set how loud each tune is: played by the
// game, all six come out at about -21 LUFS, so that the cues of a cleared run, heard most, are as
// loud as those of a game's start and end (the music tests measure it). A part's level follows
// 40 log10 of its volume or velocity: from 100 to 112 is 2 dB louder, to 89 is 2 dB quieter.
// Tune 1's bells are at full volume already, so its other parts carry more of its loudness than
// in the other tunes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The lengths below are whole fractions of this, so they add up exactly: three T of 160 make one Q
// of 480. A value that 12 does not divide would be rounded in the integer divisions, and triplets
// would drift against the other parts. midiFile also writes it into the header, so players count
// in the same ticks.
constexpr int Division = 480;
constexpr int H = 2 * Division;
constexpr int Q = Division;
constexpr int E = Division / 2;
constexpr int S = Division / 4;
constexpr int T = Division / 3;  // eighth of a triplet
constexpr int DottedQ = Q + E;

// Counted from 0, because the number goes straight into the low four bits of a status byte.
// partEvents also takes a part on this channel to be the drum part and reads its pitches as drum
// names.
constexpr int Percussion = 9;  // MIDI channel 10

// One step of a part: it starts where the step before it ended, so a rest is how a part waits.
// Since a velocity of 0 means the part's own, a silent step has to be written as "-".
struct Note {
    std::string pitch;
    int length;
    int velocity = 0;  // 0: the part's velocity
};

// One instrument line, which becomes one track. Program, volume and pan act on a whole MIDI
// channel, so each part of a tune has a channel to itself. These values and the velocities go out
// as single data bytes and must stay within 0 to 127.
struct Part {
    std::string name;
    int channel;
    int program;  // General MIDI program, 0-based; ignored for percussion
    int volume;
    int pan;  // 64 is the middle
    int velocity;
    // Shortens the sound but not the step: at 0.9 an S of 120 ticks sounds for 108 and the next
    // note still starts at 120. It must not exceed 1, or the last note-off could fall after the
    // end of the track.
    double gate;  // share of a note's length that it sounds
    std::vector<Note> notes;
};

// The number names the output file, while the title goes into the file's first track and the
// printed summary. All parts start together at tick 0.
struct Tune {
    int number;
    std::string title;
    int bpm;
    std::vector<Part> parts;
};

// General MIDI programs used below (0-based).
constexpr int Glockenspiel = 9;
constexpr int Vibraphone = 11;
constexpr int Marimba = 12;
constexpr int AcousticBass = 32;
constexpr int FingerBass = 33;
constexpr int SynthBass = 38;
constexpr int Strings = 48;
constexpr int Trumpet = 56;
constexpr int Tuba = 58;
constexpr int BrassSection = 61;
constexpr int Oboe = 68;
constexpr int SquareLead = 80;

// Built on the first call and kept for the run, so the reference stays valid. Within each tune the
// parts add up to the same length, 720 ticks for each part of tune 1. Changing one length moves
// every later note of that part against the others, so make up the difference within the part.
const std::vector<Tune>& tunes()
{
    static const std::vector<Tune> all = {
        {1,
         "Three in a row",
         160,
         {
             {"Bells",
              0,
              Glockenspiel,
              127,
              64,
              117,
              0.9,
              {
                  {"C6", S},
                  {"E6", S},
                  {"G6", Q, 127},
              }},
             {"Vibes",
              1,
              Vibraphone,
              112,
              84,
              90,
              0.9,
              {
                  {"C5", S},
                  {"E5", S},
                  {"G5", Q},
              }},
             {"Bass",
              2,
              FingerBass,
              118,
              48,
              90,
              0.8,
              {
                  {"C3", S + S},
                  {"G3", Q},
              }},
             {"Drums",
              Percussion,
              0,
              95,
              64,
              70,
              0.5,
              {
                  {"hat", S},
                  {"hat", S},
                  {"triangle", Q, 90},
              }},
         }},
        {2,
         "Four and more",
         160,
         {
             {"Marimba",
              0,
              Marimba,
              127,
              64,
              110,
              0.9,
              {
                  {"C6", S},
                  {"D6", S},
                  {"E6", S},
                  {"G6", S},
                  {"A6", S},
                  {"C7", DottedQ, 125},
              }},
             {"Bells",
              1,
              Glockenspiel,
              97,
              80,
              80,
              0.9,
              {
                  {"-", 5 * S},
                  {"C6+G6", DottedQ},
              }},
             {"Bass",
              2,
              FingerBass,
              115,
              50,
              85,
              0.8,
              {
                  {"C3", E},
                  {"E3", E},
                  {"G3", S},
                  {"C4", DottedQ},
              }},
             {"Drums",
              Percussion,
              0,
              103,
              64,
              70,
              0.5,
              {
                  {"kick+hat", S},
                  {"hat", S},
                  {"hat", S},
                  {"hat", S},
                  {"snare", S},
                  {"kick+crash", DottedQ, 100},
              }},
         }},
        {3,
         "Empty well",
         132,
         {
             {"Trumpet",
              0,
              Trumpet,
              103,
              64,
              105,
              0.85,
              {
                  {"G4", T},
                  {"C5", T},
                  {"E5", T},
                  {"G5", Q, 115},
                  {"E5", E},
                  {"G5", H, 118},
              }},
             {"Brass",
              1,
              BrassSection,
              80,
              80,
              90,
              0.9,
              {
                  {"-", Q},
                  {"C4+E4+G4", Q},
                  {"C4+E4+G4", E},
                  {"C4+E4+G4+C5", H},
              }},
             {"Tuba",
              2,
              Tuba,
              89,
              48,
              95,
              0.8,
              {
                  {"C3", Q},
                  {"C3", Q},
                  {"G2", E},
                  {"C3", H},
              }},
             {"Drums",
              Percussion,
              0,
              85,
              64,
              80,
              0.5,
              {
                  {"snare", T, 60},
                  {"snare", T, 70},
                  {"snare", T, 85},
                  {"kick+crash", Q, 105},
                  {"snare", E},
                  {"kick+crash", H, 110},
              }},
         }},
        {4,
         "Game over",
         108,
         {
             {"Oboe",
              0,
              Oboe,
              110,
              64,
              95,
              0.92,
              {
                  {"E5", E},
                  {"D5", E},
                  {"C5", E},
                  {"B4", E},
                  {"A4", E},
                  {"G#4", E},
                  {"A4", H, 85},
              }},
             {"Strings",
              1,
              Strings,
              62,
              76,
              70,
              1.0,
              {
                  {"A3+C4+E4", H},
                  {"E3+G#3+B3", Q},
                  {"A3+C4+E4", H, 65},
              }},
             {"Bass",
              2,
              AcousticBass,
              85,
              52,
              85,
              0.95,
              {
                  {"A2", H},
                  {"E2", Q},
                  {"A1", H},
              }},
             {"Drums",
              Percussion,
              0,
              70,
              64,
              70,
              0.5,
              {
                  {"-", H + Q},
                  {"tom-low", H, 80},
              }},
         }},
        {5,
         "New record",
         120,
         {
             {"Trumpet",
              0,
              Trumpet,
              100,
              64,
              105,
              0.88,
              {
                  {"G4", S, 90},
                  {"C5", S, 95},
                  {"E5", S, 100},
                  {"G5", S, 105},
                  {"C6", Q, 115},
                  {"B5", E},
                  {"C6", E},
                  {"D6", Q, 110},
                  {"E6", H, 120},
              }},
             {"Brass",
              1,
              BrassSection,
              76,
              80,
              90,
              0.92,
              {
                  {"-", Q},
                  {"C4+E4+G4", Q},
                  {"G3+D4+G4", Q},
                  {"G3+B3+D4+F4", Q},
                  {"C4+E4+G4+C5", H, 100},
              }},
             {"Tuba",
              2,
              Tuba,
              85,
              48,
              95,
              0.85,
              {
                  {"C3", Q},
                  {"C3", Q},
                  {"G2", Q},
                  {"G2", Q},
                  {"C3", H},
              }},
             {"Drums",
              Percussion,
              0,
              80,
              64,
              80,
              0.5,
              {
                  {"snare", S, 60},
                  {"snare", S, 70},
                  {"snare", S, 80},
                  {"snare", S, 90},
                  {"kick+crash", Q, 105},
                  {"snare", E},
                  {"snare", E},
                  {"kick", Q},
                  {"kick+crash", H, 112},
              }},
         }},
        {6,
         "New game",
         150,
         {
             {"Lead",
              0,
              SquareLead,
              95,
              64,
              100,
              0.8,
              {
                  {"C5", E},
                  {"E5", E},
                  {"G5", E},
                  {"C6", E},
                  {"B5", E},
                  {"G5", E},
                  {"D6", E},
                  {"C6", DottedQ, 110},
              }},
             {"Vibes",
              1,
              Vibraphone,
              75,
              84,
              80,
              0.9,
              {
                  {"-", 7 * E},
                  {"C5+E5+G5", DottedQ},
              }},
             {"Bass",
              2,
              SynthBass,
              100,
              48,
              95,
              0.7,
              {
                  {"C3", E},
                  {"C3", E},
                  {"G2", E},
                  {"C3", E},
                  {"G2", E},
                  {"G2", E},
                  {"G2", E},
                  {"C3", DottedQ},
              }},
             {"Drums",
              Percussion,
              0,
              90,
              64,
              85,
              0.5,
              {
                  {"kick+hat", E},
                  {"hat", E, 60},
                  {"snare+hat", E},
                  {"hat", E, 60},
                  {"kick+hat", E},
                  {"hat", E, 60},
                  {"snare+hat", E},
                  {"kick+crash", DottedQ, 105},
              }},
         }},
    };
    return all;
}

// General MIDI percussion keys. On the drum channel the key picks the instrument rather than a
// pitch, and a name used in a drum part must be listed here or keyOf throws.
const std::map<std::string, int>& drums()
{
    static const std::map<std::string, int> keys = {
        {"kick", 36},     {"snare", 38},   {"clap", 39},     {"hat", 42},
        {"open-hat", 46}, {"tom-low", 45}, {"tom-mid", 47},  {"tom-high", 50},
        {"crash", 49},    {"ride", 51},    {"triangle", 81},
    };
    return keys;
}

// Turns one name, already split out of its chord, into a MIDI key. A pitch is a capital letter, at
// most one accidental and one octave digit: "F#4" is 5 + 1 + 12 * 5 = 66, and "Bb3" is 11 - 1 + 12
// * 4 = 58. Anything else throws, so a misspelt note stops the run instead of sounding wrong.
int keyOf(const std::string& name, bool percussion)
{
    if (percussion) {
        const auto it = drums().find(name);
        if (it == drums().end())
            throw std::runtime_error("unknown drum \"" + name + "\"");
        return it->second;
    }
    static const std::map<char, int> steps = {
        {'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11},
    };
    std::size_t at = 0;
    // An empty name, as chordOf yields for "C4+", is treated like an unknown letter. Otherwise
    // this leaves at on the character after the letter.
    const auto step = name.empty() ? steps.end() : steps.find(name[at++]);
    if (step == steps.end())
        throw std::runtime_error("bad note \"" + name + "\"");
    int key = step->second;
    // Case tells the flat sign from the note B: the steps are listed in capitals, the flat is a
    // small b.
    if (at < name.size() && (name[at] == '#' || name[at] == 'b'))
        key += name[at++] == '#' ? 1 : -1;
    // The octave digit has to be the last character. The length test comes first, so "C" is
    // refused before a digit is looked for, and "C10" is refused for its extra character.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '9')
        throw std::runtime_error("bad note \"" + name + "\"");
    key += 12 * (name[at] - '0' + 1);
    // G9 is 7 + 120 = 127, the highest key MIDI has, so "G#9" and above are refused here.
    if (key < 0 || key > 127)
        throw std::runtime_error("note out of range \"" + name + "\"");
    return key;
}

// Splits at each plus sign and returns at least one name, so a single note goes the same way as a
// chord. Empty pieces are kept for keyOf to reject.
std::vector<std::string> chordOf(const std::string& pitch)
{
    std::vector<std::string> names;
    std::size_t from = 0;
    while (true) {
        const std::size_t plus = pitch.find('+', from);
        // For the last name plus is npos, and the huge count that results makes substr run to the
        // end of the string.
        names.push_back(pitch.substr(from, plus - from));
        if (plus == std::string::npos)
            return names;
        from = plus + 1;
    }
}

// A MIDI message with its time counted from the start of the track. The bytes hold no delta time,
// since that depends on the neighbouring event and is added by trackChunk after sorting.
struct Event {
    int tick;
    // Note-offs go first so that a key struck again at the very tick it ends is released and then
    // restarted. The other way round, the release would cut off the new note.
    int order;  // at one tick: set-up first, then note-offs, then note-ons
    std::vector<std::uint8_t> bytes;
};

// Appends a number in MIDI's variable-length form: seven bits to a byte, highest group first, with
// the top bit set on all but the last byte. 480 is 3 * 128 + 96 and becomes 83 60 in hex. Five
// groups hold 35 bits, enough for any 32-bit value.
void putVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    std::uint8_t groups[5];
    int count = 0;
    // Testing at the end of the loop gives 0 one group, so events at the same tick still get their
    // single zero byte.
    do {
        groups[count++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        out.push_back(groups[--count] | 0x80);
    out.push_back(groups[0]);
}

// Sorts a track's events, turns their absolute ticks into the delays MIDI stores, and wraps the
// result as an MTrk chunk. The list is taken by value because it is sorted and extended here.
// endTick must not lie before the last event, or the final delay would be negative and wrap to a
// huge number.
std::vector<std::uint8_t> trackChunk(std::vector<Event> events, int endTick)
{
    // partEvents adds each note's off right after its on, so the list is not in time order. A
    // stable sort keeps events of equal tick and order as they were added, with the track name
    // ahead of the other set-up.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    // Added after the sort, so it comes last whatever else falls on that tick. Its delay also
    // keeps a closing rest, or the tail cut off by the gate, as part of the track's length.
    events.push_back({endTick, 3, {0xFF, 0x2F, 0x00}});  // end of track
    std::vector<std::uint8_t> body;
    int now = 0;
    for (const Event& event : events) {
        putVariableLength(body, std::uint32_t(event.tick - now));
        body.insert(body.end(), event.bytes.begin(), event.bytes.end());
        now = event.tick;
    }
    std::vector<std::uint8_t> chunk = {'M', 'T', 'r', 'k'};
    const std::uint32_t size = std::uint32_t(body.size());
    // MIDI stores the size with the high byte first. It counts the body alone, not the eight bytes
    // of tag and size.
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(std::uint8_t(size >> shift));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// Builds a text event for tick 0. The length before the text counts bytes, not characters.
Event metaText(int type, const std::string& text)
{
    Event event{0, 0, {0xFF, std::uint8_t(type)}};
    putVariableLength(event.bytes, std::uint32_t(text.size()));
    event.bytes.insert(event.bytes.end(), text.begin(), text.end());
    return event;
}

// Adds the full lengths, rests included and gate ignored, so the result is where a next note would
// start.
int partLength(const Part& part)
{
    int ticks = 0;
    for (const Note& note : part.notes)
        ticks += note.length;
    return ticks;
}

// Walks the notes with a running tick and leaves the events unsorted for trackChunk. For tune 1's
// bells, C6 sounds from 0 to 108, E6 from 120 to 228 and G6 from 240 to 672, while the part ends
// at 720.
std::vector<Event> partEvents(const Part& part)
{
    const bool percussion = part.channel == Percussion;
    const std::uint8_t channel = std::uint8_t(part.channel);
    std::vector<Event> events = {metaText(0x03, part.name)};
    if (!percussion)
        events.push_back({0, 0, {std::uint8_t(0xC0 | channel), std::uint8_t(part.program)}});
    events.push_back({0, 0, {std::uint8_t(0xB0 | channel), 7, std::uint8_t(part.volume)}});
    events.push_back({0, 0, {std::uint8_t(0xB0 | channel), 10, std::uint8_t(part.pan)}});
    events.push_back({0, 0, {std::uint8_t(0xB0 | channel), 91, 40}});  // a little reverb
    int tick = 0;
    for (const Note& note : part.notes) {
        // A zero or negative length would leave the running tick in place or move it back over
        // notes already set.
        if (note.length <= 0)
            throw std::runtime_error("note without length in " + part.name);
        if (note.pitch != "-") {
            const int velocity = note.velocity ? note.velocity : part.velocity;
            // Rounding down could give 0 for a very short note. Its note-off would then share the
            // note-on's tick, sort ahead of it and leave the note sounding, hence at least one
            // tick.
            const int sounding = std::max(1, int(note.length * part.gate));
            // All names of a chord get the same start, end and velocity; the tick moves on once,
            // after the whole chord.
            for (const std::string& name : chordOf(note.pitch)) {
                const std::uint8_t key = std::uint8_t(keyOf(name, percussion));
                events.push_back(
                    {tick, 2, {std::uint8_t(0x90 | channel), key, std::uint8_t(velocity)}});
                events.push_back({tick + sounding, 1, {std::uint8_t(0x80 | channel), key, 0}});
            }
        }
        tick += note.length;
    }
    return events;
}

// Assembles a format 1 file: the header, a track with title, tempo and metre, then one track per
// part. The length of the longest part is handed back in ticks and also ends every track, so they
// all close together.
std::vector<std::uint8_t> midiFile(const Tune& tune, int& ticks)
{
    ticks = 0;
    for (const Part& part : tune.parts)
        ticks = std::max(ticks, partLength(part));

    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    // The extra one is the tempo track, which is not among the tune's parts.
    const int trackCount = int(tune.parts.size()) + 1;
    file.push_back(std::uint8_t(trackCount >> 8));
    file.push_back(std::uint8_t(trackCount));
    // High byte first, like the track count: 480 goes out as 01 E0.
    file.push_back(std::uint8_t(Division >> 8));
    file.push_back(std::uint8_t(Division));

    // MIDI gives tempo as microseconds per quarter note, in three bytes: 160 bpm is 375000, or 05
    // B8 D8. Fractions are dropped, and a bpm below 4 would not fit.
    const std::uint32_t microsPerQuarter = 60000000u / std::uint32_t(tune.bpm);
    std::vector<Event> conductor = {
        metaText(0x03, tune.title),
        {0,
         0,
         {0xFF, 0x51, 0x03, std::uint8_t(microsPerQuarter >> 16),
          std::uint8_t(microsPerQuarter >> 8), std::uint8_t(microsPerQuarter)}},
        {0, 0, {0xFF, 0x58, 0x04, 4, 2, 24, 8}},  // 4/4
    };
    std::vector<std::vector<std::uint8_t>> tracks = {trackChunk(conductor, ticks)};
    for (const Part& part : tune.parts)
        tracks.push_back(trackChunk(partEvents(part), ticks));
    for (const auto& track : tracks)
        file.insert(file.end(), track.begin(), track.end());
    return file;
}

}  // namespace

// Returns 2 for wrong arguments, 1 when a tune cannot be built or written, and 0 when all are
// done, so a build step can stop on failure. Tunes are handled one by one, so files finished
// before a failure stay in the folder.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    try {
        for (const Tune& tune : tunes()) {
            int ticks = 0;
            const std::vector<std::uint8_t> bytes = midiFile(tune, ticks);
            const std::string path = folder + "/" + std::to_string(tune.number) + ".mid";
            // Binary mode keeps a byte of value 10 from being expanded to a line ending on
            // Windows. The stream does not create the folder, so a missing one ends in the error
            // below.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            // Closing flushes what is still buffered, so the check after it catches a late write
            // error, such as a full disk, as well as a failed open.
            out.close();
            if (!out)
                throw std::runtime_error("cannot write " + path);
            // Ticks to quarter notes to seconds: tune 6 has 2400 ticks, which is 5 quarters, and
            // at 150 bpm lasts 2.00 s.
            const double seconds = double(ticks) / Division * 60.0 / tune.bpm;
            std::printf("%d.mid  %-15s %.2f s  %zu bytes\n", tune.number, tune.title.c_str(),
                        seconds, bytes.size());
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "glimmet_tunes: %s\n", failure.what());
        return 1;
    }
    return 0;
}
