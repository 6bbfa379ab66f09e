// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The rules text is read by the game's own RTF reader. These tests check what a reader of the
// rules file needs: Czech letters in the document's and the fonts' code pages, \uN with its
// fallback characters, formatting scoped by groups, the font and colour tables, paragraphs and
// alignment, destinations whose text must not show, and survival on hostile bytes; and what a
// rules file rewritten in a word processor holds: every code page a file can name, the Symbol
// font, tables, pictures, line spacing and tab stops, styles, old-style paragraph numbering,
// footnotes and fonts that are not installed. The shipped Manual.rtf and the word processors'
// files in fixtures/ are read last.

#include "rtf/RtfReader.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

using namespace Qt::StringLiterals;

namespace {

// The colour a caller hands over as its own. It is pure blue, which the colour tables in these
// tests do not contain, so a result of this colour means the reader fell back to the caller's and
// did not take an entry from the file.
const QColor kDefaultColour(0, 0, 255);

// The caller's font is bold, which makes bold the state of unformatted text: \b0 then has a
// visible effect and \plain has to bring bold back. Its 16 pixels equal 12 points at 96 dots to
// the inch, the size \fs24 asks for.
QFont defaultFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

// The returned pointer owns the document, and with it its frames and tables. A caller that keeps a
// QTextTable pointer must therefore keep the document in a variable; helpers that return strings,
// formats or images by value can be given the temporary directly.
std::unique_ptr<QTextDocument> read(const QByteArray& rtf)
{
    return readRtf(rtf, defaultFont(), kDefaultColour);
}

// The blocks of a document joined by '|', line breaks inside a block shown as '/'.
QString blocksOf(const QTextDocument& doc)
{
    QStringList blocks;
    // The walk passes through the blocks inside table cells as well as those of the body. An empty
    // document still has one block and gives an empty string. As an example, a\par b\line c\tab
    // d\par gives "a|b/c", a tab and "d": the closing \par ends the last paragraph and opens no
    // further one.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        blocks << block.text().replace(QChar::LineSeparator, u'/');
    return blocks.join(u'|');
}

// The format of the last character of the first occurrence of a word.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& word)
{
    // Only the first match counts, so the word a test asks for must not occur earlier in its text.
    // The case matters too, which keeps a capitalised word apart from the same letters in lower
    // case.
    const QTextCursor found = doc.find(word, 0, QTextDocument::FindCaseSensitively);
    // After a match the cursor's position is at the end of the selection, and charFormat()
    // describes the character just before the position. Searching for "Press1" therefore gives the
    // format of the 1, not of the P.
    return found.isNull() ? QTextCharFormat() : found.charFormat();
}

// Paragraph properties belong to the whole block, so any word of the paragraph will do to reach
// them. As with formatOf(), the word must be the first of its kind in the text.
QTextBlockFormat blockFormatOf(const QTextDocument& doc, const QString& word)
{
    const QTextCursor found = doc.find(word, 0, QTextDocument::FindCaseSensitively);
    return found.isNull() ? QTextBlockFormat() : found.blockFormat();
}

// The text of a frame's contents: blocks joined by '+', a table as [cells|of a row/next row],
// a cell spanning columns marked *N and one spanning rows ^N. The empty blocks Qt keeps before a
// table, and after one that ends its frame, are left out.
QString shapeOf(QTextFrame::iterator it, const QTextFrame::iterator& end)
{
    // Kept so that the test for a trailing empty block below can tell whether there is an item to
    // step back to; stepping back from the first one would leave the range.
    const QTextFrame::iterator begin = it;
    QStringList items;
    for (; !(it == end); ++it) {
        // currentFrame() is null while the iterator stands on a block, and qobject_cast passes
        // null through, so blocks fall to the last branch and frames that are not tables to the
        // middle one.
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            QStringList rows;
            for (int r = 0; r < table->rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    // For a merged cell cellAt() returns the same cell at every grid position it
                    // covers. Only the position equal to the cell's own row and column is listed.
                    // In [tall^2|b/d] the second row has two columns, but its first belongs to
                    // "tall", so only d is written.
                    if (cell.row() != r || cell.column() != c)
                        continue;
                    // The recursion writes a table inside a cell in the same notation, so a cell
                    // with a nested table and a paragraph after it reads [n1|n2]+after.
                    QString text = shapeOf(cell.begin(), cell.end());
                    // The column mark comes before the row mark, so a cell spanning two columns
                    // and three rows would end in *2^3. Expected strings have to keep this order.
                    if (cell.columnSpan() > 1)
                        text += u'*' + QString::number(cell.columnSpan());
                    if (cell.rowSpan() > 1)
                        text += u'^' + QString::number(cell.rowSpan());
                    cells << text;
                }
                rows << cells.join(u'|');
            }
            items << u'[' + rows.join(u'/') + u']';
        } else if (it.currentFrame()) {
            // A frame that is no table leaves no mark of its own: its contents stand in the list
            // as one item, joined inside by the same '+', and cannot be told from plain
            // paragraphs.
            items << shapeOf(it.currentFrame()->begin(), it.currentFrame()->end());
        } else {
            const QTextBlock block = it.currentBlock();
            QTextFrame::iterator next = it;
            ++next;
            QTextFrame::iterator previous = it;
            // An empty block is dropped if a frame follows it, or if it is the last item and a
            // frame stands before it. An empty paragraph between two texts matches neither and
            // stays as an empty item. The check against begin must come before the decrement,
            // which works on a copy and leaves the loop's iterator alone.
            if (block.text().isEmpty() &&
                ((!(next == end) && next.currentFrame()) ||
                 (!(it == begin) && (--previous).currentFrame() && next == end)))
                continue;
            items << block.text();
        }
    }
    return items.join(u'+');
}

QString shapeOf(const QTextDocument& doc)
{
    return shapeOf(doc.rootFrame()->begin(), doc.rootFrame()->end());
}

// Only direct children of the root frame are gathered. A table inside a cell is a child of the
// table around it, so the counts expected by the tests are of outermost tables. The pointers
// belong to the document and die with it.
QList<QTextTable*> tablesOf(const QTextDocument& doc)
{
    QList<QTextTable*> tables;
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            tables << table;
    return tables;
}

// Picture data in RTF is written as hexadecimal digits unless \bin announces raw bytes, so this
// turns an encoded image into the body of a \pict group.
QByteArray hex(const QByteArray& bytes)
{
    return bytes.toHex();
}

// The format has to be named because a buffer has no file name whose suffix could tell it. The
// result is a complete image file in memory, headers included; a bitmap for \dibitmap needs its
// file header cut off first.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 4 x 2 picture: red left half, green right half.
QImage sample()
{
    // RGB32 pixels are opaque, which the pictures test relies on when it expects an alpha of 255.
    // The two halves differ in colour so that a decoded picture can be told from an evenly filled
    // one by comparing its left and right edge.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x)
            image.setPixel(x, y, qRgb(0, 255, 0));
    return image;
}

// The pictures of a document in order: their format and what is drawn.
struct Picture {
    // The width and height here are the size on the page, after goal sizes and scaling, and need
    // not match the pixel size of the image.
    QTextImageFormat format;
    // Null if the document holds no QImage under the format's name, which the pictures test checks
    // before it looks at pixels.
    QImage image;
};

QList<Picture> picturesOf(const QTextDocument& doc)
{
    // Formats and images are copied into the list, so it stays valid after the document is gone.
    // The line drawn above footnotes is a picture too and is counted with the others.
    QList<Picture> pictures;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                // The format's name is the key under which the reader stored the image among the
                // document's resources; the fragment itself holds only one placeholder character.
                const QTextImageFormat format = it.fragment().charFormat().toImageFormat();
                pictures << Picture{format,
                                    doc.resource(QTextDocument::ImageResource, QUrl(format.name()))
                                        .value<QImage>()};
            }
    return pictures;
}

