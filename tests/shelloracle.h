#pragma once

#include <QString>
#include <QStringList>

// bash and dash as the judges of what a start-up file means.
namespace ShellOracle {

// The output of `script` after bash and dash each sourced `file`, in an environment
// holding only `environment` ("NAME=value") and no positional parameters. A text in
// angle brackets instead when the two differ, or one fails or reports anything.
QString bothShells(const QString &file, const QString &script, const QStringList &environment);

// What `name` holds after both shells sourced `file`.
QString valueAfter(const QString &file, const QString &name, const QStringList &environment);

} // namespace ShellOracle
