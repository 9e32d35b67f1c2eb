/*
 * Checks how a value typed by the user is turned into a word for a start-up file, and which values
 * are refused. Some tables compare the quoted text or the reported problem directly. The others
 * write the quoted word into a file, have a real shell source it and compare what the variable
 * then holds. In those, a second definition after the first shows whether the word ended where it
 * should, since an open quote or substitution would swallow it. Shells that are not installed are
 * left out.
 */
#include "fileeditorprobe.h"
#include "model/variablerow.h"
#include "testsession.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using ShellFile::Syntax;
using ShellFile::ValueProblem;

// Both types appear as table columns, which addColumn and QFETCH can only handle once they are
// declared as meta-types.
Q_DECLARE_METATYPE(ShellFile::ValueProblem)
Q_DECLARE_METATYPE(ShellFile::Syntax)

class TestQuoting : public QObject
{
    Q_OBJECT

private:
    // Sources a file holding the definition of X, and a line after it, in `shell`;
    // returns X, or a description of what went wrong.
    QString readBack(const QString &shell, const QString &quotedValue);

private slots:
    void init();

    void quoteValue_data();
    void quoteValue();
    void quoteValueKeepsUnchangedRows();

    void problemWith_data();
    void problemWith();

    void shellReadsValueBack_data();
    void shellReadsValueBack();
    void acceptedValuesAreOneWord_data();
    void acceptedValuesAreOneWord();
    void cshReadsValueBack_data();
    void cshReadsValueBack();
};

// Qt Test calls init before each data row as well as before each plain test function, so no row
// sees the session another one left behind.
void TestQuoting::init()
{
    TestSupport::resetSession();
}

void TestQuoting::quoteValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("path unchanged") << "/usr/local/bin"
                                    << "/usr/local/bin";
    QTest::newRow("outer white space trimmed") << " \t/opt/x \n"
                                               << "/opt/x";
    QTest::newRow("inner space") << "a b"
                                 << "\"a b\"";
    // Without white space or another character that calls for quotes, escaping the double quote is
    // enough: a"b becomes a\"b with no quotes around it.
    QTest::newRow("double quote without space") << "a\"b"
                                                << "a\\\"b";
    QTest::newRow("double quotes and space") << "say \"hi\""
                                             << "\"say \\\"hi\\\"\"";
    // A backslash before a double quote stands for itself: the text reads back as typed.
    QTest::newRow("backslash before a double quote") << "a\\\"b"
                                                     << "\"a\\\\\\\"b\"";
    // Inside double quotes the shell keeps a backslash that stands before an ordinary letter, so
    // the one in C:\dir is not doubled.
    QTest::newRow("backslashes stand for themselves") << "C:\\dir"
                                                      << "\"C:\\dir\"";
    QTest::newRow("tab") << "a\tb"
                         << "\"a\tb\"";
    // Each of these characters forces quotes even without white space: a;b must become "a;b", with
    // nothing inside escaped.
    for (const char *c :
        {";", "&", "|", "<", ">", "(", ")", "{", "}", "[", "]", "*", "?", "'", "#"}) {
        const QString value = QStringLiteral("a") + QLatin1String(c) + QStringLiteral("b");
        QTest::newRow(c) << value << QLatin1Char('"') + value + QLatin1Char('"');
    }
    // Quotes would stop the shell from expanding the tilde, so this value has to stay bare.
    QTest::newRow("tilde alone") << "~/bin"
                                 << "~/bin";
    // Double quotes still let the shell expand $HOME and run the back-quoted command; only the
    // splitting at the space is prevented.
    QTest::newRow("dollar and back-quote as they stand") << "$HOME/`id -u`"
                                                         << "\"$HOME/`id -u`\"";
    QTest::newRow("variable") << "$HOME/bin"
                              << "$HOME/bin";
    // A dollar sign that starts no variable name gets quotes, whereas $HOME/bin above stays as it
    // is.
    QTest::newRow("dollar at the end") << "price$"
                                       << "\"price$\"";
    QTest::newRow("empty") << ""
                           << "";
}

