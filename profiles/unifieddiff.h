#pragma once

#include <QByteArray>
#include <QString>

// Line-based differences between two versions of a file, written the way `diff -u`
// writes them, so that a user who knows the format reads it at once and `patch`
// applies it.
namespace UnifiedDiff {

constexpr int defaultContext = 3;

// The unified diff that turns `before` into `after`: the "---" and "+++" header
// lines with the two labels, then the hunks with `context` unchanged lines around
// each change. Lines end at each line feed; a last line without one is marked
// "\ No newline at end of file". Empty when the two are equal.
//
// The shortest difference is searched within a fixed amount of work; beyond it (two
// large files that differ almost everywhere) the rest is shown as replaced, which is
// still a correct diff, only a longer one.
QByteArray diff(const QByteArray &before, const QByteArray &after, const QString &beforeLabel,
    const QString &afterLabel, int context = defaultContext);

} // namespace UnifiedDiff
