/*
 * Tests the conversion between a shell word in a profile and the text a user edits against what
 * bash and dash make of them. A word goes through fromWord() to a text, is split by entries(),
 * changed, put together by joined() and written back by toWord(), then handed to both shells so
 * that the resulting value can be compared. Expected values are either spelled out in the data
 * rows or computed by expanded() with a lookup that repeats the environment given to the shells,
 * so those two must agree. Random words and texts come from a fixed seed.
 */
#include "profiles/definitiontext.h"
#include "profiles/fileeditor.h"
#include "profiles/quoting.h"

#include "fileeditorprobe.h"
#include "shelloracle.h"
#include "testsession.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using DefinitionText::Obstacle;

Q_DECLARE_METATYPE(DefinitionText::Obstacle)

// Values as the file writes them, as the user edits them, and back: checked against bash
// and dash, which must read every written word as the text means.
class TestDefinitionText : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void listEditsAgainstShells_data();
    void listEditsAgainstShells();
    void scenarioKeepsReferences();
    void unshowableWords_data();
    void unshowableWords();
    void typedText_data();
    void typedText();
    void typedTextAsBefore();
    void writtenListsMeanTheirText();
    void literalTextMeansItself();
    void randomWordsAgainstShells();
    void randomTextsAgainstShells();
    void quotingStyleKept_data();
    void quotingStyleKept();
    void entries_data();
    void entries();
    void inheritedEntry();
    void expandedInSession_data();
    void expandedInSession();

private:
    // What `name` holds after bash and dash source `content` in an empty environment, or
    // a description of what went wrong (the shells differ, or one reported an error).
    QString evaluate(const QByteArray &content, const QString &name);
    // The values of X0, X1, ... after both shells source `content`.
    QStringList evaluateAll(const QByteArray &content, int count);
    QString runShells(const QByteArray &content, const QString &script);
    // Each word's value after `export X=word`, each in a subshell of its own: "<error>"
    // where the shell rejects the word.
    QStringList evaluateEach(const QStringList &words);
    DefinitionText::Lookup sandboxLookup() const;
    // Data rows write "<home>" because QTest calls a _data function before init(), when the
    // sandbox path is not yet set. The text is taken by value, so replace() changes a copy.
    QString withHome(QString text) const
    {
        return text.replace(QLatin1String("<home>"), sandboxHome);
    }

    QString sandboxHome;
};

void TestDefinitionText::init()
{
    TestSupport::resetSession();
    sandboxHome = TestSupport::home() + QStringLiteral("/sandbox");
}

// The content goes into a file of its own for each call, and the temporary directory is removed on
// return, so nothing one run defines reaches the next. The script then prints what the callers
// want to know.
QString TestDefinitionText::runShells(const QByteArray &content, const QString &script)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("profile"));
    TestSupport::writeFile(file, content);
    // HOME, PATH and JAVA_HOME here must match sandboxLookup(), from which expected values are
    // computed; a name set in only one of them would make right words look wrong. The locale is a
    // UTF-8 one because words such as ünï go through the shells.
    return ShellOracle::bothShells(file, script,
        {QStringLiteral("HOME=") + sandboxHome, QStringLiteral("PATH=/usr/bin:/bin"),
            QStringLiteral("JAVA_HOME=/usr/lib/jvm/java-17"), QStringLiteral("LC_ALL=C.UTF-8")});
}

QString TestDefinitionText::evaluate(const QByteArray &content, const QString &name)
{
    // For PATH the script is printf '%s' "$PATH". The double quotes keep blanks and pattern
    // characters in the value from being split or expanded, and '%s' adds no line break that would
    // have to be cut off.
    return runShells(content, QStringLiteral("printf '%s' \"$") + name + QLatin1Char('"'));
}

QStringList TestDefinitionText::evaluateAll(const QByteArray &content, int count)
{
    // With i at 0, eval sees printf '%s|' "$X0". Each value is followed by a bar, so two values a
    // and b print as a|b| and split into three strings, the last empty; callers count on that
    // extra one. A value must not hold a bar itself.
    const QString out = runShells(content,
        QStringLiteral("i=0; while [ $i -lt %1 ]; do eval \"printf '%s|' \\\"\\$X$i\\\"\"; "
                       "i=$((i + 1)); done")
            .arg(count));
    return out.split(QLatin1Char('|'));
}