// The member function hides the free function of the same name, so the call needs the leading
// colons. Besides the new value, the test makes sure that the row keeps its number of cells and
// its variable name.
void TestQuoting::quoteValue()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);

    VariableRow row {QStringLiteral("X"), value, QStringLiteral("System"), QString(),
        Scope::local(), QString(), QStringLiteral("*")};
    ::quoteValue(row);
    QCOMPARE(row.at(Column::Value), expected);
    QCOMPARE(row.size(), int(Column::Count));
    QCOMPARE(row.at(Column::Variable), QStringLiteral("X"));
}

void TestQuoting::quoteValueKeepsUnchangedRows()
{
    // The row is only written when quoting changes the value; sharing stays intact.
    const VariableRow original {QStringLiteral("X"), QStringLiteral("/bin"), QString(), QString(),
        QString(), QString(), QString()};
    // Copying the row shares the string data of its cells. Writing even an equal text back would
    // give the cell data of its own, which comparing the texts would not show.
    VariableRow row = original;
    ::quoteValue(row);
    QVERIFY(row.at(Column::Value).isSharedWith(original.at(Column::Value)));
}

void TestQuoting::problemWith_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<Syntax>("syntax");
    QTest::addColumn<ValueProblem>("problem");

    const auto sh = [](const char *tag, const char *value, ValueProblem problem) {
        QTest::newRow(tag) << QString::fromUtf8(value) << Syntax::Sh << problem;
    };
    sh("plain", "/usr/bin", ValueProblem::None);
    sh("command substitution", "$(date +%Y)", ValueProblem::None);
    sh("back-quotes", "`date`", ValueProblem::None);
    sh("parameter default", "${HOME:-/root}/bin", ValueProblem::None);
    sh("arithmetic", "$((1 + 2))", ValueProblem::None);
    sh("quote inside substitution", "$(echo ')')", ValueProblem::None);
    sh("pipeline in a substitution", "$(ls | wc -l)", ValueProblem::None);
    sh("line break", "a\nb", ValueProblem::LineBreak);
    sh("carriage return", "a\rb", ValueProblem::LineBreak);
    // Outer white space goes before the check for line breaks, so only a break inside the value,
    // as in the two rows above, is a problem.
    sh("trailing line break is trimmed", "a\n", ValueProblem::None);
    sh("unmatched back-quote", "`date", ValueProblem::IncompleteWord);
    sh("unmatched $(", "$(date", ValueProblem::IncompleteWord);
    sh("unmatched ${", "${HOME", ValueProblem::IncompleteWord);
    // A backslash stands for itself before anything but $, a back-quote or a backslash.
    sh("backslash at the end", "abc\\", ValueProblem::None);
    sh("backslash at the end of a quoted value", "a b\\", ValueProblem::None);
    sh("backslash before double quote", "a\\\"b", ValueProblem::None);
    // The # starts a comment that runs over the closing parenthesis, so the substitution never
    // ends.
    sh("comment inside $(", "$(echo a #)", ValueProblem::IncompleteWord);
    sh("here-document inside $(", "$(cat <<EOF)", ValueProblem::IncompleteWord);
    // The apostrophe is literal to some shells and opens a string in others, so the value is
    // refused for all of them.
    sh("quote the shells read differently", "${X:-'}", ValueProblem::IncompleteWord);
    sh("incomplete back-quoted command", "`echo \"`", ValueProblem::IncompleteWord);
    // What would make the file reader doubt the definition it is written into.
    sh("here-document inside back-quotes", "`cat <<<<<r`", ValueProblem::IncompleteWord);
    sh("here-string inside back-quotes", "`tr a b <<<x`", ValueProblem::None);
    // What once broke the file it was saved into.
    sh("case in $(", "$(case a in a)", ValueProblem::IncompleteWord);
    sh("bash's $[", "pa$[word", ValueProblem::IncompleteWord);
    sh("pipe without a command", "$(cat ~/.motd |)", ValueProblem::IncompleteWord);
    sh("&& without a command", "$(ls &&)", ValueProblem::IncompleteWord);
    sh("pipe without a command in back-quotes", "`echo a |`", ValueProblem::IncompleteWord);
    sh("redirection without a target", "$(echo >)", ValueProblem::IncompleteWord);
    // The shells accept this command, yet it is expected to be refused: the check is stricter than
    // the shell, and a complete command is not necessarily an accepted one.
    sh("compound command in $(", "$(if true; then echo; fi)", ValueProblem::IncompleteWord);

    const auto csh = [](const char *tag, const char *value, ValueProblem problem) {
        QTest::newRow(tag) << QString::fromUtf8(value) << Syntax::Csh << problem;
    };
    csh("csh: variables", "${HOME}/bin:$PATH", ValueProblem::None);
    csh("csh: back-quotes", "`hostname`", ValueProblem::None);
    // These two are complete words in sh but have no meaning in csh, hence a problem of their own
    // rather than IncompleteWord.
    csh("csh: $(", "$(hostname)", ValueProblem::NotForCsh);
    csh("csh: default", "${X:-y}", ValueProblem::NotForCsh);
    // Both problems apply here, and the incomplete word is the one reported.
    csh("csh: incomplete", "$(date", ValueProblem::IncompleteWord);
}

