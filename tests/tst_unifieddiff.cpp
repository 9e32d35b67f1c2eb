/*
 * Tests UnifiedDiff::diff() in two ways: its output is compared with that of the installed diff
 * program, and apply() applies it to the old text to see that the new text comes out. Equal bytes
 * are asked for in the table of fixed cases; random edits can have several shortest diffs, so
 * there only the number of changed lines is compared. gnuDiff() and apply() report trouble as text
 * in place of their result, so it shows up in the comparison.
 */
#include "profiles/unifieddiff.h"
#include "testsession.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// `diff -u` is the oracle: the same hunks, byte for byte.

namespace {

// Given to both sides as header names; without --label, diff would print its file paths and times
// there, which differ on every run.
const QString oldLabel = QStringLiteral("old/.bashrc");
const QString newLabel = QStringLiteral("new/.bashrc");

// What `diff -u` writes for the two texts; `minimal` asks it for the shortest diff.
QByteArray gnuDiff(const QByteArray &before, const QByteArray &after, bool minimal = false)
{
    QTemporaryDir dir;
    TestSupport::writeFile(dir.filePath(QStringLiteral("a")), before);
    TestSupport::writeFile(dir.filePath(QStringLiteral("b")), after);
    // --text: NUL bytes do not make it a binary file.
    QStringList arguments {QStringLiteral("-u"), QStringLiteral("--text"),
        QStringLiteral("--label"), oldLabel, QStringLiteral("--label"), newLabel};
    if (minimal)
        arguments << QStringLiteral("--minimal");
    arguments << dir.filePath(QStringLiteral("a")) << dir.filePath(QStringLiteral("b"));
    QProcess diff;
    diff.start(QStringLiteral("diff"), arguments);
    // diff exits with 0 for equal files and 1 for different ones; only a higher code means
    // trouble.
    if (!diff.waitForFinished(20000) || diff.exitStatus() != QProcess::NormalExit
        || diff.exitCode() > 1)
        return "diff failed: " + diff.readAllStandardError();
    return diff.readAllStandardOutput();
}

// Applies a unified diff the way `patch` would, checking every context and removed
// line against `before`. Returns the new text, or a description of the first mismatch.
QByteArray apply(const QByteArray &before, const QByteArray &patch)
{
    if (patch.isEmpty())
        return before;
    QList<QByteArray> lines; // each with its line feed, if it had one
    for (int start = 0; start < before.size();) {
        const int feed = before.indexOf('\n', start);
        const int end = feed < 0 ? before.size() : feed + 1;
        lines << before.mid(start, end - start);
        start = end;
    }
    QList<QByteArray> patchLines = patch.split('\n');
    if (patchLines.size() < 2 || !patchLines[0].startsWith("--- ")
        || !patchLines[1].startsWith("+++ "))
        return "no header";
    // Mark and text of each line, its line feed restored unless the mark after it
    // says it had none.
    QList<QPair<char, QByteArray>> body;
    for (int p = 2; p < patchLines.size(); ++p) {
        const QByteArray &line = patchLines[p];
        // A patch ends in a line feed, so split() leaves one empty piece at the end; an empty
        // piece anywhere else is an error, since a blank context line still has its space.
        if (line.isEmpty() && p == patchLines.size() - 1)
            break;
        if (line == "\\ No newline at end of file") {
            if (body.isEmpty() || body.last().first == '@')
                return "misplaced no-newline mark";
            body.last().second.chop(1);
        } else if (line.startsWith("@@ -")) {
            body.append({'@', line});
        } else if (!line.isEmpty() && QByteArray(" -+").contains(line.at(0))) {
            body.append({line.at(0), line.mid(1) + '\n'});
        } else {
            return "unexpected line: " + line;
        }
    }
    QList<QByteArray> out;
    int next = 0; // next line of `before` not yet copied
    for (const auto &[mark, text] : qAsConst(body)) {
        if (mark == '@') {
            // From "@@ -3,2 +3,4 @@" this takes 3 and 2. A count of 1 may be left out, and
            // value(1) is then empty rather than out of range.
            const QList<QByteArray> range = text.mid(4).split(' ').first().split(',');
            const int start = range.at(0).toInt();
            // Line numbers start at 1, so -3,2 begins at index 2. With a count of 0 the number
            // names the line before the hunk, so -0,0, for an empty old file, gives index 0 and
            // not -1.
            const int first = range.value(1) == "0" ? start : start - 1;
            if (first < next || first > lines.size())
                return "hunk out of order: " + text;
            while (next < first)
                out << lines[next++];
        } else if (mark == '+') {
            out << text;
        } else {
            // Context and removed lines both use up a line of the old text and must equal it, line
            // feed included; only context is copied to the result.
            if (next >= lines.size() || lines[next] != text)
                return "mismatch at: " + text;
            if (mark == ' ')
                out << text;
            ++next;
        }
    }
    while (next < lines.size())
        out << lines[next++];
    QByteArray result;
    for (const QByteArray &line : qAsConst(out))
        result += line;
    return result;
}

// A replaced line counts twice, once removed and once added. Text lines starting with -- or ++ and
// a space would be taken for headers, so the test texts must hold none.
int changedLines(const QByteArray &patch)
{
    int count = 0;
    for (const QByteArray &line : patch.split('\n')) {
        if ((line.startsWith('+') && !line.startsWith("+++ "))
            || (line.startsWith('-') && !line.startsWith("--- ")))
            ++count;
    }
    return count;
}

QByteArray numbered(int from, int to, const char *prefix = "line ")
{
    QByteArray text;
    for (int i = from; i <= to; ++i)
        text += prefix + QByteArray::number(i) + '\n';
    return text;
}

} // namespace

