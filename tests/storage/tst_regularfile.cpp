// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Opening the files the game reads: only a regular file, found through links, is read, and
// nothing else is even opened, so nothing waits (a FIFO would wait for a writer for good) and
// nothing endless is read (a link to /dev/zero). A file is read up to its bound and no further,
// whatever its size says: files of /proc say 0.

#include "storage/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Outcome = RegularFile::Contents::Outcome;

class TestRegularFile : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
};

void TestRegularFile::read_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray text = "Glimmet\n";
    QTest::newRow("a file") << "file" << qint64(100) << int(Outcome::Read) << text;
    QTest::newRow("a file at the bound")
        << "file" << qint64(text.size()) << int(Outcome::Read) << text;
    QTest::newRow("a file one byte over")
        << "file" << qint64(text.size() - 1) << int(Outcome::TooLarge) << QByteArray();
    QTest::newRow("an empty file")
        << "empty" << qint64(100) << int(Outcome::Read) << QByteArray("");
    QTest::newRow("a link to a file")
        << "link to a file" << qint64(100) << int(Outcome::Read) << text;
    QTest::newRow("missing") << "missing" << qint64(100) << int(Outcome::NotOpened) << QByteArray();
    for (const char* kind :
         {"folder", "FIFO", "socket", "link to a FIFO", "link to /dev/zero", "link to nothing"})
        QTest::newRow(kind) << kind << qint64(100) << int(Outcome::NotOpened) << QByteArray();
    // A file that says it is empty and is not.
    QTest::newRow("longer than it says, within the bound")
        << "link to /proc/self/status" << qint64(1 << 20) << int(Outcome::Read)
        << QByteArray("Name:");
    QTest::newRow("longer than it says, over the bound")
        << "link to /proc/self/status" << qint64(16) << int(Outcome::TooLarge) << QByteArray();
}

void TestRegularFile::read()
{
    QFETCH(QString, kind);
    QFETCH(qint64, bound);
    QFETCH(int, outcome);
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Manual.rtf");
    const QByteArray name = QFile::encodeName(path);
    const QByteArray other = QFile::encodeName(dir.filePath("other"));
    const auto write = [](const QString& to, const QByteArray& what) {
        QFile f(to);
        return f.open(QIODevice::WriteOnly) && f.write(what) == what.size();
    };
    if (kind == "file")
        QVERIFY(write(path, "Glimmet\n"));
    else if (kind == "empty")
        QVERIFY(write(path, ""));
    else if (kind == "link to a file")
        QVERIFY(write(dir.filePath("other"), "Glimmet\n") && ::symlink("other", name) == 0);
    else if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir("Manual.rtf"));
    else if (kind == "FIFO")
        QVERIFY(::mkfifo(name, 0644) == 0);
    else if (kind == "link to a FIFO")
        QVERIFY(::mkfifo(other, 0644) == 0 && ::symlink("other", name) == 0);
    else if (kind.startsWith("link to /"))
        QVERIFY(::symlink(kind.mid(8).toLatin1().constData(), name) == 0);
    else if (kind == "link to nothing")
        QVERIFY(::symlink("other", name) == 0);
    else if (kind == "socket") {
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::strcpy(address.sun_path, name.constData());
        QVERIFY(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        ::close(sock);
    }

    // Opened the blocking way, a FIFO would hold the test here.
    ::alarm(10);
    const auto noAlarm = qScopeGuard([] { ::alarm(0); });
    const RegularFile::Contents read = RegularFile::read(path, bound);
    QCOMPARE(int(read.outcome), outcome);
    if (kind.contains("/proc/"))
        QVERIFY2(read.bytes.startsWith(bytes), read.bytes.left(40).constData());
    else
        QCOMPARE(read.bytes, bytes);

    QFile file;
    QCOMPARE(RegularFile::open(file, path), outcome != int(Outcome::NotOpened));
    QCOMPARE(file.isOpen(), outcome != int(Outcome::NotOpened));
}

QTEST_APPLESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
