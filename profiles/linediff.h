#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

// The lines two texts do not share, as the shortest edit script finds them (Myers).
// Texts that differ in many places get one hunk from their first to their last
// difference: a save changes a few lines, and a coarser answer costs nothing there.
namespace LineDiff {

// Lines [oldStart, oldEnd) of the old text became [newStart, newEnd) of the new one;
// either range may be empty.
struct Hunk
{
    int oldStart = 0;
    int oldEnd = 0;
    int newStart = 0;
    int newEnd = 0;
};

QVector<Hunk> hunks(const QList<QByteArray> &oldLines, const QList<QByteArray> &newLines);

} // namespace LineDiff
