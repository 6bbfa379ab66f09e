/*
 * Turns the bytes of an RTF document into a QTextDocument in one forward pass, and decodes plain
 * single-byte text through the same code page tables. The loop in run hands braces, control words
 * and text bytes to their own methods, which change the current GroupState; an opening brace saves
 * that state and a closing one restores it. Shown characters pass through put, which gathers those
 * of equal formatting into a run, and flushRun writes the run at the cursor. The font and colour
 * tables are looked up when a byte is decoded or a run is written, so a table has to come before
 * the text that uses it.
 */
#include "RtfReader.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Windows-1250, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kCp1250 = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// Windows-1252, bytes 0x80 to 0x9F; from 0xA0 on it is Latin-1.
constexpr std::array<char16_t, 32> kCp1252 = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  // 88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,  // 98
};

// The same byte can differ by code page: 0xB9 is U+0105 in 1250, but U+00B9 in 1252, where it lies
// above the table and is returned as it is.
char16_t codePageChar(int codePage, uchar byte)
{
    if (byte < 0x80)
        return byte;
    if (codePage == 1250)
        return kCp1250[byte - 0x80];
    if (byte < 0xA0)
        return kCp1252[byte - 0x80];
    return byte;
}

// The code page a font's \fcharset stands for; 0 leaves the document's own code page.
int charsetCodePage(int charset)
{
    // Pages 1251, 1253, 1254 and 1257 have no table here, so codePageChar reads their bytes as
    // 1252; being non-zero, they still override the document's code page.
    switch (charset) {
    case 0: return 1252;    // ANSI
    case 2: return 1252;    // symbol fonts: the bytes are taken as they are
    case 238: return 1250;  // Eastern European
    case 204: return 1251;
    case 161: return 1253;
    case 162: return 1254;
    case 186: return 1257;
    default: return 0;
    }
}

// Limits that keep hostile files cheap; real documents stay far below them.
constexpr int kMaxDepth = 256;
// Bounds the font table and the colour table separately.
constexpr int kMaxTableEntries = 4096;
constexpr int kMaxFontName = 256;
// Longer than any key in wordTable, so a word past this length can be ignored without a lookup.
constexpr int kMaxWordLength = 32;
// Small enough that the value and its negative both fit an int, and that one more decimal digit
// cannot overflow the qint64 it is gathered in.
constexpr int kMaxParameter = 1'000'000'000;

// Where the text of the current group goes: into the document, into a font's name, into the colour
// table (where only the semicolon counts), or nowhere.
enum class Destination : quint8 { Text, FontTable, ColorTable, Skip };

enum class Align : quint8 { Left, Right, Center, Justify };

// The formatting of one run of text. put compares two of these to decide where a run ends, so a
// new field must take part in the comparison, as the defaulted operator ensures.
struct CharProps {
    qint8 bold = -1;  // -1: the caller's default
    qint8 italic = -1;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    qint8 verticalAlign = 0;  // 1 superscript, -1 subscript
    int halfPoints = 0;       // 0: the caller's size
    int color = 0;            // colour table index; 0 is "auto", the caller's colour
    int background = 0;
    int font = -1;            // font table number; -1: the caller's font
    bool operator==(const CharProps&) const = default;
};

// Distances stay in twips as the file gives them and are limited and converted only in
// blockFormat. The defaults are what \pard returns to.
struct ParaProps {
    Align align = Align::Left;
    int left = 0;  // twips
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    bool operator==(const ParaProps&) const = default;
};

// All that a closing brace undoes. The font and colour tables and the document's code page are
// kept outside it, because they must outlast the group that defines them.
struct GroupState {
    CharProps chars;
    ParaProps para;
    Destination destination = Destination::Text;
    int unicodeSkip = 1;  // \ucN: fallback characters that follow each \uN
};

