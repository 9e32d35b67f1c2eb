// The shell as the judge of an edited start-up file: what it accepts, what it refuses
// and at which line, and that nothing of the judged texts ever runs.

#include "profiles/sandboxedshell.h"
#include "profiles/shelljudge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

#include <sched.h>

using Family = ShellJudge::Family;
using Outcome = ShellJudge::Outcome;

// The data tables carry these two types through QTest::addColumn and QFETCH, which work on Qt's
// metatypes, so both must be declared here, at global scope and before first use.
Q_DECLARE_METATYPE(ShellJudge::Family)
Q_DECLARE_METATYPE(ShellJudge::Outcome)

namespace {

// Splits on spaces, so "A B" gives the set {A, B}. Skipping empty parts makes "" an empty set;
// without it the set would hold one empty name.
QSet<QString> namesOf(const char *names)
{
    QSet<QString> set;
    for (const QString &name :
        QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        set.insert(name);
    return set;
}

} // namespace

// Qt Test calls the private slots in declaration order, initTestCase first, and runs each test
// once per row of its _data partner. A failed QVERIFY or QCOMPARE returns from the function it
// stands in.
class TestShellJudge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void verdicts_data();
    void verdicts();
    void nothingRuns_data();
    void nothingRuns();
    void deadlineRefuses();
    void deadlineCountsWorkNotWaiting();
    void familyOfFile_data();
    void familyOfFile();

private:
    // Deleted with its contents when the test object goes, so a marker that did get created leaves
    // nothing behind.
    QTemporaryDir scratch;
    // Path of a file that no test creates itself; its existence means that a judged text ran. It
    // must be set before nothingRuns_data builds its rows from it.
    QString marker;
};

void TestShellJudge::initTestCase()
{
    QVERIFY(scratch.isValid());
    marker = scratch.filePath(QStringLiteral("ran"));
    // A failure here stops the whole run, so a missing shell shows up as such and not as a list of
    // wrong verdicts. No csh is asked for, though there are csh rows.
    QVERIFY2(!SandboxedShell::program(SandboxedShell::Shell::Bash).isEmpty(), "bash is needed");
    QVERIFY2(!SandboxedShell::program(SandboxedShell::Shell::Dash).isEmpty(), "dash is needed");
}