QByteArray fixture(const char* name)
{
    // A file that cannot be opened gives an empty array and no error here. The tests that use
    // fixtures check for an empty result first, so a missing file is reported as such and not as a
    // wrong text.
    QFile file(QStringLiteral(RTF_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sanitizer build runs this suite a second time with GLIMMET_PLANTED_LEAK set: the block
// lost here must then be reported when the process ends, after the pictures have loaded the
// image plugins and their libraries (tools/sanitizers/defaults.cpp.in says why that matters).
void* volatile plantedLeakSink;

// Kept out of line so that the allocation has a stack frame of its own, separate from the code
// that calls it.
[[gnu::noinline]] void plantedLeak()
{
    // The pointer goes through a volatile variable, so the compiler has to carry out the store and
    // cannot drop the allocation as unused.
    plantedLeakSink = ::operator new(4242);
    // As long as a global variable points at the block, a leak checker counts it as reachable.
    // Clearing the variable is what turns the block into a leak.
    plantedLeakSink = nullptr;
}

}  // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order they are
// declared. A slot whose name ends in _data fills a table, and the slot of the same name without
// the ending then runs once for each row. Rows share nothing: each reads its own bytes into a new
// document. A new test needs its slot declared here, and its data slot spelt to match.
class TestRtfReader : public QObject {
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void characterFormat_data();
    void characterFormat();
    void paragraphFormat_data();
    void paragraphFormat();
    void hostileInput_data();
    void hostileInput();
    void codePages_data();
    void codePages();
    void recognisesRtf_data();
    void recognisesRtf();
    void codePagesInFiles_data();
    void codePagesInFiles();
    void tables_data();
    void tables();
    void tableFormat();
    void pictures_data();
    void pictures();
    void lineSpacingAndTabs_data();
    void lineSpacingAndTabs();
    void styles_data();
    void styles();
    void oldStyleNumbering_data();
    void oldStyleNumbering();
    void oldStyleNumberPlace_data();
    void oldStyleNumberPlace();
    void footnotes();
    void fontTwins_data();
    void fontTwins();
    void linearInSize();
    void shippedRules();
    void wordProcessorFiles_data();
    void wordProcessorFiles();
    void cleanupTestCase();
};

void TestRtfReader::text_data()
{
    // QFETCH and QTEST look a column up by this name and its type, so renaming a column or
    // changing its type has to be done in the test function too. The values of a row are streamed
    // in the order the columns are added.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("blocks");

    // In code page 1250 \'f8 is ř, \'ed is í and \'9a is š. The blank after \ansicpg1250 ends the
    // control word and is not text, while the blanks between the Czech words are.
    QTest::newRow("windows-1250 escapes")
        << QByteArray(R"({\rtf1\ansi\ansicpg1250 P\'f8\'edli\'9a \'9elu\'9dou\'e8k\'fd k\'f9\'f2})")
        << u"Příliš žluťoučký kůň"_s;
    // With no \ansicpg in the file the reader takes 1250, so \'e8 is č and not the è of 1252. Many
    // of the later rows rely on this default.
    QTest::newRow("windows-1250 without a code page")
        << QByteArray(R"({\rtf1 \'e8\'f8\'9e\'8a\'d9})") << u"čřžŠŮ"_s;
    QTest::newRow("windows-1252") << QByteArray(R"({\rtf1\ansi\ansicpg1252 \'e8\'9e\'f8})")
                                  << u"èžø"_s;
    QTest::newRow("raw 8-bit text in the code page") << QByteArray("{\\rtf1 \xe8\xf8}") << u"čř"_s;
    // The document's page is 1252, where \'e8 is è. Font 1 has charset 238, which means 1250, so
    // the same byte gives č inside the group. The closing brace brings back è, and the \f1 outside
    // any inner group then turns \'f8 into ř.
    QTest::newRow("font charsets switch the code page")
        << QByteArray(
               R"({\rtf1\ansicpg1252\deff0{\fonttbl{\f0\fcharset0 Times;}{\f1\fcharset238 Arial CE;}})"
               R"(\'e8{\f1\'e8\'9e}\'e8\f1\'f8})")
        << u"èčžèř"_s;
    // Here the font table has no group for each font, so the semicolon alone has to end one entry
    // and the next \f begin another. Font 1 then reads \'e8 as č and font 0 as è.
    QTest::newRow("fonts without inner groups")
        << QByteArray(R"({\rtf1\ansicpg1252{\fonttbl\f0\fcharset0 Times;\f1\fcharset238 Arial;})"
                      R"(\f1\'e8\f0\'e8})")
        << u"čè"_s;
    // No \f occurs in the text. The font named by \deff still decides the code page, so its
    // charset beats the document's 1252.
    QTest::newRow("default font's charset")
        << QByteArray(R"({\rtf1\ansicpg1252\deff1{\fonttbl{\f1\fcharset238 Arial;}}\'e8})")
        << u"č"_s;
    // Charset 238 alone would give č; the explicit \cpg1252 of the same font wins and gives è.
    QTest::newRow("cpg overrides the charset")
        << QByteArray(R"({\rtf1{\fonttbl{\f1\fcharset238\cpg1252 Arial;}}\f1\'e8})") << u"è"_s;

    QTest::newRow("unicode with one fallback character")
        << QByteArray(R"({\rtf1 \u269?\u345?})") << u"čř"_s;
    QTest::newRow("uc0 skips nothing") << QByteArray(R"({\rtf1\uc0\u269 x})") << u"čx"_s;
    // Each \'hh escape is one fallback character, not four, so the two escapes use up the count of
    // two and x is shown.
    QTest::newRow("uc2 skips two, escapes count as one")
        << QByteArray(R"({\rtf1\uc2\u269\'e8\'e8x})") << u"čx"_s;
    // The whole word \bullet stands for one fallback character, and the blank that ends it goes
    // with it. No bullet is shown and x is kept.
    QTest::newRow("a control word counts as one")
        << QByteArray(R"({\rtf1 \u269\bullet x})") << u"čx"_s;
    QTest::newRow("uc is scoped by its group")
        << QByteArray(R"({\rtf1{\uc2\u269 ab}\u345 cd})") << u"čřd"_s;
    // Two characters are still to be skipped when the brace closes. The rest of the count must not
    // carry over, or b and c would be lost.
    QTest::newRow("a group end stops the skipping")
        << QByteArray(R"({\rtf1{\uc3\u269 a}bc})") << u"čbc"_s;
    QTest::newRow("negative values above 32767")
        << QByteArray(R"({\rtf1 \u-1279?\u-255?})") << u"\uFB01\uFF01"_s;
    // The two numbers become D83D and DE00, the halves of one character, U+1F600. The fallback
    // character between them must not keep the halves from being joined.
    QTest::newRow("surrogate pair")
        << QByteArray(R"({\rtf1 \u-10179?\u-8704?})") << u"\U0001F600"_s;
    // A high half with no low half after it is replaced by U+FFFD, so that no broken UTF-16
    // reaches the document.
    QTest::newRow("lone surrogate") << QByteArray(R"({\rtf1 \u-10179?x})") << u"\uFFFDx"_s;

    QTest::newRow("control symbols")
        << QByteArray(R"({\rtf1 a\\b\{c\}d\~e\-f\_g})") << u"a\\b{c}d\u00A0e\u00ADf\u2011g"_s;
    QTest::newRow("special characters")
        << QByteArray(R"({\rtf1 \endash\emdash\bullet\lquote\rquote\ldblquote\rdblquote})")
        << u"–—•‘’“”"_s;
    // A single blank after a control word, or after its number, belongs to the word. The blank
    // after a is ordinary text, so exactly one is left between a and b.
    QTest::newRow("unknown words are ignored, their text kept")
        << QByteArray(R"({\rtf1\foo12 a \bar-3 b})") << u"a b"_s;
    QTest::newRow("raw line ends are no text") << QByteArray("{\\rtf1 a\r\nb\nc}") << u"abc"_s;

    // The four bytes after \bin4 and its blank are }{x}, data that must be stepped over by count.
    // Read as markup, the first brace would end the picture, and x and G would show up as text.
    // The metafile gives no size, so it adds no character to the block either.
    QTest::newRow("skipped destinations")
        << QByteArray(R"({\rtf1 A{\*\unknown B}C{\info{\title T}}D{\stylesheet{\s0 Normal;}}E)"
                      R"({\pict\wmetafile8\bin4 }{x}G}F})")
        << u"ACDEF"_s;
    QTest::newRow("a field shows its result")
        << QByteArray(R"({\rtf1 see {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt here}} now})")
        << u"see here now"_s;
    // Numbers the writer has already rendered in \pntext are shown with their tab, while the \pn
    // group only describes the numbering: the X in it must not appear.
    QTest::newRow("old-style list numbers show")
        << QByteArray(R"({\rtf1{\*\pn\pnlvlblt{\pntxtb X}}{\pntext 1.\tab}item})") << u"1.\titem"_s;
    // A paragraph mark inside hidden text is hidden as well, so a and b stay in one block.
    QTest::newRow("hidden text") << QByteArray(R"({\rtf1 a{\v hidden\par}b})") << u"ab"_s;
    QTest::newRow("tables are not text")
        << QByteArray(R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}x})") << u"x"_s;

    // The closing \par ends the paragraph of d and leaves no empty block behind it. The row below
    // shows that an empty paragraph between two marks is kept.
    QTest::newRow("paragraphs, lines and tabs")
        << QByteArray(R"({\rtf1 a\par b\line c\tab d\par})") << u"a|b/c\td"_s;
    QTest::newRow("an empty paragraph") << QByteArray(R"({\rtf1 a\par\par b})") << u"a||b"_s;
    QTest::newRow("a leading paragraph mark") << QByteArray(R"({\rtf1\par a})") << u"|a"_s;
    QTest::newRow("backslash newline is a paragraph") << QByteArray("{\\rtf1 a\\\nb}") << u"a|b"_s;
    QTest::newRow("text after the document") << QByteArray(R"({\rtf1 a}b)") << u"a"_s;
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, blocks);
    QCOMPARE(blocksOf(*read(rtf)), blocks);
}

void TestRtfReader::characterFormat_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strike");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("family");

    // The table opens with a lone semicolon, so entry 0 is empty and stands for the caller's
    // colour. \cf1 is then red and \cf2 green.
    const QByteArray colours = R"({\colortbl;\red255\green0\blue0;\red0\green128\blue0;})";
    const QString liberation = u"Liberation Sans"_s;

    QTest::newRow("no formatting of its own: the caller's")
        << QByteArray(R"({\rtf1 word})") << u"word"_s << true << false << false << false << 16
        << kDefaultColour << liberation;
    // \fs counts half points, so \fs40 is 20 points or 26.67 pixels, rounded to 27. The next row
    // reads the same file but looks at the word behind the group, where everything must be the
    // caller's again.
    QTest::newRow("inside a formatted group")
        << QByteArray(R"({\rtf1)" + colours + R"({\b0\i\ul\strike\fs40\cf2 inner}outer})")
        << u"inner"_s << false << true << true << true << 27 << QColor(0, 128, 0) << liberation;
    QTest::newRow("after the group closes")
        << QByteArray(R"({\rtf1)" + colours + R"({\b0\i\ul\strike\fs40\cf2 inner}outer})")
        << u"outer"_s << true << false << false << false << 16 << kDefaultColour << liberation;
    QTest::newRow("twelve points are sixteen pixels")
        << QByteArray(R"({\rtf1\fs24 word})") << u"word"_s << true << false << false << false << 16
        << kDefaultColour << liberation;
    QTest::newRow("cf1") << QByteArray(R"({\rtf1)" + colours + R"(\cf1 word})") << u"word"_s << true
                         << false << false << false << 16 << QColor(255, 0, 0) << liberation;
    QTest::newRow("cf0 is the caller's colour")
        << QByteArray(R"({\rtf1)" + colours + R"(\cf2 a\cf0 word})") << u"word"_s << true << false
        << false << false << 16 << kDefaultColour << liberation;
    // The table ends at entry 2. A number past its end is no error and gives the caller's colour.
    QTest::newRow("a colour beyond the table")
        << QByteArray(R"({\rtf1)" + colours + R"(\cf7 word})") << u"word"_s << true << false
        << false << false << 16 << kDefaultColour << liberation;
    // \plain goes back to the caller's formatting, so the word is bold after \b0, and not to the
    // plain regular text that a word processor would show.
    QTest::newRow("plain resets") << QByteArray(R"({\rtf1)" + colours +
                                                R"(\b0\i\ul\fs48\cf1 a\plain word})")
                                  << u"word"_s << true << false << false << false << 16
                                  << kDefaultColour << liberation;
    QTest::newRow("ulnone and toggles with 0")
        << QByteArray(R"({\rtf1\ul\i\strike a\ulnone\i0\strike0 word})") << u"word"_s << true
        << false << false << false << 16 << kDefaultColour << liberation;
    QTest::newRow("a font from the table, not installed: its metric twin")
        << QByteArray(R"({\rtf1{\fonttbl{\f0 Times New Roman;}{\f1\fswiss Arial CE;}}\f1 word})")
        << u"word"_s << true << false << false << false << 16 << kDefaultColour << liberation;
    // \deff0 names a default font, but no \f selects it in the text. It serves for the code page
    // only, and the caller's family stays, so files without font changes look like the rest of the
    // window.
    QTest::newRow("the default font number alone keeps the caller's font")
        << QByteArray(R"({\rtf1\deff0{\fonttbl{\f0 Times New Roman;}}word})") << u"word"_s << true
        << false << false << false << 16 << kDefaultColour << liberation;
}

void TestRtfReader::characterFormat()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, word);
    const auto doc = read(rtf);
    const QTextCharFormat format = formatOf(*doc, word);
    QVERIFY2(format.isValid(), qPrintable(word + u" not found in: "_s + doc->toPlainText()));
    // The fragment's font carries only the properties the reader set. resolve() fills in the
    // others from the document's default font, which gives the font as it is shown.
    const QFont font = format.font().resolve(doc->defaultFont());

    QTEST(font.bold(), "bold");
    QTEST(font.italic(), "italic");
    QTEST(font.underline(), "underline");
    QTEST(font.strikeOut(), "strike");
    QTEST(font.pixelSize(), "pixelSize");
    // The colour is taken from the format itself, with no default behind it as for the font. The
    // reader therefore has to put the caller's colour on the text explicitly.
    QTEST(format.foreground().color(), "colour");
    QTEST(font.families().value(0), "family");
}

