// The rules text is read by the game's own RTF reader. These tests check what a reader of the
// rules file needs: Czech letters in the document's and the fonts' code pages, \uN with its
// fallback characters, formatting scoped by groups, the font and colour tables, paragraphs and
// alignment, destinations whose text must not show, and survival on hostile bytes. The shipped
// Manual.rtf is read last.

#include "RtfReader.h"

#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The caller's colour handed to the reader. It is the expected value wherever the RTF picks no
// usable colour, and shippedRules() counts any other colour as the rules' own.
const QColor kDefaultColor(0, 0, 255);

// Bold on purpose matters to the rows: text without formatting must come out bold, and only \b0
// can make it regular. The size is set in pixels because the tests compare pixelSize(), which is
// -1 for a font sized in points.
QFont defaultFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

// The caller owns the returned document. text() and hostileInput() use it as a temporary, which
// lives until their comparison is done.
std::unique_ptr<QTextDocument> read(const QByteArray& rtf)
{
    return readRtf(rtf, defaultFont(), kDefaultColor);
}

// The blocks of a document joined by '|', line breaks inside a block shown as '/'.
QString blocksOf(const QTextDocument& doc)
{
    QStringList blocks;
    // QTextBlock::text() keeps no-break spaces, which toPlainText() would turn into ordinary ones,
    // so the control symbol row can tell them apart. An empty paragraph adds an empty string:
    // a\par\par b gives "a||b".
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        blocks << block.text().replace(QChar::LineSeparator, u'/');
    return blocks.join(u'|');
}

// The format of the last character of the first occurrence of a word.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& word)
{
    // The found cursor stands at the end of its selection, and charFormat() describes the
    // character before the cursor, hence the word's last character.
    const QTextCursor found = doc.find(word, 0, QTextDocument::FindCaseSensitively);
    return found.isNull() ? QTextCharFormat() : found.charFormat();
}

QTextBlockFormat blockFormatOf(const QTextDocument& doc, const QString& word)
{
    const QTextCursor found = doc.find(word, 0, QTextDocument::FindCaseSensitively);
    return found.isNull() ? QTextBlockFormat() : found.blockFormat();
}

}  // namespace