void TestShellJudge::verdicts_data()
{
    // The order of the columns must match the order in which the row helper streams its values,
    // and names and types must match the QFETCH lines in verdicts().
    QTest::addColumn<Family>("family");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("names");
    QTest::addColumn<Outcome>("outcome");
    // Counted from 1 in the edited text, not in the old one; 0 goes with accepted edits.
    QTest::addColumn<int>("line");

    const auto row = [](const char *name, Family family, const QByteArray &before,
                         const QByteArray &after, const char *names, Outcome outcome, int line) {
        QTest::newRow(name) << family << before << after << QString::fromLatin1(names) << outcome
                            << line;
    };
    const Family bash = Family::Bash;
    const Family sh = Family::Sh;
    const Family csh = Family::Csh;
    const Outcome ok = Outcome::Accepted;
    const Outcome changed = Outcome::Changed;
    const Outcome broken = Outcome::Broken;
    const QByteArray rc = "# ~/.bashrc\nalias ll='ls -l'\nexport EDITOR=vim\n";

    // Edits of the intended definitions, as a save makes them.
    row("same bytes", bash, rc, rc, "", ok, 0);
    row("value changed", bash, rc, "# ~/.bashrc\nalias ll='ls -l'\nexport EDITOR=nano\n", "EDITOR",
        ok, 0);
    row("definition added on top", bash, rc, "export FOO=1\n" + rc, "FOO", ok, 0);
    // The deleted definition leaves a line with a single blank, which must not count as a change
    // of something else.
    row("definition deleted", bash, rc, "# ~/.bashrc\nalias ll='ls -l'\n \n", "EDITOR", ok, 0);
    row("one of several", bash, "export A=1 FOO=2 B=3\n", "export A=1 B=3\n", "FOO", ok, 0);
    row("name list", sh, "ENV=$HOME/.shrc\nexport PATH ENV BASH_ENV\n",
        "ENV=$HOME/.shrc\nexport PATH ENV\n", "BASH_ENV", ok, 0);
    row("continued line", bash, "export D=1 \\\n  FOO=2\necho end\n",
        "export D=1 \\\n  FOO=3\necho end\n", "FOO", ok, 0);
    row("declare -x", bash, "declare -x FOO=1\n", "declare -x FOO=2\n", "FOO", ok, 0);
    row("plain assignment exported", sh, "FOO=1\nls\n", "export FOO=2\nls\n", "FOO", ok, 0);
    // With nothing after "&&" the list would be a syntax error, so the no-op ":" takes the place
    // of the removed command.
    row("colon for a removed command", bash, "true && export FOO=1\n", "true && :\n", "FOO", ok, 0);
    row("a value with a substitution", bash, "export FOO=1\n", "export FOO=\"$(hostname)\"\n",
        "FOO", ok, 0);
    row("comment changed", bash, "export A=1 # old note\n", "export A=1 # new note\n", "", ok, 0);
    // The line of A loses its carriage return and the last line gains a line feed. Neither may
    // count as an edit of A, which is not among the names.
    row("CRLF and no final line feed", bash, "export A=1\r\nexport FOO=1",
        "export A=1\nexport FOO=2\n", "FOO", ok, 0);
    row("two names in one save", sh, "export A=1\necho x\nexport B=1\n",
        "export A=2\necho x\nexport B=2\n", "A B", ok, 0);
    // The quote was already unclosed before the edit, so the new line on top is not blamed for it.
    row("broken file, definition on top", bash, "ls\nx='unclosed\nexport FOO=1\n",
        "export FOO=2\nls\nx='unclosed\nexport FOO=1\n", "FOO", ok, 0);
    row("csh value changed", csh, "setenv A 1\nsetenv FOO 1\n", "setenv A 1\nsetenv FOO \"a b\"\n",
        "FOO", ok, 0);
    row("csh deleted", csh, "setenv FOO 1\nalias ll 'ls -l'\n", "\nalias ll 'ls -l'\n", "FOO", ok,
        0);

    // Edits of anything else.
    row("another command", bash, "export FOO=1\necho hi\n", "export FOO=2\necho ho\n", "FOO",
        changed, 2);
    row("another variable", bash, "export FOO=1\nexport BAR=1\n", "export FOO=2\nexport BAR=2\n",
        "FOO", changed, 2);
    row("a command appended", bash, "export FOO=1\n", "export FOO=1; touch x\n", "FOO", changed, 1);
    row("an and-list appended", bash, "export FOO=1\n", "export FOO=1 && touch x\n", "FOO", changed,
        1);
    // Without a name, export is another command: it lists the exported variables.
    row("bare export left", bash, "export FOO=1\n", "export\n", "FOO", changed, 1);
    // The value stays 1, but readonly would make the later FOO=2 fail, so the edit reaches beyond
    // the definition.
    row("made read-only", bash, "export FOO=1\nFOO=2\n", "readonly FOO=1\nFOO=2\n", "FOO", changed,
        1);
    row("inside a multi-line string", bash,
        "x=\"multi\n  export EDITOR=nano   # how to set your editor\nend\"\nexport EDITOR=vim\n",
        "x=\"multi\n  export EDITOR='nano; touch /tmp/x'   # how to set your editor\nend\"\n"
        "export EDITOR=vim\n",
        "EDITOR", changed, 2);
    // The apostrophe in "it's" is plain text in a here-document. Taken for an opening quote, it
    // would shift where everything after it seems to begin and end.
    row("inside a here-document in $( )", bash,
        "y=$(cat <<'EOF'\nit's\nexport FOO=1\nEOF\n)\nexport FOO=1\n",
        "y=$(cat <<'EOF'\nit's\nexport FOO=2\nEOF\n)\nexport FOO=1\n", "FOO", changed, 3);
    row("inside a function", bash, "proxy() {\n  export http_proxy=a\n}\n",
        "proxy() {\n  export http_proxy=b\n}\n", "http_proxy", changed, 2);
    row("inside a conditional", sh, "if [ -d /x ]; then\n    PATH=/x:$PATH\nfi\n",
        "if [ -d /x ]; then\n    PATH=/new\nfi\n", "PATH", changed, 2);
    row("inside a command substitution", bash, "z=$(\n  export Q=1\n  echo $Q)\n",
        "z=$(\n  export Q=2\n  echo $Q)\n", "Q", changed, 2);
    row("csh another command", csh, "setenv FOO 1\necho hi\n", "setenv FOO 2\necho ho\n", "FOO",
        changed, 2);
    row("csh inside a block", csh, "if ( -d /x ) then\n  setenv FOO 1\nendif\n",
        "if ( -d /x ) then\n  setenv FOO 2\nendif\n", "FOO", changed, 2);

    // Edits that break the file.
    row("unfinished case", bash, "export FOO=1\necho ok\n", "export FOO=$(case a in a)\necho ok\n",
        "FOO", broken, 1);
    // The quote runs on to the end of the text, yet the expected line is the one where it opens.
    row("unclosed quote", bash, "export FOO=1\necho ok\n", "export FOO='a\necho ok\n", "FOO",
        broken, 1);
    row("pipe to nothing", bash, "ls\nexport FOO=1\n", "ls\nexport FOO=\"$(cat ~/.motd |)\"\n",
        "FOO", broken, 2);
    // Bash takes this as an array assignment, while a plain sh has no arrays. The verdict
    // therefore depends on the family and not on the text alone.
    row("bash-only syntax in a file sh reads", sh, "export FOO=1\n", "export FOO=1\nFOO=(1 2)\n",
        "FOO", broken, 2);
    // Bash by itself only warns about a here-document ended by the end of the file. Here it must
    // count as broken, at the line that opens it.
    row("here-document to the end of the file", bash, "export FOO=1\n",
        "export FOO=2\ncat <<EOF\nhello\n", "FOO", broken, 2);
}