// Control words by their effect, not their spelling: several words of the file may share one
// value, as \sect, \page and \row share Par.
enum class Word {
    // document
    Ansicpg, Deff, Uc, U,
    // tables
    Fonttbl, Colortbl, F, Fcharset, Cpg, Red, Green, Blue,
    // characters
    Plain, B, I, Ul, Ulnone, Strike, V, Fs, Cf, Cb, Highlight, Super, Sub, Nosupersub,
    // paragraphs
    Pard, Par, Line, Tab, Cell, Ql, Qr, Qc, Qj, Li, Ri, Fi, Sb, Sa,
    // special characters
    Emdash, Endash, Bullet, Lquote, Rquote, Ldblquote, Rdblquote, Emspace, Enspace, Qmspace,
    // groups whose text is never shown
    SkipDestination,
};

// Built once, on the first call. The keys are views of string literals, which live as long as the
// program; a key made from a temporary string would dangle. The lookup respects case.
const std::unordered_map<std::string_view, Word>& wordTable()
{
    static const std::unordered_map<std::string_view, Word> table = [] {
        std::unordered_map<std::string_view, Word> t = {
            {"ansicpg", Word::Ansicpg}, {"deff", Word::Deff}, {"uc", Word::Uc}, {"u", Word::U},
            {"fonttbl", Word::Fonttbl}, {"colortbl", Word::Colortbl}, {"f", Word::F},
            {"fcharset", Word::Fcharset}, {"cpg", Word::Cpg}, {"red", Word::Red},
            {"green", Word::Green}, {"blue", Word::Blue},
            {"plain", Word::Plain}, {"b", Word::B}, {"i", Word::I}, {"ul", Word::Ul},
            {"uld", Word::Ul}, {"uldb", Word::Ul}, {"ulw", Word::Ul}, {"ulnone", Word::Ulnone},
            {"strike", Word::Strike}, {"v", Word::V}, {"fs", Word::Fs}, {"cf", Word::Cf},
            {"cb", Word::Cb}, {"highlight", Word::Highlight}, {"super", Word::Super},
            {"sub", Word::Sub}, {"nosupersub", Word::Nosupersub},
            {"pard", Word::Pard}, {"par", Word::Par}, {"sect", Word::Par}, {"page", Word::Par},
            {"row", Word::Par}, {"line", Word::Line}, {"tab", Word::Tab}, {"cell", Word::Cell},
            {"ql", Word::Ql}, {"qr", Word::Qr}, {"qc", Word::Qc}, {"qj", Word::Qj},
            {"li", Word::Li}, {"ri", Word::Ri}, {"fi", Word::Fi}, {"sb", Word::Sb},
            {"sa", Word::Sa},
            {"emdash", Word::Emdash}, {"endash", Word::Endash}, {"bullet", Word::Bullet},
            {"lquote", Word::Lquote}, {"rquote", Word::Rquote}, {"ldblquote", Word::Ldblquote},
            {"rdblquote", Word::Rdblquote}, {"emspace", Word::Emspace},
            {"enspace", Word::Enspace}, {"qmspace", Word::Qmspace},
        };
        // Destinations whose contents are not part of the text. Fields show their \fldrslt,
        // old-style list numbers their \pntext; both are read as ordinary text.
        for (std::string_view skipped :
             {"info", "stylesheet", "pict", "fldinst", "object", "objdata", "header", "headerl",
              "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote",
              "annotation", "atnid", "atnauthor", "listtable", "listoverridetable", "revtbl",
              "rsidtbl", "filetbl", "xmlnstbl", "themedata", "colorschememapping", "datastore",
              "latentstyles", "generator", "pn", "pgdsctbl", "bkmkstart", "bkmkend", "private",
              "userprops", "docvar", "nonshppict", "shp", "template", "ftnsep", "ftnsepc",
              "ftncn", "aftnsep", "aftnsepc", "aftncn", "txe", "xe", "tc", "tcn", "author",
              "operator", "title", "subject", "keywords", "comment", "doccomm", "company",
              "manager", "category", "hlinkbase", "creatim", "revtim", "printim", "buptim"})
            t.emplace(skipped, Word::SkipDestination);
        return t;
    }();
    return table;
}

