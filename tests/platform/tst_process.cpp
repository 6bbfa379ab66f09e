// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A helper thread of the start-up moves off the processor of the thread that made it, so that the
// two run side by side, and is then free to go anywhere the program may run again.

#include "platform/Process.h"

#include <QtTest>

#ifdef __linux__
#include <sched.h>
#endif

#include <thread>
#include <vector>

class TestProcess : public QObject {
    Q_OBJECT
private slots:
    void helperLeavesItsMakersProcessor();
    void aloneOnOneProcessorItStays();
};

#ifdef __linux__
namespace {

std::vector<int> allowedProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> processors;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                processors.push_back(cpu);
    return processors;
}

bool allowOnly(const std::vector<int>& processors)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : processors)
        CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

struct Seen {
    bool widened = false;
    int before = -1, after = -1;
    std::vector<int> allowedAfter;
};

// A thread made on `maker`'s processor while its maker may run there alone, so it starts there
// too; it then may run on `allowed`, as the program's threads may, and leaves the maker's
// processor: where it runs then, and where it may run.
Seen helperOf(int maker, const std::vector<int>& allowed)
{
    Seen seen;
    if (!allowOnly({maker}))
        return seen;
    std::thread helper([&seen, &allowed, maker] {
        seen.before = sched_getcpu();
        seen.widened = allowOnly(allowed);
        Process::leaveMakersProcessor(maker);
        seen.after = sched_getcpu();
        seen.allowedAfter = allowedProcessors();
    });
    helper.join();
    return seen;
}

}  // namespace
#endif

void TestProcess::helperLeavesItsMakersProcessor()
{
#ifdef __linux__
    const std::vector<int> all = allowedProcessors();
    if (all.size() < 2)
        QSKIP("one processor: nowhere to go");
    // The maker on the first of two processors; its helper leaves it for the second.
    QVERIFY(allowOnly({all[0]}));
    QCOMPARE(Process::makerProcessor(), all[0]);
    const std::vector<int> two{all[0], all[1]};
    const Seen seen = helperOf(all[0], two);
    QVERIFY(allowOnly(all));
    QVERIFY(seen.widened);
    QCOMPARE(seen.before, all[0]);
    QCOMPARE(seen.after, all[1]);
    // Then free again to run on both.
    QCOMPARE(seen.allowedAfter, two);
#else
    QSKIP("processors are chosen by the system here");
#endif
}

void TestProcess::aloneOnOneProcessorItStays()
{
#ifdef __linux__
    const std::vector<int> all = allowedProcessors();
    const Seen seen = helperOf(all[0], {all[0]});
    QVERIFY(allowOnly(all));
    QVERIFY(seen.widened);
    QCOMPARE(seen.after, all[0]);
    QCOMPARE(seen.allowedAfter, std::vector<int>{all[0]});
    // An unknown processor changes nothing either.
    std::vector<int> allowed;
    std::thread helper([&allowed] {
        Process::leaveMakersProcessor(-1);
        allowed = allowedProcessors();
    });
    helper.join();
    QCOMPARE(allowed, all);
#else
    QSKIP("processors are chosen by the system here");
#endif
}

QTEST_APPLESS_MAIN(TestProcess)
#include "tst_process.moc"
