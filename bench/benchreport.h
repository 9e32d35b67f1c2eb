#pragma once

#include <QString>
#include <QVector>

#include <functional>

// Timing and the result table. Machines are noisy and absolute times are not
// comparable between runs, so each figure is set against a limit measured in the
// same run: the measured work and its limit run back to back, as a pair, many times,
// and the figure is the pair with the median ratio. A slow phase of the machine
// then slows both runs of a pair alike.
namespace BenchReport {

// CLOCK_MONOTONIC in nanoseconds: one clock for this process and its children.
qint64 nowNs();

double median(QVector<double> values);

struct Pair
{
    double measuredMs = 0;
    double limitMs = 0;
};

// Runs `warmUps` and then `runs` pairs, each side returning its time in
// milliseconds, the side that goes first alternating; returns the median pair.
Pair medianPair(int runs, int warmUps, const std::function<double()> &measured,
    const std::function<double()> &limit);

// The same for work done in this process, timed here; `prepare`, when given, runs
// untimed before each side.
Pair timeAgainstLimit(int runs, const std::function<void()> &measured,
    const std::function<void()> &limit, const std::function<void()> &prepare = {}, int warmUps = 1);

// One row of a Markdown table (scripts/run-benchmarks.sh prints its header), so that
// the figures can go into the README as they stand: what is compared, both values
// with their unit, measured / limit, and whether that ratio is at most `target`.
void printRow(const QString &benchmark, const QString &figure, double measured, double limit,
    const QString &unit, double target);

} // namespace BenchReport
