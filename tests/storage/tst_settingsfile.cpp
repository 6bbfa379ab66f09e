// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The settings and record file: the exact 59 bytes of a record, the rules for files shorter and
// longer than a record, the record name in Windows-1250, and a file the player made read-only,
// neither read nor replaced (checked as an ordinary user, since permission bits do not stop
// root). The save against real failures is tst_settingssave's.

#include "storage/SettingsFile.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "StartupSettings.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestFiles::entries;
using TestFiles::modeOf;
using TestFiles::readAll;
using TestFiles::writeAll;

// A record in which every field differs from the start-up values.
Settings distinctSettings()
{
    Settings s;
    // Four different bytes, so a swapped byte order shows at once: stored low byte first,
    // 0x11223344 becomes 44 33 22 11.
    s.KeyLeft = 0x11223344;
    // A negative number checks the sign: -2 is stored as fe ff ff ff.
    s.KeyRight = -2;
    s.KeyDrop = 0x20;
    s.KeyColorCycle = 0x0D;
    s.KeyRotate = 0x7FFFFFFF;
    s.Difficulty = 9;
    s.ColorCount = 10;
    s.ColumnCount = 20;
    s.ClassicMode = false;
    s.ExtendedPieces = true;
    s.BestScore = 123456;
    s.BestName = "Eva";
    return s;
}

// Written out by hand rather than made by encodeSettings, so the encoder is checked against
// something other than itself. Eight four-byte numbers fill offsets 0 to 31, the two booleans are
// at 32 and 33, the score is at 34 to 37 and the 21-byte name field at 38 to 58. The score 123456
// is 0x0001E240, hence 40 e2 01 00.
const QByteArray kDistinctRecord = QByteArray::fromHex(
    "44332211"
    "feffffff"
    "20000000"
    "0d000000"
    "ffffff7f"  // keys: left right drop cycle rotate
    "09000000"
    "0a000000"
    "14000000"  // Difficulty ColorCount ColumnCount
    "00"
    "01"        // ClassicMode ExtendedPieces
    "40e20100"  // BestScore
    "03457661"
    "0000000000000000000000000000000000");  // BestName "Eva"

QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

// Maps a record offset to the Settings member stored there, so that cutNumber can run one body
// over different fields. ColumnCount is at 28 because seven four-byte numbers come before it. An
// offset not listed gives a null member pointer, which the caller must check before using it.
std::int32_t Settings::*numberAt(int offset)
{
    switch (offset) {
    case 0: return &Settings::KeyLeft;
    case 28: return &Settings::ColumnCount;
    case 34: return &Settings::BestScore;
    }
    return nullptr;
}

}  // namespace

// Qt Test runs the private slots in the order declared, once for each row of the matching _data
// slot, with cleanup() after each run. The cases share one folder and one file path, so a case
// that leaves anything but the file itself behind must remove it.
class TestSettingsFile : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void startupRecordBytes();
    void everyFieldAtItsOffset();
    void thirtyByteFile();
    void emptyFileChangesNothing();
    void longFileUsesFirstRecord();
    void cutNumber_data();
    void cutNumber();
    void cutName_data();
    void cutName();
    void booleans_data();
    void booleans();
    void nameBytes_data();
    void nameBytes();
    void overlongLengthByte();
    void bytesAfterNameKept();
    void notOpened_data();
    void notOpened();
    void permissionRules_data();
    void permissionRules();

private:
    // Made once for the whole test object, not for each case; cleanup() is what separates the
    // cases.
    QTemporaryDir m_dir;
    QString iniPath() const { return m_dir.filePath("Glimmet.ini"); }
};

// Every case starts from an empty folder.
void TestSettingsFile::cleanup()
{
    // The result is ignored because many cases make no file. This removes a file but not a folder,
    // so notOpened() takes its own folder away.
    QFile::remove(iniPath());
}