class TestUnifiedDiff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void likeDiffU_data();
    void likeDiffU();
    void randomEditsApplyAndAreShortest();
    void largeFilesStayCorrect();
};

void TestUnifiedDiff::initTestCase()
{
    // QSKIP in initTestCase() skips all tests of the class.
    if (QStandardPaths::findExecutable(QStringLiteral("diff")).isEmpty())
        QSKIP("diff is not installed (diffutils)");
}

void TestUnifiedDiff::likeDiffU_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    const QByteArray ten = numbered(1, 10);
    QTest::newRow("identical") << ten << ten;
    QTest::newRow("both empty") << QByteArray() << QByteArray();
    QTest::newRow("added at the top") << ten << "export A=1\n" + ten;
    QTest::newRow("added at the end") << ten << ten + "export A=1\n";
    QTest::newRow("deleted in the middle") << ten << numbered(1, 4) + numbered(6, 10);
    QTest::newRow("changed in the middle")
        << ten << numbered(1, 4) + "export A=2\n" + numbered(6, 10);
    QTest::newRow("two changes far apart: two hunks")
        << numbered(1, 30) << "first\n" + numbered(2, 29) + "last\n";
    QTest::newRow("two changes six lines apart: one hunk")
        << ten << numbered(1, 1) + "x\n" + numbered(3, 8) + "y\n" + numbered(10, 10);
    QTest::newRow("two changes seven lines apart: two hunks")
        << ten << "x\n" + numbered(2, 8) + "y\n" + numbered(10, 10);
    QTest::newRow("from an empty file") << QByteArray() << ten;
    QTest::newRow("to an empty file") << ten << QByteArray();
    QTest::newRow("no line feed at the end of the old file")
        << QByteArray("a\nb\nc") << QByteArray("a\nb\nc\n");
    QTest::newRow("no line feed at the end of the new file")
        << QByteArray("a\nb\nc\n") << QByteArray("a\nb\nc");
    QTest::newRow("no line feed at the end of either")
        << QByteArray("a\nb\nc") << QByteArray("a\nB\nc");
    QTest::newRow("unchanged last line without line feed")
        << numbered(1, 3) + "end" << QByteArray("line 1\nline two\nline 3\nend");
    QTest::newRow("only a line feed") << QByteArray("\n") << QByteArray();
    QTest::newRow("blank lines and CR kept as they are")
        << QByteArray("a\r\n\n\nb\n") << QByteArray("a\n\n\nb\r\n");
    // The explicit length 12 counts the NUL; without it the array would end in front of that byte.
    QTest::newRow("invalid UTF-8 and NUL bytes")
        << QByteArray("export A=\xff\xfe\n") << QByteArray("export A=\0x\n", 12);
    QTest::newRow("moved block") << numbered(1, 12) << numbered(7, 12) + numbered(1, 6);
}