// One pixel is 15 twips, so 720 becomes 48 and -360 becomes -24; the limits give at most 2000
// pixels either way. The division cuts towards zero.
int twipsToPixels(int twips)
{
    // 1440 twips are an inch, 96 pixels at 96 dpi; a page is never wider than a few thousand.
    return std::clamp(twips, -30000, 30000) / 15;
}

// Serves for one document: run moves the result out, after which the parser has none to write to.
class RtfParser {
public:
    RtfParser(QByteArrayView input, const QFont& font, const QColor& color)
        : in(input), defaultFont(font), defaultColor(color),
          doc(std::make_unique<QTextDocument>()), cursor(doc.get())
    {
        // The document is built by many small insertions, none of which needs to be kept for
        // undoing.
        doc->setUndoRedoEnabled(false);
        doc->setDefaultFont(defaultFont);
    }

    std::unique_ptr<QTextDocument> run()
    {
        // Set by the first opening brace, so that a stray closing brace before any group does not
        // end the reading.
        bool started = false;
        while (pos < in.size()) {
            const uchar c = uchar(in[pos++]);
            // While a group is being dropped, no other method sees its bytes, so nothing in it can
            // change the state.
            if (dropped > 0) {
                skipDropped(c);
                continue;
            }
            switch (c) {
            case '{':
                openGroup();
                started = true;
                break;
            case '}':
                closeGroup();
                // The document ends with its outermost group; anything after it is not RTF.
                if (started && stack.empty())
                    pos = in.size();
                break;
            case '\\':
                readControl();
                break;
            case '\r':
            case '\n':
                break;
            default:
                if (takeSkipped())
                    break;
                textByte(c);
                break;
            }
        }
        // Writes the text still waiting when the input ends, also where its groups were not
        // closed.
        flushRun();
        return std::move(doc);
    }

private:
    // Groups deeper than kMaxDepth are dropped whole: only their braces are counted, so the
    // reader's state never grows with the nesting.
    void skipDropped(uchar c)
    {
        if (c == '{') {
            ++dropped;
        } else if (c == '}') {
            --dropped;
        } else if (c == '\\' && pos < in.size()) {
            if (in[pos] == '{' || in[pos] == '}' || in[pos] == '\\')
                ++pos;
        }
    }

    void openGroup()
    {
        pendingSkip = 0;
        // Nothing is pushed for this group. The count of 1 stands for its opening brace, and
        // skipDropped brings it back to 0 at the matching one, so closeGroup does not pop for it
        // either.
        if (int(stack.size()) >= kMaxDepth) {
            dropped = 1;
            return;
        }
        // The state is copied, not reset: the new group starts with the formatting and destination
        // of the one around it.
        stack.push_back(state);
    }

    void closeGroup()
    {
        pendingSkip = 0;
        if (stack.empty())
            return;
        // The text of the group goes in with the group's own paragraph properties.
        flushRun();
        // A font entry may end with its brace and no semicolon; its name must be stored before the
        // outer state returns.
        if (state.destination == Destination::FontTable)
            finishFontName();
        state = stack.back();
        stack.pop_back();
    }

    // The characters after \uN that stand in for it in readers without Unicode.
    bool takeSkipped()
    {
        if (pendingSkip <= 0)
            return false;
        --pendingSkip;
        return true;
    }