QStringList TestDefinitionText::evaluateEach(const QStringList &words)
{
    // The words go through a file, read line by line, so no quoting of them is needed.
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("words"));
    QByteArray lines;
    for (const QString &word : words)
        lines += word.toUtf8() + '\n';
    TestSupport::writeFile(list, lines);
    // IFS= and -r keep blanks and backslashes of a line as they are; a word must not hold a line
    // break. The subshell confines both the assignment and a shell exit on a syntax error to one
    // word, so the loop goes on and prints "<error>" for it. The character with code 1 separates
    // values because the random texts contain bars.
    const QString out = runShells(QByteArray(),
        QStringLiteral("while IFS= read -r w; do ( eval \"export X=$w\" && printf '%s' \"$X\" ) "
                       "2>/dev/null || printf '<error>'; printf '\\001'; done < '%1'")
            .arg(list));
    return out.split(QChar(1));
}

DefinitionText::Lookup TestDefinitionText::sandboxLookup() const
{
    // Captures `this`, so the lookup must not outlive the test object. Returning nullopt means
    // unset, which is what makes ${UNSET:-$HOME/d} take its default.
    return [this](const QString &name) -> std::optional<QString> {
        if (name == QLatin1String("HOME"))
            return sandboxHome;
        if (name == QLatin1String("PATH"))
            return QStringLiteral("/usr/bin:/bin");
        if (name == QLatin1String("JAVA_HOME"))
            return QStringLiteral("/usr/lib/jvm/java-17");
        return std::nullopt;
    };
}

namespace {

// Words or texts made of pieces that need care, in random order from a fixed seed.
QStringList randomStrings(quint32 seed, const QStringList &pieces, int count)
{
    QRandomGenerator random(seed);
    QStringList result;
    for (int i = 0; i < count; ++i) {
        QString text;
        // bounded(1, 8) excludes 8, so a string has one to seven pieces. A piece listed twice by
        // the caller, such as the colon, is drawn twice as often.
        for (int n = random.bounded(1, 8); n > 0; --n)
            text += pieces.at(random.bounded(pieces.size()));
        result << text;
    }
    return result;
}

QStringList list(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result << QString::fromUtf8(text);
    return result;
}

QByteArray rewritten(const QByteArray &content, const QString &name, const QString &word)
{
    ShellFile::FileEditor editor(content);
    editor.rewrite(name, word);
    return editor.content();
}

QByteArray wordIn(const QByteArray &content, const QString &name)
{
    const auto values = FileEditorProbe::assignedValues(ShellFile::FileEditor(content), name);
    return values.isEmpty() ? QByteArray() : values.last().text;
}

} // namespace

