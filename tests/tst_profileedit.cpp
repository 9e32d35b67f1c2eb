#include "fileeditorprobe.h"
#include "testsession.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using ShellFile::FileEditor;

namespace {

// True when `shell` reads `script` without a syntax error; true as well when the
// shell is not installed.
bool shellAccepts(const QString &shell, const QByteArray &script)
{
    if (QStandardPaths::findExecutable(shell).isEmpty())
        return true;
    QProcess process;
    process.start(shell, {QStringLiteral("-n")});
    process.write(script);
    process.closeWriteChannel();
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0 && process.readAllStandardError().isEmpty();
}

} // namespace

class TestProfileEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void lines_data();
    void lines();

    void edit_data();
    void edit();

    void editsTogetherEqualEditsOneByOne();
};

void TestProfileEdit::init()
{
    TestSupport::resetSession();
}

void TestProfileEdit::lines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("final line feed added") << QByteArray("a\nb") << QByteArray("a\nb\n");
    QTest::newRow("CRLF becomes LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\nb\n");
    QTest::newRow("blank lines stay") << QByteArray("\n\na\n\n") << QByteArray("\n\na\n\n");
    QTest::newRow("lone CR inside a line stays") << QByteArray("a\rb\n") << QByteArray("a\rb\n");
    // Otherwise the last CR and the LF after it would make a CRLF at the next read.
    QTest::newRow("all CRs before a line end go")
        << QByteArray("a\r\r\nb\r") << QByteArray("a\nb\n");
    QTest::newRow("invalid UTF-8 stays")
        << QByteArray("# caf\xe9\xff\n") << QByteArray("# caf\xe9\xff\n");
}

void TestProfileEdit::lines()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, written);
    QCOMPARE(FileEditorProbe::joinLines(FileEditorProbe::splitLines(content)), written);
    // Reading what was written gives the same lines again.
    QCOMPARE(FileEditorProbe::splitLines(written), FileEditorProbe::splitLines(content));
}

