/*
 * Checks how a FileEditor changes or removes one variable in the text of a shell start-up file.
 * lines() covers splitting and joining, edit() runs a large table of single edits and compares
 * text and outcome, and shellEndsWithTheEdit() lets real shells read the result. warnings() looks
 * at the details of an Outcome and the message made from it. The last test compares many edits on
 * one editor with the same edits made one at a time through FileEditorProbe. The shell helpers
 * write their scripts into the test's home directory.
 */
#include "fileeditorprobe.h"
#include "testsession.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using ShellFile::FileEditor;
using ShellFile::Syntax;
using Kind = FileEditor::Outcome::Kind;
using Reason = FileEditor::Outcome::Reason;

// The data tables store their columns as QVariant, which needs these declarations for types that
// Qt does not know. They have to stand outside any namespace.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Reason)
Q_DECLARE_METATYPE(Syntax)

namespace {

// True when `shell` reads `script` without a syntax error; true as well when the
// shell is not installed.
bool shellAccepts(const QString &shell, const QByteArray &script)
{
    if (QStandardPaths::findExecutable(shell).isEmpty())
        return true;
    QProcess process;
    const QString file = TestSupport::home() + QStringLiteral("/checked");
    TestSupport::writeFile(file, script);
    // With -n the shell parses the file and runs nothing. tcsh gets -f too, which keeps it from
    // reading a start-up file of its own first.
    process.start(shell,
        shell == QLatin1String("tcsh")
            ? QStringList {QStringLiteral("-f"), QStringLiteral("-n"), file}
            : QStringList {QStringLiteral("-n"), file});
    // Anything on standard error counts as a rejection even with exit code 0: bash, for one, only
    // warns about a here-document that the file ends in. A timeout is a rejection too.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0 && process.readAllStandardError().isEmpty();
}

// What a clean shell that reads `script` has in its environment for `name`: the
// value, or "<unset>". Nothing else of the user's environment takes part.
QString environmentAfter(const QString &shell, const QByteArray &script, const QString &name)
{
    const QString file = TestSupport::home() + QStringLiteral("/sourced");
    TestSupport::writeFile(file, script);
    // printenv sees exported variables only, so a value that was assigned but not exported comes
    // out as <unset>.
    const QString printing = QStringLiteral("printenv %1 || echo '<unset>'").arg(name);
    // env -i clears the environment and HOME is the only variable put back. The shell is given
    // with its full path, since PATH is cleared as well.
    QStringList arguments {QStringLiteral("-i"), QStringLiteral("HOME=") + TestSupport::home(),
        QStandardPaths::findExecutable(shell)};
    // The options keep the shells from reading start-up files of their own. For bash and dash, the
    // word after the -c command becomes $0, so the file's path needs no quoting inside the
    // command; tcsh gets the path within the command, after source.
    if (shell == QLatin1String("tcsh"))
        arguments << QStringLiteral("-f") << QStringLiteral("-c")
                  << QStringLiteral("source %1; %2").arg(file, printing);
    else if (shell == QLatin1String("bash"))
        arguments << QStringLiteral("--norc") << QStringLiteral("--noprofile")
                  << QStringLiteral("-c") << QStringLiteral(". \"$0\"; %1").arg(printing) << file;
    else
        arguments << QStringLiteral("-c") << QStringLiteral(". \"$0\"; %1").arg(printing) << file;
    QProcess process;
    process.start(QStringLiteral("env"), arguments);
    // A script that waits for something would hang the test. The marker differs from the values
    // expected here, so it shows up as a plain mismatch.
    if (!process.waitForFinished(10000))
        return QStringLiteral("<timeout>");
    // Trimming removes the line feed that printenv adds, and with it any white space at either end
    // of the value itself.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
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

    void shellEndsWithTheEdit_data();
    void shellEndsWithTheEdit();

    void warnings();
    void editsTogetherEqualEditsOneByOne();
};

// Qt Test calls this before each data row, not just once for each test function.
void TestProfileEdit::init()
{
    TestSupport::resetSession();
}

void TestProfileEdit::lines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("written");