// Qt Test pairs slots by name: a slot ending in _data fills a table, then the slot without that
// ending runs once for each row. Renaming one of a pair means renaming the other.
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
    void shippedRules();
};

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("blocks");

    // Byte F8 is ř in Windows-1250, so P\'f8\'edli\'9a becomes Příliš. The space after
    // \ansicpg1250 ends the control word and is no text.
    QTest::newRow("windows-1250 escapes")
        << QByteArray(R"({\rtf1\ansi\ansicpg1250 P\'f8\'edli\'9a \'9elu\'9dou\'e8k\'fd k\'f9\'f2})")
        << u"Příliš žluťoučký kůň"_qs;
    // With no \ansicpg the reader must assume 1250: E8 is č here, where 1252 would give è. This
    // differs from decodeCodePage(), which reads an unknown page number as 1252.
    QTest::newRow("windows-1250 without a code page")
        << QByteArray(R"({\rtf1 \'e8\'f8\'9e\'8a\'d9})") << u"čřžŠŮ"_qs;
    QTest::newRow("windows-1252") << QByteArray(R"({\rtf1\ansi\ansicpg1252 \'e8\'9e\'f8})")
                                  << u"èžø"_qs;
    QTest::newRow("raw 8-bit text in the code page")
        << QByteArray("{\\rtf1 \xe8\xf8}") << u"čř"_qs;
    // E8 is è under \f0 (charset 0, 1252), then E8 and 9E are č and ž under \f1 (charset 238,
    // 1250). Closing the group brings back \f0 and è, and the last \f1 turns F8 into ř.
    QTest::newRow("font charsets switch the code page")
        << QByteArray(R"({\rtf1\ansicpg1252\deff0{\fonttbl{\f0\fcharset0 Times;}{\f1\fcharset238 Arial CE;}})"
                      R"(\'e8{\f1\'e8\'9e}\'e8\f1\'f8})")
        << u"èčžèř"_qs;
    QTest::newRow("fonts without inner groups")
        << QByteArray(R"({\rtf1\ansicpg1252{\fonttbl\f0\fcharset0 Times;\f1\fcharset238 Arial;})"
                      R"(\f1\'e8\f0\'e8})")
        << u"čè"_qs;
    // \deff1 comes before the font table that defines font 1, so its charset can be looked up only
    // once the table has been read. It then wins over \ansicpg1252.
    QTest::newRow("default font's charset")
        << QByteArray(R"({\rtf1\ansicpg1252\deff1{\fonttbl{\f1\fcharset238 Arial;}}\'e8})")
        << u"č"_qs;
    QTest::newRow("cpg overrides the charset")
        << QByteArray(R"({\rtf1{\fonttbl{\f1\fcharset238\cpg1252 Arial;}}\f1\'e8})") << u"è"_qs;

    QTest::newRow("unicode with one fallback character")
        << QByteArray(R"({\rtf1 \u269?\u345?})") << u"čř"_qs;
    QTest::newRow("uc0 skips nothing") << QByteArray(R"({\rtf1\uc0\u269 x})") << u"čx"_qs;
    QTest::newRow("uc2 skips two, escapes count as one")
        << QByteArray(R"({\rtf1\uc2\u269\'e8\'e8x})") << u"čx"_qs;
    // \bullet stands in for č as its one fallback character, so no bullet appears and the x after
    // it is kept.
    QTest::newRow("a control word counts as one")
        << QByteArray(R"({\rtf1 \u269\bullet x})") << u"čx"_qs;
    QTest::newRow("uc is scoped by its group")
        << QByteArray(R"({\rtf1{\uc2\u269 ab}\u345 cd})") << u"čřd"_qs;
    // Of the three characters to skip only a comes before the brace. The two still owed are
    // forgotten there, or b and c would be lost.
    QTest::newRow("a group end stops the skipping")
        << QByteArray(R"({\rtf1{\uc3\u269 a}bc})") << u"čbc"_qs;
    QTest::newRow("negative values above 32767")
        << QByteArray(R"({\rtf1 \u-1279?\u-255?})") << u"\uFB01\uFF01"_qs;
    // -10179 is D83D and -8704 is DE00, the two halves of U+1F600. The first half has to wait past
    // its skipped question mark for the second.
    QTest::newRow("surrogate pair") << QByteArray(R"({\rtf1 \u-10179?\u-8704?})")
                                    << u"\U0001F600"_qs;
    QTest::newRow("lone surrogate") << QByteArray(R"({\rtf1 \u-10179?x})") << u"\uFFFDx"_qs;

    QTest::newRow("control symbols")
        << QByteArray(R"({\rtf1 a\\b\{c\}d\~e\-f\_g})") << u"a\\b{c}d\u00A0e\u00ADf\u2011g"_qs;
    QTest::newRow("special characters")
        << QByteArray(R"({\rtf1 \endash\emdash\bullet\lquote\rquote\ldblquote\rdblquote})")
        << u"–—•‘’“”"_qs;
    // The space after a is text, while the one after \bar-3 ends that word, so a single space is
    // left between a and b.
    QTest::newRow("unknown words are ignored, their text kept")
        << QByteArray(R"({\rtf1\foo12 a \bar-3 b})") << u"a b"_qs;
    QTest::newRow("raw line ends are no text") << QByteArray("{\\rtf1 a\r\nb\nc}") << u"abc"_qs;

    // \bin4 covers the four raw bytes }{x} after its space. Read as braces they would close the
    // picture early and let x and G show; skipped as data, they leave G inside the picture and F
    // outside it.
    QTest::newRow("skipped destinations")
        << QByteArray(R"({\rtf1 A{\*\unknown B}C{\info{\title T}}D{\stylesheet{\s0 Normal;}}E)"
                      R"({\pict\wmetafile8\bin4 }{x}G}F})")
        << u"ACDEF"_qs;
    QTest::newRow("a field shows its result")
        << QByteArray(R"({\rtf1 see {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt here}} now})")
        << u"see here now"_qs;
    QTest::newRow("old-style list numbers show")
        << QByteArray(R"({\rtf1{\*\pn\pnlvlblt{\pntxtb X}}{\pntext 1.\tab}item})")
        << u"1.\titem"_qs;
    // Hidden text hides its paragraph mark too, otherwise the result would be "a|b".
    QTest::newRow("hidden text") << QByteArray(R"({\rtf1 a{\v hidden\par}b})") << u"ab"_qs;
    QTest::newRow("tables are not text")
        << QByteArray(R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}x})")
        << u"x"_qs;

    // The closing \par ends the last paragraph without opening an empty one, so no '|' follows d.
    QTest::newRow("paragraphs, lines and tabs")
        << QByteArray(R"({\rtf1 a\par b\line c\tab d\par})") << u"a|b/c\td"_qs;
    QTest::newRow("an empty paragraph") << QByteArray(R"({\rtf1 a\par\par b})") << u"a||b"_qs;
    QTest::newRow("a leading paragraph mark") << QByteArray(R"({\rtf1\par a})") << u"|a"_qs;
    QTest::newRow("backslash newline is a paragraph")
        << QByteArray("{\\rtf1 a\\\nb}") << u"a|b"_qs;
    QTest::newRow("text after the document") << QByteArray(R"({\rtf1 a}b)") << u"a"_qs;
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
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("family");

    // The leading semicolon is entry 0, which has no colour of its own. Red is therefore \cf1 and
    // green \cf2.
    const QByteArray colors = R"({\colortbl;\red255\green0\blue0;\red0\green128\blue0;})";
    const QString liberation = u"Liberation Sans"_qs;

    QTest::newRow("no formatting of its own: the caller's")
        << QByteArray(R"({\rtf1 word})") << u"word"_qs << true << false << false << false << 16
        << kDefaultColor << liberation;
    // \fs counts half points: \fs40 is 20 points, and at 96 pixels to 72 points that is 26.67,
    // rounded to 27.
    QTest::newRow("inside a formatted group")
        << QByteArray(R"({\rtf1)" + colors + R"({\b0\i\ul\strike\fs40\cf2 inner}outer})")
        << u"inner"_qs << false << true << true << true << 27 << QColor(0, 128, 0) << liberation;
    QTest::newRow("after the group closes")
        << QByteArray(R"({\rtf1)" + colors + R"({\b0\i\ul\strike\fs40\cf2 inner}outer})")
        << u"outer"_qs << true << false << false << false << 16 << kDefaultColor << liberation;
    QTest::newRow("twelve points are sixteen pixels")
        << QByteArray(R"({\rtf1\fs24 word})") << u"word"_qs << true << false << false << false
        << 16 << kDefaultColor << liberation;
    QTest::newRow("cf1") << QByteArray(R"({\rtf1)" + colors + R"(\cf1 word})") << u"word"_qs
                         << true << false << false << false << 16 << QColor(255, 0, 0)
                         << liberation;
    QTest::newRow("cf0 is the caller's colour")
        << QByteArray(R"({\rtf1)" + colors + R"(\cf2 a\cf0 word})") << u"word"_qs << true
        << false << false << false << 16 << kDefaultColor << liberation;
    QTest::newRow("a colour beyond the table")
        << QByteArray(R"({\rtf1)" + colors + R"(\cf7 word})") << u"word"_qs << true << false
        << false << false << 16 << kDefaultColor << liberation;
    // \plain goes back to the caller's font, not to a bare regular one, so the word is bold again
    // after \b0.
    QTest::newRow("plain resets")
        << QByteArray(R"({\rtf1)" + colors + R"(\b0\i\ul\fs48\cf1 a\plain word})") << u"word"_qs
        << true << false << false << false << 16 << kDefaultColor << liberation;
    QTest::newRow("ulnone and toggles with 0")
        << QByteArray(R"({\rtf1\ul\i\strike a\ulnone\i0\strike0 word})") << u"word"_qs << true
        << false << false << false << 16 << kDefaultColor << liberation;
    QTest::newRow("a font from the table, not installed: its metric twin")
        << QByteArray(R"({\rtf1{\fonttbl{\f0 Times New Roman;}{\f1\fswiss Arial CE;}}\f1 word})")
        << u"word"_qs << true << false << false << false << 16 << kDefaultColor << liberation;
    // \deff0 alone must not bring in Times New Roman, although the default font's charset does
    // count for decoding, as a row of text_data() shows.
    QTest::newRow("the default font number alone keeps the caller's font")
        << QByteArray(R"({\rtf1\deff0{\fonttbl{\f0 Times New Roman;}}word})") << u"word"_qs
        << true << false << false << false << 16 << kDefaultColor << liberation;
}