void TestProfileEdit::edit_data()
{
    QTest::addColumn<QByteArray>("fixture");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // already quoted
    QTest::addColumn<QByteArray>("expected");

    auto rewrite = [](const char *tag, const QByteArray &fixture, const char *name,
                       const char *value, const QByteArray &expected) {
        QTest::newRow(tag) << fixture << false << QString::fromUtf8(name)
                           << QString::fromUtf8(value) << expected;
    };
    auto remove = [](const char *tag, const QByteArray &fixture, const char *name,
                      const QByteArray &expected) {
        QTest::newRow(tag) << fixture << true << QString::fromUtf8(name) << QString() << expected;
    };

    // As the format has always done.
    rewrite("only the named variable", "export PATH=/usr/bin\nexport LD_LIBRARY_PATH=/opt/lib\n",
        "PATH", "/bin", "export PATH=/bin\nexport LD_LIBRARY_PATH=/opt/lib\n");
    rewrite("into an empty file", "", "A", "1", "export A=1\n");
    rewrite("new variable goes on top", "# settings\nexport B=2\n", "A", "1",
        "export A=1\n# settings\nexport B=2\n");
    rewrite("indentation kept", "if true; then\n  export JAVA_HOME=/opt/java\nfi\n", "JAVA_HOME",
        "/usr/lib/jvm", "if true; then\n  export JAVA_HOME=/usr/lib/jvm\nfi\n");
    rewrite("assignment without export, exported later", "PATH=/usr/bin\nexport PATH\n", "PATH",
        "/bin", "PATH=/bin\nexport PATH\n");
    rewrite("CRLF and no final line feed", "export A=1\r\nexport B=2", "B", "3",
        "export A=1\nexport B=3\n");
    remove("line of only the definition becomes a space", "export A=1\nexport B=2\n", "A",
        " \nexport B=2\n");
    remove("assignment without export is kept", "A=1\n", "A", "A=1\n");

    // Only the definition changes.
    rewrite("trailing comment kept", "export EDITOR=vi # my editor\n", "EDITOR", "nano",
        "export EDITOR=nano # my editor\n");
    remove("trailing comment kept on delete", "export EDITOR=vi # my editor\n", "EDITOR",
        "  # my editor\n");
    rewrite("A of A=1 B=2", "export A=1 B=2\n", "A", "9", "export A=9 B=2\n");
    rewrite("B of A=1 B=2", "export A=1 B=2\n", "B", "9", "export A=1 B=9\n");
    remove("delete A of A=1 B=2", "export A=1 B=2\n", "A", "export B=2\n");
    remove("delete B of A=1 B=2", "export A=1 B=2\n", "B", "export A=1\n");
    remove("delete one of three", "export A=1  B=2\tC=3\n", "B", "export A=1  C=3\n");
    rewrite("command after semicolon", "export A=1; echo hi\n", "A", "2", "export A=2; echo hi\n");
    remove("command after semicolon on delete", "export A=1; echo hi\n", "A", ":; echo hi\n");
    remove("command before semicolon", "echo hi; export A=1\n", "A", "echo hi;  \n");
    remove(
        "after && a command must remain", "test -d /x && export A=1\n", "A", "test -d /x && :\n");
    remove("body of if must not become empty", "if true; then\n  export A=1\nfi\n", "A",
        "if true; then\n  :\nfi\n");
    remove("inside a subshell", "(export A=1)\n", "A", "(:)\n");
    remove("redirection stays with a command", "export A=1 2>/dev/null\n", "A", ": 2>/dev/null\n");
    rewrite("name inside another value", "export OTHER=\"PATH=/x\" FLAGS=--PATH=/x\n", "PATH", "/x",
        "export PATH=/x\nexport OTHER=\"PATH=/x\" FLAGS=--PATH=/x\n");
    rewrite("value naming the variable", "export B=$A A=1\n", "A", "2", "export B=$A A=2\n");
    rewrite("line continuation", "export A=1 \\\n  B=2\n", "B", "3", "export A=1 \\\n  B=3\n");
    remove("line continuation on delete", "export A=1 \\\n  B=2\n", "B", "export A=1\n");
    rewrite("temporary assignment for a command is not a definition", "A=1 make\n", "A", "2",
        "export A=2\nA=1 make\n");
    rewrite(
        "export without value is no assignment", "export A\n", "A", "2", "export A=2\nexport A\n");
    rewrite("assignments only", "A=1 B=2\n", "B", "3", "A=1 B=3\n");

    // A commented-out definition is no definition.
    rewrite("commented line", "# export EDITOR=vi\n", "EDITOR", "nano",
        "export EDITOR=nano\n# export EDITOR=vi\n");
    remove("commented line on delete", "# export EDITOR=vi\n", "EDITOR", "# export EDITOR=vi\n");
    rewrite("quoted text that looks like a definition", "alias e='export A=1'\n", "A", "2",
        "export A=2\nalias e='export A=1'\n");
    rewrite("here-document body", "cat >/tmp/x <<EOF\nexport A=1\nEOF\nexport B=1\n", "A", "2",
        "export A=2\ncat >/tmp/x <<EOF\nexport A=1\nEOF\nexport B=1\n");
    rewrite("after a here-document", "cat <<-'EOF'\n\texport A=1\n\tEOF\nexport A=0\n", "A", "2",
        "cat <<-'EOF'\n\texport A=1\n\tEOF\nexport A=2\n");

    // Exactly the name, case-sensitive.
    rewrite("MYPATH is not PATH", "export MYPATH=/x\n", "PATH", "/x",
        "export PATH=/x\nexport MYPATH=/x\n");
    rewrite(
        "path is not PATH", "export path=/x\n", "PATH", "/x", "export PATH=/x\nexport path=/x\n");

    // Untouched bytes stay.
    rewrite("Latin-1 line kept byte for byte",
        "# Gr\xfc\xdf"
        "e\nexport A=1\n",
        "A", "2",
        "# Gr\xfc\xdf"
        "e\nexport A=2\n");
    rewrite("Latin-1 beside the definition", "export B=caf\xe9 A=1 # \xe9t\xe9\n", "A", "2",
        "export B=caf\xe9 A=2 # \xe9t\xe9\n");

    // Old values that are quoted words.
    rewrite("single-quoted value with spaces", "export A='x y' # c\n", "A", "\"new v\"",
        "export A=\"new v\" # c\n");
    rewrite("double-quoted value with spaces", "export A=\"x \\\" y\" B=1\n", "A", "2",
        "export A=2 B=1\n");
    rewrite("value with command substitution", "export A=\"$(echo a b)\" B=1\n", "A", "2",
        "export A=2 B=1\n");
    // The shell rejects the file from the open quote on; an edit there would drop every
    // line after it.
    rewrite("unclosed quote left alone", "export A='one\nalias ll='ls -l'\n", "A", "2",
        "export A=2\nexport A='one\nalias ll='ls -l'\n");
    remove("unclosed quote left alone on delete", "export A=\"one\nB=2\n", "A",
        "export A=\"one\nB=2\n");
    remove("backslash before the end of the file", "export A=1 B=x\\", "B", "export A=1\n");
    remove("carriage return left at a line end", "export A=1\r B=2\n", "B", "export A=1\n");
    rewrite("value over two lines", "export A='x\ny' B=1\nexport C=1\n", "A", "2",
        "export A=2 B=1\nexport C=1\n");
    remove(
        "value over two lines on delete", "export A='x\ny'\nexport C=1\n", "A", " \nexport C=1\n");
}