    // Starts just after the backslash. A letter begins a word with an optional number; any other
    // byte is a symbol on its own.
    void readControl()
    {
        if (pos >= in.size())
            return;
        const uchar c = uchar(in[pos]);
        if (!isLetter(c)) {
            ++pos;
            readSymbol(c);
            return;
        }
        const qsizetype nameStart = pos;
        while (pos < in.size() && isLetter(uchar(in[pos])))
            ++pos;
        const qsizetype nameLength = pos - nameStart;
        bool negative = false;
        // The minus belongs to the word only if a digit follows; otherwise it stays in the input
        // as text.
        if (pos + 1 < in.size() && in[pos] == '-' && isDigit(uchar(in[pos + 1]))) {
            negative = true;
            ++pos;
        }
        bool hasParameter = false;
        qint64 value = 0;
        while (pos < in.size() && isDigit(uchar(in[pos]))) {
            hasParameter = true;
            // Further digits are still consumed once the limit is reached, so they do not spill
            // into the text.
            value = std::min<qint64>(kMaxParameter, value * 10 + (in[pos] - '0'));
            ++pos;
        }
        const int parameter = int(negative ? -value : value);
        // One space ends the word and is part of it; a second one is text.
        if (pos < in.size() && in[pos] == ' ')
            ++pos;

        const std::string_view name(in.data() + nameStart, size_t(nameLength));
        // Handled ahead of the fallback count, since the data must be jumped over even when the
        // word itself is skipped. The jump is held between 0 and the bytes left, so a length past
        // the end stops at the end.
        if (nameLength <= kMaxWordLength && name == "bin") {
            // Binary data: its bytes are no RTF at all, whatever they hold.
            pos += std::clamp<qsizetype>(parameter, 0, in.size() - pos);
            // The word and its data together count as one fallback character.
            takeSkipped();
            return;
        }
        // takeSkipped comes first so that an overlong word still uses up its place among the
        // fallback characters.
        if (takeSkipped() || nameLength > kMaxWordLength)
            return;
        const auto& table = wordTable();
        const auto found = table.find(name);
        // An unknown word is ignored by itself; text after it in the same group is still shown.
        if (found != table.end())
            controlWord(found->second, hasParameter, parameter);
    }