void TestQuoting::problemWith()
{
    QFETCH(QString, value);
    QFETCH(Syntax, syntax);
    QFETCH(ValueProblem, problem);
    QCOMPARE(ShellFile::problemWithText(value, syntax), problem);
    // Empty text from quoted stands for a refused value, so it has to agree with the problem
    // reported. The exception is an empty value in sh, which is accepted and still gives empty
    // text, because NAME= is a complete definition there. A caller therefore cannot tell the two
    // cases apart by the quoted text alone.
    QCOMPARE(ShellFile::quoted(value, syntax).isEmpty(),
        problem != ValueProblem::None || (value.isEmpty() && syntax == Syntax::Sh));
}

// Failures come back as text in angle brackets, which acceptedValuesAreOneWord recognises by the
// leading <. A value that itself reads back with a leading < can therefore only be used where the
// whole result is compared, as shellReadsValueBack does with <in>out.
QString TestQuoting::readBack(const QString &shell, const QString &quotedValue)
{
    const QString file = TestSupport::home() + QStringLiteral("/profile");
    TestSupport::writeFile(
        file, FileEditorProbe::definitionLine(QStringLiteral("X"), quotedValue) + "\nAFTER=ok\n");
    QProcess process;
    // The environment starts out empty, so X and AFTER can only come from the file. The fixed HOME
    // makes the expansion of ~ and $HOME predictable, and PATH is passed on so that commands
    // inside a value are found.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/reader"));
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    // After -c and the script, the next argument becomes $0. The file path thus reaches the shell
    // without being part of the script text and needs no quoting there.
    process.start(shell,
        {QStringLiteral("-c"), QStringLiteral(". \"$0\"; printf '%s|%s' \"$AFTER\" \"$X\""), file});
    // waitForFinished also returns false when the shell could not be started, so this result
    // covers that case besides the ten seconds running out.
    if (!process.waitForFinished(10000))
        return QStringLiteral("<timeout>");
    // Anything on standard error counts as a failure, even if X came out right, since the user
    // would see the message at each start of the shell.
    const QByteArray errors = process.readAllStandardError();
    if (!errors.isEmpty())
        return QStringLiteral("<stderr: %1>").arg(QString::fromUtf8(errors));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // AFTER is printed first, so a missing ok means that the definition of X swallowed the next
    // line or stopped the file from being read to its end.
    if (!out.startsWith(QStringLiteral("ok|")))
        return QStringLiteral("<later lines lost: %1>").arg(out);
    // Drops the three characters of "ok|"; a | within the value is kept, as only the prefix is cut
    // off.
    return out.mid(3);
}

