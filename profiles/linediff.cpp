/*
 * Strips the lines both lists share at head and tail, searches the middle for the shortest edit
 * script, and turns the lines it removes and adds into hunks. The search saves its positions once
 * per edit distance; the walk back through them marks lines in two bit vectors, which a last pass
 * reads side by side. Search positions count from the first differing line, so start is added back
 * in each hunk.
 */
#include "profiles/linediff.h"

#include <vector>

namespace LineDiff {

namespace {

// Edit distances beyond this give one coarse hunk; the search costs D² memory.
constexpr int maxDistance = 1000;

} // namespace

QVector<Hunk> hunks(const QList<QByteArray> &oldLines, const QList<QByteArray> &newLines)
{
    int start = 0;
    while (start < oldLines.size() && start < newLines.size()
        && oldLines.at(start) == newLines.at(start))
        ++start;
    int oldEnd = oldLines.size();
    int newEnd = newLines.size();
    while (oldEnd > start && newEnd > start && oldLines.at(oldEnd - 1) == newLines.at(newEnd - 1)) {
        --oldEnd;
        --newEnd;
    }
    const int n = oldEnd - start;
    const int m = newEnd - start;
    if (n == 0 && m == 0)
        return {};
    const Hunk whole {start, oldEnd, start, newEnd};
    if (n == 0 || m == 0)
        return {whole};

    const int limit = qMin(n + m, maxDistance);
    const int offset = limit + 1;
    // v[offset + k] is the furthest x reached on diagonal k = x - y. The spare slots cover reads
    // at k - 1 and k + 1: limit 2 gives offset 3 and indexes 0 to 6.
    std::vector<int> v(size_t(2 * limit + 3), 0);
    std::vector<std::vector<int>> trace;
    auto same = [&](int x, int y) {
        return oldLines.at(start + x) == newLines.at(start + y);
    };
    int distance = -1;
    for (int d = 0; d <= limit && distance < 0; ++d) {
        // Copied before round d writes, so trace[d] holds the ends of round d - 1, which the walk
        // back needs.
        trace.push_back(v);
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[size_t(offset + k - 1)] < v[size_t(offset + k + 1)]))
                ? v[size_t(offset + k + 1)]
                : v[size_t(offset + k - 1)] + 1;
            int y = x - k;
            while (x < n && y < m && same(x, y)) {
                ++x;
                ++y;
            }
            v[size_t(offset + k)] = x;
            if (x >= n && y >= m) {
                distance = d;
                break;
            }
        }
    }
    // Only the cap leads here, since n + m edits always suffice.
    if (distance < 0)
        return {whole};

    std::vector<bool> removed(size_t(n), false);
    std::vector<bool> added(size_t(m), false);
    int x = n;
    int y = m;
    for (int d = distance; d > 0; --d) {
        const std::vector<int> &before = trace[size_t(d)];
        const int k = x - y;
        const int previousK
            = (k == -d
                  || (k != d && before[size_t(offset + k - 1)] < before[size_t(offset + k + 1)]))
            ? k + 1
            : k - 1;
        const int previousX = before[size_t(offset + previousK)];
        const int previousY = previousX - previousK;
        while (x > previousX && y > previousY) {
            --x;
            --y;
        }
        // With the matched run undone, an unchanged x means new line previousY was added;
        // otherwise old line previousX was removed.
        if (x == previousX)
            added[size_t(previousY)] = true;
        else
            removed[size_t(previousX)] = true;
        x = previousX;
        y = previousY;
    }

    QVector<Hunk> result;
    int i = 0;
    int j = 0;
    while (i < n || j < m) {
        if ((i < n && removed[size_t(i)]) || (j < m && added[size_t(j)])) {
            Hunk hunk {start + i, 0, start + j, 0};
            while ((i < n && removed[size_t(i)]) || (j < m && added[size_t(j)])) {
                while (i < n && removed[size_t(i)])
                    ++i;
                while (j < m && added[size_t(j)])
                    ++j;
            }
            hunk.oldEnd = start + i;
            hunk.newEnd = start + j;
            result.append(hunk);
            continue;
        }
        // Unmarked lines are matched pairs, so both sides advance.
        ++i;
        ++j;
    }
    return result;
}

} // namespace LineDiff
