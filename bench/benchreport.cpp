/*
 * Times work against a limit and prints the comparison. timeAgainstLimit() wraps both sides in a
 * clock reading and hands them to medianPair(), which picks the pair that a caller can pass on to
 * printRow().
 */
#include "benchreport.h"

#include <algorithm>
#include <cstdio>

#include <time.h>

namespace BenchReport {

qint64 nowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // For an even count the two middle values are averaged: 1, 2, 4, 9 gives 3.
    const int middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

Pair medianPair(int runs, int warmUps, const std::function<double()> &measured,
    const std::function<double()> &limit)
{
    QVector<Pair> pairs;
    for (int i = 0; i < warmUps + runs; ++i) {
        Pair pair;
        if (i % 2) {
            pair.limitMs = limit();
            pair.measuredMs = measured();
        } else {
            pair.measuredMs = measured();
            pair.limitMs = limit();
        }
        if (i >= warmUps)
            pairs << pair;
    }
    // Compares the ratios by cross-multiplying, which avoids a division by a zero limit: 3/4 sorts
    // before 2/2 because 3 * 2 < 2 * 4.
    std::sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) {
        return a.measuredMs * b.limitMs < b.measuredMs * a.limitMs;
    });
    // Four pairs give index 2, the upper middle one, as a real pair is wanted and not an average.
    // Without pairs, value() returns zeros.
    return pairs.value(pairs.size() / 2);
}

Pair timeAgainstLimit(int runs, const std::function<void()> &measured,
    const std::function<void()> &limit, const std::function<void()> &prepare, int warmUps)
{
    const auto timed = [&prepare](const std::function<void()> &work) {
        // Holds references only, which is enough because medianPair() finishes before the
        // arguments go away.
        return [&prepare, &work]() {
            if (prepare)
                prepare();
            const qint64 start = nowNs();
            work();
            return (nowNs() - start) / 1e6;
        };
    };
    return medianPair(runs, warmUps, timed(measured), timed(limit));
}

void printRow(const QString &benchmark, const QString &figure, double measured, double limit,
    const QString &unit, double target)
{
    const double ratio = limit > 0 ? measured / limit : 0;
    std::printf("| %s | %s | %.4g %s | %.4g %s | %.2f | ≤ %.2f | %s |\n", qPrintable(benchmark),
        qPrintable(figure), measured, qPrintable(unit), limit, qPrintable(unit), ratio, target,
        ratio <= target ? "yes" : "**no**");
    std::fflush(stdout);
}

} // namespace BenchReport