void TestRtfReader::characterFormat()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, word);
    const auto doc = read(rtf);
    const QTextCharFormat format = formatOf(*doc, word);
    QVERIFY2(format.isValid(), qPrintable(word + u" not found in: "_qs + doc->toPlainText()));
    // The format may hold only what the RTF sets. resolve() fills the rest from the document's
    // default font, giving the font the text is really drawn with.
    const QFont font = format.font().resolve(doc->defaultFont());

    // QTEST compares with the column of that name in the current row, so these names must match
    // those in characterFormat_data().
    QTEST(font.bold(), "bold");
    QTEST(font.italic(), "italic");
    QTEST(font.underline(), "underline");
    QTEST(font.strikeOut(), "strike");
    QTEST(font.pixelSize(), "pixelSize");
    QTEST(format.foreground().color(), "color");
    QTEST(font.families().value(0), "family");
}

void TestRtfReader::paragraphFormat_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QList<qreal>>("margins");  // left, right, first line, before, after

    const QList<qreal> none = {0, 0, 0, 0, 0};
    QTest::newRow("left by default") << QByteArray(R"({\rtf1 word\par})") << int(Qt::AlignLeft)
                                     << none;
    QTest::newRow("qc") << QByteArray(R"({\rtf1\qc word\par})") << int(Qt::AlignHCenter) << none;
    QTest::newRow("qr") << QByteArray(R"({\rtf1\qr word\par})") << int(Qt::AlignRight) << none;
    QTest::newRow("qj") << QByteArray(R"({\rtf1\qj word})") << int(Qt::AlignJustify) << none;
    // An inch is 1440 twips and 96 pixels, so 15 twips make a pixel: 720 gives 48, 360 gives 24,
    // -360 gives -24, 120 gives 8 and 240 gives 16.
    QTest::newRow("indents and spacing in twips")
        << QByteArray(R"({\rtf1\li720\ri360\fi-360\sb120\sa240 word\par})")
        << int(Qt::AlignLeft) << QList<qreal>{48, 24, -24, 8, 16};
    QTest::newRow("pard resets")
        << QByteArray(R"({\rtf1\qc\li720 a\par\pard word\par})") << int(Qt::AlignLeft) << none;
    // \qc comes after the word but before \par, so the format has to be taken when the paragraph
    // ends, not when its text starts.
    QTest::newRow("the properties at the paragraph mark count")
        << QByteArray(R"({\rtf1 word\qc\par})") << int(Qt::AlignHCenter) << none;
    QTest::newRow("paragraph properties are scoped by groups")
        << QByteArray(R"({\rtf1{\qc\li300 a\par}word\par})") << int(Qt::AlignLeft) << none;
    // The end of the document must close the paragraph as \par would, with the properties then in
    // force; 150 twips are 10 pixels.
    QTest::newRow("a last paragraph without its mark")
        << QByteArray(R"({\rtf1 a\par\qr\li150 word})") << int(Qt::AlignRight)
        << QList<qreal>{10, 0, 0, 0, 0};
}

