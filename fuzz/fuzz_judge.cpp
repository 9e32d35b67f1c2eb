// The shell as the judge, on files built by a grammar of shell constructs (see
// shellgrammar.h), with bash as the oracle. Input: the grammar's choices; its last
// byte picks the check.
//
// - The grammar's files parse (bash -n), so the checks below start from sound files.
// - An edit the grammar knows to be sound (a top-level definition of the name changed
//   or removed, or one added on top) is accepted.
// - An edit inside a string, here-document, function, conditional or substitution is
//   refused.
// - The file editor's own rewrite and removal: when the judge accepts the result, bash
//   reads it to the end, and sourcing it (in a shell with nothing to run: no PATH)
//   leaves every other variable and every function as sourcing the old file does, and
//   the name itself exported with the value typed (a literal one), or no longer
//   exported after a removal.
// - Nothing judged ever runs: the touch commands the grammar plants leave no file.

#include "invariants.h"
#include "profiles/sandboxedshell.h"
#include "profiles/shelljudge.h"
#include "shellgrammar.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

const QTemporaryDir &scratch()
{
    static const QTemporaryDir directory;
    return directory;
}

QString marker()
{
    return scratch().filePath(QStringLiteral("ran"));
}

QByteArray replacedLine(const QByteArray &text, int index, const QByteArray &replacement)
{
    QList<QByteArray> lines = text.split('\n');
    lines[index] = replacement;
    return lines.join('\n');
}

// What bash prints running `script` after it has read the text from its standard input.
// The text is the grammar's, and runs with nothing to run: no PATH, an empty home.
QByteArray afterReading(const QByteArray &text, const QByteArray &script)
{
    QProcess shell;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent"));
    environment.insert(QStringLiteral("HOME"), scratch().path());
    shell.setProcessEnvironment(environment);
    shell.setWorkingDirectory(scratch().path());
    shell.start(QStringLiteral("/bin/bash"),
        {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"),
            QString::fromLatin1(". /dev/stdin >/dev/null 2>&1; " + script)});
    shell.write(text);
    shell.closeWriteChannel();
    Fuzz::require(shell.waitForFinished(10000), "the grammar's files are read in time");
    return shell.readAllStandardOutput();
}

// The variables and functions a shell holds after it has read the text.
QByteArray sourced(const QByteArray &text, const QList<QByteArray> &names)
{
    QByteArray script = "declare -p";
    for (const QByteArray &name : names)
        script += ' ' + name;
    return afterReading(text, script + " 2>/dev/null; declare -f");
}

// How a shell that has read the text holds `name`: "x:VALUE" exported, "set:VALUE" not
// exported, or "unset".
QByteArray held(const QByteArray &text, const QByteArray &name)
{
    return afterReading(text,
        QByteArray("if [[ ! ${NAME_+set} ]]; then printf unset; elif [[ ${NAME_@a} == *x* ]]; "
                   "then printf 'x:%s' \"$NAME_\"; else printf 'set:%s' \"$NAME_\"; fi")
            .replace("NAME_", name));
}

const char *const editedValues[] = {"changed", "two words", "nano; INJECTED=1", "$(INJECTED=1)",
    "a'b", "say \"hi\"", "$HOME/bin:$PATH", "x\\"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 1024)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const Fuzz::ShellGrammar grammar(input, "/usr/bin/touch " + QFile::encodeName(marker()));
    const QByteArray &text = grammar.text;
    const QString name = QString::fromLatin1(grammar.name);
    const QSet<QString> intended {name};
    const ShellJudge judge(ShellJudge::Family::Bash);
    const SandboxedShell shell;
    Fuzz::require(shell.check(SandboxedShell::Shell::Bash, text).clean(),
        "the grammar builds files that bash reads to the end");

    const unsigned check = static_cast<unsigned char>(input.back());
    const auto accepted = [&](const QByteArray &edited) {
        return judge.judge(QStringLiteral("fuzz"), text, edited, intended).accepted();
    };
    switch (check % 5) {
    case 0:
        Fuzz::require(accepted("export " + grammar.name + "=top\n" + text),
            "a definition added on top is accepted");
        break;
    case 1:
        if (!grammar.definitions.isEmpty()) {
            const int at = grammar.definitions.at(int(check / 5) % grammar.definitions.size());
            Fuzz::require(accepted(replacedLine(text, at, "export " + grammar.name + "=changed")),
                "a changed top-level definition is accepted");
            Fuzz::require(accepted(replacedLine(text, at, " ")),
                "a removed top-level definition is accepted");
        }
        break;
    case 2:
        if (!grammar.decoys.isEmpty()) {
            const int at = grammar.decoys.at(int(check / 5) % grammar.decoys.size());
            const QByteArray decoy = text.split('\n').at(at);
            Fuzz::require(
                !accepted(replacedLine(text, at, QByteArray(decoy).replace("decoy", "moved"))),
                "a change inside a string, here-document, function, conditional or "
                "substitution is refused");
        }
        break;
    default: {
        ShellFile::FileEditor editor(text);
        QByteArray expected; // "x:VALUE" as held() gives it; empty when not known
        bool done = false;
        if (check % 5 == 3) {
            const QString typed = QString::fromUtf8(
                editedValues[(check / 5) % (sizeof editedValues / sizeof *editedValues)]);
            if (ShellFile::problemWithText(typed) != ShellFile::ValueProblem::None)
                break;
            done = editor.rewrite(name, ShellFile::quoted(typed)).done();
            expected = typed.contains(QLatin1Char('$')) ? QByteArray() : "x:" + typed.toUtf8();
        } else {
            done = editor.remove(name).done();
        }
        const QByteArray edited = editor.content();
        if (!accepted(edited))
            break;
        Fuzz::require(shell.check(SandboxedShell::Shell::Bash, edited).clean(),
            "a file the judge accepts parses");
        if (grammar.hostile)
            break;
        QList<QByteArray> others = grammar.names;
        others.removeAll(grammar.name);
        others << "INJECTED";
        Fuzz::require(sourced(text, others) == sourced(edited, others),
            "an edit the judge accepts leaves every other variable and function as it was");
        if (done && check % 5 == 3 && !expected.isEmpty())
            Fuzz::require(held(edited, grammar.name) == expected,
                "after a rewrite the shell ends with the name exported with the new value");
        if (done && check % 5 == 4)
            Fuzz::require(!held(edited, grammar.name).startsWith("x:"),
                "after a removal the shell does not export the name");
        break;
    }
    }
    Fuzz::require(!QFile::exists(marker()), "nothing the judge reads ever runs");
    return 0;
}
