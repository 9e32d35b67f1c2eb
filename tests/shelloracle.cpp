/*
 * Runs a snippet in bash and in dash after each has sourced the same file, and reduces the two
 * outputs to one string. A failure comes back in that string too, so a comparison with an expected
 * value shows the reason. `valueAfter()` only builds a snippet for `bothShells()`.
 */
#include "shelloracle.h"

#include <QProcess>

namespace ShellOracle {

QString bothShells(const QString &file, const QString &script, const QStringList &environment)
{
    QStringList results;
    for (const QStringList &shell : {QStringList {QStringLiteral("bash"), QStringLiteral("--norc"),
                                         QStringLiteral("--noprofile")},
             QStringList {QStringLiteral("dash")}}) {
        QProcess process;
        process.setProgram(QStringLiteral("env"));
        // The file travels as $1, so its path needs no quoting; `set --` then drops it, or the
        // sourced file would see it as its own $1.
        process.setArguments(QStringList {QStringLiteral("-i")} + environment + shell
            + QStringList {QStringLiteral("-c"),
                QStringLiteral("f=$1; set --; . \"$f\" && ") + script, QStringLiteral("sh"), file});
        process.start();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
            return QStringLiteral("<%1: timeout>").arg(shell.first());
        }
        const QByteArray errors = process.readAllStandardError();
        if (!errors.isEmpty() || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0)
            return QStringLiteral("<%1 failed: %2>").arg(shell.first(), QString::fromUtf8(errors));
        results << QString::fromUtf8(process.readAllStandardOutput());
    }
    if (results.at(0) != results.at(1))
        return QStringLiteral("<bash and dash differ: %1 | %2>").arg(results.at(0), results.at(1));
    return results.at(0);
}

QString valueAfter(const QString &file, const QString &name, const QStringList &environment)
{
    // For PATH the script is `printf '%s' "$PATH"`, which adds no newline to the value.
    return bothShells(
        file, QStringLiteral("printf '%s' \"$") + name + QLatin1Char('"'), environment);
}

} // namespace ShellOracle