void TestRtfReader::paragraphFormat()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QList<qreal>, margins);
    const auto doc = read(rtf);
    const QTextBlockFormat format = blockFormatOf(*doc, u"word"_qs);
    QVERIFY(format.isValid());
    QTEST(int(format.alignment() & Qt::AlignHorizontal_Mask), "alignment");
    // The order here must follow that of the margins column: left, right, first line, before,
    // after.
    const QList<qreal> actual = {format.leftMargin(), format.rightMargin(), format.textIndent(),
                                 format.topMargin(), format.bottomMargin()};
    QCOMPARE(actual, margins);
}

void TestRtfReader::hostileInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    const int deep = 200000;
    // The \} among the dropped groups is an escaped brace and must not be counted. If it were, the
    // last of the 200000 braces would close the document itself, and c would be lost as text after
    // its end.
    QTest::newRow("groups nested too deeply are dropped")
        << QByteArray(R"({\rtf1 a)") + QByteArray(deep, '{') + "b\\}" + QByteArray(deep, '}')
               + "c}"
        << u"ac"_qs;
    // Together with the row above this brackets the depth limit: 100 groups must pass, 200000 must
    // not.
    QTest::newRow("moderate nesting is kept")
        << QByteArray(R"({\rtf1 a)") + QByteArray(100, '{') + "b" + QByteArray(100, '}') + "c}"
        << u"abc"_qs;
    // Closing braces with nothing open are ignored, and text before the opening {\rtf1 still
    // shows.
    QTest::newRow("unbalanced closing braces") << QByteArray("}}}a{\\rtf1 b") << u"ab"_qs;
    QTest::newRow("truncated hex escape") << QByteArray("{\\rtf1 a\\'4") << u"a"_qs;
    QTest::newRow("bad hex escape") << QByteArray("{\\rtf1 a\\'zzb}") << u"azzb"_qs;
    QTest::newRow("backslash at the end") << QByteArray("{\\rtf1 a\\") << u"a"_qs;
    QTest::newRow("unicode without a number") << QByteArray("{\\rtf1 a\\u-") << u"a"_qs;
    QTest::newRow("huge parameters")
        << QByteArray("{\\rtf1\\fs99999999999999999999\\li-99999999999999\\uc99999999999 a\\u99999999999 b}")
        << u"a"_qs;
    // The length runs past the end of the data, so reading stops there and the braces count as
    // binary bytes.
    QTest::newRow("binary data longer than the file")
        << QByteArray("{\\rtf1 a\\bin999999999 }}}") << u"a"_qs;
    QTest::newRow("negative binary length") << QByteArray("{\\rtf1 a\\bin-5 b}") << u"ab"_qs;
    QTest::newRow("an endless control word")
        << QByteArray("{\\rtf1 a\\") + QByteArray(100000, 'x') + " b}" << u"ab"_qs;
    // The length 11 is given because a QByteArray built from a plain C string would end at the nul
    // byte.
    QTest::newRow("nul bytes") << QByteArray("{\\rtf1 a\0b}", 11) << u"ab"_qs;
    QByteArray tables = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < 20000; ++i)
        tables += "{\\f" + QByteArray::number(i) + "\\fcharset0 x;}";
    // Both tables hold entries 0 to 19999, so \f19999 and \cf19999 name the last ones. \f1 has
    // charset 0, which makes E8 è and not the č of the default code page.
    tables += "}{\\colortbl" + QByteArray("\\red1;").repeated(20000) + "}";
    QTest::newRow("thousands of fonts and colours")
        << tables + "\\f19999\\cf19999 a\\f1\\cf1\\'e8}" << u"a\u00E8"_qs;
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

    // The same twelve bytes are read under several code pages. 9D is ť in 1250 but undefined in
    // 1252, where U+FFFD takes its place.
    const QByteArray czech = "\xe8\xf8\x9e\x8a\xd9\xec\x9d\xef\xf2\x80\x84\x93";
    QTest::newRow("1250") << czech << 1250 << u"čřžŠŮěťďň€„“"_qs;
    QTest::newRow("1252") << czech << 1252 << u"èøžŠÙì\uFFFDïò€„“"_qs;
    QTest::newRow("437, DOS") << czech << 437 << u"Φ°₧è┘∞¥∩≥Çäô"_qs;
    QTest::newRow("unknown code pages read as 1252") << czech << 4242 << u"èøžŠÙì\uFFFDïò€„“"_qs;
    QTest::newRow("ascii is itself") << QByteArray("Glimmet 1-9") << 1250 << u"Glimmet 1-9"_qs;
    QTest::newRow("undefined bytes") << QByteArray("\x81\x98") << 1250 << u"\uFFFD\uFFFD"_qs;
}