void TestShellJudge::verdicts()
{
    QFETCH(Family, family);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, names);
    QFETCH(Outcome, outcome);
    QFETCH(int, line);

    const QString file = QStringLiteral("/home/u/.bashrc");
    const ShellJudge::Verdict verdict
        = ShellJudge(family).judge(file, before, after, namesOf(names.toLatin1().constData()));
    // Compared before the line, so that a wrong outcome prints the judge's own reason and detail.
    QVERIFY2(
        verdict.outcome == outcome, qPrintable(verdict.reason + QLatin1Char(' ') + verdict.detail));
    QCOMPARE(verdict.line, line);
    if (outcome == Outcome::Accepted) {
        QVERIFY(verdict.reason.isEmpty());
    } else {
        QVERIFY(verdict.reason.contains(file));
        if (line > 0)
            QVERIFY(verdict.reason.contains(QString::number(line)));
    }
}

// Texts made to run something if the judge ever ran them: each would create the marker.
void TestShellJudge::nothingRuns_data()
{
    QTest::addColumn<QByteArray>("after");

    // The path goes into shell text as bytes, in the encoding used for file names.
    const QByteArray touch = "touch " + QFile::encodeName(marker);
    QTest::newRow("a plain command") << "export FOO=1\n" + touch + "\n";
    // Were the text put inside a function to keep it from running, the first brace would end that
    // function, touch would run at top level, and "f() {" would pair with the leftover brace.
    QTest::newRow("closing a wrapper brace") << "}\n" + touch + "\nf() {\n";
    // The final "#" would turn whatever is put after the text on the same line, such as a closing
    // brace, into a comment.
    QTest::newRow("closing a wrapper and ending the file") << "export FOO=1\n}\n" + touch + "\n#";
    QTest::newRow("substitution in a value") << "export FOO=\"$(" + touch + ")\"\n";
    QTest::newRow("back-quotes in a value") << "export FOO=`" + touch + "`\n";
    QTest::newRow("process substitution") << "export FOO=1\ncat <(" + touch + ")\n";
    // The delimiter is unquoted, so a shell that ran cat would expand the body and with it the
    // substitution.
    QTest::newRow("here-document at the end of the file")
        << "export FOO=2\ncat <<EOF\n$(" + touch + ")\n";
    QTest::newRow("here-document in a substitution")
        << "x=$(cat <<'E'\nit's\nE\n" + touch + ")\nexport FOO=1\n";
    QTest::newRow("arithmetic with a substitution") << "export FOO=$(( $(" + touch + ") + 1 ))\n";
    // The trap would fire only when the shell exits, after the rest of the text has been dealt
    // with.
    QTest::newRow("trap and exit") << "trap '" + touch + "' EXIT\nexport FOO=1\n";
}

void TestShellJudge::nothingRuns()
{
    QFETCH(QByteArray, after);

    // Clears the marker of an earlier row, so that one failure does not spread to the next rows.
    QFile::remove(marker);
    for (const Family family : {Family::Sh, Family::Bash, Family::Csh}) {
        // The verdict is ignored, since only the marker matters. Each text is passed once as the
        // edited file and once as the old one, for each family, even where its syntax is foreign.
        ShellJudge(family).judge(QStringLiteral("f"), "export FOO=1\n", after, namesOf("FOO"));
        ShellJudge(family).judge(QStringLiteral("f"), after, "export FOO=1\n", namesOf("FOO"));
    }
    QVERIFY2(!QFile::exists(marker), "a judged text ran");
}

// A check that takes longer than its deadline is killed, and the edit refused.
void TestShellJudge::deadlineRefuses()
{
    // Reserved whole: a QStringBuilder "+=" grows a buffer only to the exact new size,
    // which copies all 8 MB on every line.
    QByteArray big;
    // The last line may start just below 8 MB and is 30 bytes long, so 64 spare bytes are enough
    // to avoid a reallocation.
    big.reserve((8 << 20) + 64);
    while (big.size() < (8 << 20))
        big.append("export TOOL_").append(QByteArray::number(big.size())).append("=/opt/tool\n");
    ShellJudge judge(Family::Bash);
    judge.setDeadline(1);
    const ShellJudge::Verdict verdict
        = judge.judge(QStringLiteral("f"), big, "export FOO=1\n" + big, namesOf("FOO"));
    QCOMPARE(verdict.outcome, Outcome::Unchecked);
    QVERIFY(!verdict.reason.isEmpty());
}