    // A file without lines stays empty; the final line feed is added only where there is a line to
    // end.
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("final line feed added") << QByteArray("a\nb") << QByteArray("a\nb\n");
    QTest::newRow("CRLF becomes LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\nb\n");
    QTest::newRow("blank lines stay") << QByteArray("\n\na\n\n") << QByteArray("\n\na\n\n");
    // A CR counts as part of a line end only when nothing but further CRs stands between it and
    // that end.
    QTest::newRow("lone CR inside a line stays") << QByteArray("a\rb\n") << QByteArray("a\rb\n");
    // Otherwise the last CR and the LF after it would make a CRLF at the next read.
    QTest::newRow("all CRs before a line end go")
        << QByteArray("a\r\r\nb\r") << QByteArray("a\nb\n");
    // These bytes are not valid UTF-8, and decoding them would replace them, so lines have to be
    // kept as bytes.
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

// Each row is one edit of one variable. InPlace changes the definition where it stands, Added puts
// a new line at the top, and AddedAfter puts one behind the last place that can set the variable.
// Refused and NothingToRemove leave the commands as they were, though line ends are still made
// uniform.
void TestProfileEdit::edit_data()
{
    QTest::addColumn<QByteArray>("fixture");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // already quoted
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Syntax>("syntax");

    // A row that names no kind and no syntax expects an edit in place in an sh file.
    auto rewrite
        = [](const char *tag, const QByteArray &fixture, const char *name, const char *value,
              const QByteArray &expected, Kind kind = Kind::InPlace, Syntax syntax = Syntax::Sh) {
              QTest::newRow(tag) << fixture << false << QString::fromUtf8(name)
                                 << QString::fromUtf8(value) << expected << kind << syntax;
          };
    // The value column stays empty here, because edit() reads it only for a rewrite.
    auto remove
        = [](const char *tag, const QByteArray &fixture, const char *name,
              const QByteArray &expected, Kind kind = Kind::InPlace, Syntax syntax = Syntax::Sh) {
              QTest::newRow(tag) << fixture << true << QString::fromUtf8(name) << QString()
                                 << expected << kind << syntax;
          };

    // As the format has always done.
    rewrite("only the named variable", "export PATH=/usr/bin\nexport LD_LIBRARY_PATH=/opt/lib\n",
        "PATH", "/bin", "export PATH=/bin\nexport LD_LIBRARY_PATH=/opt/lib\n");
    rewrite("into an empty file", "", "A", "1", "export A=1\n", Kind::Added);
    rewrite("new variable goes on top", "# settings\nexport B=2\n", "A", "1",
        "export A=1\n# settings\nexport B=2\n", Kind::Added);
    rewrite("indentation kept", "  export JAVA_HOME=/opt/java\n", "JAVA_HOME", "/usr/lib/jvm",
        "  export JAVA_HOME=/usr/lib/jvm\n");
    // The export on the second line covers the new value too, so the assignment gets no export of
    // its own.
    rewrite("assignment without export, exported later", "PATH=/usr/bin\nexport PATH\n", "PATH",
        "/bin", "PATH=/bin\nexport PATH\n");
    // Line ends change in lines the edit does not touch as well: the first line loses its CR.
    rewrite("CRLF and no final line feed", "export A=1\r\nexport B=2", "B", "3",
        "export A=1\nexport B=3\n");
    // The line is blanked and not taken out, so the lines below keep their numbers.
    remove("line of only the definition becomes a space", "export A=1\nexport B=2\n", "A",
        " \nexport B=2\n");
    // A=1 by itself does not put A into the environment, so there is nothing to delete. Rewriting
    // the same line does act on it, and adds the export; see "plain assignment gets export".
    remove(
        "assignment without export is no definition", "A=1\n", "A", "A=1\n", Kind::NothingToRemove);

    // Only the definition changes.
    rewrite("trailing comment kept", "export EDITOR=vi # my editor\n", "EDITOR", "nano",
        "export EDITOR=nano # my editor\n");
    // One space replaces the whole command and the one before the # was there already, hence two.
    remove("trailing comment kept on delete", "export EDITOR=vi # my editor\n", "EDITOR",
        "  # my editor\n");
    rewrite("A of A=1 B=2", "export A=1 B=2\n", "A", "9", "export A=9 B=2\n");
    rewrite("B of A=1 B=2", "export A=1 B=2\n", "B", "9", "export A=1 B=9\n");
    remove("delete A of A=1 B=2", "export A=1 B=2\n", "A", "export B=2\n");
    remove("delete B of A=1 B=2", "export A=1 B=2\n", "B", "export A=1\n");
    // The word goes together with the white space behind it: the tab disappears and the two spaces
    // before B stay. When the word is the last one, as in the row above, the space before it goes
    // instead.
    remove("delete one of three", "export A=1  B=2\tC=3\n", "B", "export A=1  C=3\n");
    rewrite("command after semicolon", "export A=1; echo hi\n", "A", "2", "export A=2; echo hi\n");
    // A line that begins with a semicolon is a syntax error, so the command : , which does
    // nothing, takes the place of the removed one.
    remove("command after semicolon on delete", "export A=1; echo hi\n", "A", ":; echo hi\n");
    // Nothing has to follow a semicolon, so here a space is enough.
    remove("command before semicolon", "echo hi; export A=1\n", "A", "echo hi;  \n");
    // With nothing to its right, && would take the command on the next line as its right side and
    // make that one conditional.
    remove(
        "after && a command must remain", "test -d /x && export A=1\n", "A", "test -d /x && :\n");
    remove("redirection stays with a command", "export A=1 2>/dev/null\n", "A", ": 2>/dev/null\n");
    // PATH=/x occurs twice, once inside quotes and once in the middle of a word. It defines PATH
    // only where a word of the export begins with the name.
    rewrite("name inside another value", "export OTHER=\"PATH=/x\" FLAGS=--PATH=/x\n", "PATH", "/x",
        "export PATH=/x\nexport OTHER=\"PATH=/x\" FLAGS=--PATH=/x\n", Kind::Added);
    // $A in the value of B only reads the variable; the definition is the word behind it.
    rewrite("value naming the variable", "export B=$A A=1\n", "A", "2", "export B=$A A=2\n");
    rewrite("line continuation", "export A=1 \\\n  B=2\n", "B", "3", "export A=1 \\\n  B=3\n");
    // The backslash and the line feed go with the word. A backslash left behind would join the
    // next line of the file to this command.
    remove("line continuation on delete", "export A=1 \\\n  B=2\n", "B", "export A=1\n");
    // This A exists for the make command alone and is gone after it, so the variable still needs a
    // definition.
    rewrite("temporary assignment for a command is not a definition", "A=1 make\n", "A", "2",
        "export A=2\nA=1 make\n", Kind::Added);
    rewrite("export without value is no assignment", "export A\n", "A", "2",
        "export A=2\nexport A\n", Kind::Added);

    // A commented-out definition is no definition.
    rewrite("commented line", "# export EDITOR=vi\n", "EDITOR", "nano",
        "export EDITOR=nano\n# export EDITOR=vi\n", Kind::Added);
    remove("commented line on delete", "# export EDITOR=vi\n", "EDITOR", "# export EDITOR=vi\n",
        Kind::NothingToRemove);
    rewrite("quoted text that looks like a definition", "alias e='export A=1'\n", "A", "2",
        "export A=2\nalias e='export A=1'\n", Kind::Added);
    // The body is input for cat and is never run, so the line in it is no definition.
    rewrite("here-document body", "cat >/tmp/x <<EOF\nexport A=1\nEOF\nexport B=1\n", "A", "2",
        "export A=2\ncat >/tmp/x <<EOF\nexport A=1\nEOF\nexport B=1\n", Kind::Added);
    // With <<- the closing word may be indented by tabs, and the quotes around EOF are not part of
    // it. If that end were missed, the real definition on the last line would seem to be body
    // text.
    rewrite("after a here-document", "cat <<-'EOF'\n\texport A=1\n\tEOF\nexport A=0\n", "A", "2",
        "cat <<-'EOF'\n\texport A=1\n\tEOF\nexport A=2\n");

    // The shell's reading of here-documents inside substitutions, of case patterns and
    // of strings over lines: the file in which a value was once written into a string
    // and run at the next login.
    const QByteArray hereDocumentThenString = "note=$(cat <<EOF\n"
                                              "it's here\n"
                                              "EOF\n"
                                              ")\n"
                                              "HELP=\"To set your editor:\n"
                                              "  export EDITOR=nano   # how to set your editor\n"
                                              "\"\n"
                                              "export EDITOR=vim\n";
    // The apostrophe in "it's" is body text. Taken for an opening quote, it would swap inside and
    // outside for everything below, and the EDITOR=nano in the help string would look like a
    // command. Only EDITOR=vim on the last line is a definition.
    rewrite("here-document in $( then a string", hereDocumentThenString, "EDITOR",
        "\"nano; touch /tmp/x\"",
        QByteArray(hereDocumentThenString).replace("EDITOR=vim", "EDITOR=\"nano; touch /tmp/x\""));
    const QByteArray hereDocumentInSubstitution = "x=$(cat <<'EOF'\ndon't\nEOF\n)\nexport FOO=1\n";
    rewrite("definition after a here-document in $(", hereDocumentInSubstitution, "FOO", "2",
        "x=$(cat <<'EOF'\ndon't\nEOF\n)\nexport FOO=2\n");
    remove("delete after a here-document in $(", hereDocumentInSubstitution, "FOO",
        "x=$(cat <<'EOF'\ndon't\nEOF\n)\n \n");
    // Neither the parenthesis that ends the pattern nor the quoted one closes the substitution;
    // the one after esac does.
    rewrite("case patterns in $(", "x=$(case a in a) echo ')';; esac)\nexport A=1\n", "A", "2",
        "x=$(case a in a) echo ')';; esac)\nexport A=2\n");
    // Read as a here-document, << would swallow the rest of the file and hide the definition of A.
    rewrite("shift in $(( )) is no here-document", "x=$((1 << 2))\nexport A=1\n", "A", "2",
        "x=$((1 << 2))\nexport A=2\n");
    rewrite("process substitution", "diff <(echo ')') /dev/null\nexport A=1\n", "A", "2",
        "diff <(echo ')') /dev/null\nexport A=2\n");
    // Inside [[ ]] the < compares strings and the parentheses group conditions; they are neither a
    // redirection nor a subshell.
    rewrite("[[ ]] with operators", "[[ $a < b && ( -n $c ) ]] && echo\nexport A=1\n", "A", "2",
        "[[ $a < b && ( -n $c ) ]] && echo\nexport A=2\n");
    // Where bash and dash read a construct differently, nothing after it is edited.
    rewrite("after $'\\'' bash and dash part", "x=$'it\\'s'\nexport A=1 # '\n", "A", "2",
        "x=$'it\\'s'\nexport A=1 # '\n", Kind::Refused);
    // The closing word shares its line with the parenthesis, so it is not certain where the
    // here-document ends, and the definition behind it is left alone.
    remove("here-document closed with its substitution", "x=$(cat <<E\nhi\nE)\nexport A=1\n", "A",
        "x=$(cat <<E\nhi\nE)\nexport A=1\n", Kind::Refused);
    // Doubt matters only if the name occurs behind it. Here just B follows, so the new A can go on
    // top, before the doubtful line.
    rewrite("unsure code before, name not after it", "x=$'it\\'s'\nexport B=1\n", "A", "2",
        "export A=2\nx=$'it\\'s'\nexport B=1\n", Kind::Added);
    rewrite("here-document in back-quotes", "x=`cat <<E\n`\nE\n`\nexport A=1\n", "A", "2",
        "x=`cat <<E\n`\nE\n`\nexport A=1\n", Kind::Refused);

    // Exactly the name, case-sensitive.
    rewrite("MYPATH is not PATH", "export MYPATH=/x\n", "PATH", "/x",
        "export PATH=/x\nexport MYPATH=/x\n", Kind::Added);
    rewrite("path is not PATH", "export path=/x\n", "PATH", "/x",
        "export PATH=/x\nexport path=/x\n", Kind::Added);

    // Untouched bytes stay.
    rewrite("Latin-1 line kept byte for byte",
        "# Gr\xfc\xdf"
        "e\nexport A=1\n",
        "A", "2",
        "# Gr\xfc\xdf"
        "e\nexport A=2\n");
    // The bytes that are not UTF-8 stand on the very line that changes, so even there only the
    // value may be replaced and nothing re-encoded.
    rewrite("Latin-1 beside the definition", "export B=caf\xe9 A=1 # \xe9t\xe9\n", "A", "2",
        "export B=caf\xe9 A=2 # \xe9t\xe9\n");

    // Old values that are quoted words.
    rewrite("single-quoted value with spaces", "export A='x y' # c\n", "A", "\"new v\"",
        "export A=\"new v\" # c\n");
    // The escaped quote does not end the old value; stopping there would leave the rest of it
    // behind the new one.
    rewrite("double-quoted value with spaces", "export A=\"x \\\" y\" B=1\n", "A", "2",
        "export A=2 B=1\n");
    // The space inside $( ) does not end the word, so the whole substitution is replaced.
    rewrite("value with command substitution", "export A=\"$(echo a b)\" B=1\n", "A", "2",
        "export A=2 B=1\n");
    // The shell rejects the file from the open quote on and never runs that command; an
    // edit there would drop every line after it.
    rewrite("unclosed quote left alone", "export A='one\nalias ll='ls -l'\n", "A", "2",
        "export A=2\nexport A='one\nalias ll='ls -l'\n", Kind::Added);
    remove("unclosed quote left alone on delete", "export A=\"one\nB=2\n", "A",
        "export A=\"one\nB=2\n", Kind::NothingToRemove);
    // The shell never runs a compound command the file ends inside; its definitions are
    // left alone, and so is the rest of the file's text about the name.
    remove("if the file ends inside", "A=1\nif true\nA=2\n", "A", "A=1\nif true\nA=2\n",
        Kind::Refused);
    rewrite("function body the file ends inside", "export \\\n  A=1 f() {\n", "A", "2",
        "export \\\n  A=1 f() {\n", Kind::Refused);
    // The backslash has no line feed to act on and belongs to the word B=x\, so it goes with it.
    remove("backslash before the end of the file", "export A=1 B=x\\", "B", "export A=1\n");
    // Once B is gone, the CR after A=1 stands at the end of the line. It has to go now, since the
    // next read would drop it and then give different lines.
    remove("carriage return left at a line end", "export A=1\r B=2\n", "B", "export A=1\n");
    // The line feed is part of the quoted value, so two lines of the file become one.
    rewrite("value over two lines", "export A='x\ny' B=1\nexport C=1\n", "A", "2",
        "export A=2 B=1\nexport C=1\n");
    remove(
        "value over two lines on delete", "export A='x\ny'\nexport C=1\n", "A", " \nexport C=1\n");

    // Every form of definition counts, and deleting acts on it.
    remove("export of names after their assignment", "ENV=$HOME/.shrc\nexport PATH ENV BASH_ENV\n",
        "ENV", " \nexport PATH BASH_ENV\n");
    remove("second name of an export",
        "export PATH=/usr/local/cuda/bin:$PATH CUDA_HOME=/usr/local/cuda\n", "CUDA_HOME",
        "export PATH=/usr/local/cuda/bin:$PATH\n");
    remove("empty value", "export HISTSIZE=\n", "HISTSIZE", " \n");
    rewrite(
        "empty value rewritten", "export HISTSIZE=\n", "HISTSIZE", "500", "export HISTSIZE=500\n");
    // A backslash before a line feed joins the lines, so the value is onetwo, and both lines are
    // replaced by a single space.
    remove("value continued on the next line", "export A=one\\\ntwo\nexport B=1\n", "A",
        " \nexport B=1\n");
    rewrite("declare -x", "declare -x A=1\n", "A", "2", "declare -x A=2\n");
    // In bash typeset is another name for declare, and -x exports what it sets.
    remove("declare -x on delete", "typeset -x A=1 B=2\n", "A", "typeset -x B=2\n");
    remove("declare -x of the only name", "declare -x A=1\n", "A", " \n");
    // Without the space, & and > would meet and form &>, which bash reads as one operator that
    // redirects both outputs.
    remove("no operator made of two", "export B=1\ntrue&B= >/dev/null\n", "B",
        " \ntrue& >/dev/null\n");
    // Without the space the argument 2 would touch the > and become 2>f, a redirection of standard
    // error.
    remove(
        "word right before a redirection", "export B=1\nexport 2 B=2>f\n", "B", " \nexport 2 >f\n");
    // bash reads a here-document the file ends in up to the end: a line added there
    // would be its body.
    rewrite("here-document without its body", "if true; then export A=1; fi; cat <<E\n", "A", "2",
        "if true; then export A=1; fi; cat <<E\n", Kind::Refused);
    // A line added at the end would be joined to the declare by the backslash. The edit is then
    // dropped as a whole: the export on the first line stays too.
    remove("nothing after a last line a backslash continues", "export B=1\ndeclare -xi B a\\", "B",
        "export B=1\ndeclare -xi B a\\\n", Kind::Refused);
    rewrite("here-string in back-quotes", "export A=\"`tr a b <<<x`\"\n", "A", "2", "export A=2\n");
    // Options come first: bash takes a later "-x" for a bad name and exports the rest.
    remove("word with a dash after the first name", "export A=1 -x A=2\n", "A", "export -x\n");
    rewrite("declare word with a dash after the options", "declare -x B=1 -r A=1\n", "A", "2",
        "declare -x B=1 -r A=2\n");

    // A plain assignment the save rewrites must export what it sets.
    rewrite("plain assignment gets export", "A=1\n", "A", "2", "export A=2\n");
    // An export in front of the line would export A as well, so B gets an export of its own behind
    // the assignments.
    rewrite("plain assignment with others", "A=1 B=2\n", "B", "3", "A=1 B=3; export B\n");
    // The export comes right after the assignments, so the commands that follow already have A in
    // their environment.
    rewrite("plain assignment before a command", "A=1 B=2; echo\n", "A", "3",
        "A=3 B=2; export A; echo\n");
    // The first line marks A for export before it has a value, and later assignments keep that
    // mark.
    rewrite("plain assignment exported on an earlier line", "export A\nA=1\n", "A", "2",
        "export A\nA=2\n");

    // After the save the file ends with the new value, and no other command changes.
    rewrite("last of repeated definitions", "export A=1\necho $A\nexport A=2\n", "A", "3",
        "export A=1\necho $A\nexport A=3\n");
    // The file does not tell whether the branch runs, so the line inside it is kept and a
    // definition behind fi has the last word.
    rewrite("definition inside if: a new one after it",
        "if true; then\n  export JAVA_HOME=/opt/java\nfi\n", "JAVA_HOME", "/usr/lib/jvm",
        "if true; then\n  export JAVA_HOME=/opt/java\nfi\nexport JAVA_HOME=/usr/lib/jvm\n",
        Kind::AddedAfter);
    // Each branch adds to the PATH built so far, so a fixed value inside one would destroy that
    // logic. The new line follows the last fi that can change PATH, not the end of the file: the
    // comment stays behind it.
    rewrite("conditional definitions are not flattened",
        "if [ -d /a ]; then\n  PATH=/a:$PATH\nfi\nexport PATH\n"
        "if [ -d /b ]; then\n  PATH=/b:$PATH\nfi\n# end\n",
        "PATH", "/c",
        "if [ -d /a ]; then\n  PATH=/a:$PATH\nfi\nexport PATH\n"
        "if [ -d /b ]; then\n  PATH=/b:$PATH\nfi\nexport PATH=/c\n# end\n",
        Kind::AddedAfter);
    rewrite("after &&", "[ -d /x ] && PATH=/x:$PATH\n", "PATH", "/y",
        "[ -d /x ] && PATH=/x:$PATH\nexport PATH=/y\n", Kind::AddedAfter);
    rewrite("function body never edited", "proxy() {\n  export http_proxy=http://p:3128\n}\n",
        "http_proxy", "http://q:8080",
        "proxy() {\n  export http_proxy=http://p:3128\n}\nexport http_proxy=http://q:8080\n",
        Kind::AddedAfter);
    // The functions set the variable when they are called, not where they are written. The new
    // line therefore follows the call of j11 and still comes before the alias.
    rewrite("function called later",
        "j8() { export JAVA_HOME=/j8; }\nj11() { export JAVA_HOME=/j11; }\nj11\nalias x=y\n",
        "JAVA_HOME", "/j17",
        "j8() { export JAVA_HOME=/j8; }\nj11() { export JAVA_HOME=/j11; }\nj11\n"
        "export JAVA_HOME=/j17\nalias x=y\n",
        Kind::AddedAfter);
    rewrite("a top line would be overridden", "case $TERM in\n  xterm) export A=1 ;;\nesac\n", "A",
        "2", "case $TERM in\n  xterm) export A=1 ;;\nesac\nexport A=2\n", Kind::AddedAfter);
    // A new value on the first line would be undone by the unset, so the definition goes behind
    // it.
    rewrite("unset after the definition", "export A=1\nunset A\n", "A", "2",
        "export A=1\nunset A\nexport A=2\n", Kind::AddedAfter);
    // read sets A from the here-document, so it counts as a change of A. The new line has to
    // follow the closing EOF; directly below the read command it would become part of the body.
    rewrite("after a here-document that follows", "export A=1\nread A <<EOF\nx\nEOF\n# e\n", "A",
        "2", "export A=1\nread A <<EOF\nx\nEOF\nexport A=2\n# e\n", Kind::AddedAfter);
    // Once A is read-only, a later assignment to it fails, so a line behind it would not help.
    rewrite("read-only", "export A=1\nreadonly A\n", "A", "2", "export A=1\nreadonly A\n",
        Kind::Refused);
    rewrite("file ends inside the if", "if true; then\n  export A=1\n", "A", "2",
        "if true; then\n  export A=1\n", Kind::Refused);
    // read can set A, so a new definition has to come after it, but there it would be text inside
    // the string that x opens.
    rewrite("a line after it would be inside an open quote", "read A; x='open\n", "A", "2",
        "read A; x='open\n", Kind::Refused);
    // A subshell works on a copy of the environment that ends with the parenthesis, so nothing
    // below can override a line at the top.
    rewrite("definition in a subshell changes nothing", "(export A=1)\n", "A", "2",
        "export A=2\n(export A=1)\n", Kind::Added);
    // The branch is not edited for a removal either; an unset behind fi works whether or not the
    // branch has run.
    remove("inside if: unset after it", "if true; then\n  export A=1\nfi\n", "A",
        "if true; then\n  export A=1\nfi\nunset A\n", Kind::AddedAfter);
    // Debian's /etc/profile: an inherited PATH would keep the value the if gives it.
    remove("assignments under a condition, exported after it",
        "if true; then\n  A=1\nelse\n  A=2\nfi\nexport A\n", "A",
        "if true; then\n  A=1\nelse\n  A=2\nfi\nunset A\n \n", Kind::AddedAfter);
    remove("inside a subshell", "(export A=1)\n", "A", "(export A=1)\n", Kind::NothingToRemove);
    remove("function body never edited on delete", "f() { export A=1; }\nexport A=2\n", "A",
        "f() { export A=1; }\n \n");
    // Nothing in this file calls f, so reading it does not set A. In the next row f is called, and
    // an unset behind that call is needed.
    remove("only in a function", "f() { export A=1; }\n", "A", "f() { export A=1; }\n",
        Kind::NothingToRemove);
    remove("function called", "f() { export A=1; }\nf\n", "A", "f() { export A=1; }\nf\nunset A\n",
        Kind::AddedAfter);
    // The file already ends with A unset. No second unset is added, and the outcome is still
    // InPlace.
    remove("unset already last", "if true; then export A=1; fi\nunset A\n", "A",
        "if true; then export A=1; fi\nunset A\n");

    // csh and tcsh.
    const Syntax csh = Syntax::Csh;
    // csh has no export: setenv both sets and exports, with a space between name and value instead
    // of an equals sign.
    rewrite("setenv", "setenv EDITOR vi\n", "EDITOR", "nano", "setenv EDITOR nano\n", Kind::InPlace,
        csh);
    rewrite("setenv quoted value", "setenv A 'x y' # c\n", "A", "\"$HOME\"/b",
        "setenv A \"$HOME\"/b # c\n", Kind::InPlace, csh);
    // In csh this sets A to an empty value, so it is a definition and is completed, unlike "export
    // A" in an sh file.
    rewrite("setenv without value", "setenv A\n", "A", "1", "setenv A 1\n", Kind::InPlace, csh);
    rewrite("new csh variable", "set x = 1\n", "A", "'a b'", "setenv A 'a b'\nset x = 1\n",
        Kind::Added, csh);
    // The reverse of the sh rows: export means nothing to csh, so the line is kept and a setenv is
    // added.
    rewrite("export is no csh definition", "export A=1\n", "A", "2", "setenv A 2\nexport A=1\n",
        Kind::Added, csh);
    remove(
        "setenv on delete", "setenv A 1\nsetenv B 2\n", "A", " \nsetenv B 2\n", Kind::InPlace, csh);
    remove("setenv after &&", "test -d /x && setenv A 1\n", "A", "test -d /x && :\n", Kind::InPlace,
        csh);
    rewrite("setenv inside if", "if ($?X) then\n  setenv A 1\nendif\n", "A", "2",
        "if ($?X) then\n  setenv A 1\nendif\nsetenv A 2\n", Kind::AddedAfter, csh);
    rewrite("csh here-document without its body", "if ($?X) setenv A 1; cat <<E\n", "A", "2",
        "if ($?X) setenv A 1; cat <<E\n", Kind::Refused, csh);
    rewrite("csh line continued to the end", "if ($?X) setenv A 1; echo \\", "A", "2",
        "if ($?X) setenv A 1; echo \\\n", Kind::Refused, csh);
    rewrite("one-line if", "if ($?X) setenv A 1\n", "A", "2", "if ($?X) setenv A 1\nsetenv A 2\n",
        Kind::AddedAfter, csh);
    // The csh counterpart of unset for environment variables is unsetenv.
    remove("one-line if on delete", "if ($?X) setenv A 1\n", "A",
        "if ($?X) setenv A 1\nunsetenv A\n", Kind::AddedAfter, csh);
    // csh keeps the list path and the variable PATH in step, so setting path overwrites what the
    // setenv before it gave. The new setenv has to come last.
    rewrite("set path changes PATH", "setenv PATH /bin\nset path = ( $path /opt )\n", "PATH",
        "/usr/bin", "setenv PATH /bin\nset path = ( $path /opt )\nsetenv PATH /usr/bin\n",
        Kind::AddedAfter, csh);
    rewrite("commented setenv", "# setenv A 1\n", "A", "2", "setenv A 2\n# setenv A 1\n",
        Kind::Added, csh);
    // In csh a quoted string cannot run over the end of a line without a backslash, so the open
    // quote is an error and the definition below it is not touched.
    rewrite("csh quote over a line is refused", "setenv B 'x\nsetenv A 1\n", "A", "2",
        "setenv B 'x\nsetenv A 1\n", Kind::Refused, csh);
}

void TestProfileEdit::edit()
{
    QFETCH(QByteArray, fixture);
    QFETCH(bool, remove);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    QFETCH(Kind, kind);
    QFETCH(Syntax, syntax);

    // Builds a new editor for each call, so the second run sees just the text that the first one
    // produced, as a later save would.
    auto apply = [&](const QByteArray &content, Kind *outcome) {
        FileEditor editor(content, syntax);
        const FileEditor::Outcome result
            = remove ? editor.remove(name) : editor.rewrite(name, value);
        if (outcome)
            *outcome = result.kind;
        return editor.content();
    };
    Kind outcome = Kind::InPlace;
    const QByteArray once = apply(fixture, &outcome);
    QCOMPARE(once, expected);
    QCOMPARE(outcome, kind);
    // Saving the same change again changes nothing.
    QCOMPARE(apply(once, nullptr), once);
    // An edit never turns a file the shell reads into one it rejects.
    const QStringList shells = syntax == Syntax::Csh
        ? QStringList {QStringLiteral("tcsh")}
        : QStringList {QStringLiteral("bash"), QStringLiteral("sh")};
    // Rows with files that are broken on purpose, such as those with an open quote, are left out
    // by asking about the fixture first. The shell called sh is whatever the system has under that
    // name.
    for (const QString &shell : shells) {
        if (shellAccepts(shell, fixture))
            QVERIFY2(shellAccepts(shell, once), qPrintable(shell));
    }
}

void TestProfileEdit::shellEndsWithTheEdit_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("value"); // of NAME, already quoted
    QTest::addColumn<QString>("expected");