void TestRtfReader::codePages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, codePage);
    QTEST(decodeCodePage(bytes, codePage), "text");
}

void TestRtfReader::recognisesRtf_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("rtf");
    QTest::newRow("rtf") << QByteArray("{\\rtf1\\ansi x}") << true;
    // The version digit is not needed for a file to count as RTF.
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

void TestRtfReader::shippedRules()
{
    QFile file(QStringLiteral(MANUAL_RTF));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    QVERIFY(isRtf(bytes));
    QVERIFY(bytes.contains("\\ansicpg1250"));
    // The cast matters where char is signed: E8 would be -24 there and pass as below 0x80.
    for (const char byte : bytes)
        QVERIFY2(uchar(byte) < 0x80, "the rules file is plain ASCII, Czech letters as \\'hh");

    const auto doc = read(bytes);
    // toPlainText() turns no-break spaces into ordinary ones, so "10 000" is found whichever of
    // the two joins its digits.
    const QString text = doc->toPlainText();
    for (const QString& expected :
         {u"Pravidla hry Glimmet"_qs, u"skóre"_qs, u"Ovládání"_qs, u"posun vlevo"_qs,
          u"posun vpravo"_qs, u"posun dolů"_qs, u"rotaci objektu"_qs, u"rotaci barev"_qs,
          u"Pausa"_qs, u"Konec hry"_qs, u"Escape"_qs, u"Enter"_qs, u"10 000"_qs, u"20 000"_qs,
          u"200"_qs, u"čtyř"_qs, u"tří"_qs})
        QVERIFY2(text.contains(expected), qPrintable(expected));
    // U+FFFD would betray a byte its code page does not define or half a surrogate pair; a
    // backslash or brace would be markup left in the text.
    QVERIFY(!text.contains(QChar(0xFFFD)));
    QVERIFY(!text.contains(u'\\'));
    QVERIFY(!text.contains(u'{'));

    // The rules use formatting of their own beside the window's default: bold and regular
    // weights, colours and larger headings.
    bool bold = false, regular = false, otherColor = false, larger = false;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QFont font = format.font().resolve(doc->defaultFont());
            // The default font is bold already, so bold counts only where the fragment sets a
            // weight itself. Regular text needs no such check, as it can only come from the file.
            bold |= format.hasProperty(QTextFormat::FontWeight) && font.bold();
            regular |= !font.bold();
            otherColor |= format.foreground().color() != kDefaultColor;
            larger |= font.pixelSize() > 16;
        }
    }
    QVERIFY(bold);
    QVERIFY(regular);
    QVERIFY(otherColor);
    QVERIFY(larger);
}

// QTEST_MAIN creates the application object that fonts and text documents need. The moc file is
// included after the class because its generated code uses the full definition.
QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