void TestDefinitionText::listEditsAgainstShells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("evaluates");
    QTest::addColumn<QString>("append"); // an entry as typed
    QTest::addColumn<QString>("appendValue"); // and its value
    // Index into the entries of the text, not into the folders of the value: in the double-quoted
    // row, 1 is $JAVA_HOME/bin, and $PATH at 2 is one entry although it stands for /usr/bin:/bin.
    QTest::addColumn<int>("removeAt");
    QTest::addColumn<QString>("afterRemoval");

    const auto row
        = [](const char *title, const char *name, const char *file, const char *evaluates,
              const char *append, const char *appendValue, int removeAt, const char *afterRemoval) {
              QTest::newRow(title)
                  << QString::fromUtf8(name) << QByteArray(file) << QString::fromUtf8(evaluates)
                  << QString::fromUtf8(append) << QString::fromUtf8(appendValue) << removeAt
                  << QString::fromUtf8(afterRemoval);
          };
    row("plain", "PATH", "export PATH=/usr/local/bin:/usr/bin\n", "/usr/local/bin:/usr/bin",
        "/opt/tools/bin", "/opt/tools/bin", 0, "/usr/bin");
    row("double-quoted with $VAR", "PATH",
        "export JAVA_HOME=/usr/lib/jvm/java-17\nexport "
        "PATH=\"$HOME/.local/bin:$JAVA_HOME/bin:$PATH\"\n",
        "<home>/.local/bin:/usr/lib/jvm/java-17/bin:/usr/bin:/bin", "/opt/tools/bin",
        "/opt/tools/bin", 1, "<home>/.local/bin:/usr/bin:/bin");
    row("${VAR:-default}", "XDG_DATA_DIRS",
        "export XDG_DATA_DIRS=${XDG_DATA_HOME:-$HOME/.local/share}:/usr/share\n",
        "<home>/.local/share:/usr/share", "$HOME/share", "<home>/share", 1, "<home>/.local/share");
    // MANPATH is unset in the shells, so the default applies. Its inner colon must not split the
    // entry: index 1 is /opt/man, and removing it leaves both default folders.
    row("default holding colons", "MANPATH",
        "export MANPATH=\"${MANPATH:-/usr/man:/usr/share/man}:/opt/man\"\n",
        "/usr/man:/usr/share/man:/opt/man", "/a b", "/a b", 1, "/usr/man:/usr/share/man");
    row("$(cmd)", "PATH", "export PATH=$(echo /opt/a):$PATH\n", "/opt/a:/usr/bin:/bin", "$HOME/bin",
        "<home>/bin", 0, "/usr/bin:/bin");
    row("back-quotes", "PATH", "export PATH=\"`echo /opt/b`:$PATH\"\n", "/opt/b:/usr/bin:/bin",
        "/opt/with space", "/opt/with space", 1, "/opt/b");
    row("unquoted back-quotes", "PATH", "export PATH=`echo /opt/b`:$PATH\n", "/opt/b:/usr/bin:/bin",
        "/opt/x", "/opt/x", 1, "/opt/b");
    // The added $HOME has to expand, which it cannot between single quotes, so the rewritten word
    // needs other quoting while $5 and the back-quotes stay literal.
    row("single-quoted with $", "PRICE", "export PRICE='costs $5:and `more`'\n",
        "costs $5:and `more`", "$HOME", "<home>", 0, "and `more`");
    row("single-quoted list, literal entry added", "P", "export P='/a/$x:/b'\n", "/a/$x:/b", "/c",
        "/c", 1, "/a/$x");
    row("~/bin", "PATH", "export PATH=~/bin:$PATH\n", "<home>/bin:/usr/bin:/bin", "/opt/my tools",
        "/opt/my tools", 1, "<home>/bin");
    row("tildes after colons", "CDPATH", "export CDPATH=.:~:~/src\n", ".:<home>:<home>/src", "/a b",
        "/a b", 0, "<home>:<home>/src");
    row("quoted tilde stays literal", "P", "export P=\"~/lit\":~/real\n", "~/lit:<home>/real",
        "/x y", "/x y", 1, "~/lit");
    row("escaped characters", "P", "export P=/a\\ b:/c\\$d:\\~/e\n", "/a b:/c$d:~/e", "/f", "/f", 0,
        "/c$d:~/e");
    row("escapes between double quotes", "P", "export P=\"/q\\\"r:C:\\win:/z\\\\\"\n",
        "/q\"r:C:\\win:/z\\", "/e", "/e", 3, "/q\"r:C:\\win");
    // The words of one export are expanded before it assigns any of them.
    row("multi-assignment line", "PATH",
        "export JAVA_HOME=/opt/jdk PATH=$JAVA_HOME/bin:$PATH  # the JDK first\n",
        "/usr/lib/jvm/java-17/bin:/usr/bin:/bin", "/opt/c", "/opt/c", 0, "/usr/bin:/bin");
    row("assignment without export", "PATH", "PATH=\"$HOME/bin:$PATH\"; export PATH\n",
        "<home>/bin:/usr/bin:/bin", "${JAVA_HOME}/bin", "/usr/lib/jvm/java-17/bin", 0,
        "/usr/bin:/bin");
}

// The issue's table: for each definition, OK without a change gives the word back byte
// for byte, appending an entry adds exactly it, removing one takes exactly it away.
void TestDefinitionText::listEditsAgainstShells()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QString, evaluates);
    QFETCH(QString, append);
    QFETCH(QString, appendValue);
    QFETCH(int, removeAt);
    QFETCH(QString, afterRemoval);

    const QByteArray word = wordIn(file, name);
    QVERIFY(!word.isEmpty());
    const DefinitionText::Editable shown = DefinitionText::fromWord(word);
    QVERIFY2(shown.isEditable(), qPrintable(DefinitionText::describe(shown.obstacle)));
    QCOMPARE(DefinitionText::toWord(shown.text, word).toUtf8(), word);
    QCOMPARE(rewritten(file, name, DefinitionText::toWord(shown.text, word)), file);
    QCOMPARE(evaluate(file, name), withHome(evaluates));

    const QStringList entries = DefinitionText::entries(shown.text);
    QCOMPARE(DefinitionText::joined(entries), shown.text);

    const QString appended
        = DefinitionText::toWord(DefinitionText::joined(entries + QStringList {append}), word);
    QVERIFY(DefinitionText::isComplete(appended));
    QCOMPARE(evaluate(rewritten(file, name, appended), name),
        withHome(evaluates + QLatin1Char(':') + appendValue));

    QStringList fewer = entries;
    fewer.removeAt(removeAt);
    const QString removed = DefinitionText::toWord(DefinitionText::joined(fewer), word);
    QCOMPARE(evaluate(rewritten(file, name, removed), name), withHome(afterRemoval));
}