void TestRtfReader::paragraphFormat_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QList<qreal>>("margins");  // left, right, first line, before, after

    const QList<qreal> none = {0, 0, 0, 0, 0};
    QTest::newRow("left by default")
        << QByteArray(R"({\rtf1 word\par})") << int(Qt::AlignLeft) << none;
    QTest::newRow("qc") << QByteArray(R"({\rtf1\qc word\par})") << int(Qt::AlignHCenter) << none;
    QTest::newRow("qr") << QByteArray(R"({\rtf1\qr word\par})") << int(Qt::AlignRight) << none;
    QTest::newRow("qj") << QByteArray(R"({\rtf1\qj word})") << int(Qt::AlignJustify) << none;
    // 1440 twips are an inch of 96 pixels, so 15 twips make one pixel: 720 gives 48, 360 gives 24,
    // 120 gives 8 and 240 gives 16. A negative \fi stays negative, which makes the first line hang
    // to the left.
    QTest::newRow("indents and spacing in twips")
        << QByteArray(R"({\rtf1\li720\ri360\fi-360\sb120\sa240 word\par})") << int(Qt::AlignLeft)
        << QList<qreal>{48, 24, -24, 8, 16};
    QTest::newRow("pard resets") << QByteArray(R"({\rtf1\qc\li720 a\par\pard word\par})")
                                 << int(Qt::AlignLeft) << none;
    // The paragraph takes the properties in force when its mark is reached, not those at its first
    // letter, so \qc after the word still centres it.
    QTest::newRow("the properties at the paragraph mark count")
        << QByteArray(R"({\rtf1 word\qc\par})") << int(Qt::AlignHCenter) << none;
    QTest::newRow("paragraph properties are scoped by groups")
        << QByteArray(R"({\rtf1{\qc\li300 a\par}word\par})") << int(Qt::AlignLeft) << none;
    // The end of the file has to close a paragraph the way \par does, or the alignment and the 150
    // twips, 10 pixels, would be lost.
    QTest::newRow("a last paragraph without its mark")
        << QByteArray(R"({\rtf1 a\par\qr\li150 word})") << int(Qt::AlignRight)
        << QList<qreal>{10, 0, 0, 0, 0};
}

void TestRtfReader::paragraphFormat()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QList<qreal>, margins);
    const auto doc = read(rtf);
    const QTextBlockFormat format = blockFormatOf(*doc, u"word"_s);
    QVERIFY(format.isValid());
    // The mask keeps the horizontal part only, so that no other alignment flag can spoil the
    // comparison with a single value.
    QTEST(int(format.alignment() & Qt::AlignHorizontal_Mask), "alignment");
    const QList<qreal> actual = {format.leftMargin(), format.rightMargin(), format.textIndent(),
                                 format.topMargin(), format.bottomMargin()};
    QCOMPARE(actual, margins);
}

void TestRtfReader::hostileInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    // Deep enough that a reader calling itself once for each group could run out of stack. The
    // escaped brace after b must be recognised even in dropped text: counted as a group end, it
    // would close the document one brace early and c would be lost.
    const int deep = 200000;
    QTest::newRow("groups nested too deeply are dropped")
        << QByteArray(R"({\rtf1 a)") + QByteArray(deep, '{') + "b\\}" + QByteArray(deep, '}') + "c}"
        << u"ac"_s;
    // Together with the row above this fixes the range of the nesting limit: a hundred levels must
    // still be read, while text at two hundred thousand is dropped.
    QTest::newRow("moderate nesting is kept")
        << QByteArray(R"({\rtf1 a)") + QByteArray(100, '{') + "b" + QByteArray(100, '}') + "c}"
        << u"abc"_s;
    // Closing braces with no group open are passed over, and text before the \rtf mark is kept.
    // readRtf does not insist on the mark; isRtf is the function that checks for it.
    QTest::newRow("unbalanced closing braces") << QByteArray("}}}a{\\rtf1 b") << u"ab"_s;
    QTest::newRow("truncated hex escape") << QByteArray("{\\rtf1 a\\'4") << u"a"_s;
    // An escape without two hexadecimal digits gives up only itself: the letters after it are read
    // as text, so both z's show.
    QTest::newRow("bad hex escape") << QByteArray("{\\rtf1 a\\'zzb}") << u"azzb"_s;
    QTest::newRow("backslash at the end") << QByteArray("{\\rtf1 a\\") << u"a"_s;
    QTest::newRow("unicode without a number") << QByteArray("{\\rtf1 a\\u-") << u"a"_s;
    QTest::newRow("huge parameters") << QByteArray(
                                            "{\\rtf1\\fs99999999999999999999\\li-"
                                            "99999999999999\\uc99999999999 a\\u99999999999 b}")
                                     << u"a"_s;
    // The length is far more than what is left, so the data ends where the file does, and the
    // braces behind the word are part of it.
    QTest::newRow("binary data longer than the file")
        << QByteArray("{\\rtf1 a\\bin999999999 }}}") << u"a"_s;
    // A negative length means no data at all. The position must not move backwards, which could
    // read the same word again without end.
    QTest::newRow("negative binary length") << QByteArray("{\\rtf1 a\\bin-5 b}") << u"ab"_s;
    QTest::newRow("an endless control word")
        << QByteArray("{\\rtf1 a\\") + QByteArray(100000, 'x') + " b}" << u"ab"_s;
    // The length is given explicitly, because a byte array made from a plain C string would end at
    // the NUL. It counts the eleven characters from the opening brace to the closing one.
    QTest::newRow("nul bytes") << QByteArray("{\\rtf1 a\0b}", 11) << u"ab"_s;
    QByteArray tables = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < 20000; ++i)
        tables += "{\\f" + QByteArray::number(i) + "\\fcharset0 x;}";
    tables += "}{\\colortbl" + QByteArray("\\red1;").repeated(20000) + "}";
    // Entry 19999 is the last of each table. Font 1 has charset 0, so \'e8 is è, although the
    // document's own page would make it č; this shows that the entry was really looked up among
    // the thousands.
    QTest::newRow("thousands of fonts and colours")
        << tables + "\\f19999\\cf19999 a\\f1\\cf1\\'e8}" << u"a\u00E8"_s;
}

void TestRtfReader::hostileInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(read(rtf)->toPlainText(), text);
}

void TestRtfReader::codePages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("text");

    // One set of bytes is read through several code pages, so each row shows what only the page
    // changes.
    const QByteArray czech = "\xe8\xf8\x9e\x8a\xd9\xec\x9d\xef\xf2\x80\x84\x93";
    QTest::newRow("1250") << czech << 1250 << u"čřžŠŮěťďň€„“"_s;
    // Byte 9d has no character in 1252 and becomes U+FFFD, while in 1250 it is ť. Each undefined
    // byte gives one replacement character, so the text keeps its length.
    QTest::newRow("1252") << czech << 1252 << u"èøžŠÙì\uFFFDïò€„“"_s;
    QTest::newRow("437, DOS") << czech << 437 << u"Φ°₧è┘∞¥∩≥Çäô"_s;
    // A number the decoder does not know must give the same text as 1252, and no failure or empty
    // string.
    QTest::newRow("unknown code pages read as 1252") << czech << 4242 << u"èøžŠÙì\uFFFDïò€„“"_s;
    QTest::newRow("ascii is itself") << QByteArray("Glimmet 1-9") << 1250 << u"Glimmet 1-9"_s;
    QTest::newRow("undefined bytes") << QByteArray("\x81\x98") << 1250 << u"\uFFFD\uFFFD"_s;
}

void TestRtfReader::codePages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, codePage);
    // Calls the decoder without any RTF around it, so a failure here points at the conversion and
    // not at the parser.
    QTEST(decodeCodePage(bytes, codePage), "text");
}