    // Each file sets NAME in another way, yet the result has to be the same for all of them: the
    // new value after a change, no variable after a delete.
    const QList<QPair<const char *, QByteArray>> files = {
        {"plain", "NAME=old\n"},
        {"exported later", "NAME=old\nexport NAME\n"},
        {"repeated", "export NAME=a\nexport NAME=b\n"},
        {"conditional", "if true; then\n  export NAME=old\nfi\n"},
        {"in a function that is called", "f() { export NAME=old; }\nf\n"},
        {"after &&", "true && export NAME=old\n"},
        {"unset last", "export NAME=old\nunset NAME\n"},
        {"here-document and string",
            "x=$(cat <<EOF\nit's\nEOF\n)\ny=\"\n  export NAME=nano\n\"\nexport NAME=old\n"},
    };
    // A shell that is not installed adds no rows. csh is not among them because these files are in
    // sh syntax.
    for (const QString &shell : {QStringLiteral("bash"), QStringLiteral("dash")}) {
        if (QStandardPaths::findExecutable(shell).isEmpty())
            continue;
        for (const auto &file : files) {
            // The value is written with its quotes and expected without them, because the shell
            // takes them off when it reads the file.
            QTest::addRow("%s, %s: change", qPrintable(shell), file.first)
                << shell << file.second << false << QStringLiteral("\"new value\"")
                << QStringLiteral("new value");
            QTest::addRow("%s, %s: delete", qPrintable(shell), file.first)
                << shell << file.second << true << QString() << QStringLiteral("<unset>");
        }
    }
}

