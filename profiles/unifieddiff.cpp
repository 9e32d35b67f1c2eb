#include "profiles/unifieddiff.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <vector>

// Myers' difference algorithm in linear space: the middle snake of the forward and
// the reverse search splits the problem in two, and each half is solved the same way.

namespace UnifiedDiff {
namespace {

// Steps of the search (diagonals tried and matching lines followed) for one diff:
// a few tenths of a second at most.
constexpr qint64 searchBudget = 20'000'000;

struct Line
{
    int offset;
    int length; // the line feed included
};

// Each line as a number, equal lines under equal numbers, so that comparing two lines
// costs one comparison whatever their length.
class Numbering
{
public:
    std::vector<int> number(const QByteArray &text, std::vector<Line> &lines)
    {
        std::vector<int> numbers;
        int start = 0;
        while (start < text.size()) {
            const int feed = text.indexOf('\n', start);
            const int end = feed < 0 ? text.size() : feed + 1;
            // No copy: both texts outlive the numbering.
            const QByteArray line = QByteArray::fromRawData(text.constData() + start, end - start);
            auto known = known_.constFind(line);
            if (known == known_.constEnd())
                known = known_.insert(line, known_.size());
            numbers.push_back(known.value());
            lines.push_back({start, end - start});
            start = end;
        }
        return numbers;
    }

private:
    QHash<QByteArray, int> known_;
};

class Search
{
    const std::vector<int> &a;
    const std::vector<int> &b;
    qint64 budget = searchBudget;

public:
    Search(const std::vector<int> &a, const std::vector<int> &b)
        : a(a), b(b), deleted(a.size(), false), inserted(b.size(), false)
    {
    }

    // Marks the lines of a[a0, a1) and b[b0, b1) that the shortest edit deletes and
    // inserts.
    void compare(int a0, int a1, int b0, int b1)
    {
        while (a0 < a1 && b0 < b1 && a[a0] == b[b0]) {
            ++a0;
            ++b0;
        }
        while (a0 < a1 && b0 < b1 && a[a1 - 1] == b[b1 - 1]) {
            --a1;
            --b1;
        }
        int x = 0;
        int y = 0;
        if (a0 == a1 || b0 == b1 || !middleSnake(a0, a1, b0, b1, &x, &y) || (x == a0 && y == b0)
            || (x == a1 && y == b1)) {
            std::fill(deleted.begin() + a0, deleted.begin() + a1, true);
            std::fill(inserted.begin() + b0, inserted.begin() + b1, true);
            return;
        }
        compare(a0, x, b0, y);
        compare(x, a1, y, b1);
    }

    std::vector<bool> deleted;
    std::vector<bool> inserted;

private:
    // Searches from both ends at once until the two paths meet; (x, y) is where the
    // forward path reached then. False when the budget runs out first.
    bool middleSnake(int a0, int a1, int b0, int b1, int *x, int *y)
    {
        const int n = a1 - a0;
        const int m = b1 - b0;
        const int maxD = (n + m + 1) / 2;
        const int offset = maxD;
        std::vector<int> forward(size_t(2 * maxD + 2), -1);
        std::vector<int> reverse(size_t(2 * maxD + 2), -1);
        forward[size_t(offset + 1)] = 0;
        reverse[size_t(offset + 1)] = 0;
        const int delta = n - m;
        // With an odd delta the paths meet on a forward step, otherwise on a reverse one.
        const bool meetForward = delta % 2 != 0;
        // Diagonals that ran off the edge are not tried again.
        int forwardStart = 0;
        int forwardEnd = 0;
        int reverseStart = 0;
        int reverseEnd = 0;
        for (int d = 0; d < maxD; ++d) {
            if (budget <= 0)
                return false;
            for (int k = -d + forwardStart; k <= d - forwardEnd; k += 2) {
                const int i = offset + k;
                int fx = k == -d || (k != d && forward[size_t(i - 1)] < forward[size_t(i + 1)])
                    ? forward[size_t(i + 1)]
                    : forward[size_t(i - 1)] + 1;
                int fy = fx - k;
                const int fStart = fx;
                while (fx < n && fy < m && a[size_t(a0 + fx)] == b[size_t(b0 + fy)]) {
                    ++fx;
                    ++fy;
                }
                budget -= 1 + fx - fStart;
                forward[size_t(i)] = fx;
                if (fx > n) {
                    forwardEnd += 2;
                } else if (fy > m) {
                    forwardStart += 2;
                } else if (meetForward) {
                    const int j = offset + delta - k;
                    if (j >= 0 && j < int(reverse.size()) && reverse[size_t(j)] != -1
                        && fx >= n - reverse[size_t(j)]) {
                        *x = a0 + fx;
                        *y = b0 + fy;
                        return true;
                    }
                }
            }
            for (int k = -d + reverseStart; k <= d - reverseEnd; k += 2) {
                const int i = offset + k;
                int rx = k == -d || (k != d && reverse[size_t(i - 1)] < reverse[size_t(i + 1)])
                    ? reverse[size_t(i + 1)]
                    : reverse[size_t(i - 1)] + 1;
                int ry = rx - k;
                const int rStart = rx;
                while (rx < n && ry < m && a[size_t(a1 - rx - 1)] == b[size_t(b1 - ry - 1)]) {
                    ++rx;
                    ++ry;
                }
                budget -= 1 + rx - rStart;
                reverse[size_t(i)] = rx;
                if (rx > n) {
                    reverseEnd += 2;
                } else if (ry > m) {
                    reverseStart += 2;
                } else if (!meetForward) {
                    const int j = offset + delta - k;
                    if (j >= 0 && j < int(forward.size()) && forward[size_t(j)] != -1) {
                        const int fx = forward[size_t(j)];
                        if (fx >= n - rx) {
                            *x = a0 + fx;
                            *y = b0 + fx - (j - offset);
                            return true;
                        }
                    }
                }
            }
        }
        return false;
    }
};

// A run of deleted lines of the old file and inserted lines of the new one between
// two unchanged lines.
struct Change
{
    int a;
    int aCount;
    int b;
    int bCount;
};

std::vector<Change> changesOf(const Search &search)
{
    std::vector<Change> changes;
    const int n = int(search.deleted.size());
    const int m = int(search.inserted.size());
    int i = 0;
    int j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && !search.deleted[size_t(i)] && !search.inserted[size_t(j)]) {
            ++i;
            ++j;
            continue;
        }
        Change change {i, 0, j, 0};
        for (; i < n && search.deleted[size_t(i)]; ++i)
            ++change.aCount;
        for (; j < m && search.inserted[size_t(j)]; ++j)
            ++change.bCount;
        if (change.aCount == 0 && change.bCount == 0)
            break; // cannot happen: unchanged lines pair up in order
        changes.push_back(change);
    }
    return changes;
}