void TestRtfReader::recognisesRtf_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("rtf");
    QTest::newRow("rtf") << QByteArray("{\\rtf1\\ansi x}") << true;
    // The version number is not needed: an opening brace, a backslash and rtf are enough. Blanks
    // and a UTF-8 byte-order mark may stand before them, but no other text.
    QTest::newRow("just the mark") << QByteArray("{\\rtf") << true;
    QTest::newRow("leading blank") << QByteArray(" \r\n\t{\\rtf1") << true;
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf{\\rtf1") << true;
    QTest::newRow("mark after text") << QByteArray("x{\\rtf1") << false;
    QTest::newRow("plain text") << QByteArray("Pravidla") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestRtfReader::recognisesRtf()
{
    QFETCH(QByteArray, bytes);
    QTEST(isRtf(bytes), "rtf");
}

void TestRtfReader::codePagesInFiles_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    // The bytes of each row are what Python's own codecs make of the text.
    QTest::newRow("ansicpg1250")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'50\\'f8\\'ed\\'6c\\'69\\'9a}")
        << u"P\u0159\u00EDli\u0161"_s;
    QTest::newRow("ansicpg1251")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
        << u"\u041F\u0440\u0438\u0432\u0435\u0442"_s;
    QTest::newRow("ansicpg1252") << QByteArray(
                                        "{\\rtf1\\ansi\\ansicpg1252 \\'43\\'72\\'e8\\'6d\\'65}")
                                 << u"Cr\u00E8me"_s;
    QTest::newRow("ansicpg1253") << QByteArray("{\\rtf1\\ansi\\ansicpg1253 \\'c3\\'e5\\'e9\\'dc}")
                                 << u"\u0393\u03B5\u03B9\u03AC"_s;
    QTest::newRow("ansicpg1254") << QByteArray("{\\rtf1\\ansi\\ansicpg1254 \\'41\\'f0\\'fd\\'fe}")
                                 << u"A\u011F\u0131\u015F"_s;
    QTest::newRow("ansicpg1255") << QByteArray("{\\rtf1\\ansi\\ansicpg1255 \\'f9\\'ec\\'e5\\'ed}")
                                 << u"\u05E9\u05DC\u05D5\u05DD"_s;
    QTest::newRow("ansicpg1256") << QByteArray(
                                        "{\\rtf1\\ansi\\ansicpg1256 \\'e3\\'d1\\'cd\\'c8\\'c7}")
                                 << u"\u0645\u0631\u062D\u0628\u0627"_s;
    QTest::newRow("ansicpg1257") << QByteArray("{\\rtf1\\ansi\\ansicpg1257 \\'c0\\'e8\\'e6\\'f8}")
                                 << u"\u0104\u010D\u0119\u0173"_s;
    QTest::newRow("ansicpg1258") << QByteArray("{\\rtf1\\ansi\\ansicpg1258 \\'d0\\'f5\\'6e}")
                                 << u"\u0110\u01A1n"_s;
    QTest::newRow("ansicpg874") << QByteArray(
                                       "{\\rtf1\\ansi\\ansicpg874 \\'ca\\'c7\\'d1\\'ca\\'b4\\'d5}")
                                << u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35"_s;
    QTest::newRow("ansicpg932")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg932 \\'82\\'b1\\'82\\'f1\\'82\\'c9\\'82\\'bf\\'82\\'cd}")
        << u"\u3053\u3093\u306B\u3061\u306F"_s;
    // In the East Asian pages two escapes make one character: \'c4\'e3 is U+4F60. The bytes have
    // to be collected over neighbouring escapes before they are decoded, as one escape alone means
    // nothing.
    QTest::newRow("ansicpg936") << QByteArray("{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}")
                                << u"\u4F60\u597D"_s;
    QTest::newRow("ansicpg949") << QByteArray("{\\rtf1\\ansi\\ansicpg949 \\'be\\'c8\\'b3\\'e7}")
                                << u"\uC548\uB155"_s;
    // The second byte of a pair may lie in the ASCII range. Here \'7a, a z on its own, completes
    // \'b1 to U+60A8, so a reader must not treat low bytes as letters before it has looked at the
    // byte in front.
    QTest::newRow("ansicpg950") << QByteArray("{\\rtf1\\ansi\\ansicpg950 \\'b1\\'7a\\'a6\\'6e}")
                                << u"\u60A8\u597D"_s;
    QTest::newRow("ansicpg437") << QByteArray("{\\rtf1\\ansi\\ansicpg437 \\'80\\'81\\'c9\\'cd}")
                                << u"\u00C7\u00FC\u2554\u2550"_s;
    QTest::newRow("ansicpg850") << QByteArray(
                                       "{\\rtf1\\ansi\\ansicpg850 \\'a5\\'61\\'6e\\'64\\'a3}")
                                << u"\u00D1and\u00FA"_s;
    QTest::newRow("ansicpg866") << QByteArray(
                                       "{\\rtf1\\ansi\\ansicpg866 \\'91\\'ea\\'a5\\'e8\\'ec}")
                                << u"\u0421\u044A\u0435\u0448\u044C"_s;
    QTest::newRow("ansicpg10000") << QByteArray(
                                         "{\\rtf1\\ansi\\ansicpg10000 \\'43\\'72\\'8f\\'6d\\'65}")
                                  << u"Cr\u00E8me"_s;
    QTest::newRow("ansicpg10029")
        << QByteArray("{\\rtf1\\ansi\\ansicpg10029 \\'50\\'de\\'92\\'6c\\'69\\'e4}")
        << u"P\u0159\u00EDli\u0161"_s;
    QTest::newRow("ansicpg10007")
        << QByteArray("{\\rtf1\\ansi\\ansicpg10007 \\'8f\\'f0\\'e8\\'e2\\'e5\\'f2}")
        << u"\u041F\u0440\u0438\u0432\u0435\u0442"_s;
    QTest::newRow("ansicpg10006") << QByteArray("{\\rtf1\\ansi\\ansicpg10006 \\'a1\\'e5\\'e9\\'c0}")
                                  << u"\u0393\u03B5\u03B9\u03AC"_s;
    QTest::newRow("ansicpg10081") << QByteArray("{\\rtf1\\ansi\\ansicpg10081 \\'41\\'db\\'dd\\'df}")
                                  << u"A\u011F\u0131\u015F"_s;
    // In this and the following charset rows \'e9 stands on both sides of the group and must be é
    // each time, read in the document's 1252. That shows the font's charset holds inside the group
    // only.
    QTest::newRow("fcharset238")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}{\\f1\\fcharset238 "
               "Other;}}\\'e9{\\f1 \\'50\\'f8\\'ed\\'6c\\'69\\'9a}\\'e9}")
        << u"\u00E9P\u0159\u00EDli\u0161\u00E9"_s;
    QTest::newRow("fcharset204")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}{\\f1\\fcharset204 "
               "Other;}}\\'e9{\\f1 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}\\'e9}")
        << u"\u00E9\u041F\u0440\u0438\u0432\u0435\u0442\u00E9"_s;
    QTest::newRow("fcharset161")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}{\\f1\\fcharset161 "
               "Other;}}\\'e9{\\f1 \\'c3\\'e5\\'e9\\'dc}\\'e9}")
        << u"\u00E9\u0393\u03B5\u03B9\u03AC\u00E9"_s;
    QTest::newRow("fcharset162")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}{\\f1\\fcharset162 "
               "Other;}}\\'e9{\\f1 \\'41\\'f0\\'fd\\'fe}\\'e9}")
        << u"\u00E9A\u011F\u0131\u015F\u00E9"_s;
    QTest::newRow("fcharset177")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}{\\f1\\fcharset177 "
               "Other;}}\\'e9{\\f1 \\'f9\\'ec\\'e5\\'ed}\\'e9}")
        << u"\u00E9\u05E9\u05DC\u05D5\u05DD\u00E9"_s;
    QTest::newRow("fcharset178")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}{\\f1\\fcharset178 "
               "Other;}}\\'e9{\\f1 \\'e3\\'d1\\'cd\\'c8\\'c7}\\'e9}")
        << u"\u00E9\u0645\u0631\u062D\u0628\u0627\u00E9"_s;
    QTest::newRow("fcharset186")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}{\\f1\\fcharset186 "
               "Other;}}\\'e9{\\f1 \\'c0\\'e8\\'e6\\'f8}\\'e9}")
        << u"\u00E9\u0104\u010D\u0119\u0173\u00E9"_s;
    QTest::newRow("fcharset163")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}{\\f1\\fcharset163 "
               "Other;}}\\'e9{\\f1 \\'d0\\'f5\\'6e}\\'e9}")
        << u"\u00E9\u0110\u01A1n\u00E9"_s;
    QTest::newRow("fcharset222")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}{\\f1\\fcharset222 "
               "Other;}}\\'e9{\\f1 \\'ca\\'c7\\'d1\\'ca\\'b4\\'d5}\\'e9}")
        << u"\u00E9\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u00E9"_s;
    QTest::newRow("fcharset128")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}{\\f1\\fcharset128 "
               "Other;}}\\'e9{\\f1 \\'82\\'b1\\'82\\'f1\\'82\\'c9\\'82\\'bf\\'82\\'cd}\\'e9}")
        << u"\u00E9\u3053\u3093\u306B\u3061\u306F\u00E9"_s;
    QTest::newRow("fcharset134")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}{\\f1\\fcharset134 "
               "Other;}}\\'e9{\\f1 \\'c4\\'e3\\'ba\\'c3}\\'e9}")
        << u"\u00E9\u4F60\u597D\u00E9"_s;
    QTest::newRow("fcharset129")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}{\\f1\\fcharset129 "
               "Other;}}\\'e9{\\f1 \\'be\\'c8\\'b3\\'e7}\\'e9}")
        << u"\u00E9\uC548\uB155\u00E9"_s;
    QTest::newRow("fcharset136")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}{\\f1\\fcharset136 "
               "Other;}}\\'e9{\\f1 \\'b1\\'7a\\'a6\\'6e}\\'e9}")
        << u"\u00E9\u60A8\u597D\u00E9"_s;
    // Charset 254 means code page 437: the bytes and the letters are those of the ansicpg437 row.
    QTest::newRow("fcharset254")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}{\\f1\\fcharset254 "
               "Other;}}\\'e9{\\f1 \\'80\\'81\\'c9\\'cd}\\'e9}")
        << u"\u00E9\u00C7\u00FC\u2554\u2550\u00E9"_s;
    // Charset 77 is the Macintosh one, where \'8f is è as in the ansicpg10000 row.
    QTest::newRow("fcharset77")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}{\\f1\\fcharset77 "
               "Other;}}\\'e9{\\f1 \\'43\\'72\\'8f\\'6d\\'65}\\'e9}")
        << u"\u00E9Cr\u00E8me\u00E9"_s;
    // \mac without a number chooses the Macintosh page, so the reader must look at this word as
    // well as at \ansicpg.
    QTest::newRow("mac") << QByteArray("{\\rtf1\\mac Cr\\'8fme}") << u"Cr\u00E8me"_s;
    QTest::newRow("raw double-byte text")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \x82\xb1\x82\xf1}") << u"\u3053\u3093"_s;
    // The first byte of a pair is waiting when the group opens. It cannot be joined across the
    // brace and becomes U+FFFD. The byte after \b then stands alone, and \'b1 on its own is the
    // half-width letter U+FF71 in page 932.
    QTest::newRow("double-byte split by a group")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82{\\b\\'b1}x}") << u"\uFFFD\uFF71x"_s;
    // The Symbol font has a code of its own, in which \'61 is α and \'ae an arrow. The reader
    // turns it into Unicode characters so that any font can show them. The full stop after the
    // group is ordinary text again.
    QTest::newRow("Symbol font")
        << QByteArray(
               "{\\rtf1{\\fonttbl{\\f0 Times;}{\\f1\\fnil\\fcharset2 Symbol;}}"
               "{\\f1 \\'b7\\'61\\'ae\\'a3\\'44\\'d6}.}")
        << u"\u2022\u03B1\u2192\u2264\u0394\u221A."_s;
    // 65536 - 3913 is 61623 or F0B7: a private-use character made of F000 and the font's byte b7.
    // It has to end up as the same bullet as \'b7 in the row above.
    QTest::newRow("Symbol font through its private-use characters")
        << QByteArray("{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}{\\f1\\u-3913?}}") << u"\u2022"_s;
    // The blanks and the mark before the file must not become text. The \b right after the escape
    // also shows that a byte still waiting is decoded before the formatting changes.
    QTest::newRow("byte-order mark and blanks before the file")
        << QByteArray("\xef\xbb\xbf\r\n {\\rtf1\\ansi\\ansicpg1251 \\'cf\\b x}") << u"\u041Fx"_s;
}

void TestRtfReader::codePagesInFiles()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(read(rtf)->toPlainText(), text);
}