void TestSettingsFile::startupRecordBytes()
{
    const QByteArray expected = QByteArray::fromHex(
                                    "64000000"
                                    "66000000"
                                    "60000000"
                                    "65000000"
                                    "61000000"
                                    "05000000"
                                    "03000000"
                                    "09000000"
                                    "01"
                                    "00"
                                    "00000000") +
                                zeros(21);
    // Checks the expected bytes themselves: 38 bytes before the name field and 21 in it.
    QCOMPARE(expected.size(), 59);
    QCOMPARE(encodeSettings(startupSettings()).toHex(' '), expected.toHex(' '));

    // The first close of a first run creates the file with exactly these bytes, as an ordinary
    // file anyone may read (as the umask allows), with nothing else left in the folder.
    QVERIFY(SaveSettings(startupSettings(), iniPath()));
    QCOMPARE(readAll(iniPath()).toHex(' '), expected.toHex(' '));
    QCOMPARE(entries(m_dir.path()), QStringList{"Glimmet.ini"});
    // The umask can be read only by setting it, so it is set to 0 and put back at once. With a
    // umask of 022 the file should have mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QCOMPARE(modeOf(iniPath()), int(0666 & ~mask));
}

void TestSettingsFile::everyFieldAtItsOffset()
{
    // The drop key is stored before the colour-cycle key; the score starts at offset 34.
    QCOMPARE(encodeSettings(distinctSettings()).toHex(' '), kDistinctRecord.toHex(' '));

    QVERIFY(SaveSettings(distinctSettings(), iniPath()));
    // Loading over the start-up values, which differ from the file in every field, makes a field
    // that was not read stand out below.
    Settings s = startupSettings();
    QCOMPARE(LoadSettings(s, iniPath()), LoadResult::Loaded);
    const Settings want = distinctSettings();
    QCOMPARE(s.KeyLeft, want.KeyLeft);
    QCOMPARE(s.KeyRight, want.KeyRight);
    QCOMPARE(s.KeyDrop, want.KeyDrop);
    QCOMPARE(s.KeyColorCycle, want.KeyColorCycle);
    QCOMPARE(s.KeyRotate, want.KeyRotate);
    QCOMPARE(s.Difficulty, want.Difficulty);
    QCOMPARE(s.ColorCount, want.ColorCount);
    QCOMPARE(s.ColumnCount, want.ColumnCount);
    QCOMPARE(s.ClassicMode, want.ClassicMode);
    QCOMPARE(s.ExtendedPieces, want.ExtendedPieces);
    QCOMPARE(s.BestScore, want.BestScore);
    QCOMPARE(s.BestName, want.BestName);
    // The raw field is kept beside the decoded name: the length byte and all twenty places after
    // it, from offset 38 on.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(s.BestNameField.data()), 21),
             kDistinctRecord.mid(38));
}

void TestSettingsFile::thirtyByteFile()
{
    // Thirty bytes hold the seven numbers before ColumnCount whole (28 bytes) and the two low
    // bytes of ColumnCount.
    Settings inFile = distinctSettings();
    inFile.KeyLeft = 0x25;
    inFile.ColumnCount = 0x7F7F0014;  // only the low bytes 14 00 lie within 30 bytes
    QVERIFY(writeAll(iniPath(), encodeSettings(inFile).left(30)));

    Settings s = startupSettings();
    QCOMPARE(LoadSettings(s, iniPath()), LoadResult::Loaded);
    QCOMPARE(s.KeyLeft, 0x25);
    QCOMPARE(s.KeyRight, inFile.KeyRight);
    QCOMPARE(s.KeyDrop, inFile.KeyDrop);
    QCOMPARE(s.KeyColorCycle, inFile.KeyColorCycle);
    QCOMPARE(s.KeyRotate, inFile.KeyRotate);
    QCOMPARE(s.Difficulty, 9);
    QCOMPARE(s.ColorCount, 10);
    // Memory held 9, that is 09 00 00 00. The file replaces the first two bytes with 14 00, which
    // leaves 0x00000014, or 20.
    QCOMPARE(s.ColumnCount, 20);  // the high bytes of 9 are zero
    // From here on the fields lie beyond the end of the file and keep their start-up values.
    QCOMPARE(s.ClassicMode, true);
    QCOMPARE(s.ExtendedPieces, false);
    QCOMPARE(s.BestScore, 0);
    QCOMPARE(s.BestName, std::string());

    // The next save writes the whole record again.
    QVERIFY(SaveSettings(s, iniPath()));
    QCOMPARE(readAll(iniPath()).size(), 59);
    QCOMPARE(readAll(iniPath()), encodeSettings(s));
}