// Unlike the table above, this fixes the exact spelling: the references stay unexpanded and the
// new entry lands inside the closing quote.
void TestDefinitionText::scenarioKeepsReferences()
{
    const QByteArray word = "\"$HOME/.local/bin:$JAVA_HOME/bin:$PATH\"";
    const DefinitionText::Editable shown = DefinitionText::fromWord(word);
    QCOMPARE(shown.text, QStringLiteral("$HOME/.local/bin:$JAVA_HOME/bin:$PATH"));
    QCOMPARE(DefinitionText::toWord(shown.text + QStringLiteral(":/opt/tools/bin"), word),
        QStringLiteral("\"$HOME/.local/bin:$JAVA_HOME/bin:$PATH:/opt/tools/bin\""));
}

void TestDefinitionText::unshowableWords_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<Obstacle>("obstacle");

    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9") << Obstacle::NotText;
    QTest::newRow("open quote") << QByteArray("\"/a:/b") << Obstacle::Incomplete;
    QTest::newRow("open substitution") << QByteArray("$(echo a") << Obstacle::Incomplete;
    QTest::newRow("line break") << QByteArray("\"a\nb\"") << Obstacle::LineBreak;
    QTest::newRow("line break in a substitution")
        << QByteArray("\"`echo a\recho b`\"") << Obstacle::LineBreak;
    // Typed text is trimmed before it is given a meaning, as randomTextsAgainstShells() expects,
    // so an outer blank could not survive an edit.
    QTest::newRow("leading blank") << QByteArray("\" /a\"") << Obstacle::OuterBlank;
    QTest::newRow("ANSI-C quoting") << QByteArray("$'\\t'/a") << Obstacle::AnsiQuoting;
    QTest::newRow("locale quoting") << QByteArray("$\"a\"") << Obstacle::AnsiQuoting;
    QTest::newRow("~+") << QByteArray("~+/x") << Obstacle::UnusualTilde;
    // bash turns this into two words and dash leaves it alone, so no single text could hold for
    // both.
    QTest::newRow("brace expansion") << QByteArray("/a/{b,c}") << Obstacle::Braces;
    // Unquoted, the inner quotes are removed; between double quotes they would be part of the
    // value. The meaning would change if the word were written with other quoting, and the same
    // goes for the tilde in the next row.
    QTest::newRow("quotes in an unquoted ${}")
        << QByteArray("${X:-'a b'}") << Obstacle::ContextSensitive;
    QTest::newRow("tilde in an unquoted ${}")
        << QByteArray("${X:-~/d}") << Obstacle::ContextSensitive;
    QTest::newRow("escaped quote in unquoted back-quotes")
        << QByteArray("`echo \\\"q\\\"`") << Obstacle::ContextSensitive;
    QTest::newRow("comment in a substitution")
        << QByteArray("\"$(echo a # b\n)\"") << Obstacle::Unusual;
    // The bare ) after the pattern would look like the end of the substitution.
    QTest::newRow("case in a substitution")
        << QByteArray("$(case a in a) echo;; esac)") << Obstacle::Unusual;
}

// Where the text would not mean what the word does, the word is shown as it stands and
// not edited: nothing of it may be lost by an edit the user did not ask for.
void TestDefinitionText::unshowableWords()
{
    QFETCH(QByteArray, word);
    QFETCH(Obstacle, obstacle);

    const DefinitionText::Editable shown = DefinitionText::fromWord(word);
    QCOMPARE(shown.obstacle, obstacle);
    QVERIFY(!shown.isEditable());
    QVERIFY(!DefinitionText::describe(obstacle).isEmpty());
}