void TestRtfReader::tables_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("shape");

    // \cellx gives the right edge of a cell, not its width, so this row has two cells of 2000
    // twips each. The trailing blank ends the last control word, so text may follow directly.
    const QByteArray row2 = R"(\trowd\cellx2000\cellx4000 )";
    // Two rows that follow each other with nothing in between make one table. \pard without \intbl
    // takes the text after it out of the table.
    QTest::newRow("two rows") << QByteArray(R"({\rtf1 before\par)" + row2 +
                                            R"(\intbl a\cell b\cell\row)" + row2 +
                                            R"(\intbl c\cell d\cell\row\pard after\par})")
                              << u"before+[a|b/c|d]+after"_s;
    QTest::newRow("paragraphs in a cell")
        << QByteArray(R"({\rtf1)" + row2 + R"(\intbl one\par two\cell b\cell\row})")
        << u"[one+two|b]"_s;
    // The cells come before the edges that place them, so their contents have to be held back
    // until \row.
    QTest::newRow("the row definition after the cells, as Word writes it")
        << QByteArray(R"({\rtf1\pard\intbl a\cell b\cell\trowd\cellx2000\cellx4000\row})")
        << u"[a|b]"_s;
    // The cell marked \clmrg is swallowed by the one before it but still has its own \cell in the
    // text. Skipping that mark would move c one column to the left.
    QTest::newRow("cells merged across")
        << QByteArray(R"({\rtf1\trowd\clmgf\cellx2000\clmrg\cellx4000\cellx6000 )"
                      R"(\intbl wide\cell\cell c\cell\row)"
                      R"(\trowd\cellx2000\cellx4000\cellx6000 \intbl a\cell b\cell c\cell\row})")
        << u"[wide*2|c/a|b|c]"_s;
    // The grid is made of the edges of both rows: 2000, 4000 and 6000. The first row has no edge
    // at 2000, so its first cell spans two columns without any merge mark.
    QTest::newRow("a cell wider than the next row's")
        << QByteArray(R"({\rtf1\trowd\cellx4000\cellx6000 \intbl wide\cell c\cell\row)"
                      R"(\trowd\cellx2000\cellx4000\cellx6000 \intbl a\cell b\cell c\cell\row})")
        << u"[wide*2|c/a|b|c]"_s;
    QTest::newRow("cells merged down")
        << QByteArray(R"({\rtf1\trowd\clvmgf\cellx2000\cellx4000 \intbl tall\cell b\cell\row)"
                      R"(\trowd\clvmrg\cellx2000\cellx4000 \intbl\cell d\cell\row})")
        << u"[tall^2|b/d]"_s;
    // A nested cell ends with \nestcell, and its row is described afterwards in \nesttableprops.
    // The \nonesttables group is meant for readers without nested tables; its \par must not add a
    // paragraph to the cell.
    QTest::newRow("a table in a cell")
        << QByteArray(R"({\rtf1\pard\intbl\itap1 A\cell)"
                      R"(\pard\intbl\itap2 n1\nestcell n2\nestcell)"
                      R"({\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}{\nonesttables\par})"
                      R"(\pard\intbl\itap1 after\cell)"
                      R"(\trowd\cellx3000\cellx6000\row})")
        << u"[A|[n1|n2]+after]"_s;
    // The file ends before the last \cell and \row. The text read so far is still put into the row
    // as the row definition describes it.
    QTest::newRow("a row cut short keeps its text")
        << QByteArray(R"({\rtf1)" + row2 + R"(\intbl a\cell b})") << u"[a|b]"_s;
    // The row defines one edge but holds two cells. The second needs a column of its own, or b
    // would be lost.
    QTest::newRow("more cells than the row defines")
        << QByteArray(R"({\rtf1\trowd\cellx2000 \intbl a\cell b\cell\row})") << u"[a|b]"_s;
    // \itap9 asks for nine levels, and the reader builds four: the outer table and three inside
    // it. The text is kept in the deepest one allowed.
    QTest::newRow("tables nested deeper than the limit stop at it")
        << QByteArray(R"({\rtf1\pard\intbl\itap9 deep\nestcell)"
                      R"({\*\nesttableprops\trowd\cellx1000\nestrow}\pard\intbl\itap1 x\cell)"
                      R"(\trowd\cellx3000\row})")
        << u"[[[[deep]]]+x]"_s;
}

void TestRtfReader::tables()
{
    QFETCH(QByteArray, rtf);
    QTEST(shapeOf(*read(rtf)), "shape");
}

// Widths, borders, header rows and padding of a table as LibreOffice writes them.
void TestRtfReader::tableFormat()
{
    const auto doc = read(R"({\rtf1\paperw12240\margl1440\margr1440)"
                          R"(\trowd\trhdr\trgaph108\trleft0)"
                          R"(\clbrdrt\brdrs\brdrw30\clbrdrb\brdrdb\brdrw15\clcbpat1\cellx2340)"
                          R"(\clbrdrb\brdrs\brdrw15\cellx9360 \intbl Head\cell Text\cell\row)"
                          R"(\trowd\trgaph108\cellx2340\cellx9360 \intbl a\cell b\cell\row})");
    // The table pointers are good only while doc is alive, which is why the document is held in a
    // variable here.
    const QList<QTextTable*> tables = tablesOf(*doc);
    QCOMPARE(tables.size(), 1);
    const QTextTableFormat format = tables[0]->format();
    QCOMPARE(format.headerRowCount(), 1);
    const QList<QTextLength> widths = format.columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    // 2340 and 7020 twips of a 7920-twip... of the cells' 9360: a quarter and three quarters.
    QCOMPARE(widths[0].type(), QTextLength::PercentageLength);
    QVERIFY2(qAbs(widths[0].rawValue() - 25) < 0.5,
             qPrintable(QString::number(widths[0].rawValue())));
    QVERIFY2(qAbs(widths[1].rawValue() - 75) < 0.5,
             qPrintable(QString::number(widths[1].rawValue())));

    const QTextTableCellFormat head = tables[0]->cellAt(0, 0).format().toTableCellFormat();
    QCOMPARE(head.topBorder(), 2.0);  // 30 twips
    QCOMPARE(head.topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    QCOMPARE(head.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Double);
    // This side is not named in the row definition. It must be set to no border, so that no frame
    // of the table's own shows through.
    QCOMPARE(head.leftBorderStyle(), QTextFrameFormat::BorderStyle_None);
    // 108 twips are 7.2 pixels; the half pixel of tolerance allows for rounding.
    QVERIFY(qAbs(head.leftPadding() - 108 / 15.0) < 0.5);  // \trgaph
    const QTextTableCellFormat text = tables[0]->cellAt(0, 1).format().toTableCellFormat();
    QCOMPARE(text.bottomBorder(), 1.0);
    QCOMPARE(text.topBorderStyle(), QTextFrameFormat::BorderStyle_None);
    // The second \trowd starts a new definition, so the borders given for the first row must not
    // reach this one.
    const QTextTableCellFormat plain = tables[0]->cellAt(1, 0).format().toTableCellFormat();
    QCOMPARE(plain.bottomBorderStyle(), QTextFrameFormat::BorderStyle_None);
}

void TestRtfReader::pictures_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QSize>("size");  // on the page, in pixels
    QTest::addColumn<bool>("drawn");  // the picture's own pixels, not an empty box

    const QByteArray png = hex(encoded(sample(), "PNG"));
    const QByteArray jpeg = hex(encoded(sample().scaled(16, 8), "JPEG"));
    // A bitmap file begins with a file header of 14 bytes. RTF holds the bitmap without it, from
    // the information header on, so the reader has to do without it too.
    const QByteArray dib = hex(encoded(sample(), "BMP").mid(14));
    // The goal size counts, not the pixel size: 900 twips are 60 pixels and 450 are 30, though the
    // picture itself is 4 x 2.
    QTest::newRow("png at its goal size")
        << QByteArray(R"({\rtf1 a{\pict\pngblip\picw4\pich2\picwgoal900\pichgoal450 )" + png +
                      "}b}")
        << QSize(60, 30) << true;
    // The scale is in percent and applies to the goal size: half of 60 is 30 and twice 30 is 60.
    // The two values differ, so swapping the directions would be noticed.
    QTest::newRow("png scaled")
        << QByteArray(R"({\rtf1{\pict\pngblip\picwgoal900\pichgoal450\picscalex50\picscaley200 )" +
                      png + "}}")
        << QSize(30, 60) << true;
    QTest::newRow("png without a goal size: its own")
        << QByteArray(R"({\rtf1{\pict\pngblip )" + png + "}}") << QSize(4, 2) << true;
    QTest::newRow("jpeg") << QByteArray(R"({\rtf1{\pict\jpegblip\picwgoal300\pichgoal150 )" + jpeg +
                                        "}}")
                          << QSize(20, 10) << true;
    // The number after \bin must be exactly the count of raw bytes behind the single blank, as
    // they may contain braces and backslashes. Encoding the same image twice gives the same
    // length.
    QTest::newRow("binary png") << QByteArray(
                                       R"({\rtf1{\pict\pngblip\picwgoal900\pichgoal450\bin)" +
                                       QByteArray::number(encoded(sample(), "PNG").size()) + " " +
                                       encoded(sample(), "PNG") + "}}")
                                << QSize(60, 30) << true;
    QTest::newRow("device-independent bitmap")
        << QByteArray(R"({\rtf1{\pict\dibitmap0\picw4\pich2\picwgoal900\pichgoal450 )" + dib + "}}")
        << QSize(60, 30) << true;
    // In the information header four bytes of header size and four of width come first, so the
    // height is in bytes 8 to 11, lowest byte first. Minus two is thus fe ff ff ff.
    QByteArray topDown = encoded(sample(), "BMP").mid(14);
    topDown[8] = char(0xfe);  // a height of -2: the top row first
    topDown[9] = topDown[10] = topDown[11] = char(0xff);
    QTest::newRow("device-independent bitmap, top row first")
        << QByteArray(R"({\rtf1{\pict\dibitmap0\picwgoal900\pichgoal450 )" + hex(topDown) + "}}")
        << QSize(60, 30) << true;
    // Monochrome, one row of 2 bytes per line: 0xF0 is four white pixels then four black.
    QTest::newRow("device-dependent bitmap")
        << QByteArray(R"({\rtf1{\pict\wbitmap0\wbmbitspixel1\wbmplanes1\wbmwidthbytes2)"
                      R"(\picw8\pich2\picwgoal1200\pichgoal300 f000f000}})")
        << QSize(80, 20) << true;
    QTest::newRow("a metafile leaves a box of its size")
        << QByteArray(
               R"({\rtf1{\pict\emfblip\picw100\pich50\picwgoal1500\pichgoal750 0102030405}})")
        << QSize(100, 50) << false;
    // The data has the signature of a PNG and no usable picture behind it. The goal size of 1500 x
    // 750 twips still keeps a place of 100 x 50 pixels in the text.
    QTest::newRow("broken png leaves a box of its size")
        << QByteArray(R"({\rtf1{\pict\pngblip\picwgoal1500\pichgoal750 89504e470d0a1a0a0000}})")
        << QSize(100, 50) << false;
    // The same picture is given twice, for newer and for older readers. Exactly one may be shown,
    // and the 60 x 30 size tells which: the copy would be 20 x 20.
    QTest::newRow("the picture in \\shppict, not its \\nonshppict copy")
        << QByteArray(R"({\rtf1{\*\shppict{\pict\pngblip\picwgoal900\pichgoal450 )" + png +
                      R"(}}{\nonshppict{\pict\wmetafile8\picwgoal300\pichgoal300 0102}}})")
        << QSize(60, 30) << true;
}

