// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The Windows-1250 table of the stored record name: the Czech letters land on the bytes other
// programs use for them (the expected values were taken from the system's iconv), every byte
// survives a trip through text and back, and characters the code page lacks become '?'.

#include "storage/Cp1250.h"

#include <QTest>

class TestCp1250 : public QObject {
    Q_OBJECT

private slots:
    void letterAndByte_data();
    void letterAndByte();
    void everyByteRoundTrips();
    void unmappable_data();
    void unmappable();
};

void TestCp1250::letterAndByte_data()
{
    QTest::addColumn<uint>("codePoint");
    QTest::addColumn<int>("byte");

    const struct {
        const char* name;
        uint codePoint;
        int byte;
    } rows[] = {
        {"A acute", 0x00C1, 0xC1},        {"a acute", 0x00E1, 0xE1},   {"C caron", 0x010C, 0xC8},
        {"c caron", 0x010D, 0xE8},        {"D caron", 0x010E, 0xCF},   {"d caron", 0x010F, 0xEF},
        {"E acute", 0x00C9, 0xC9},        {"e acute", 0x00E9, 0xE9},   {"E caron", 0x011A, 0xCC},
        {"e caron", 0x011B, 0xEC},        {"I acute", 0x00CD, 0xCD},   {"i acute", 0x00ED, 0xED},
        {"N caron", 0x0147, 0xD2},        {"n caron", 0x0148, 0xF2},   {"O acute", 0x00D3, 0xD3},
        {"o acute", 0x00F3, 0xF3},        {"R caron", 0x0158, 0xD8},   {"r caron", 0x0159, 0xF8},
        {"S caron", 0x0160, 0x8A},        {"s caron", 0x0161, 0x9A},   {"T caron", 0x0164, 0x8D},
        {"t caron", 0x0165, 0x9D},        {"U acute", 0x00DA, 0xDA},   {"u acute", 0x00FA, 0xFA},
        {"U ring", 0x016E, 0xD9},         {"u ring", 0x016F, 0xF9},    {"Y acute", 0x00DD, 0xDD},
        {"y acute", 0x00FD, 0xFD},        {"Z caron", 0x017D, 0x8E},   {"z caron", 0x017E, 0x9E},
        {"euro", 0x20AC, 0x80},           {"low quote", 0x201E, 0x84}, {"high quote", 0x201C, 0x93},
        {"no-break space", 0x00A0, 0xA0}, {"dot above", 0x02D9, 0xFF}, {"ascii z", 'z', 'z'},
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << row.codePoint << row.byte;
}

void TestCp1250::letterAndByte()
{
    QFETCH(uint, codePoint);
    QFETCH(int, byte);

    const char b = static_cast<char>(byte);
    const QString text = fromCp1250(QByteArrayView(&b, 1));
    QCOMPARE(text.size(), 1);
    QCOMPARE(uint(text.at(0).unicode()), codePoint);
    QCOMPARE(toCp1250(text), QByteArray(1, b));
}

void TestCp1250::everyByteRoundTrips()
{
    // A name read from a file and saved again keeps its bytes, the unassigned ones included;
    // two bytes sharing a character would break this.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = fromCp1250(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(toCp1250(text), all);
    QCOMPARE(text.at(0x81), QChar(0x0081));
}

void TestCp1250::unmappable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("a grave") << QString::fromUtf8("à") << QByteArray("?");
    QTest::newRow("n tilde in a name") << QString::fromUtf8("Peña") << QByteArray("Pe?a");
    QTest::newRow("han character") << QString::fromUtf8("中") << QByteArray("?");
    // One character outside the BMP is one byte, not one per UTF-16 unit.
    QTest::newRow("emoji") << QString::fromUtf8("a😀b") << QByteArray("a?b");
    QTest::newRow("combining caron composes") << QString::fromUtf8("c\u030C") << QByteArray("\xE8");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
}

void TestCp1250::unmappable()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toCp1250(text), bytes);
}

QTEST_APPLESS_MAIN(TestCp1250)
#include "tst_cp1250.moc"