void TestProfileEdit::edit()
{
    QFETCH(QByteArray, fixture);
    QFETCH(bool, remove);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);

    auto apply = [&](const QByteArray &content) {
        FileEditorProbe::Lines lines = FileEditorProbe::splitLines(content);
        if (remove)
            FileEditorProbe::deleteDefinition(lines, name);
        else
            FileEditorProbe::rewriteDefinition(lines, name, value);
        return FileEditorProbe::joinLines(lines);
    };
    const QByteArray once = apply(fixture);
    QCOMPARE(once, expected);
    // Saving the same change again changes nothing.
    QCOMPARE(apply(once), once);
    // An edit never turns a file the shell reads into one it rejects.
    for (const QString &shell : {QStringLiteral("bash"), QStringLiteral("sh")}) {
        if (shellAccepts(shell, fixture))
            QVERIFY2(shellAccepts(shell, once), qPrintable(shell));
    }
}

// A save edits each file once with all its changes; that must give what the changes
// give one after the other.
void TestProfileEdit::editsTogetherEqualEditsOneByOne()
{
    const QByteArray fixture = "# start-up file\r\n"
                               "export A=1 B=2 # two\n"
                               "if [ -d /opt ]; then\n"
                               "  export C=3\n"
                               "fi\n"
                               "D=4; export D\n"
                               "cat <<EOF\nexport E=0\nEOF\n"
                               "export E=5 F='x\ny' >/dev/null\n";
    struct Edit
    {
        bool remove;
        const char *name;
        const char *value;
    };
    const QList<QList<Edit>> sequences = {
        {{false, "A", "9"}, {true, "B", nullptr}, {false, "G", "7"}, {false, "H", "8"}},
        {{true, "A", nullptr}, {true, "B", nullptr}, {false, "A", "1"}, {true, "A", nullptr}},
        {{true, "C", nullptr}, {false, "C", "\"c c\""}, {false, "D", "5"}, {true, "D", nullptr}},
        {{true, "E", nullptr}, {true, "F", nullptr}, {false, "F", "2"}, {false, "G", "1"},
            {false, "G", "2"}, {true, "G", nullptr}, {false, "G", "3"}},
    };
    for (const QList<Edit> &sequence : sequences) {
        FileEditor together(fixture);
        FileEditorProbe::Lines oneByOne = FileEditorProbe::splitLines(fixture);
        for (const Edit &edit : sequence) {
            const QString name = QString::fromLatin1(edit.name);
            if (edit.remove) {
                together.remove(name);
                FileEditorProbe::deleteDefinition(oneByOne, name);
            } else {
                together.rewrite(name, QString::fromUtf8(edit.value));
                FileEditorProbe::rewriteDefinition(oneByOne, name, QString::fromUtf8(edit.value));
            }
        }
        QCOMPARE(together.content(), FileEditorProbe::joinLines(oneByOne));
    }
}

VUTRA_CORE_TEST_MAIN(TestProfileEdit)
#include "tst_profileedit.moc"
