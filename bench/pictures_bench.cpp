// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Each picture file of the run folder, loaded as the game loads it (inflate in requests of
// 32768 bytes with the event pump between them, the bitmap's size checks, decoding to a QImage),
// against zlib's own one-shot inflate of the same file into a new buffer of the right size. Both
// read the file from the page cache first.
//
// Both sides work in memory the C library keeps from one iteration to the next, so neither pays
// for page faults: left to itself, glibc kept the reference's 336 KB buffer in its heap but gave
// the loader's 448 KB image back to the kernel after every iteration, so that only the loader's
// side paid for touching fresh memory (some 110 page faults a load, half a millisecond here).
//
//   glimmet_bench_pictures [--table] <run folder> [benchmark flags]

#include "pictures/ZLBImageLoader.h"
#include "TableReporter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <zlib.h>

#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll();
}

void loadAsTheGame(benchmark::State& state, const QString& path)
{
    const ZcbLoader::Pump pump = [] { QCoreApplication::processEvents(); };
    for (auto _ : state) {
        const QImage image = ZcbLoader::loadZcb(path, pump);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The destination is allocated afresh for every inflate, as the loader's is.
// The loader's inflate alone: requests of 32768 bytes with the pump between them, no decoding.
void inflateAsTheGame(benchmark::State& state, const QString& path)
{
    const ZcbLoader::Pump pump = [] { QCoreApplication::processEvents(); };
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray inflated = ZcbLoader::inflateZcb(file, pump);
        benchmark::DoNotOptimize(inflated.constData());
    }
}

void zlibOneShot(benchmark::State& state, const QString& path, qsizetype inflatedSize)
{
    for (auto _ : state) {
        const QByteArray file = readFile(path);
        const std::unique_ptr<Bytef[]> out(new Bytef[std::size_t(inflatedSize)]);
        uLongf size = uLongf(inflatedSize);
        if (uncompress(out.get(), &size, reinterpret_cast<const Bytef*>(file.constData()),
                       uLong(file.size())) != Z_OK ||
            qsizetype(size) != inflatedSize) {
            state.SkipWithError("zlib could not inflate the file");
            return;
        }
        benchmark::DoNotOptimize(out.get());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool table = takeTableFlag(argc, argv);
    // No allocation of the benchmark is served by its own mapping, and freed memory stays.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s [--table] <run folder> [benchmark flags]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The folder is not a benchmark flag.
    for (int i = 1; i + 1 < argc; ++i)
        argv[i] = argv[i + 1];
    --argc;

    const QStringList pictures =
        folder.entryList({QStringLiteral("*.zcb")}, QDir::Files, QDir::Name);
    if (pictures.isEmpty()) {
        std::fprintf(stderr, "no .zcb files in %s\n", qPrintable(folder.path()));
        return 1;
    }
    for (const QString& name : pictures) {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const qsizetype inflated = ZcbLoader::inflateZcb(file, {}).size();
        benchmark::RegisterBenchmark(("load/" + name).toStdString().c_str(), loadAsTheGame, path);
        benchmark::RegisterBenchmark(("inflate/" + name).toStdString().c_str(), inflateAsTheGame,
                                     path);
        benchmark::RegisterBenchmark(("zlib/" + name).toStdString().c_str(), zlibOneShot, path,
                                     inflated);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!table) {
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const QString& name : pictures) {
        const std::string file = name.toStdString();
        reporter.row("picture " + file + ": load + decode vs zlib one-shot inflate", "load/" + file,
                     "zlib/" + file, "≤ 1.3×");
        reporter.row("picture " + file + ": its inflate alone vs zlib one-shot inflate",
                     "inflate/" + file, "zlib/" + file, "-");
    }
    return 0;
}