// What the file puts into the environment of a clean shell is what the edit meant.
void TestProfileEdit::shellEndsWithTheEdit()
{
    QFETCH(QString, shell);
    QFETCH(QByteArray, file);
    QFETCH(bool, remove);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    FileEditor editor(file);
    const QString name = QStringLiteral("NAME");
    // A refused edit would leave the old text in place, so it has to fail here, before the
    // environment is compared.
    QVERIFY((remove ? editor.remove(name) : editor.rewrite(name, value)).done());
    QCOMPARE(environmentAfter(shell, editor.content(), name), expected);
}

void TestProfileEdit::warnings()
{
    FileEditor conditional("if true; then\n  export A=1\nfi\n");
    const FileEditor::Outcome added = conditional.rewrite(QStringLiteral("A"), QStringLiteral("2"));
    QCOMPARE(added.kind, Kind::AddedAfter);
    QCOMPARE(added.reason, Reason::Conditional);
    // Both numbers count from 1: line is where the conditional definition stands, and after is the
    // line that the new one follows, here the fi.
    QCOMPARE(added.line, 2);
    QCOMPARE(added.after, 3);
    const QString text
        = FileEditor::describe(added, QStringLiteral("~/.profile"), QStringLiteral("A"), false);
    for (const char *part : {"~/.profile", "line 2", "line 3"})
        QVERIFY2(text.contains(QLatin1String(part)), qPrintable(text));

    FileEditor unsure("x=$'\\''\nexport A=1\n");
    const FileEditor::Outcome refused = unsure.remove(QStringLiteral("A"));
    QCOMPARE(refused.kind, Kind::Refused);
    QCOMPARE(refused.reason, Reason::Unsure);
    QCOMPARE(refused.line, 1);
    QVERIFY(
        !FileEditor::describe(refused, QStringLiteral("f"), QStringLiteral("A"), true).isEmpty());

    // Nothing to remove, but a function the save does not edit still sets it.
    FileEditor function("f() {\n  export A=1\n}\n");
    const FileEditor::Outcome none = function.remove(QStringLiteral("A"));
    QCOMPARE(none.kind, Kind::NothingToRemove);
    // The kind tells what was done and the reason why the user may still need to know. With this
    // reason describe() has something to say, although nothing was removed.
    QCOMPARE(none.reason, Reason::Function);
    QCOMPARE(none.line, 2);
    QVERIFY(FileEditor::describe(none, QStringLiteral("f"), QStringLiteral("A"), true)
                .contains(QLatin1String("line 2")));

    // With only the kind filled in, these outcomes need no message, so describe() must give an
    // empty text.
    for (const Kind kind : {Kind::InPlace, Kind::Added, Kind::NothingToRemove}) {
        FileEditor::Outcome outcome;
        outcome.kind = kind;
        QVERIFY(FileEditor::describe(outcome, QStringLiteral("f"), QStringLiteral("A"), false)
                    .isEmpty());
    }
}