void TestDefinitionText::typedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("evaluates");

    QTest::newRow("path") << "/usr/local/bin"
                          << "/usr/local/bin"
                          << "/usr/local/bin";
    QTest::newRow("space") << "my value"
                           << "\"my value\""
                           << "my value";
    QTest::newRow("double quotes") << "say \"hi\""
                                   << "\"say \\\"hi\\\"\""
                                   << "say \"hi\"";
    // Typed text reads back as typed: no backslash is needed before a double quote.
    QTest::newRow("backslash before a double quote") << "say \\\"hi\\\" now"
                                                     << "\"say \\\\\\\"hi\\\\\\\" now\""
                                                     << "say \\\"hi\\\" now";
    // Between double quotes the shell removes a backslash only before $, a back-quote, a double
    // quote, another backslash or a line break, so the one before d needs no doubling.
    QTest::newRow("backslash stands for itself") << "C:\\dir"
                                                 << "\"C:\\dir\""
                                                 << "C:\\dir";
    // A single backslash here would escape the closing quote, so it is doubled.
    QTest::newRow("backslash at the end") << "a b\\"
                                          << "\"a b\\\\\""
                                          << "a b\\";
    // A quoted tilde does not expand, so quotes go around the second entry alone.
    QTest::newRow("tilde with a quoted entry") << "~/bin:/opt/my tools"
                                               << "~/bin:\"/opt/my tools\""
                                               << "<home>/bin:/opt/my tools";
    QTest::newRow("tilde entry needing quotes") << "/a:~/my dir"
                                                << "\"/a\":~/\"my dir\""
                                                << "/a:<home>/my dir";
    QTest::newRow("escaped tilde") << "\\~/x"
                                   << "\\~/x"
                                   << "~/x";
    // Once quotes are needed anyway they make the tilde literal, and a backslash kept there would
    // appear in the value.
    QTest::newRow("escaped tilde between quotes") << "\\~/x y"
                                                  << "\"~/x y\""
                                                  << "~/x y";
    // bash reads an unescaped ~+ as the current folder, so the backslash is added to keep it as
    // typed.
    QTest::newRow("~+ stands for itself") << "~+/x"
                                          << "\\~+/x"
                                          << "~+/x";
    QTest::newRow("quotes inside a substitution") << "$(echo \"a b\")"
                                                  << "\"$(echo \"a b\")\""
                                                  << "a b";
    QTest::newRow("dollar at the end") << "x$"
                                       << "\"x$\""
                                       << "x$";
    QTest::newRow("escaped dollar and back-quote") << "\\$5 and \\`q\\`"
                                                   << "\"\\$5 and \\`q\\`\""
                                                   << "$5 and `q`";
}

void TestDefinitionText::typedText()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(QString, evaluates);

    QVERIFY(DefinitionText::isComplete(text));
    // Spelling and value are both checked: the first pins the quoting, the second shows that the
    // quoting is right.
    QCOMPARE(DefinitionText::toWord(text), word);
    QCOMPARE(
        evaluate(FileEditorProbe::definitionLine(QStringLiteral("X"), word), QStringLiteral("X")),
        withHome(evaluates));
    // And back: the word reads as a text that writes the same word.
    const DefinitionText::Editable shown = DefinitionText::fromWord(word.toUtf8());
    QVERIFY(shown.isEditable());
    // No original word is passed, so the match comes from the text alone and not from toWord()
    // repeating what it was given.
    QCOMPARE(DefinitionText::toWord(shown.text), word);
}

// Where the README's rule already wrote a text right, the word is the same as before.
void TestDefinitionText::typedTextAsBefore()
{
    for (const char *text : {"/usr/local/bin", "a b", "$HOME/bin", "${XDG_DATA_HOME:-x}/y", "it's",
             "x$", "a\"b", "a\tb", "~/bin", "{a,b}", "$(echo x)", "`date`", "  padded  "}) {
        const QString value = QString::fromUtf8(text);
        QCOMPARE(DefinitionText::toWord(value), ShellFile::quoted(value));
    }
    QVERIFY(!DefinitionText::isComplete(QStringLiteral("$(echo")));
    QVERIFY(!DefinitionText::isComplete(QStringLiteral("a`b")));
    QVERIFY(!DefinitionText::isComplete(QStringLiteral("a\nb")));
    // A text that is not complete gives an empty word, so a caller can tell refusal by isEmpty(),
    // as the list test below does.
    QVERIFY(DefinitionText::toWord(QStringLiteral("${X")).isEmpty());
}

