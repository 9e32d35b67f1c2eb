/*
 * Checks, table by table, which exported variables FileEditor finds in the bytes of a start-up
 * file and which shell syntax syntaxOf picks for a path. Each _data function fills rows that Qt
 * Test feeds one at a time to the test function of the same name. The definitions found are
 * flattened to strings before comparing, so one list comparison covers names, raw words, line
 * numbers, order and count.
 */
#include "profiles/fileeditor.h"

#include "testsession.h"

#include <QCoreApplication>
#include <QTest>

using ShellFile::FileEditor;
using ShellFile::Syntax;

// Qt Test stores table cells through the meta-type system, so addColumn and QFETCH need Syntax
// declared to it.
Q_DECLARE_METATYPE(Syntax)

// What loading takes from a start-up file: the variables it puts into the environment
// with a value, found by the same reading of the file that a save edits it by.
class TestProfileReader : public QObject
{
    Q_OBJECT

private slots:
    void recognises_data();
    void recognises();
    void syntaxByName_data();
    void syntaxByName();
};

void TestProfileReader::recognises_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Syntax>("syntax");
    QTest::addColumn<QStringList>("expected"); // "NAME=word@line", in order

    const auto row
        = [](const char *tag, const QByteArray &file,
              std::initializer_list<const char *> definitions, Syntax syntax = Syntax::Sh) {
              QStringList expected;
              for (const char *definition : definitions)
                  expected << QString::fromUtf8(definition);
              QTest::newRow(tag) << file << syntax << expected;
          };
    row("plain", "export PATH=/usr/bin:/bin\n", {"PATH=/usr/bin:/bin@1"});
    row("indented", "    export JAVA_HOME=/opt/java\n", {"JAVA_HOME=/opt/java@1"});
    row("tab after export", "export\tA=1\n", {"A=1@1"});
    row("after another command", "true; export X=on\n", {"X=on@1"});
    row("value with equals", "export OPTS=-Da=b\n", {"OPTS=-Da=b@1"});
    row("quoted values as written", "export P=\"/usr/bin\" Q='a b'\n",
        {"P=\"/usr/bin\"@1", "Q='a b'@1"});
    row("both names of one export", "export PATH=/cuda/bin:$PATH CUDA_HOME=/cuda\n",
        {"PATH=/cuda/bin:$PATH@1", "CUDA_HOME=/cuda@1"});
    row("exported after the assignment", "ENV=$HOME/.shrc\nexport PATH ENV BASH_ENV\n",
        {"ENV=$HOME/.shrc@1"});
    row("exported before the assignment", "export A\nA=1\n", {"A=1@2"});
    row("empty value", "export HISTSIZE=\nexport E=\"\"\n", {"HISTSIZE=@1", "E=\"\"@2"});
    // The word keeps its backslash and line break as written, and the line is the one the
    // definition starts on.
    row("value over lines", "export A=one\\\ntwo\n", {"A=one\\\ntwo@1"});
    row("declare and typeset", "declare -x A=1\ntypeset -rx B=2\ndeclare -i C=3\ndeclare D=4\n",
        {"A=1@1", "B=2@2"});
    row("the last definition counts", "export A=1\nexport A=2\n", {"A=2@2"});
    row("inside if", "if true; then\n  export G=1\nfi\n", {"G=1@2"});

    row("commented out", "# export CRYPTOURL=https://x\n", {});
    row("upper-case EXPORT", "EXPORT A=1\n", {});
    row("exported", "exported A=1\n", {});
    row("spaces around =", "export A = 1\n", {});
    row("no assignment", "export LANG\n", {});
    row("not exported", "HISTSIZE=1000\nPATH=/usr/bin\nalias ll='ls -l'\n", {});
    // The literal is split after \x84 because a hex escape takes in every hex digit that follows,
    // and B is one.
    row("hyphen or non-ASCII in the name",
        "export A-B=c\nexport \xc3\x84"
        "B=1\n",
        {});
    row("inside a function", "f() { export F=1; }\n", {});
    row("in a subshell", "(export H=1)\necho | export I=1\n", {});
    row("in strings and here-documents",
        "x='export A=1'\ncat <<E\nexport B=1\nE\ny=\"\nexport C=1\"\n", {});
    row("temporary assignment", "A=1 make\n", {});
    // unset drops the export mark along with the value, so the later A=2 is a plain shell
    // variable.
    row("assigned again after unset", "export A=1\nunset A\nA=2\n", {});
    row("a dash word after the first name", "export A=1 -x B=2\n", {"A=1@1", "B=2@1"});
    row("empty file", "", {});

    row("setenv", "setenv A 1\n# setenv B 2\nif ($?x) setenv C 3\nsetenv D\n",
        {"A=1@1", "C=3@3", "D=@4"}, Syntax::Csh);
    row("export in a csh file", "export A=1\n", {}, Syntax::Csh);
}

void TestProfileReader::recognises()
{
    QFETCH(QByteArray, file);
    QFETCH(Syntax, syntax);
    QFETCH(QStringList, expected);

    QStringList found;
    for (const FileEditor::Definition &definition : FileEditor(file, syntax).definitions()) {
        // The arg call with three strings fills all places in one pass, so a %1 inside a word is
        // not replaced again.
        found << QStringLiteral("%1=%2@%3")
                     .arg(definition.name, QString::fromUtf8(definition.word),
                         QString::number(definition.line));
    }
    QCOMPARE(found, expected);
}

void TestProfileReader::syntaxByName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Syntax>("syntax");

    for (const char *csh :
        {"/home/u/.cshrc", "/home/u/.tcshrc", "/home/u/.login", "/etc/csh.cshrc", "/etc/csh.login"})
        QTest::newRow(csh) << QString::fromLatin1(csh) << Syntax::Csh;
    // The last path holds the name of a csh file without being one: cshrc.bak must still be taken
    // as sh.
    for (const char *sh : {"/home/u/.profile", "/home/u/.bashrc", "/etc/profile",
             "/etc/bash.bashrc", "/home/u/cshrc.bak"})
        QTest::newRow(sh) << QString::fromLatin1(sh) << Syntax::Sh;
}

void TestProfileReader::syntaxByName()
{
    QFETCH(QString, path);
    QFETCH(Syntax, syntax);
    QCOMPARE(ShellFile::syntaxOf(path), syntax);
}

VUTRA_CORE_TEST_MAIN(TestProfileReader)
#include "tst_profilereader.moc"