    // The symbol has already been consumed, so pos stands at whatever follows it.
    void readSymbol(uchar c)
    {
        if (c == '\'') {
            int value = 0;
            for (int i = 0; i < 2; ++i) {
                const int digit = pos < in.size() ? hexValue(uchar(in[pos])) : -1;
                // An incomplete escape yields nothing. The byte that is no hex digit stays in the
                // input and is read next in its own right.
                if (digit < 0)
                    return;
                // For \'e1 this gives 14, then 14 * 16 + 1 = 225.
                value = value * 16 + digit;
                ++pos;
            }
            if (!takeSkipped())
                textByte(uchar(value), true);
            return;
        }
        if (c == '*') {
            // An ignorable destination: none of them carries text that this reader shows.
            state.destination = Destination::Skip;
            return;
        }
        if (takeSkipped())
            return;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            textByte(c);
            break;
        // These three become a no-break space, a soft hyphen and a non-breaking hyphen.
        case '~': put(0x00A0); break;
        case '-': put(0x00AD); break;
        case '_': put(0x2011); break;
        // A backslash at the end of a line means \par. With a CR LF ending the CR ends the
        // paragraph, and run ignores the LF.
        case '\r':
        case '\n': endParagraph(); break;
        case '\t': put('\t'); break;
        default: break;
        }
    }

    void controlWord(Word word, bool hasParameter, int parameter)
    {
        CharProps& chars = state.chars;
        ParaProps& para = state.para;
        // A bare \b switches on, as does any number but zero; \b0 switches off.
        const bool on = !hasParameter || parameter != 0;
        switch (word) {
        case Word::Ansicpg: if (parameter > 0) documentCodePage = parameter; break;
        // The number may name a font that is not yet defined, as it is looked up only when a byte
        // is decoded.
        case Word::Deff: defaultFontNumber = parameter; break;
        case Word::Uc: state.unicodeSkip = std::max(0, parameter); break;
        case Word::U: unicode(parameter); break;
        // Changes only the current group and those inside it; the closing brace brings the former
        // destination back.
        case Word::Fonttbl: state.destination = Destination::FontTable; break;
        case Word::Colortbl:
            state.destination = Destination::ColorTable;
            colorHasValue = false;
            red = green = blue = 0;
            break;
        case Word::F:
            // Within the font table \f begins the entry of a font, elsewhere it chooses one. The
            // name collected so far must be stored before currentFont moves on.
            if (state.destination == Destination::FontTable) {
                finishFontName();
                // A full table still accepts numbers it already holds. For a refused one
                // currentFont is empty, and finishFontName discards the name.
                currentFont = (fonts.size() < kMaxTableEntries || fonts.count(parameter))
                                  ? std::optional<int>(parameter) : std::nullopt;
                if (currentFont)
                    fonts[*currentFont];
            } else {
                // Kept even if no such font is defined; charFormat and codePage then fall back to
                // their defaults.
                chars.font = parameter;
            }
            break;
        case Word::Fcharset:
            if (state.destination == Destination::FontTable && currentFont)
                fonts[*currentFont].codePage = charsetCodePage(parameter);
            break;
        case Word::Cpg:
            if (state.destination == Destination::FontTable && currentFont && parameter > 0)
                fonts[*currentFont].codePage = parameter;
            break;
        // The flag tells black, given as three zeros, from an entry with no components, which
        // means the automatic colour.
        case Word::Red: red = std::clamp(parameter, 0, 255); colorHasValue = true; break;
        case Word::Green: green = std::clamp(parameter, 0, 255); colorHasValue = true; break;
        case Word::Blue: blue = std::clamp(parameter, 0, 255); colorHasValue = true; break;
        // Clears hidden text too, along with the chosen font, size and colours.
        case Word::Plain: chars = CharProps(); break;
        // Sets 1 or 0, so \b0 forces normal weight even where the caller's font is bold. The -1
        // that leaves the choice to the caller comes back with \plain or an outer group's state.
        case Word::B: chars.bold = on; break;
        case Word::I: chars.italic = on; break;
        case Word::Ul: chars.underline = on; break;
        case Word::Ulnone: chars.underline = false; break;
        case Word::Strike: chars.strike = on; break;
        case Word::V: chars.hidden = on; break;
        case Word::Fs: chars.halfPoints = hasParameter ? std::clamp(parameter, 0, 600) : 0; break;
        case Word::Cf: chars.color = parameter; break;
        // Both words write one field, so the later of them counts.
        case Word::Cb:
        case Word::Highlight: chars.background = parameter; break;
        case Word::Super: chars.verticalAlign = 1; break;
        case Word::Sub: chars.verticalAlign = -1; break;
        case Word::Nosupersub: chars.verticalAlign = 0; break;
        case Word::Pard: para = ParaProps(); break;
        case Word::Par: endParagraph(); break;
        case Word::Line: put(QChar::LineSeparator); break;
        case Word::Tab:
        // Table cells are parted by tabs and \row ends the paragraph, so a table appears as lines
        // of tabbed text.
        case Word::Cell: put('\t'); break;
        case Word::Ql: para.align = Align::Left; break;
        case Word::Qr: para.align = Align::Right; break;
        case Word::Qc: para.align = Align::Center; break;
        case Word::Qj: para.align = Align::Justify; break;
        case Word::Li: para.left = parameter; break;
        case Word::Ri: para.right = parameter; break;
        case Word::Fi: para.first = parameter; break;
        case Word::Sb: para.before = parameter; break;
        case Word::Sa: para.after = parameter; break;
        case Word::Emdash: put(0x2014); break;
        case Word::Endash: put(0x2013); break;
        case Word::Bullet: put(0x2022); break;
        case Word::Lquote: put(0x2018); break;
        case Word::Rquote: put(0x2019); break;
        case Word::Ldblquote: put(0x201C); break;
        case Word::Rdblquote: put(0x201D); break;
        case Word::Emspace: put(0x2003); break;
        case Word::Enspace: put(0x2002); break;
        case Word::Qmspace: put(0x2005); break;
        case Word::SkipDestination: state.destination = Destination::Skip; break;
        }
    }

    // \uN: a signed 16-bit value, so characters above 32767 come negative.
    void unicode(int value)
    {
        // Set before the checks below, so the fallback characters are skipped even when the value
        // itself is rejected.
        pendingSkip = state.unicodeSkip;
        // An emoji comes as two halves: -10179 becomes 0xD83D and -8704 becomes 0xDE00, which
        // together make U+1F600.
        if (value < 0)
            value += 65536;
        if (value < 0 || value > 0x10FFFF)
            return;
        const auto unit = char32_t(value);
        if (QChar::isHighSurrogate(unit)) {
            if (highSurrogate)
                put(0xFFFD);
            // Held until the next character: a low half joins it, anything else makes put write
            // U+FFFD in its place.
            highSurrogate = char16_t(unit);
            return;
        }
        if (QChar::isLowSurrogate(unit)) {
            // Cleared before put is called, which would otherwise take the half for an unpaired
            // one and write U+FFFD ahead of the joined character.
            const char16_t high = std::exchange(highSurrogate, 0);
            put(high ? QChar::surrogateToUcs4(high, char16_t(unit)) : char32_t(0xFFFD));
            return;
        }
        put(unit);
    }

    // One byte of text, raw or written as \'hh.
    void textByte(uchar byte, bool escaped = false)
    {
        switch (state.destination) {
        case Destination::Skip:
            return;
        case Destination::ColorTable:
            // Only a raw semicolon ends an entry; one written as \'3b does not. The font table
            // follows the same rule.
            if (byte == ';' && !escaped)
                finishColor();
            return;
        case Destination::FontTable:
            if (byte == ';' && !escaped) {
                finishFontName();
                return;
            }
            break;
        case Destination::Text:
            break;
        }
        if (byte == '\t') {
            put('\t');
            return;
        }
        if (byte < 0x20 && !escaped)
            return;
        put(codePageChar(codePage(), byte));
    }

    // The code page of the font in use: in the font table the font being described, in the text
    // the chosen font or else the default one.
    int codePage() const
    {
        const std::optional<int> number =
            state.destination == Destination::FontTable
                ? currentFont
                : std::optional<int>(state.chars.font >= 0 ? state.chars.font : defaultFontNumber);
        // A font that is undefined or has no code page of its own leaves the document's in force.
        const auto found = number ? fonts.find(*number) : fonts.end();
        return found != fonts.end() && found->second.codePage > 0 ? found->second.codePage
                                                                  : documentCodePage;
    }

    // Each decoded character arrives here, whatever its source, and goes to the font name, to the
    // waiting run or nowhere.
    void put(char32_t ch)
    {
        if (highSurrogate) {
            // Must be cleared before the nested call, or that call would find it again and never
            // end.
            highSurrogate = 0;
            put(0xFFFD);
        }
        if (state.destination == Destination::FontTable) {
            if (fontName.size() < kMaxFontName)
                fontName += QString::fromUcs4(&ch, 1);
            return;
        }
        if (state.destination != Destination::Text || state.chars.hidden)
            return;
        if (ch < 0x20 && ch != '\t')
            return;
        // Comparing here and not at each control word means that formatting switched on and off
        // with no text between does not split the run.
        if (!text.isEmpty() && !(textProps == state.chars))
            flushRun();
        textProps = state.chars;
        // QString holds UTF-16, so a character above U+FFFF takes two units.
        if (QChar::requiresSurrogates(ch)) {
            text += QChar(QChar::highSurrogate(ch));
            text += QChar(QChar::lowSurrogate(ch));
        } else {
            text += QChar(char16_t(ch));
        }
    }

    // Writes the waiting text with the formatting it was gathered under, but with the paragraph
    // properties in force now. That is why closeGroup calls it before restoring the outer state.
    void flushRun()
    {
        if (text.isEmpty())
            return;
        // A \par came before this text, so its paragraph is opened only now.
        if (paragraphEnded) {
            cursor.insertBlock(blockFormat(state.para), charFormat(textProps));
            appliedPara = state.para;
            // paraApplied covers the very first text: appliedPara then equals the defaults, though
            // no format has yet been set on the first block.
            paragraphEnded = false;
        } else if (!(appliedPara == state.para) || !paraApplied) {
            cursor.setBlockFormat(blockFormat(state.para));
            appliedPara = state.para;
        }
        paraApplied = true;
        cursor.insertText(text, charFormat(textProps));
        text.clear();
    }

    // A paragraph takes the properties in effect at its \par. The next block is opened only when
    // text follows, so a closing \par leaves no empty line behind.
    void endParagraph()
    {
        // Inside a table, a skipped group or hidden text, \par breaks nothing.
        if (state.destination != Destination::Text || state.chars.hidden)
            return;
        flushRun();
        // Still set after the flush only if no text came since the last \par, so this one ends an
        // empty paragraph. In "a\par\par b" the second \par inserts the blank block, and b later
        // opens a third.
        if (paragraphEnded)
            cursor.insertBlock(blockFormat(state.para), charFormat(state.chars));
        // Replaces the format flushRun may have given this block when its text went in under other
        // properties.
        cursor.setBlockFormat(blockFormat(state.para));
        cursor.setBlockCharFormat(charFormat(state.chars));
        appliedPara = state.para;
        paraApplied = true;
        paragraphEnded = true;
    }

    // May run twice for one font, at the semicolon and at the closing brace; the second time the
    // collected name is empty and the stored one stays.
    void finishFontName()
    {
        if (currentFont && !fontName.isEmpty()) {
            QString name = fontName.trimmed();
            // "Arial CE" and its kin name the same typeface in its Central European coding.
            if (name.endsWith(QLatin1String(" CE")))
                name.chop(3);
            fonts[*currentFont].name = name;
        }
        fontName.clear();
    }

    // An entry's place in the list is its colour number. In "\colortbl;\red255\green0\blue0;" the
    // first semicolon adds the automatic colour as 0 and the second adds red as 1.
    void finishColor()
    {
        if (colors.size() < kMaxTableEntries)
            colors.push_back(colorHasValue ? std::optional<QColor>(QColor(red, green, blue))
                                           : std::nullopt);
        colorHasValue = false;
        red = green = blue = 0;
    }

    // Empty for 0, for a number outside the table and for an automatic entry. The caller's colour
    // is then used for text, and no background is set.
    std::optional<QColor> tableColor(int index) const
    {
        if (index <= 0 || index >= int(colors.size()))
            return std::nullopt;
        return colors[size_t(index)];
    }

    // Sets weight, slant, size and family only where the file gave them, so the document's default
    // font shows through for the rest.
    QTextCharFormat charFormat(const CharProps& p) const
    {
        QTextCharFormat format;
        if (p.bold >= 0)
            format.setFontWeight(p.bold ? QFont::Bold : QFont::Normal);
        if (p.italic >= 0)
            format.setFontItalic(p.italic);
        if (p.underline)
            format.setFontUnderline(true);
        if (p.strike)
            format.setFontStrikeOut(true);
        if (p.verticalAlign)
            format.setVerticalAlignment(p.verticalAlign > 0 ? QTextCharFormat::AlignSuperScript
                                                            : QTextCharFormat::AlignSubScript);
        // Adding one before dividing by three rounds to the nearest pixel: \fs20 gives 41 / 3 = 13
        // and \fs22 gives 45 / 3 = 15.
        if (p.halfPoints > 0) {
            // Half-points at 96 dpi: \fs24, twelve points, is 16 pixels.
            format.setProperty(QTextFormat::FontPixelSize, std::max(1, (p.halfPoints * 2 + 1) / 3));
        }
        if (p.font >= 0) {
            // The caller's families follow the file's font, so they take over where that font is
            // not installed.
            const auto found = fonts.find(p.font);
            if (found != fonts.end() && !found->second.name.isEmpty())
                format.setFontFamilies(QStringList{found->second.name} + defaultFont.families());
        }
        format.setForeground(tableColor(p.color).value_or(defaultColor));
        if (const auto background = tableColor(p.background))
            format.setBackground(*background);
        return format;
    }

    static QTextBlockFormat blockFormat(const ParaProps& p)
    {
        QTextBlockFormat format;
        switch (p.align) {
        case Align::Left: format.setAlignment(Qt::AlignLeft); break;
        case Align::Right: format.setAlignment(Qt::AlignRight); break;
        case Align::Center: format.setAlignment(Qt::AlignHCenter); break;
        case Align::Justify: format.setAlignment(Qt::AlignJustify); break;
        }
        // Kept in a variable because the tab stop below must equal the margin. With \fi-360\li360
        // the margin is 24 and the indent -24: the bullet stands at 0 and the text after its tab
        // at 24.
        const int left = twipsToPixels(p.left);
        format.setLeftMargin(left);
        format.setRightMargin(twipsToPixels(p.right));
        format.setTextIndent(twipsToPixels(p.first));
        // Negative spacing counts as none.
        format.setTopMargin(std::max(0, twipsToPixels(p.before)));
        format.setBottomMargin(std::max(0, twipsToPixels(p.after)));
        // A hanging first line ("\fi-360\li360", the shape of a bulleted item) tabs to the
        // paragraph's indent, as word processors do.
        if (p.first < 0 && left > 0)
            format.setTabPositions({QTextOption::Tab(left, QTextOption::LeftTab)});
        return format;
    }

    static bool isLetter(uchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(uchar c) { return c >= '0' && c <= '9'; }
    static int hexValue(uchar c)
    {
        if (isDigit(c))
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    struct FontEntry {
        QString name;
        int codePage = 0;
    };

    // Only a view: the caller's bytes must stay alive and unchanged until run returns.
    QByteArrayView in;
    qsizetype pos = 0;
    const QFont defaultFont;
    const QColor defaultColor;

    // The state of the innermost open group; the stack holds those to return to, so its size is
    // the current depth.
    GroupState state;
    std::vector<GroupState> stack;
    // Open braces within the group being dropped; 0 while reading normally.
    int dropped = 0;
    int pendingSkip = 0;
    char16_t highSurrogate = 0;

    // Used until an \ansicpg with a positive number replaces it.
    int documentCodePage = 1250;
    int defaultFontNumber = -1;
    std::map<int, FontEntry> fonts;
    std::optional<int> currentFont;
    QString fontName;
    std::vector<std::optional<QColor>> colors;
    int red = 0, green = 0, blue = 0;
    bool colorHasValue = false;

    // Must stay declared before the cursor, which is constructed from it.
    std::unique_ptr<QTextDocument> doc;
    QTextCursor cursor;
    QString text;          // the run of text not yet in the document
    CharProps textProps;   // its formatting
    // The properties last given to the block the cursor is in, meaningful once paraApplied is set.
    ParaProps appliedPara;
    bool paraApplied = false;
    // A \par has been read and the block after it is not open yet.
    bool paragraphEnded = false;
};

}  // namespace

// The match is exact, so a blank or byte order mark before the brace makes it false.
bool isRtf(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView("{\\rtf"));
}

std::unique_ptr<QTextDocument> readRtf(QByteArrayView bytes, const QFont& defaultFont,
                                       const QColor& defaultColor)
{
    return RtfParser(bytes, defaultFont, defaultColor).run();
}

// Reads no RTF: each byte, control characters included, becomes exactly one character, so the
// result is as long as the input.
QString decodeCodePage(QByteArrayView bytes, int codePage)
{
    QString result;
    result.reserve(bytes.size());
    for (const char byte : bytes)
        result += QChar(codePageChar(codePage, uchar(byte)));
    return result;
}
