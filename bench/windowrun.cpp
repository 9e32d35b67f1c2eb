/*
 * Runs a window program as a child process, waits for it to end and turns what it prints into a
 * Result. The start is read here and the first paint in the child, so both must come from the same
 * clock. The editor and the minimal program share run(), and the rows file has to be written
 * before the minimal program is started with it. Any failure ends the benchmark through qFatal()
 * instead of yielding a number.
 */
#include "windowrun.h"

#include "benchreport.h"

#include "model/evemodel.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace WindowRun {
namespace {

Result run(
    const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 start = BenchReport::nowNs();
    process.start(program, arguments);
    // The limit is two minutes, in milliseconds. A program that could not be started fails here
    // too.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());

    // "first-paint-ns <n> peak-rss-kb <n>"
    const QList<QByteArray> report = process.readAllStandardOutput().simplified().split(' ');
    const int at = report.indexOf("first-paint-ns");
    // Items at + 1 and at + 3 are read below, so with the label at 0 the list needs at least 4.
    if (at < 0 || report.size() < at + 4)
        qFatal("%s did not report its first paint", qPrintable(program));
    Result result;
    // A start at 2,000,000,000 ns and a paint at 2,350,000,000 ns give 350 ms.
    result.startToPaintMs = (report.at(at + 1).toLongLong() - start) / 1e6;
    result.peakResidentMb = report.at(at + 3).toLongLong() / 1024.0;
    return result;
}

} // namespace

Result runEditor(const QProcessEnvironment &environment)
{
    return run(QStringLiteral(VUTRA_BENCH_WINDOW_PROGRAM), QStringList(), environment);
}

QString editorApplication()
{
    return QFileInfo(QStringLiteral(VUTRA_BENCH_WINDOW_PROGRAM)).fileName();
}

Result runMinimal(const QProcessEnvironment &environment, const QString &rowsFile)
{
    return run(QStringLiteral(VUTRA_BENCH_MINIMAL_PROGRAM), {rowsFile}, environment);
}

void writeRows(const QString &rowsFile)
{
    EveModel model(nullptr);
    // The window's first sort: Descending shows A to Z.
    model.sort(Column::Variable, Qt::DescendingOrder);

    QList<QStringList> rows;
    for (const VariableRow &row : qAsConst(*model.rows))
        rows << row.mid(0, Column::Scope);
    QFile file(rowsFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(rowsFile));
    QDataStream stream(&file);
    stream << *model.headers << rows;
}

} // namespace WindowRun