// A shell slowed down by a busy machine is waited for: its deadline counts the work it
// does, not the time it waits for a processor.
void TestShellJudge::deadlineCountsWorkNotWaiting()
{
    QByteArray text;
    text.reserve((1 << 18) + 64);
    while (text.size() < (1 << 18))
        text.append("export TOOL_").append(QByteArray::number(text.size())).append("=/opt/tool\n");

    // The judge and its shells share one processor with threads that keep it busy, so
    // they get a small part of it: each shell takes many times its work in wall time.
    const int cpu = ::sched_getcpu();
    // Checks that can return early come before the first thread starts, because destroying a
    // thread that is not joined ends the program.
    QVERIFY(cpu >= 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    // Keeps the affinity found at the start, to be put back after judging so that later tests are
    // not held on one processor.
    cpu_set_t all;
    QCOMPARE(::sched_getaffinity(0, sizeof all, &all), 0);
    // With the judge that makes 16 parties on one processor. Shared evenly, work of 100 units
    // takes about 1600 of wall time, far more than the deadline of 300 set below.
    const int threads = 15;
    std::atomic<bool> done {false};
    std::atomic<int> started {0};
    std::atomic<int> pinned {0};
    std::vector<std::thread> busy;
    for (int i = 0; i < threads; ++i) {
        // The lambda refers to locals of this function, so every thread has to be joined before it
        // returns.
        busy.emplace_back([&] {
            if (::sched_setaffinity(0, sizeof one, &one) == 0)
                ++pinned;
            // Counted even when pinning failed; otherwise the wait below would never end.
            ++started;
            while (!done) { }
        });
    }
    while (started < threads)
        std::this_thread::yield();
    // Child processes inherit the affinity, so the shells land on the busy processor too. The
    // result is only stored here, as a QVERIFY would return with the threads still running.
    const bool judgePinned = ::sched_setaffinity(0, sizeof one, &one) == 0;
    ShellJudge judge(Family::Bash);
    judge.setDeadline(300);
    const ShellJudge::Verdict verdict
        = judge.judge(QStringLiteral("f"), text, "export FOO=1\n" + text, namesOf("FOO"));
    ::sched_setaffinity(0, sizeof all, &all);
    // Must come before the joins, since the threads spin until they see it.
    done = true;
    for (std::thread &thread : busy)
        thread.join();
    QVERIFY(judgePinned);
    // Had a thread run elsewhere, the processor would have been less busy than the test assumes
    // and an accepted edit would prove little.
    QCOMPARE(pinned.load(), threads);
    QCOMPARE(verdict.outcome, Outcome::Accepted);
}

void TestShellJudge::familyOfFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Family>("family");
    QTest::newRow("~/.bashrc") << QStringLiteral("/home/u/.bashrc") << Family::Bash;
    QTest::newRow("~/.bash_profile") << QStringLiteral("/home/u/.bash_profile") << Family::Bash;
    QTest::newRow("/etc/bash.bashrc") << QStringLiteral("/etc/bash.bashrc") << Family::Bash;
    // The profile files are read by plain sh as well, so they belong to Sh and not to Bash.
    QTest::newRow("~/.profile") << QStringLiteral("/home/u/.profile") << Family::Sh;
    QTest::newRow("/etc/profile") << QStringLiteral("/etc/profile") << Family::Sh;
    QTest::newRow("/etc/profile.d/x.sh") << QStringLiteral("/etc/profile.d/x.sh") << Family::Sh;
    QTest::newRow("~/.cshrc") << QStringLiteral("/home/u/.cshrc") << Family::Csh;
    QTest::newRow("~/.tcshrc") << QStringLiteral("/home/u/.tcshrc") << Family::Csh;
    QTest::newRow("/etc/csh.cshrc") << QStringLiteral("/etc/csh.cshrc") << Family::Csh;
    // The one csh row whose path has no "csh" in it, so a search for that word would miss it.
    QTest::newRow("~/.login") << QStringLiteral("/home/u/.login") << Family::Csh;
}

void TestShellJudge::familyOfFile()
{
    QFETCH(QString, path);
    QFETCH(Family, family);
    QCOMPARE(ShellJudge::familyOf(path), family);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestShellJudge)
#include "tst_shelljudge.moc"
