// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// How long the reader takes over the rules text (the Czech and the English Manual.rtf) and over
// the largest word-processor file of the fixtures, from bytes in memory to the QTextDocument,
// before any layout.
//
//   glimmet_bench_rtf [benchmark flags]

#include "rtf/RtfReader.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

QByteArray readFile(const char* path)
{
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", path);
        std::exit(1);
    }
    return file.readAll();
}

void readAll(benchmark::State& state, const char* path)
{
    const QByteArray bytes = readFile(path);
    QFont font;
    font.setPixelSize(16);
    font.setBold(true);
    for (auto _ : state) {
        const auto doc = readRtf(bytes, font, QColor(0, 0, 255));
        benchmark::DoNotOptimize(doc.get());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("Manual.rtf", readAll, RTF_ASSETS "/Manual.rtf");
    benchmark::RegisterBenchmark("Manual.en.rtf", readAll, RTF_ASSETS "/Manual.en.rtf");
    benchmark::RegisterBenchmark("word-markup.rtf", readAll, RTF_FIXTURES "/word-markup.rtf");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