void TestSettingsFile::emptyFileChangesNothing()
{
    // An empty file is still a file that opened: the rules are not shown.
    QVERIFY(writeAll(iniPath(), QByteArray()));
    // Starting from values other than the start-up ones shows that loading does not reset the
    // fields the file lacks.
    Settings s = distinctSettings();
    QCOMPARE(LoadSettings(s, iniPath()), LoadResult::Loaded);
    QCOMPARE(encodeSettings(s), kDistinctRecord);
    QCOMPARE(s.BestName, std::string("Eva"));
}

void TestSettingsFile::longFileUsesFirstRecord()
{
    // 59 bytes of record and 41 more, so 100 in all.
    QVERIFY(writeAll(iniPath(), kDistinctRecord + QByteArray(41, '\xEE')));
    Settings s = startupSettings();
    QCOMPARE(LoadSettings(s, iniPath()), LoadResult::Loaded);
    QCOMPARE(encodeSettings(s), kDistinctRecord);
    QCOMPARE(s.BestName, std::string("Eva"));

    // Saving replaces the whole file, so the 41 extra bytes are gone and not left behind the
    // record.
    QVERIFY(SaveSettings(s, iniPath()));
    QCOMPARE(readAll(iniPath()), kDistinctRecord);
}

// Each row cuts a record to `length` bytes, so length minus offset bytes of the number are in the
// file, the lowest first. Those replace the low bytes of `before`, and the rest of `before` stays.
void TestSettingsFile::cutNumber_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("before");
    // Unsigned, because 0x80000000 does not fit in an int; cutNumber() converts it.
    QTest::addColumn<uint>("inFile");
    QTest::addColumn<int>("after");

    // 0x0A0B0C0D is stored as 0d 0c 0b 0a, and a 30-byte file holds only 0d 0c.
    QTest::newRow("ColumnCount, two bytes over 9") << 28 << 30 << 9 << 0x0A0B0C0Du << 0x00000C0D;
    QTest::newRow("ColumnCount, two bytes, high bytes kept")
        << 28 << 30 << 0x11223344 << 0x0A0B0C0Du << 0x11220C0D;
    QTest::newRow("ColumnCount, three bytes")
        << 28 << 31 << 0x11223344 << 0x0A0B0C0Du << 0x110B0C0D;
    // -1 is ff ff ff ff in memory. Replacing the lowest byte with 00 gives 0xFFFFFF00, which is
    // -256.
    QTest::newRow("BestScore, one byte over -1") << 34 << 35 << -1 << 0u << -256;
    QTest::newRow("BestScore, whole") << 34 << 38 << 5 << 0x80000000u << int(0x80000000u);
    // Only 25 is read; the 77 after it is cut off and must not reach the result.
    QTest::newRow("KeyLeft, one byte") << 0 << 1 << 0x64 << 0x00007725u << 0x25;
    QTest::newRow("KeyLeft, beyond the end") << 0 << 0 << 0x64 << 0x25u << 0x64;
}