void TestRtfReader::pictures()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QSize, size);
    QFETCH(bool, drawn);
    const QList<Picture> pictures = picturesOf(*read(rtf));
    QCOMPARE(pictures.size(), 1);
    const Picture& picture = pictures[0];
    // Compares the size on the page, which for a scaled picture differs from the number of pixels
    // in the image.
    QCOMPARE(QSizeF(picture.format.width(), picture.format.height()), QSizeF(size));
    QVERIFY(!picture.image.isNull());
    const QImage image = picture.image.convertToFormat(QImage::Format_ARGB32);
    if (drawn) {
        // The left of the sample is red, the right green (or white, black for the bitmap).
        const QRgb left = image.pixel(0, image.height() / 2);
        // Both samples are taken at half height from the outermost columns, where the test
        // pictures have their two different colours.
        const QRgb right = image.pixel(image.width() - 1, image.height() / 2);
        QVERIFY2(left != right, "the picture's own pixels are shown");
        QCOMPARE(qAlpha(left), 255);
    } else {
        // An empty box with a frame: the edge drawn, the inside clear.
        QCOMPARE(image.size(), size);
        QVERIFY(qAlpha(image.pixel(0, size.height() / 2)) > 0);
        QVERIFY(qAlpha(image.pixel(size.width() - 1, size.height() / 2)) > 0);
        QCOMPARE(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 0);
    }
}

void TestRtfReader::lineSpacingAndTabs_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("heightType");
    QTest::addColumn<qreal>("height");
    QTest::addColumn<QString>("tabs");  // position in pixels from the line's start and kind
    QTest::addColumn<bool>("rightToLeft");

    QTest::newRow("single") << QByteArray(R"({\rtf1\pard x})")
                            << int(QTextBlockFormat::SingleHeight) << 0.0 << QString() << false;
    // With \slmult1 the value is in 240ths of a single line: 360 / 240 is 150 percent.
    QTest::newRow("one and a half lines")
        << QByteArray(R"({\rtf1\pard\sl360\slmult1 x})")
        << int(QTextBlockFormat::ProportionalHeight) << 150.0 << QString() << false;
    // A negative value means exactly this height: 360 twips are 18 points or 24 pixels. The same
    // number without the minus sign, in the next row, is only a minimum.
    QTest::newRow("exactly 18 points")
        << QByteArray(R"({\rtf1\pard\sl-360\slmult0 x})") << int(QTextBlockFormat::FixedHeight)
        << 24.0 << QString() << false;
    QTest::newRow("at least 18 points")
        << QByteArray(R"({\rtf1\pard\sl360\slmult0 x})") << int(QTextBlockFormat::MinimumHeight)
        << 24.0 << QString() << false;
    QTest::newRow("pard resets the spacing")
        << QByteArray(R"({\rtf1\pard\sl360\slmult1 a\par\pard x})")
        << int(QTextBlockFormat::SingleHeight) << 0.0 << QString() << false;
    // \tqc and \tqr set the kind of the next \tx only; a stop without one is a left stop. In
    // pixels 1440, 4680 and 9360 twips are 96, 312 and 624.
    QTest::newRow("left, centre and right stops")
        << QByteArray(R"({\rtf1\pard\tx1440\tqc\tx4680\tqr\tx9360 x})")
        << int(QTextBlockFormat::SingleHeight) << 0.0 << u"96L 312C 624R"_s << false;
    // RTF measures stops from the margin, the document from the start of the line. The indent of
    // 48 pixels is therefore taken off: 96 becomes 48 and 192 becomes 144.
    QTest::newRow("stops measured from the indent")
        << QByteArray(R"({\rtf1\pard\li720\tx1440\tqr\tx2880 x})")
        << int(QTextBlockFormat::SingleHeight) << 0.0 << u"48L 144R"_s << false;
    // The first line starts at 48 - 24 = 24 pixels and the rest of the paragraph at 48. The text
    // after the first tab should line up with the rest, so the reader adds a stop 24 pixels from
    // where the first line starts.
    QTest::newRow("a hanging item tabs to its indent")
        << QByteArray(R"({\rtf1\pard\fi-360\li720 x})") << int(QTextBlockFormat::SingleHeight)
        << 0.0 << u"24L"_s << false;
    QTest::newRow("decimal stop") << QByteArray(R"({\rtf1\pard\tqdec\tx2880 x})")
                                  << int(QTextBlockFormat::SingleHeight) << 0.0 << u"192D"_s
                                  << false;
    QTest::newRow("right to left")
        << QByteArray(R"({\rtf1\pard\rtlpar x})") << int(QTextBlockFormat::SingleHeight) << 0.0
        << QString() << true;
    // The direction comes from the paragraph's own mark and is not guessed from its letters.
    QTest::newRow("Hebrew text alone keeps left to right")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1255\\pard \\'f9\\'ec\\'e5\\'ed}")
        << int(QTextBlockFormat::SingleHeight) << 0.0 << QString() << false;
}

void TestRtfReader::lineSpacingAndTabs()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, heightType);
    QFETCH(QString, tabs);
    QFETCH(bool, rightToLeft);
    const auto doc = read(rtf);
    // The paragraph under test is the last in each row, so one with other settings may stand
    // before it.
    const QTextBlockFormat format = doc->lastBlock().blockFormat();
    QCOMPARE(format.lineHeightType(), heightType);
    // Single spacing has no height to speak of, so the column is compared only for the other
    // kinds.
    if (heightType != QTextBlockFormat::SingleHeight)
        QTEST(format.lineHeight(), "height");
    QStringList stops;
    for (const QTextOption::Tab& tab : format.tabPositions()) {
        const char kind = tab.type == QTextOption::LeftTab     ? 'L'
                          : tab.type == QTextOption::CenterTab ? 'C'
                          : tab.type == QTextOption::RightTab  ? 'R'
                                                               : 'D';
        stops << QString::number(qRound(tab.position)) + QLatin1Char(kind);
    }
    QCOMPARE(stops.join(u' '), tabs);
    // The direction has to be set on the block in both cases; left unset it would read as
    // automatic and match neither.
    QCOMPARE(format.layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

void TestRtfReader::styles_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("indent");  // the block's left margin, pixels

    // Style 1 gives 18 points, which are 24 pixels, and an indent of 48. Style 2 adds only italic
    // and \b0 to what it takes from style 1. The character style is additive, so it changes italic
    // and colour and leaves the rest to the surroundings.
    const QByteArray sheet =
        R"({\colortbl;\red200\green0\blue0;})"
        R"({\stylesheet{\ql Normal;}{\s1\qc\li720\b\fs36\cf1\sbasedon0\snext0 heading 1;})"
        R"({\s2\sbasedon1\i\b0 heading 2;}{\*\cs10\additive\i\cf1 Emphasis;}})";
    QTest::newRow("a paragraph style")
        << QByteArray(R"({\rtf1)" + sheet + R"(\pard\s1 Title\par})") << u"Title"_s << true << false
        << 24 << QColor(200, 0, 0) << int(Qt::AlignHCenter) << 48;
    // Size, colour, alignment and indent come from style 1, italic from style 2 itself. Its \b0
    // has to be applied after the bold of the style it is based on.
    QTest::newRow("a style based on another")
        << QByteArray(R"({\rtf1)" + sheet + R"(\pard\s2 Sub\par})") << u"Sub"_s << false << true
        << 24 << QColor(200, 0, 0) << int(Qt::AlignHCenter) << 48;
    QTest::newRow("formatting after the style overrides it")
        << QByteArray(R"({\rtf1)" + sheet + R"(\pard\s1\ql\li0\b0 Title\par})") << u"Title"_s
        << false << false << 24 << QColor(200, 0, 0) << int(Qt::AlignLeft) << 0;
    // Bold and the size of 16 are the caller's: an additive style must not reset what it does not
    // mention.
    QTest::newRow("a character style")
        << QByteArray(R"({\rtf1)" + sheet + R"(\pard a {\cs10 word} b\par})") << u"word"_s << true
        << true << 16 << QColor(200, 0, 0) << int(Qt::AlignLeft) << 0;
    QTest::newRow("the character style ends with its group")
        << QByteArray(R"({\rtf1)" + sheet + R"(\pard a {\cs10 x} word\par})") << u"word"_s << true
        << false << 16 << kDefaultColour << int(Qt::AlignLeft) << 0;
    // An unknown number leaves the formatting as it is, so the text stays readable in the caller's
    // font.
    QTest::newRow("a style the sheet lacks")
        << QByteArray(R"({\rtf1)" + sheet + R"(\pard\s7 word\par})") << u"word"_s << true << false
        << 16 << kDefaultColour << int(Qt::AlignLeft) << 0;
    // Following the chain must stop once a style comes round again. Each is applied once: italic
    // from style 1 and \b0 from style 2.
    QTest::newRow("styles based on each other in a ring")
        << QByteArray(
               R"({\rtf1{\stylesheet{\s1\sbasedon2\i a;}{\s2\sbasedon1\b0 b;}}\pard\s1 word})")
        << u"word"_s << false << true << 16 << kDefaultColour << int(Qt::AlignLeft) << 0;
}

void TestRtfReader::styles()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, word);
    const auto doc = read(rtf);
    const QTextCharFormat format = formatOf(*doc, word);
    QVERIFY2(format.isValid(), qPrintable(word + u" not found in: "_s + doc->toPlainText()));
    const QFont font = format.font().resolve(doc->defaultFont());
    QTEST(font.bold(), "bold");
    QTEST(font.italic(), "italic");
    QTEST(font.pixelSize(), "pixelSize");
    QTEST(format.foreground().color(), "colour");
    const QTextBlockFormat block = blockFormatOf(*doc, word);
    QTEST(int(block.alignment() & Qt::AlignHorizontal_Mask), "align");
    QTEST(qRound(block.leftMargin()), "indent");
}