// Lists made of entries that need every kind of care (tildes, quotes, backslashes, blanks,
// pattern characters, expansions), joined in every order: the written word means what
// the text says, to both shells.
void TestDefinitionText::writtenListsMeanTheirText()
{
    const QStringList pool = list({"/usr/bin", "$HOME/.local/bin", "~/bin", "~", "/opt/my tools",
        "C:\\dir", "say \"hi\"", "\\$5", "5$", "\\~/lit", "${JAVA_HOME}/bin", "${UNSET:-$HOME/d}",
        "a\\", "it's", "[ab]*", "{a,b}", "#hash", "semi;colon", "\\`q\\`", "ünï", "tab\there",
        "a\\\\b", "$PATH"});
    QStringList texts;
    for (const QString &first : pool) {
        for (const QString &second : pool)
            texts << first + QLatin1Char(':') + second;
        texts << first;
    }
    QByteArray content;
    QStringList expected;
    const DefinitionText::Lookup lookup = sandboxLookup();
    for (int i = 0; i < texts.size(); ++i) {
        const QString word = DefinitionText::toWord(texts.at(i));
        QVERIFY2(!word.isEmpty(), qPrintable(texts.at(i)));
        // Definitions use the names X0, X1 and so on, so $PATH and ${JAVA_HOME} keep their sandbox
        // values on later lines, and one run of the shells covers the whole list.
        content += FileEditorProbe::definitionLine(QStringLiteral("X%1").arg(i), word) + '\n';
        const std::optional<QString> value = DefinitionText::expanded(texts.at(i), lookup);
        QVERIFY(value);
        expected << *value;
        // Read back from the word, the text means the same and has the same entries.
        const DefinitionText::Editable shown = DefinitionText::fromWord(word.toUtf8());
        QVERIFY2(shown.isEditable(), qPrintable(word));
        // The text read back may be spelled differently from the typed one, so values and entry
        // counts are compared, not the texts.
        QCOMPARE(DefinitionText::expanded(shown.text, lookup), value);
        QCOMPARE(DefinitionText::entries(shown.text).size(),
            DefinitionText::entries(texts.at(i)).size());
    }
    const QStringList values = evaluateAll(content, texts.size());
    QCOMPARE(values.size(), texts.size() + 1);
    for (int i = 0; i < texts.size(); ++i)
        QVERIFY2(values.at(i) == expected.at(i),
            qPrintable(texts.at(i) + QStringLiteral(" -> ") + values.at(i)));
}

// A folder chosen from the file system goes into the text as it stands.
void TestDefinitionText::literalTextMeansItself()
{
    const QStringList values = list({"/opt/$x", "~/a", "a\\b", "`q`", "a\"b", "a:~b", "/a b\\", "$",
        "x$", "$$", "~", "\\~", "${HOME}", "it's", "C:\\"});
    QByteArray content;
    for (int i = 0; i < values.size(); ++i) {
        // literal() must escape what the text would give a meaning to: ${HOME} has to come out of
        // the shells as those seven characters and $$ as two dollars, not a process number.
        const QString text = DefinitionText::literal(values.at(i));
        QVERIFY(DefinitionText::isComplete(text));
        content += FileEditorProbe::definitionLine(
                       QStringLiteral("X%1").arg(i), DefinitionText::toWord(text))
            + '\n';
    }
    QCOMPARE(evaluateAll(content, values.size()), values + QStringList {QString()});
}