void TestQuoting::shellReadsValueBack_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // A null second string means that the value reads back as typed; the others name the result of
    // trimming, expansion or unescaping. In the last row both tildes must expand although the
    // value has a space, so neither may end up inside the quotes.
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("/usr/local/bin:/usr/bin"), QString()},
        {QStringLiteral("  padded  "), QStringLiteral("padded")},
        {QStringLiteral("two words"), QString()},
        {QStringLiteral("a\tb"), QString()},
        {QStringLiteral("{a,b}"), QString()},
        {QStringLiteral("a;b"), QString()},
        {QStringLiteral("x & y"), QString()},
        {QStringLiteral("p|q"), QString()},
        {QStringLiteral("<in>out"), QString()},
        {QStringLiteral("(sub)"), QString()},
        {QStringLiteral("[ab]*?"), QString()},
        {QStringLiteral("it's"), QString()},
        {QStringLiteral("#not a comment"), QString()},
        {QStringLiteral("say \"hi\""), QString()},
        {QStringLiteral("a\"b"), QString()},
        {QStringLiteral("x=y"), QString()},
        {QStringLiteral("a!b%s^"), QString()},
        {QStringLiteral("ünïcödé"), QString()},
        {QStringLiteral("~"), QStringLiteral("/home/reader")},
        {QStringLiteral("~/bin"), QStringLiteral("/home/reader/bin")},
        {QStringLiteral("$HOME/x y"), QStringLiteral("/home/reader/x y")},
        {QStringLiteral("${HOME}:{z}"), QStringLiteral("/home/reader:{z}")},
        {QStringLiteral("$(echo sub stituted)"), QStringLiteral("sub stituted")},
        {QStringLiteral("`echo back`"), QStringLiteral("back")},
        // Backslashes read back as typed, but for \$, \` and \\.
        {QStringLiteral("say \\\"hi\\\" now"), QString()},
        {QStringLiteral("C:\\dir\\"), QString()},
        {QStringLiteral("a\\b c"), QString()},
        {QStringLiteral("\\$5 and \\`q\\` and \\\\"), QStringLiteral("$5 and `q` and \\")},
        {QStringLiteral("~/my dir:~/bin"), QStringLiteral("/home/reader/my dir:/home/reader/bin")},
    };
    for (const QString &shell : {QStringLiteral("bash"), QStringLiteral("sh")}) {
        // A shell that is not installed adds no rows, so the test does not fail for lack of it.
        if (QStandardPaths::findExecutable(shell).isEmpty())
            continue;
        for (const auto &v : values) {
            const QString expected = v.second.isNull() ? v.first : v.second;
            QTest::addRow("%s: %s", qPrintable(shell), qPrintable(v.first))
                << shell << v.first << expected;
        }
    }
}

void TestQuoting::shellReadsValueBack()
{
    QFETCH(QString, shell);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    QCOMPARE(ShellFile::problemWithText(value), ValueProblem::None);
    QCOMPARE(readBack(shell, ShellFile::quoted(value)), expected);
}

void TestQuoting::acceptedValuesAreOneWord_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("value");

    // These are awkward inputs with no expected verdict: some are refused and some accepted. Only
    // the accepted ones are tried in a shell, so a change in what the check lets through needs no
    // change here.
    const QStringList values = {
        QStringLiteral("`"),
        QStringLiteral("$("),
        QStringLiteral("${"),
        QStringLiteral("$(("),
        QStringLiteral("\\"),
        QStringLiteral("a\\"),
        QStringLiteral("'"),
        QStringLiteral("\""),
        QStringLiteral("\\\""),
        QStringLiteral("a b\\"),
        QStringLiteral("\"\"\""),
        QStringLiteral("))"),
        QStringLiteral("$(echo ')')"),
        QStringLiteral("${X:-'}"),
        QStringLiteral("$(cat <<E)"),
        QStringLiteral("`echo \"`"),
        QStringLiteral("$(echo a #)"),
        QStringLiteral("$'\\''"),
        QStringLiteral("$(echo `)"),
        QStringLiteral("${X:-$(echo })}"),
        QStringLiteral("$(echo ${X:-)})"),
        QStringLiteral("\\$(x"),
        QStringLiteral("`a\\`"),
        QStringLiteral("$(case a in a) echo y;; esac)"),
        QStringLiteral("x\\ y"),
        QStringLiteral("$(case a in a)"),
        QStringLiteral("pa$[word"),
        QStringLiteral("$(cat ~/.motd |)"),
        QStringLiteral("$(ls &&)"),
        QStringLiteral("`echo a |`"),
        QStringLiteral("$(echo <<<)"),
        QStringLiteral("$(;)"),
        QStringLiteral("$(a;;b)"),
        QStringLiteral("`echo \\`echo a\\``"),
    };
    for (const QString &shell : {QStringLiteral("bash"), QStringLiteral("sh")}) {
        if (QStandardPaths::findExecutable(shell).isEmpty())
            continue;
        for (const QString &value : values)
            QTest::addRow("%s: %s", qPrintable(shell), qPrintable(value)) << shell << value;
    }
}