void TestUnifiedDiff::likeDiffU()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QByteArray ours = UnifiedDiff::diff(before, after, oldLabel, newLabel);
    QCOMPARE(ours, gnuDiff(before, after));
    QCOMPARE(apply(before, ours), after);
}

// Random edits of files with many equal lines, where several shortest diffs exist:
// each diff applies, and it is as short as the shortest one `diff` finds.
void TestUnifiedDiff::randomEditsApplyAndAreShortest()
{
    // The seed changes from run to run and is printed on failure, so a failing round can be
    // repeated.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const QList<QByteArray> words {"a\n", "b\n", "c\n", "\n", "export X=1\n", "d"};
    auto randomText = [&](int lines) {
        QByteArray text;
        for (int i = 0; i < lines; ++i) {
            const QByteArray &word = words[int(random.bounded(words.size()))];
            // Only the last line may lack its line feed.
            text += (word.endsWith('\n') || i == lines - 1) ? word : word + '\n';
        }
        return text;
    };
    for (int round = 0; round < 150; ++round) {
        const QByteArray before = randomText(int(random.bounded(25)));
        QByteArray after = before;
        for (int edits = int(random.bounded(6)); edits > 0; --edits) {
            const int at = after.isEmpty() ? 0 : int(random.bounded(after.size()));
            // Edits start at the beginning of a line: in "a\nbc\n" an `at` of 3 finds the line
            // feed at 1 and gives 2.
            const int line = std::max(0, after.lastIndexOf('\n', at - 1) + 1);
            if (random.bounded(2) == 0)
                after.insert(line, randomText(1 + int(random.bounded(3))).replace("d", "d\n"));
            else
                after.remove(line, std::max(1, after.indexOf('\n', line) + 1 - line));
        }
        const QByteArray ours = UnifiedDiff::diff(before, after, oldLabel, newLabel);
        const QByteArray context = "round " + QByteArray::number(round) + " (seed "
            + QByteArray::number(seed) + "):\n" + before.toPercentEncoding() + "\n"
            + after.toPercentEncoding();
        QVERIFY2(apply(before, ours) == after, context.constData());
        // Only the counts are compared, as another diff of equal length is just as right;
        // --minimal makes diff itself search for the shortest.
        QVERIFY2(
            changedLines(ours) == changedLines(gnuDiff(before, after, true)), context.constData());
    }
}

// Two large files that differ on every line make the search give up early: the diff
// is still one that applies.
void TestUnifiedDiff::largeFilesStayCorrect()
{
    const QByteArray before = numbered(1, 60000, "old ");
    QByteArray after = numbered(1, 60000, "new ");
    QByteArray ours = UnifiedDiff::diff(before, after, oldLabel, newLabel);
    QCOMPARE(apply(before, ours), after);
    QCOMPARE(changedLines(ours), 120000);

    // A few changes in a large file: the shortest diff, in small hunks.
    after = before;
    // Both patterns include the prefix and the line feed, so each matches a single line: old 1000
    // and old 1100 are not touched.
    after.replace("old 100\n", "changed 100\n");
    after.replace("old 50000\n", "");
    ours = UnifiedDiff::diff(before, after, oldLabel, newLabel);
    QCOMPARE(ours, gnuDiff(before, after));
}

VUTRA_CORE_TEST_MAIN(TestUnifiedDiff)

#include "tst_unifieddiff.moc"