// Old-style paragraph numbering ({\*\pn ...}): writers such as AbiWord give the number only
// there, with an empty {\listtext} or none, so the reader numbers the paragraphs itself, the
// way the writer described; a marker the writer rendered (\listtext, \pntext) is used as it is.
void TestRtfReader::oldStyleNumbering_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("blocks");

    // The document's group is left open here, so each row has to add the closing brace. Font 1 is
    // there for bullets that ask for the Symbol font.
    const QByteArray head = R"({\rtf1\ansi\ansicpg1252\deff0)"
                            R"({\fonttbl{\f0\froman Times New Roman;}{\f1\fcharset2 Symbol;}})";
    const QByteArray decimal = R"(\pndec\pnstart1{\pntxta .})";
    // A paragraph numbered as AbiWord writes it, of a kind and list of its own.
    auto item = [&](const char* text, const QByteArray& numbering = {}, int list = 1) {
        // The \listtext holds nothing but a tab, so a number seen in the result was made by the
        // reader. An empty numbering stands for the decimal one, and the \ls number tells one list
        // from another.
        return R"(\pard\fi-360\li720{\*\pn\pnlvlbody\ilvl0\ls)" + QByteArray::number(list) +
               R"(\pnrnot0)" + (numbering.isEmpty() ? decimal : numbering) +
               R"(\pnindent360\pnhang}{\listtext\tab})" + text + R"(\par)";
    };
    // Paragraphs numbered alike, each of one letter: a, b, c...
    auto items = [&](const QByteArray& numbering, int count) {
        QByteArray rtf;
        // Each paragraph repeats the same numbering in full, start value included. The reader must
        // see that it is unchanged and count on, or every paragraph would get the start value. The
        // letters allow for at most 26 paragraphs.
        for (char letter = 'a'; letter < 'a' + count; ++letter)
            rtf += item(QByteArray(1, letter).constData(), numbering);
        return rtf;
    };
    auto plain = [](const char* text) { return R"(\pard )" + QByteArray(text) + R"(\par)"; };

    QTest::newRow("AbiWord's file")
        << fixture("abiword-lists.rtf")
        << u"A game in numbered lists|Before a game starts:"
           "|1.\tChoose how many colours the pieces have.|2.\tChoose the speed the game starts at."
           "|3.\tPress Enter, or click the picture.|While a piece falls:"
           "|\u2022\tThe arrows move it left, right and down."
           "|\u2022\tThe up arrow turns its colours round."
           "|What scores:|a)\tThree of a colour in a row or a column."
           "|b)\tA clear after cells have fallen scores too.|The levels after the third:"
           "|iv.\tFour colours.|v.\tFive colours.|vi.\tSix colours, and the pieces fall faster."
           "|Good luck!"_s;
    QTest::newRow("numbers count up")
        << head + item("One") + item("Two") + item("Three") + "}" << u"1.\tOne|2.\tTwo|3.\tThree"_s;
    // The second paragraph has no \pn of its own. Without \pard in between, the numbering carries
    // over like other paragraph properties.
    QTest::newRow("no listtext at all")
        << head + R"(\pard{\*\pn\pnlvlbody\pndec{\pntxta .}}One\par Two\par})"
        << u"1.\tOne|2.\tTwo"_s;
    QTest::newRow("text before and after, capital letters")
        << head + items(R"(\pnucltr{\pntxtb (}{\pntxta )})", 2) + "}" << u"(A)\ta|(B)\tb"_s;
    // 26 is z, the last single letter, and 27 starts again with a doubled a.
    QTest::newRow("letters past z double")
        << head + items(R"(\pnlcltr\pnstart26{\pntxta .})", 2) + "}" << u"z.\ta|aa.\tb"_s;
    QTest::newRow("roman numerals from a start value")
        << head + items(R"(\pnucrm\pnstart4{\pntxta .})", 2) + "}" << u"IV.\ta|V.\tb"_s;
    // 1994 is 1000 + 900 + 90 + 4, that is m, cm, xc and iv, so the row covers the subtractive
    // pairs.
    QTest::newRow("small roman numerals")
        << head + items(R"(\pnlcrm\pnstart1994{\pntxta .})", 1) + "}" << u"mcmxciv.\ta"_s;
    QTest::newRow("a start value in decimal")
        << head + items(R"(\pndec\pnstart7{\pntxta .})", 2) + "}" << u"7.\ta|8.\tb"_s;
    // Numbers ending in 1 to 3 take st, nd and rd, except 11 to 13, which take th: hence 11th but
    // 21st. The jump to a start of 20 begins a new count.
    QTest::newRow("ordinals") << head + items(R"(\pnord\pnstart11)", 4) +
                                     items(R"(\pnord\pnstart20)", 2) + "}"
                              << u"11th\ta|12th\tb|13th\tc|14th\td|20th\ta|21st\tb"_s;
    QTest::newRow("ordinals in words")
        << head + items(R"(\pnordt\pnstart1{\pntxta :})", 2) + "}" << u"First:\ta|Second:\tb"_s;
    // \pnf1 chooses the Symbol font for the marker, in whose code \'b7 is a bullet. In the next
    // row there is no \pnf, and \'96 is read in the document's 1252 as an en dash.
    QTest::newRow("a bullet in the Symbol font")
        << head + R"(\pard{\*\pn\pnlvlblt\pnf1\pnindent360\pnhang{\pntxtb \'b7}}One\par Two\par})"
        << u"\u2022\tOne|\u2022\tTwo"_s;
    QTest::newRow("a bullet in the text's font")
        << head + R"(\pard{\*\pn\pnlvlblt\pnindent360\pnhang{\pntxtb \'96}}One\par})"
        << u"\u2013\tOne"_s;

    // The reader's own count would give 1, so the 7 shows that the writer's marker is taken. It
    // must also replace the reader's number, not stand beside it.
    QTest::newRow("a listtext of the writer's wins")
        << head + R"(\pard{\*\pn\pnlvlbody\pndec{\pntxta .}}{\listtext 7.\tab}One\par})"
        << u"7.\tOne"_s;
    // The marker comes before the description of the numbering, so the reader cannot decide on a
    // number of its own as soon as it meets \pn.
    QTest::newRow("a pntext of the writer's wins, written before the pn")
        << head + R"(\pard{\pntext\f0 (9)\tab}{\*\pn\pnlvlbody\pndec{\pntxta .}}One\par})"
        << u"(9)\tOne"_s;
    // The first marker is the writer's, the second the reader's. The second is 2 only if the first
    // paragraph was counted as well.
    QTest::newRow("a paragraph that gives its own marker still counts")
        << head + R"(\pard{\*\pn\pnlvlbody\pndec{\pntxta .}}{\pntext 1.\tab}One\par)"
                  R"(\pard{\*\pn\pnlvlbody\pndec{\pntxta .}}Two\par})"
        << u"1.\tOne|2.\tTwo"_s;

    // As LibreOffice does, a list goes on after a paragraph of other text; a paragraph numbered
    // otherwise (another list, kind or start) starts a count of its own.
    QTest::newRow("a list goes on after other text")
        << head + item("One") + plain("Between") + item("Two") + "}"
        << u"1.\tOne|Between|2.\tTwo"_s;
    QTest::newRow("another list starts again")
        << head + item("One") + item("Two") + plain("Between") + item("Again", decimal, 2) + "}"
        << u"1.\tOne|2.\tTwo|Between|1.\tAgain"_s;
    QTest::newRow("a new start value starts again")
        << head + item("One") + item("Five", R"(\pndec\pnstart5{\pntxta .})") + "}"
        << u"1.\tOne|5.\tFive"_s;
    // The count of the first list must be kept while the second is running; a single counter would
    // give 1 again or 3.
    QTest::newRow("a list taken up again after another goes on")
        << head + item("One") + item("a", R"(\pnlcltr\pnstart1{\pntxta )})", 2) + item("Two") + "}"
        << u"1.\tOne|a)\ta|2.\tTwo"_s;
    // \pnlvlcont marks a further paragraph of the same item. It shows no number and must not move
    // the count on.
    QTest::newRow("a continuing paragraph has no number and keeps the count")
        << head + item("One") + R"(\pard\li720{\*\pn\pnlvlcont\ilvl0\ls1\pnrnot0\pndec})" +
               "More of one\\par" + item("Two") + "}"
        << u"1.\tOne|More of one|2.\tTwo"_s;
    QTest::newRow("pard ends the numbering")
        << head + R"(\pard{\*\pn\pnlvlbody\pndec{\pntxta .}}One\par\pard Plain\par})"
        << u"1.\tOne|Plain"_s;
    QTest::newRow("an empty numbered paragraph shows its number")
        << head + item("") + item("Two") + "}" << u"1.\t|2.\tTwo"_s;

    // A new item on level 1 sets level 2 back to its start, so the last Sub is A again. The body
    // text in between resets nothing, which is why the second Sub is B.
    QTest::newRow("outline levels")
        << head + R"(\pard{\*\pn\pnlvl1\pnucrm{\pntxta .}}Head\par)"
                  R"(\pard{\*\pn\pnlvl2\pnucltr{\pntxta .}}Sub\par\pard body\par)"
                  R"(\pard{\*\pn\pnlvl2\pnucltr{\pntxta .}}Sub\par)"
                  R"(\pard{\*\pn\pnlvl1\pnucrm{\pntxta .}}Head\par)"
                  R"(\pard{\*\pn\pnlvl2\pnucltr{\pntxta .}}Sub\par})"
        << u"I.\tHead|A.\tSub|body|B.\tSub|II.\tHead|A.\tSub"_s;
    // The paragraphs name only their level. Kind, start value and text after the number come from
    // the section's definition for it.
    QTest::newRow("outline levels in the form the section gives")
        << head + R"({\*\pnseclvl1\pnucrm\pnstart1\pnindent720\pnhang{\pntxta .}})"
                  R"({\*\pnseclvl2\pnlcltr\pnstart1\pnindent720\pnhang{\pntxta )}})"
                  R"(\pard{\*\pn\pnlvl1}Head\par\pard{\*\pn\pnlvl2}Sub\par)"
                  R"(\pard{\*\pn\pnlvl1}Head\par})"
        << u"I.\tHead|a)\tSub|II.\tHead"_s;

    // Repeating letters would need a marker of more than 38 million characters for this number,
    // one for every 26, so digits are used instead.
    QTest::newRow("letters for a huge number are digits")
        << head + item("One", R"(\pnlcltr\pnstart999999999{\pntxta .})") + "}"
        << u"999999999.\tOne"_s;
}

void TestRtfReader::oldStyleNumbering()
{
    QFETCH(QByteArray, rtf);
    QVERIFY(!rtf.isEmpty());
    QTEST(blocksOf(*read(rtf)), "blocks");
}

// Where the number goes: a paragraph with no indent of its own takes the one the numbering gives
// (\pnindent), its number hanging in it with \pnhang; its own indent wins.
void TestRtfReader::oldStyleNumberPlace_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("place");  // left margin, first line and tab stops, pixels

    // The number starts 24 pixels left of the indent of 24, at the margin, and the tab stop brings
    // the text back to the indent.
    QTest::newRow("hanging in the numbering's indent")
        << QByteArray(R"({\rtf1\pard{\*\pn\pnlvlbody\pndec\pnindent360\pnhang{\pntxta .}}One\par})")
        << u"24 -24 24"_s;
    // The paragraph's 1440 and -360 twips give 96 and -24. Its first line starts at 72, so the
    // stop at the indent is 24 pixels on.
    QTest::newRow("the paragraph's own indent wins")
        << QByteArray(R"({\rtf1\pard\fi-360\li1440)"
                      R"({\*\pn\pnlvlbody\pndec\pnindent360\pnhang{\pntxta .}}One\par})")
        << u"96 -24 24"_s;
    // Without \pnhang the block gets no margin and further lines begin at the left. Only the stop
    // at 720 twips, 48 pixels, places the text behind the number.
    QTest::newRow("without hanging the text starts at the indent")
        << QByteArray(R"({\rtf1\pard{\*\pn\pnlvlbody\pndec\pnindent720{\pntxta .}}One\par})")
        << u"0 0 48"_s;
    QTest::newRow("a continuing paragraph lines up with the items' text")
        << QByteArray(R"({\rtf1\pard{\*\pn\pnlvlcont\pnindent360\pnhang}More\par})") << u"24 0 "_s;
    // The indent of the numbering goes with a number made by the reader. Here the marker is the
    // writer's, so no margin and no stop are added.
    QTest::newRow("a writer's marker keeps the paragraph as it is")
        << QByteArray(R"({\rtf1\pard{\pntext 1.\tab})"
                      R"({\*\pn\pnlvlbody\pndec\pnindent360\pnhang{\pntxta .}}One\par})")
        << u"0 0 "_s;
}

