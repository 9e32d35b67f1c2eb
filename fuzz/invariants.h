#pragma once

// What every edit of a start-up file must keep, checked on each fuzzer input. A
// broken promise aborts, so libFuzzer keeps the input that shows it.

#include "model/variablename.h"
#include "profiles/profileline.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Fuzz {

[[noreturn]] inline void broken(const char *promise)
{
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

inline void require(bool holds, const char *promise)
{
    if (!holds)
        broken(promise);
}

// The input split at its first line feeds: `count` header lines, then the file.
// False when the input has fewer lines.
inline bool split(const QByteArray &input, int count, QList<QByteArray> *header, QByteArray *file)
{
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype feed = input.indexOf('\n', at);
        if (feed < 0)
            return false;
        header->append(input.mid(at, feed - at));
        at = feed + 1;
    }
    *file = input.mid(at);
    return true;
}

// The name an input edits: its first line when that is a name a save accepts.
inline bool nameOf(const QByteArray &line, QString *name)
{
    *name = QString::fromUtf8(line);
    return isValidVariableName(*name);
}

// The file as an edit writes it back when it changes nothing: CRLF becomes LF, and
// there is a final line feed.
inline QByteArray unedited(const QByteArray &file)
{
    return ProfileLine::joinLines(ProfileLine::splitLines(file));
}

// Lines that do not assign NAME come back byte for byte: every changed stretch of
// lines (a hunk of a line diff) holds, before the edit, a line with "NAME=", and
// after it, when `after` is given, a line with that text.
inline void onlyAssigningLinesChange(const QByteArray &before, const QByteArray &after,
    const QByteArray &name, const QByteArray &mustAppear)
{
    const ProfileLine::Lines a = ProfileLine::splitLines(before);
    const ProfileLine::Lines b = ProfileLine::splitLines(after);
    int first = 0;
    while (first < a.size() && first < b.size() && a.at(first) == b.at(first))
        ++first;
    int endA = a.size();
    int endB = b.size();
    while (endA > first && endB > first && a.at(endA - 1) == b.at(endB - 1)) {
        --endA;
        --endB;
    }
    const int m = endA - first;
    const int n = endB - first;
    if (m == 0 && n == 0)
        return;
    // Longest common subsequence of the middle; inputs are small.
    if (qint64(m + 1) * (n + 1) > 4000000)
        return;
    std::vector<int> table(size_t(m + 1) * size_t(n + 1), 0);
    auto at = [&](int i, int j) -> int & {
        return table[size_t(i) * size_t(n + 1) + size_t(j)];
    };
    for (int i = m - 1; i >= 0; --i) {
        for (int j = n - 1; j >= 0; --j) {
            at(i, j) = a.at(first + i) == b.at(first + j) ? at(i + 1, j + 1) + 1
                                                          : qMax(at(i + 1, j), at(i, j + 1));
        }
    }
    const QByteArray assignment = name + '=';
    int i = 0;
    int j = 0;
    while (i < m || j < n) {
        if (i < m && j < n && a.at(first + i) == b.at(first + j)) {
            ++i;
            ++j;
            continue;
        }
        bool assigned = false;
        bool appears = mustAppear.isEmpty();
        bool removedLines = false;
        while (i < m || j < n) {
            if (i < m && j < n && a.at(first + i) == b.at(first + j))
                break;
            if (i < m && (j >= n || at(i + 1, j) >= at(i, j + 1))) {
                assigned = assigned || a.at(first + i).contains(assignment);
                removedLines = true;
                ++i;
            } else {
                appears = appears || b.at(first + j).contains(mustAppear);
                ++j;
            }
        }
        require(removedLines, "an edit adds no line in the middle of a file");
        require(assigned, "lines that do not assign NAME come back byte for byte");
        require(appears, "a rewritten line holds NAME=VALUE");
    }
}

} // namespace Fuzz
