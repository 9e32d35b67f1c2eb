#include "fileeditorprobe.h"
#include "model/variablerow.h"
#include "testsession.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using ShellFile::ValueProblem;

Q_DECLARE_METATYPE(ShellFile::ValueProblem)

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
};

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
    QTest::newRow("double quote without space") << "a\"b"
                                                << "a\\\"b";
    QTest::newRow("double quotes and space") << "say \"hi\""
                                             << "\"say \\\"hi\\\"\"";
    QTest::newRow("escaped quote gets one more backslash") << "a\\\"b"
                                                           << "a\\\\\"b";
    QTest::newRow("tab") << "a\tb"
                         << "\"a\tb\"";
    for (const char *c :
        {";", "&", "|", "<", ">", "(", ")", "{", "}", "[", "]", "*", "?", "'", "#"}) {
        const QString value = QStringLiteral("a") + QLatin1String(c) + QStringLiteral("b");
        QTest::newRow(c) << value << QLatin1Char('"') + value + QLatin1Char('"');
    }
    QTest::newRow("tilde alone") << "~/bin"
                                 << "~/bin";
    QTest::newRow("dollar and back-quote as they stand") << "$HOME/`id -u`"
                                                         << "\"$HOME/`id -u`\"";
    QTest::newRow("variable") << "$HOME/bin"
                              << "$HOME/bin";
    QTest::newRow("dollar at the end") << "price$"
                                       << "\"price$\"";
    QTest::newRow("empty") << ""
                           << "";
}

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
    VariableRow row = original;
    ::quoteValue(row);
    QVERIFY(row.at(Column::Value).isSharedWith(original.at(Column::Value)));
}

void TestQuoting::problemWith_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<ValueProblem>("problem");

    QTest::newRow("plain") << "/usr/bin" << ValueProblem::None;
    QTest::newRow("command substitution") << "$(date +%Y)" << ValueProblem::None;
    QTest::newRow("back-quotes") << "`date`" << ValueProblem::None;
    QTest::newRow("parameter default") << "${HOME:-/root}/bin" << ValueProblem::None;
    QTest::newRow("arithmetic") << "$((1 + 2))" << ValueProblem::None;
    QTest::newRow("quote inside substitution") << "$(echo ')')" << ValueProblem::None;
    QTest::newRow("line break") << "a\nb" << ValueProblem::LineBreak;
    QTest::newRow("carriage return") << "a\rb" << ValueProblem::LineBreak;
    QTest::newRow("trailing line break is trimmed") << "a\n" << ValueProblem::None;
    QTest::newRow("unmatched back-quote") << "`date" << ValueProblem::IncompleteWord;
    QTest::newRow("unmatched $(") << "$(date" << ValueProblem::IncompleteWord;
    QTest::newRow("unmatched ${") << "${HOME" << ValueProblem::IncompleteWord;
    QTest::newRow("backslash escapes closing quote") << "a b\\" << ValueProblem::IncompleteWord;
    QTest::newRow("backslash at the end") << "abc\\" << ValueProblem::IncompleteWord;
    QTest::newRow("backslash before double quote") << "a\\\"b" << ValueProblem::IncompleteWord;
    QTest::newRow("comment inside $(") << "$(echo a #)" << ValueProblem::IncompleteWord;
    QTest::newRow("here-document inside $(") << "$(cat <<EOF)" << ValueProblem::IncompleteWord;
    QTest::newRow("quote the shells read differently") << "${X:-'}" << ValueProblem::IncompleteWord;
    QTest::newRow("incomplete back-quoted command") << "`echo \"`" << ValueProblem::IncompleteWord;
}

void TestQuoting::problemWith()
{
    QFETCH(QString, value);
    QFETCH(ValueProblem, problem);
    QCOMPARE(ShellFile::problemWith(ShellFile::quoted(value)), problem);
}

QString TestQuoting::readBack(const QString &shell, const QString &quotedValue)
{
    const QString file = TestSupport::home() + QStringLiteral("/profile");
    TestSupport::writeFile(
        file, FileEditorProbe::definitionLine(QStringLiteral("X"), quotedValue) + "\nAFTER=ok\n");
    QProcess process;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/reader"));
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(shell,
        {QStringLiteral("-c"), QStringLiteral(". \"$0\"; printf '%s|%s' \"$AFTER\" \"$X\""), file});
    if (!process.waitForFinished(10000))
        return QStringLiteral("<timeout>");
    const QByteArray errors = process.readAllStandardError();
    if (!errors.isEmpty())
        return QStringLiteral("<stderr: %1>").arg(QString::fromUtf8(errors));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    if (!out.startsWith(QStringLiteral("ok|")))
        return QStringLiteral("<later lines lost: %1>").arg(out);
    return out.mid(3);
}

void TestQuoting::shellReadsValueBack_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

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
    };
    for (const QString &shell : {QStringLiteral("bash"), QStringLiteral("sh")}) {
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

    const QString text = ShellFile::quoted(value);
    QCOMPARE(ShellFile::problemWith(text), ValueProblem::None);
    QCOMPARE(readBack(shell, text), expected);
}

void TestQuoting::acceptedValuesAreOneWord_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("value");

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

    const QString text = ShellFile::quoted(value);
    if (ShellFile::problemWith(text) != ValueProblem::None)
        return;
    const QString result = readBack(shell, text);
    QVERIFY2(
        !result.startsWith(QLatin1Char('<')), qPrintable(text + QStringLiteral(" -> ") + result));
}

VUTRA_CORE_TEST_MAIN(TestQuoting)
#include "tst_quoting.moc"