// Words as files might write them, from a grammar of the forms that need care: each one
// the editor shows as text gives its word back unchanged, and written anew from the
// text it means the same to both shells.
void TestDefinitionText::randomWordsAgainstShells()
{
    const QStringList pieces
        = list({"/usr/bin", "a", ":", ":", "~", "~/", "$HOME", "${HOME}", "${X:-/d}", "${HOME:+y}",
            "$(echo /c)", "`echo e`", "\"", "\"", "'", "'", "\\", "\\\\", "\\$", "\\\"", "\\~", " ",
            "$", "$X", "*", "[", "=", "#", ";", "{", "}", "\\ ", "$5", "~root", "ü", "\"$HOME\"",
            "'$x'", "\"a b\"", "\\:", "!", "%", "$(", ")", "\"~\"", "\t", "${#HOME}", "$["});
    QStringList words;
    QStringList rewritten;
    for (const QString &word : randomStrings(15, pieces, 800)) {
        const QByteArray bytes = word.toUtf8();
        const DefinitionText::Editable shown = DefinitionText::fromWord(bytes);
        // An obstacle is a valid outcome for a random word, so those are passed over; the count
        // below makes sure enough remain of the 800 for the test to mean something.
        if (!shown.isEditable() || word.contains(QLatin1String("$$")))
            continue; // $$ is the shell's process number
        QCOMPARE(DefinitionText::toWord(shown.text, bytes), word);
        words << word;
        // Without the original the word is written afresh, which puts toWord()'s own quoting to
        // the test; the comparison above can pass by keeping the old spelling. The local list
        // hides the function rewritten() within this test.
        rewritten << DefinitionText::toWord(shown.text);
    }
    QVERIFY(words.size() > 200);
    const QStringList before = evaluateEach(words);
    const QStringList after = evaluateEach(rewritten);
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < words.size(); ++i) {
        // A word the shell rejects has no value to preserve, so it is left out of the comparison.
        if (before.at(i) != QLatin1String("<error>"))
            QVERIFY2(after.at(i) == before.at(i),
                qPrintable(words.at(i) + QStringLiteral(" -> ") + rewritten.at(i)));
    }
}

// Text as users type it: every text the editor accepts is written as a word whose value
// is what the text means.
void TestDefinitionText::randomTextsAgainstShells()
{
    const QStringList pieces
        = list({"/usr/bin", "a", ":", ":", "~", "~/", "$HOME", "${HOME}", "${X:-/d}", "${HOME:+y}",
            "${X:-~/q}", "${X:-a b}", "\"", "'", "\\", "\\\\", "\\$", "\\\"", "\\~", " ", "$", "$X",
            "*", "[", "=", "#", ";", "{", "}", "\\ ", "~root", "ü", "!", "%", "\t", "\\:", "`",
            "\\`", "$(", "(", ")", "~+", "x$", "$/", "$\"", "$'", "?", "&", "|", "<", ">", "$["});
    QStringList words;
    QStringList expected;
    for (const QString &text : randomStrings(15, pieces, 800)) {
        if (!DefinitionText::isComplete(text))
            continue;
        // The text is trimmed because outer blanks are not part of the value: " a" has to come out
        // as a. No value means the text holds something expanded() cannot tell, such as a command.
        const std::optional<QString> value
            = DefinitionText::expanded(text.trimmed(), sandboxLookup());
        if (!value)
            continue;
        const QString word = DefinitionText::toWord(text);
        const DefinitionText::Editable shown = DefinitionText::fromWord(word.toUtf8());
        QVERIFY2(shown.isEditable(), qPrintable(word));
        QCOMPARE(DefinitionText::expanded(shown.text, sandboxLookup()), value);
        words << word;
        expected << *value;
    }
    QVERIFY(words.size() > 400);
    const QStringList values = evaluateEach(words);
    // Here "<error>" is not excused as it is for random words: a text that was accepted must give
    // a word the shells take.
    for (int i = 0; i < words.size(); ++i)
        QVERIFY2(values.at(i) == expected.at(i),
            qPrintable(words.at(i) + QStringLiteral(" -> ") + values.at(i)));
}

void TestDefinitionText::quotingStyleKept_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");

    // The original's single quotes suit a literal text, and the backslash of the text is dropped
    // because $ means nothing between them.
    QTest::newRow("single quotes for literal text") << QByteArray("'costs $5'") << "\\$6:/x"
                                                    << "'$6:/x'";
    // $HOME needs to expand, so the single quotes go and the $ of \$5 has to be escaped in the
    // word.
    QTest::newRow("single quotes dropped for an expansion")
        << QByteArray("'costs $5'") << "\\$5:$HOME"
        << "\\$5:$HOME";
    QTest::newRow("double quotes kept") << QByteArray("\"$HOME/bin\"") << "$HOME/sbin"
                                        << "\"$HOME/sbin\"";
    QTest::newRow("plain stays plain") << QByteArray("$HOME/bin") << "$HOME/sbin"
                                       << "$HOME/sbin";
}

void TestDefinitionText::quotingStyleKept()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, text);
    QFETCH(QString, word);
    QCOMPARE(DefinitionText::toWord(text, original), word);
}