// Whatever the check lets through, the shell reads as one complete word: the lines
// after it still run, and nothing is reported.
void TestQuoting::acceptedValuesAreOneWord()
{
    QFETCH(QString, shell);
    QFETCH(QString, value);

    // A refused value is never written to a file, so its row passes without starting a shell.
    if (ShellFile::problemWithText(value) != ValueProblem::None)
        return;
    const QString text = ShellFile::quoted(value);
    const QString result = readBack(shell, text);
    QVERIFY2(
        !result.startsWith(QLatin1Char('<')), qPrintable(text + QStringLiteral(" -> ") + result));
}

void TestQuoting::cshReadsValueBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // Skipping in the data function skips the whole test, as there is no other shell here to fall
    // back on.
    if (QStandardPaths::findExecutable(QStringLiteral("tcsh")).isEmpty())
        QSKIP("tcsh is not installed");
    // As in the sh table, a null second string means no change. csh needs cases of its own: !
    // calls up history even inside quotes, and a colon right after a variable name starts a
    // modifier, so $HOME:/z must be written in a way that keeps the two apart. The last row checks
    // that an empty value still gives a variable that is set.
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("/usr/local/bin:/usr/bin"), QString()},
        {QStringLiteral("two words"), QString()},
        {QStringLiteral("it's \"quoted\""), QString()},
        {QStringLiteral("wow!"), QString()},
        {QStringLiteral("a\\!b"), QString()},
        {QStringLiteral("\\$5 is a;b|c&d<e>f(g)*?[h]{i}#j"),
            QStringLiteral("$5 is a;b|c&d<e>f(g)*?[h]{i}#j")},
        {QStringLiteral("say \\\"hi\\\" now"), QString()},
        {QStringLiteral("\\$HOME"), QStringLiteral("$HOME")},
        {QStringLiteral("$HOME/x y"), QStringLiteral("/home/reader/x y")},
        {QStringLiteral("${HOME}:$HOME:/z"), QStringLiteral("/home/reader:/home/reader:/z")},
        {QStringLiteral("~/bin:~/lib"), QStringLiteral("/home/reader/bin:/home/reader/lib")},
        {QStringLiteral("`echo back`"), QStringLiteral("back")},
        {QString(), QString()},
    };
    for (const auto &v : values)
        QTest::newRow(qPrintable(v.first)) << v.first << (v.second.isNull() ? v.first : v.second);
}

// csh files get setenv lines, with csh's own quoting.
void TestQuoting::cshReadsValueBack()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);

    QCOMPARE(ShellFile::problemWithText(value, Syntax::Csh), ValueProblem::None);
    const QString word = ShellFile::quoted(value, Syntax::Csh);
    const QString file = TestSupport::home() + QStringLiteral("/cshrc");
    // As in readBack, the second definition shows that the word for X ended on its own line.
    TestSupport::writeFile(file, "setenv X " + word.toUtf8() + "\nsetenv AFTER ok\n");
    QProcess process;
    // env -i clears the environment, so X and AFTER can only come from the sourced file. With -f,
    // tcsh does not read a start-up file of its own first.
    process.start(QStringLiteral("env"),
        {QStringLiteral("-i"), QStringLiteral("HOME=/home/reader"),
            QStringLiteral("PATH=") + qEnvironmentVariable("PATH"),
            QStandardPaths::findExecutable(QStringLiteral("tcsh")), QStringLiteral("-f"),
            QStringLiteral("-c"),
            QStringLiteral("source %1; printenv AFTER; printenv X").arg(file)});
    QVERIFY(process.waitForFinished(10000));
    // Compared before the output, so that a complaint from tcsh shows up in the test log as its
    // own text.
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
    // printenv ends each value with a line break, so an empty X gives "ok" and then an empty line,
    // while an unset X gives no second line and fails.
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()),
        QStringLiteral("ok\n") + expected + QLatin1Char('\n'));
}

VUTRA_CORE_TEST_MAIN(TestQuoting)
#include "tst_quoting.moc"