void TestSettingsFile::cutNumber()
{
    QFETCH(int, offset);
    QFETCH(int, length);
    QFETCH(int, before);
    QFETCH(uint, inFile);
    QFETCH(int, after);

    const auto member = numberAt(offset);
    QVERIFY(member);
    Settings fileSettings = distinctSettings();
    fileSettings.*member = std::int32_t(inFile);
    Settings s = startupSettings();
    // The value in memory matters here, since its high bytes show through where the file ends.
    s.*member = before;
    decodeSettings(s, encodeSettings(fileSettings).left(length));
    QCOMPARE(s.*member, after);
}

// The name field starts at offset 38, so a file of 39 bytes holds its length byte alone, one of 41
// the length and two characters, and one of 43 the length and all four characters of "Jana". In
// the first two rows the new length 4 is applied to characters still partly from memory, giving
// "Zden" and "Jaen".
void TestSettingsFile::cutName_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("field");

    // Memory held "Zdeněk" (5a 64 65 6e ec 6b); the file holds "Jana" (4a 61 6e 61).
    QTest::newRow("length byte only")
        << 39 << QString::fromUtf8("Zden") << QByteArray::fromHex("045a64656eec6b") + zeros(14);
    QTest::newRow("two characters")
        << 41 << QString::fromUtf8("Jaen") << QByteArray::fromHex("044a61656eec6b") + zeros(14);
    QTest::newRow("whole name, old bytes after it")
        << 43 << QString::fromUtf8("Jana") << QByteArray::fromHex("044a616e61ec6b") + zeros(14);
    QTest::newRow("whole field") << 59 << QString::fromUtf8("Jana")
                                 << QByteArray::fromHex("044a616e61") + zeros(16);
}

void TestSettingsFile::cutName()
{
    QFETCH(int, length);
    QFETCH(QString, name);
    QFETCH(QByteArray, field);

    Settings fileSettings = distinctSettings();
    fileSettings.BestName = "Jana";
    Settings s = startupSettings();
    // Only the name is set, not the raw field, yet the expected fields hold the encoded "Zdeněk"
    // behind the bytes read. The name in memory must therefore be put into the field before the
    // file's bytes are laid over it.
    s.BestName = "Zdeněk";
    decodeSettings(s, encodeSettings(fileSettings).left(length));
    QCOMPARE(QString::fromStdString(s.BestName), name);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(s.BestNameField.data()), 21).toHex(' '),
             field.toHex(' '));

    // A file ending before the name field leaves the name alone.
    Settings untouched = startupSettings();
    // The name and the raw field disagree on purpose. With 38 bytes not one byte of the field is
    // read, so the marker at 5 must survive and the length byte must stay 0: the name is not even
    // encoded into the field.
    untouched.BestName = "Zdeněk";
    untouched.BestNameField[5] = 0x77;
    decodeSettings(untouched, encodeSettings(fileSettings).left(38));
    QCOMPARE(untouched.BestName, std::string("Zdeněk"));
    QCOMPARE(untouched.BestNameField[5], std::uint8_t(0x77));
    QCOMPARE(untouched.BestNameField[0], std::uint8_t(0));
}

void TestSettingsFile::booleans_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("value");
    QTest::newRow("0") << 0x00 << false;
    QTest::newRow("1") << 0x01 << true;
    QTest::newRow("2") << 0x02 << true;
    QTest::newRow("FF") << 0xFF << true;
}

void TestSettingsFile::booleans()
{
    QFETCH(int, byte);
    QFETCH(bool, value);

    QByteArray record = encodeSettings(startupSettings());
    // Offsets 32 and 33 are ClassicMode and ExtendedPieces.
    record[32] = char(byte);
    record[33] = char(byte);
    Settings s;
    // Starting from the opposite value makes a decode that does nothing fail.
    s.ClassicMode = !value;
    s.ExtendedPieces = !value;
    decodeSettings(s, record);
    QCOMPARE(s.ClassicMode, value);
    QCOMPARE(s.ExtendedPieces, value);
    // Stored back as a plain 0 or 1.
    const QByteArray saved = encodeSettings(s);
    QCOMPARE(int(saved[32]), int(value));
    QCOMPARE(int(saved[33]), int(value));

    // Cut after ClassicMode: ExtendedPieces keeps its value.
    Settings cut;
    cut.ClassicMode = !value;
    cut.ExtendedPieces = !value;
    // 33 bytes end with offset 32, the last one read.
    decodeSettings(cut, record.left(33));
    QCOMPARE(cut.ClassicMode, value);
    QCOMPARE(cut.ExtendedPieces, !value);
}