void TestDefinitionText::entries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("references") << "$HOME/.local/bin:$JAVA_HOME/bin:$PATH"
                                << list({"$HOME/.local/bin", "$JAVA_HOME/bin", "$PATH"});
    QTest::newRow("colons inside ${}") << "${X:-/a:/b}:/c" << list({"${X:-/a:/b}", "/c"});
    QTest::newRow("colons inside $()") << "$(echo /a:/b):/c" << list({"$(echo /a:/b)", "/c"});
    QTest::newRow("colons inside back-quotes") << "`echo a:b`:c" << list({"`echo a:b`", "c"});
    QTest::newRow("empty entry") << "a::b" << list({"a", "", "b"});
    QTest::newRow("empty text") << "" << list({""});
    // The backslash does not protect the colon; it stands for itself at the end of the first
    // entry.
    QTest::newRow("backslash before a colon") << "a\\:b" << list({"a\\", "b"});
    // An open substitution takes the rest of the text, colons included, so splitting has a defined
    // result for incomplete text and joining still gives it back.
    QTest::newRow("open substitution") << "/a:$(echo /b:/c" << list({"/a", "$(echo /b:/c"});
}

void TestDefinitionText::entries()
{
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    QCOMPARE(DefinitionText::entries(text), entries);
    QCOMPARE(DefinitionText::joined(entries), text);
}

void TestDefinitionText::inheritedEntry()
{
    const QString path = QStringLiteral("PATH");
    // Only a bare reference to the same name counts. $PATHS is another variable, and ${PATH:-/bin}
    // can give something other than the inherited value.
    QVERIFY(DefinitionText::isInherited(QStringLiteral("$PATH"), path));
    QVERIFY(DefinitionText::isInherited(QStringLiteral("${PATH}"), path));
    QVERIFY(!DefinitionText::isInherited(QStringLiteral("$PATHS"), path));
    QVERIFY(!DefinitionText::isInherited(QStringLiteral("${PATH:-/bin}"), path));
    QVERIFY(!DefinitionText::isInherited(QStringLiteral("$MANPATH"), path));
}

void TestDefinitionText::expandedInSession_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value"); // null: cannot be told without running a command

    QTest::newRow("literal") << "/usr/bin"
                             << "/usr/bin";
    QTest::newRow("variable") << "$HOME/bin"
                              << "/h/bin";
    QTest::newRow("braced variable") << "${HOME}/bin"
                                     << "/h/bin";
    QTest::newRow("unset variable") << "$UNSET/bin"
                                    << "/bin";
    QTest::newRow("tilde") << "~/bin"
                           << "/h/bin";
    QTest::newRow("default used") << "${UNSET:-$HOME/d}"
                                  << "/h/d";
    // With the colon, a variable that is set but empty counts as unset; the next row lacks the
    // colon and keeps the empty value.
    QTest::newRow("default for empty") << "${EMPTY:-a}"
                                       << "a";
    // The empty string literal makes a QString that is empty but not null, so the row expects a
    // value and not its absence.
    QTest::newRow("set but empty") << "${EMPTY-a}"
                                   << "";
    QTest::newRow("alternative") << "${HOME:+x}${UNSET:+y}"
                                 << "x";
    QTest::newRow("escaped") << "\\$HOME"
                             << "$HOME";
    QTest::newRow("command") << "$(echo x)" << QString();
    QTest::newRow("back-quotes") << "`echo x`" << QString();
    QTest::newRow("another user's home") << "~root/bin" << QString();
    QTest::newRow("positional parameter") << "$1" << QString();
    QTest::newRow("pattern removal") << "${HOME#/}" << QString();
    // The text means what it would between double quotes, where a tilde in ${} is not expanded; as
    // an unquoted word the same form is refused above.
    QTest::newRow("a tilde in ${} stands for itself") << "${UNSET:-~/q}"
                                                      << "~/q";
}

void TestDefinitionText::expandedInSession()
{
    QFETCH(QString, text);
    QFETCH(QString, value);

    const auto lookup = [](const QString &name) -> std::optional<QString> {
        if (name == QLatin1String("HOME"))
            return QStringLiteral("/h");
        // Set but empty, unlike the nullopt below, which means unset; the rows with - and :-
        // depend on the difference.
        if (name == QLatin1String("EMPTY"))
            return QString();
        return std::nullopt;
    };
    const std::optional<QString> result = DefinitionText::expanded(text, lookup);
    QCOMPARE(result.has_value(), !value.isNull());
    if (result)
        QCOMPARE(*result, value);
}

VUTRA_CORE_TEST_MAIN(TestDefinitionText)
#include "tst_definitiontext.moc"