void TestRtfReader::oldStyleNumberPlace()
{
    QFETCH(QByteArray, rtf);
    const QTextBlockFormat format = read(rtf)->firstBlock().blockFormat();
    QStringList stops;
    for (const QTextOption::Tab& tab : format.tabPositions())
        stops << QString::number(qRound(tab.position));
    // With no tab stops the last part is empty and the blank before it remains, so such rows
    // expect a string that ends in a blank.
    QTEST(u"%1 %2 %3"_s.arg(qRound(format.leftMargin()))
              .arg(qRound(format.textIndent()))
              .arg(stops.join(u' ')),
          "place");
}

// Footnotes: a superscript number in the text, the notes numbered at the end after a short
// rule on the left.
void TestRtfReader::footnotes()
{
    const auto doc = read(
        R"({\rtf1\pard\qc Press{\super\chftn{\footnote\pard\plain{\super\chftn} First note.}} Enter)"
        R"({\super\chftn{\footnote\pard\plain\chftn\~Second,\par two lines.}}.\par Last.\par})");
    // toPlainText() shows the no-break space after the second number as a space.
    QCOMPARE(doc->toPlainText(),
             u"Press1 Enter2.\nLast.\n\uFFFC\n1 First note.\n2 Second,\ntwo lines."_s);
    // The search ends on the digit, so the format checked is that of the note's number. The later
    // check of "Enter" without its digit shows that the word itself stays on the line.
    QCOMPARE(formatOf(*doc, u"Press1"_s).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QCOMPARE(formatOf(*doc, u"Enter2"_s).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QCOMPARE(formatOf(*doc, u"Enter"_s).verticalAlignment(), QTextCharFormat::AlignNormal);
    // The rule between the text and the notes: a thin line two inches long, at the left even
    // after centred text.
    const QList<Picture> pictures = picturesOf(*doc);
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(QSizeF(pictures[0].format.width(), pictures[0].format.height()), QSizeF(192, 1));
    // The two paragraphs of the text are blocks 0 and 1, so the rule is block 2 and the notes
    // begin with block 3.
    const QTextBlock rule = doc->findBlockByNumber(2);
    QCOMPARE(rule.text(), u"\uFFFC"_s);
    QCOMPARE(rule.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(rule.blockFormat().layoutDirection(), Qt::LeftToRight);
}

void TestRtfReader::fontTwins_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("family");
    QTest::newRow("Courier New") << QByteArray("Courier New") << u"Liberation Mono"_s;
    QTest::newRow("Times New Roman") << QByteArray("Times New Roman") << u"Liberation Serif"_s;
    QTest::newRow("Arial") << QByteArray("Arial") << u"Liberation Sans"_s;
    // This row needs the DejaVu Serif font on the machine that runs the test: a name that is found
    // must not be replaced.
    QTest::newRow("an installed font is itself") << QByteArray("DejaVu Serif") << u"DejaVu Serif"_s;
}

void TestRtfReader::fontTwins()
{
    QFETCH(QByteArray, name);
    // The font under test is number 1 and is chosen by \f1; the default font 0 alone would not
    // change the family.
    const auto doc = read(R"({\rtf1\deff0{\fonttbl{\f0 Liberation Sans;}{\f1\froman )" + name +
                          R"(;}}\f1 word})");
    const QFont font = formatOf(*doc, u"word"_s).font().resolve(doc->defaultFont());
    QTEST(font.families().value(0), "family");
}

// Reading time grows with the file, not faster: a file eight times longer, of paragraphs, tables
// and pictures' bytes, takes less than sixteen times as long.
void TestRtfReader::linearInSize()
{
    const QByteArray png = hex(encoded(sample(), "PNG"));
    // Builds a file of equal parts, each with formatted text, a one-row table and a picture, so
    // the length and the amount of work grow in step with the number of parts.
    auto file = [&](int parts) {
        QByteArray rtf = R"({\rtf1\ansi\ansicpg1250{\fonttbl{\f0 Arial;}{\f1 Courier New;}})";
        for (int i = 0; i < parts; ++i)
            rtf += R"(\pard\sl360\slmult1\tx1440 Kostky {\b\'e8erven\'e9}\tab x\par)"
                   R"(\trowd\cellx2000\cellx4000\intbl a\par b\cell{\f1 c}\cell\row\pard )"
                   R"({\pict\pngblip\picwgoal300\pichgoal150 )" +
                   png +
                   R"(}\par)"
                   "\n";
        return rtf + "}";
    };
    auto time = [](const QByteArray& rtf) {
        qint64 best = std::numeric_limits<qint64>::max();
        // The shortest of three runs is kept, because other work on the machine can only make a
        // run longer. The time is taken before the document is destroyed, so only the reading is
        // measured.
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer timer;
            timer.start();
            const auto doc = read(rtf);
            best = std::min(best, timer.nsecsElapsed());
        }
        return best;
    };
    const qint64 small = time(file(250));
    const qint64 large = time(file(2000));
    // With 8 times the parts, linear time gives a factor near 8 and quadratic time one near 64. A
    // limit of 16 leaves room for noise and still tells them apart.
    QVERIFY2(
        large < 16 * small,
        qPrintable(u"%1 ms for 250 parts, %2 ms for 2000"_s.arg(small / 1e6).arg(large / 1e6)));
}

void TestRtfReader::shippedRules()
{
    QFile file(QStringLiteral(MANUAL_RTF));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    QVERIFY(isRtf(bytes));
    QVERIFY(bytes.contains("\\ansicpg1250"));
    // The cast matters where char is signed: a byte such as e8 would be negative there and pass
    // for smaller than 0x80.
    for (const char byte : bytes)
        QVERIFY2(uchar(byte) < 0x80, "the rules file is plain ASCII, Czech letters as \\'hh");

    const auto doc = read(bytes);
    const QString text = doc->toPlainText();
    for (const QString& expected :
         {u"Pravidla hry Glimmet"_s, u"skóre"_s, u"Ovládání"_s, u"posun vlevo"_s, u"posun vpravo"_s,
          u"posun dolů"_s, u"rotaci objektu"_s, u"rotaci barev"_s, u"Pausa"_s, u"Konec hry"_s,
          u"Escape"_s, u"Enter"_s, u"10 000"_s, u"20 000"_s, u"200"_s, u"čtyř"_s, u"tří"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected));
    // U+FFFD would mean that a byte was not understood. A backslash or a brace would mean that
    // markup has slipped into the text.
    QVERIFY(!text.contains(QChar(0xFFFD)));
    QVERIFY(!text.contains(u'\\'));
    QVERIFY(!text.contains(u'{'));

    // The rules use formatting of their own beside the window's default: bold and regular
    // weights, colours and larger headings.
    bool bold = false, regular = false, otherColour = false, larger = false;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QFont font = format.font().resolve(doc->defaultFont());
            // The default font is bold already, so bold alone proves nothing. The weight must also
            // be set on the fragment itself, which means that it comes from the file.
            bold |= format.hasProperty(QTextFormat::FontWeight) && font.bold();
            regular |= !font.bold();
            otherColour |= format.foreground().color() != kDefaultColour;
            larger |= font.pixelSize() > 16;
        }
    }
    QVERIFY(bold);
    QVERIFY(regular);
    QVERIFY(otherColour);
    QVERIFY(larger);
}

// Files as word processors write them (fixtures/): the text LibreOffice shows for each,
// some of it in tables, every picture present.
void TestRtfReader::wordProcessorFiles_data()
{
    QTest::addColumn<QByteArray>("name");
    // Each of these must lie within one paragraph, since the search does not cross from one block
    // into the next.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("tables");
    QTest::addColumn<int>("pictures");

    QTest::newRow("LibreOffice text")
        << QByteArray("lo-text.rtf")
        << QStringList{u"Pravidla hry"_s, u"Příliš žluťoučký kůň úpěl ďábelské ódy."_s,
                       u"Русский: Привет, мир. Ελληνικά: Γειά σου κόσμε. Znaky: € – — „uvozovky“."_s,
                       u"První poznámka pod čarou."_s}
        << 0 << 1;  // the notes' rule
    QTest::newRow("LibreOffice tables")
        << QByteArray("lo-tables.rtf")
        << QStringList{u"Sloučená buňka přes dva sloupce"_s, u"Text pod vnořenou tabulkou."_s} << 2
        << 0;
    QTest::newRow("LibreOffice pictures")
        << QByteArray("lo-pictures.rtf") << QStringList{u"Týž PNG zvětšený na 6 x 2 cm:"_s} << 0
        << 3;
    QTest::newRow("WordPad code pages")
        << QByteArray("wordpad-codepages.rtf")
        << QStringList{u"Русский: Привет, мир! Съешь же ещё этих мягких французских булок."_s,
                       u"Ελληνικά: Γειά σου κόσμε"_s,
                       u"Türkçe: Pijamalı hasta yağız şoföre"_s,
                       u"עברית: שלום עולם"_s,
                       u"Symboly: α β γ π Ω → ⇒ ≥ ∞ ≠ √"_s,
                       u"Western with a euro sign: 10 € – “quoted”."_s}
        << 0 << 1;
    QTest::newRow("Mac and DOS code pages")
        << QByteArray("mac-dos-codepages.rtf")
        << QStringList{u"Mac CE: Příliš žluťoučký kůň úpěl ďábelské ódy."_s,
                       u"Mac Greek: Γειά σου κόσμε."_s,
                       u"DOS 866: Съешь же ещё этих мягких булок."_s}
        << 0 << 0;
    QTest::newRow("Word markup") << QByteArray("word-markup.rtf")
                                 << QStringList{u"Glimmet: rules of the game"_s,
                                                u"A run of three in a row or a column vanishes."_s,
                                                u"Or click the Start picture."_s}
                                 << 1 << 5;  // four and the notes' rule
}

void TestRtfReader::wordProcessorFiles()
{
    QFETCH(QByteArray, name);
    QFETCH(QStringList, texts);
    const QByteArray bytes = fixture(name.constData());
    QVERIFY2(!bytes.isEmpty(), name.constData());
    const auto doc = read(bytes);
    for (const QString& text : texts)
        QVERIFY2(!doc->find(text).isNull(),
                 qPrintable(text + u" not in:\n"_s + doc->toPlainText()));
    // The column holds an int, while size() gives a wider type; QTEST needs both to be the same
    // type. Tables inside cells are not counted.
    QTEST(int(tablesOf(*doc).size()), "tables");
    QTEST(int(picturesOf(*doc).size()), "pictures");
}

void TestRtfReader::cleanupTestCase()
{
    // Qt Test calls this slot once, after the last test. In an ordinary run the variable is not
    // set and nothing happens.
    if (qEnvironmentVariableIsSet("GLIMMET_PLANTED_LEAK"))
        plantedLeak();
}

// The macro also creates the application object that fonts need, before any test runs. The include
// after it brings in the meta-object code, which is needed here because the test class is declared
// in a source file and not in a header.
QTEST_MAIN(TestRtfReader)
#include "tst_rtf_reader.moc"