void TestSettingsFile::nameBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("empty") << QString() << zeros(21) << QString();
    // The length byte counts Windows-1250 bytes, one for each character, and not the UTF-8 bytes
    // of the name in memory: 14 here (0e), although the accented letters take two bytes each in
    // UTF-8.
    QTest::newRow("Czech") << QString::fromUtf8("Hráč Žluťoučký")
                           << QByteArray::fromHex("0e4872e1e8208e6c759d6f75e86bfd") + zeros(6)
                           << QString::fromUtf8("Hráč Žluťoučký");
    // Twenty characters fill the field: length byte 20, no terminator.
    QTest::newRow("twenty characters")
        << QString::fromUtf8("Příliš žluťoučký kůň")
        << QByteArray::fromHex("1450f8ed6c699a209e6c759d6f75e86bfd206bf9f2")
        << QString::fromUtf8("Příliš žluťoučký kůň");
    // Cut after twenty characters, so the stored field is the same as in the row above and the
    // last word is lost.
    QTest::newRow("longer than twenty")
        << QString::fromUtf8("Příliš žluťoučký kůň úpěl")
        << QByteArray::fromHex("1450f8ed6c699a209e6c759d6f75e86bfd206bf9f2")
        << QString::fromUtf8("Příliš žluťoučký kůň");
    // Windows-1250 has no ñ, so a question mark (3f) is stored in its place. The length stays 4,
    // and the letter does not come back on loading.
    QTest::newRow("no Windows-1250 byte")
        << QString::fromUtf8("Peña") << QByteArray::fromHex("0450653f61") + zeros(16)
        << QString::fromUtf8("Pe?a");
}

void TestSettingsFile::nameBytes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, field);
    QFETCH(QString, readBack);

    Settings s = startupSettings();
    s.BestName = name.toStdString();
    QVERIFY(SaveSettings(s, iniPath()));
    const QByteArray stored = readAll(iniPath());
    QCOMPARE(stored.size(), 59);
    QCOMPARE(stored.mid(38).toHex(' '), field.toHex(' '));

    Settings loaded = startupSettings();
    // A name already in memory must be replaced, even when the stored one is empty.
    loaded.BestName = "Someone";
    QCOMPARE(LoadSettings(loaded, iniPath()), LoadResult::Loaded);
    QCOMPARE(QString::fromStdString(loaded.BestName), readBack);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(loaded.BestNameField.data()), 21), field);
}

void TestSettingsFile::overlongLengthByte()
{
    // A damaged length byte reads twenty characters and nothing beyond the field.
    QByteArray record = encodeSettings(startupSettings()).left(38);
    // With the length byte and the twenty letters the record is 59 bytes. The six letters added to
    // the file lie beyond it and would show up in the name if the length 255 were believed.
    record += '\xFF';
    record += "ABCDEFGHIJKLMNOPQRST";
    QVERIFY(writeAll(iniPath(), record + "UVWXYZ"));
    Settings s = startupSettings();
    QCOMPARE(LoadSettings(s, iniPath()), LoadResult::Loaded);
    QCOMPARE(s.BestName, std::string("ABCDEFGHIJKLMNOPQRST"));
    // Loading keeps the damaged byte in the raw field; only the decoded name is limited.
    QCOMPARE(s.BestNameField[0], std::uint8_t(0xFF));

    QVERIFY(SaveSettings(s, iniPath()));
    // Saving works the length out from the name, so FF becomes 20 (14). The literal is in two
    // parts because a hex escape runs on through any hex digits, and the A after it would be taken
    // in.
    QCOMPARE(readAll(iniPath()).mid(38), QByteArray("\x14"
                                                    "ABCDEFGHIJKLMNOPQRST"));
}