// A range as `diff -u` gives it: "start,count", "start" alone for one line, and for
// no line the number of the line before it.
QByteArray range(int start, int count)
{
    if (count == 0)
        return QByteArray::number(start) + ",0";
    if (count == 1)
        return QByteArray::number(start + 1);
    return QByteArray::number(start + 1) + ',' + QByteArray::number(count);
}

void appendLine(QByteArray &out, char mark, const QByteArray &text, const Line &line)
{
    out += mark;
    out.append(text.constData() + line.offset, line.length);
    if (line.length == 0 || text.at(line.offset + line.length - 1) != '\n')
        out += "\n\\ No newline at end of file\n";
}

} // namespace

QByteArray diff(const QByteArray &before, const QByteArray &after, const QString &beforeLabel,
    const QString &afterLabel, int context)
{
    if (before == after)
        return QByteArray();
    context = std::max(context, 0);
    Numbering numbering;
    std::vector<Line> oldLines;
    std::vector<Line> newLines;
    const std::vector<int> a = numbering.number(before, oldLines);
    const std::vector<int> b = numbering.number(after, newLines);
    Search search(a, b);
    search.compare(0, int(a.size()), 0, int(b.size()));
    const std::vector<Change> changes = changesOf(search);

    QByteArray out
        = "--- " + QFile::encodeName(beforeLabel) + "\n+++ " + QFile::encodeName(afterLabel) + '\n';
    const int n = int(a.size());
    for (size_t first = 0; first < changes.size();) {
        // Changes closer than twice the context share one hunk, as in `diff -u`.
        size_t last = first;
        while (last + 1 < changes.size()
            && changes[last + 1].a - (changes[last].a + changes[last].aCount) <= 2 * context)
            ++last;
        const Change &head = changes[first];
        const Change &tail = changes[last];
        const int aStart = std::max(0, head.a - context);
        const int bStart = head.b - (head.a - aStart);
        const int aEnd = std::min(n, tail.a + tail.aCount + context);
        const int bEnd = tail.b + tail.bCount + (aEnd - tail.a - tail.aCount);
        out += "@@ -" + range(aStart, aEnd - aStart) + " +" + range(bStart, bEnd - bStart)
            + " @@\n";
        int i = aStart;
        for (size_t c = first; c <= last; ++c) {
            const Change &change = changes[c];
            for (; i < change.a; ++i)
                appendLine(out, ' ', before, oldLines[size_t(i)]);
            for (int k = 0; k < change.aCount; ++k)
                appendLine(out, '-', before, oldLines[size_t(change.a + k)]);
            for (int k = 0; k < change.bCount; ++k)
                appendLine(out, '+', after, newLines[size_t(change.b + k)]);
            i = change.a + change.aCount;
        }
        for (; i < aEnd; ++i)
            appendLine(out, ' ', before, oldLines[size_t(i)]);
        first = last + 1;
    }
    return out;
}

} // namespace UnifiedDiff