// A save edits each file once with all its changes; that must give what the changes
// give one after the other.
void TestProfileEdit::editsTogetherEqualEditsOneByOne()
{
    // Each part brings a difficulty of its own: a CRLF, two names in one export, a condition, an
    // export apart from its assignment, a look-alike in a here-document, and a value over two
    // lines before a redirection.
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
        // Null for a removal, where it is not read.
        const char *value;
    };
    // Each sequence comes back to a name or a line it has already edited, so later edits depend on
    // earlier ones. In the second, deleting A and B uses up their export, then A is added anew and
    // deleted again.
    const QList<QList<Edit>> sequences = {
        {{false, "A", "9"}, {true, "B", nullptr}, {false, "G", "7"}, {false, "H", "8"}},
        {{true, "A", nullptr}, {true, "B", nullptr}, {false, "A", "1"}, {true, "A", nullptr}},
        {{true, "C", nullptr}, {false, "C", "\"c c\""}, {false, "D", "5"}, {true, "D", nullptr}},
        {{true, "E", nullptr}, {true, "F", nullptr}, {false, "F", "2"}, {false, "G", "1"},
            {false, "G", "2"}, {true, "G", nullptr}, {false, "G", "3"}},
        {{false, "C", "1"}, {false, "C", "2"}, {false, "D", "1"}, {false, "D", "2"}},
    };
    for (const QList<Edit> &sequence : sequences) {
        // One editor takes the whole sequence, while the probe gets the plain lines back for each
        // single edit.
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
        // Only the text is compared. The outcomes of the single edits are not looked at, so an
        // edit that changes nothing has to do so on both sides.
        QCOMPARE(together.content(), FileEditorProbe::joinLines(oneByOne));
    }
}

VUTRA_CORE_TEST_MAIN(TestProfileEdit)
#include "tst_profileedit.moc"