void TestSettingsFile::bytesAfterNameKept()
{
    // A shorter record holder's name leaves the tail of the longer one in the field.
    Settings s = startupSettings();
    s.BestName = "Alexandr";
    QVERIFY(SaveSettings(s, iniPath()));
    Settings next = startupSettings();
    QCOMPARE(LoadSettings(next, iniPath()), LoadResult::Loaded);
    // Only the name changes; the raw field still holds 08 and "Alexandr" from the load. Saving
    // writes 03 and "Eva" over its first four bytes, which leaves "xandr" behind the new name.
    next.BestName = "Eva";
    QVERIFY(SaveSettings(next, iniPath()));
    QCOMPARE(readAll(iniPath()).mid(38), QByteArray("\x03"
                                                    "Evaxandr") +
                                             zeros(12));
}

void TestSettingsFile::notOpened_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("no such file") << false;
    QTest::newRow("a folder of that name") << true;
}

void TestSettingsFile::notOpened()
{
    QFETCH(bool, folder);
    if (folder)
        QVERIFY(QDir(m_dir.path()).mkdir("Glimmet.ini"));
    // cleanup() cannot remove a folder, and a failed check returns from the function early, so a
    // guard does it. Without a folder the rmdir has no effect.
    auto removeFolder = qScopeGuard([&] { QDir(m_dir.path()).rmdir("Glimmet.ini"); });

    Settings s = distinctSettings();
    // A mark beyond the three letters of "Eva". It is part of the encoded record, so the
    // comparison below also shows that a failed load leaves the raw field alone.
    s.BestNameField[10] = 0x42;
    QCOMPARE(LoadSettings(s, iniPath()), LoadResult::NotOpened);
    QCOMPARE(encodeSettings(s), [] {
        Settings d = distinctSettings();
        d.BestNameField[10] = 0x42;
        return encodeSettings(d);
    }());
    QCOMPARE(s.BestName, std::string("Eva"));
    QCOMPARE(QFileInfo::exists(iniPath()), folder);  // the reader creates nothing

    // A missing file is created by saving; a folder in its place cannot be replaced by a file, so
    // saving reports failure.
    QCOMPARE(SaveSettings(s, iniPath()), !folder);
}

void TestSettingsFile::permissionRules_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");  // -1: no file
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("saves");

    QTest::newRow("writable file") << 0755 << 0644 << true << true;
    // The folder would allow a new file to be renamed over this one, so the refusal to save has to
    // come from the file's own mode.
    QTest::newRow("read-only file") << 0755 << 0444 << false << false;
    QTest::newRow("file without access") << 0755 << 0000 << false << false;
    QTest::newRow("read-only folder, no file") << 0555 << -1 << false << false;
    // No file can be made beside the old one, and writing in place could leave half a record.
    QTest::newRow("read-only folder, writable file") << 0555 << 0644 << true << false;
}

// Sets up a folder and a file with the modes of the row, then loads and saves through a separate
// probe process and compares its exit codes, its output and what is left on disk. A process of its
// own is needed because the test may be running as root.
void TestSettingsFile::permissionRules()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(bool, loads);
    QFETCH(bool, saves);

    // As root the probe runs as nobody, owning the folder and the file, so only the permission
    // bits stand between it and the file, and a rename over the file would be allowed.
    const bool asRoot = ::geteuid() == 0;
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (asRoot && setpriv.isEmpty())
        QSKIP(
            "running as root and setpriv (util-linux) is missing: cannot drop to an ordinary "
            "user, and permission bits do not stop root");

    QTemporaryDir top;
    QVERIFY(top.isValid());
    // QTemporaryDir makes its folder for the owner alone; another user must be able to enter it to
    // reach the probe and the game folder.
    QVERIFY(::chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
    const QString probe = top.filePath("settings_file_probe");
    QVERIFY(QFile::copy(SETTINGS_FILE_PROBE, probe));
    QVERIFY(::chmod(QFile::encodeName(probe).constData(), 0755) == 0);
    const QString folder = top.filePath("game");
    QVERIFY(QDir(top.path()).mkdir("game"));
    const QString ini = folder + "/Glimmet.ini";
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray iniName = QFile::encodeName(ini);
    if (asRoot)
        QVERIFY(::chown(folderName.constData(), kNobody, kNobody) == 0);
    if (fileMode >= 0) {
        QVERIFY(writeAll(ini, kDistinctRecord));
        if (asRoot)
            QVERIFY(::chown(iniName.constData(), kNobody, kNobody) == 0);
        QVERIFY(::chmod(iniName.constData(), mode_t(fileMode)) == 0);
    }
    // Set last: in a folder already at 0555 an ordinary user could not have made the file above.
    QVERIFY(::chmod(folderName.constData(), mode_t(folderMode)) == 0);
    // Declared after `top`, so it runs before the temporary folder is deleted, also when a check
    // fails. Files in a folder that is still read-only could not be removed by an ordinary user.
    auto restore = qScopeGuard([&] {
        ::chmod(folderName.constData(), 0755);
        ::chmod(iniName.constData(), 0644);
    });

    struct Run {
        // Stays -1 when the probe does not start, crashes or takes over 20 seconds, which matches
        // none of the codes expected below.
        int exitCode = -1;
        QByteArray out;
    };
    auto runProbe = [&](const QStringList& args) {
        QProcess p;
        // Clearing the groups matters as well: root's extra groups could otherwise still grant
        // access.
        if (asRoot)
            p.start(setpriv,
                    QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", probe} + args);
        else
            p.start(probe, args);
        Run run;
        if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit) {
            run.exitCode = p.exitCode();
            run.out = p.readAllStandardOutput().trimmed();
        }
        return run;
    };

    // The probe really runs, and not as root.
    const Run who = runProbe({"uid"});
    QCOMPARE(who.exitCode, 0);
    QCOMPARE(who.out, asRoot ? QByteArray("65534") : QByteArray::number(::geteuid()));

    const Run load = runProbe({"load", ini});
    QCOMPARE(load.exitCode, loads ? 0 : 3);
    // The probe prints the record it holds after the attempt. When loading is refused, that must
    // still be the start-up record.
    QCOMPARE(load.out, loads ? kDistinctRecord.toHex() : encodeSettings(startupSettings()).toHex());

    const Run save = runProbe({"save", ini});
    QCOMPARE(save.exitCode, saves ? 0 : 3);
    // What the probe is expected to store: the start-up record with this score and name.
    Settings probeSaved = startupSettings();
    probeSaved.BestScore = 654321;
    probeSaved.BestName = "Probe";

    // The modes are opened up again before looking at the result, since an ordinary user could not
    // read back even their own file at mode 0000.
    QVERIFY(::chmod(folderName.constData(), 0755) == 0);
    if (fileMode < 0) {
        // A refused save must not leave a partly written file behind.
        QCOMPARE(entries(folder), QStringList());
        return;
    }
    QVERIFY(::chmod(iniName.constData(), 0644) == 0);
    // After a refused save the old record must still be there byte for byte.
    QCOMPARE(readAll(ini).toHex(' '),
             (saves ? encodeSettings(probeSaved) : kDistinctRecord).toHex(' '));
    QCOMPARE(entries(folder), QStringList{"Glimmet.ini"});
}

// Gives the program a main() that makes no application object. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
