#include "profiles/shelljudge.h"

#include "profiles/linediff.h"
#include "profiles/printedcommands.h"
#include "profiles/sandboxedshell.h"
#include "profiles/variablename.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QVector>

#include <cstring>

namespace {

using Lines = QList<QByteArray>;
using Shell = SandboxedShell::Shell;
using Verdict = ShellJudge::Verdict;
using Outcome = ShellJudge::Outcome;

// Bash's printing of one boundary search costs a run; a command that spans more
// candidate lines than this is not looked into further.
constexpr int maxTrials = 32;

// The content as the save writes it and as bash reads it.
QByteArray shellText(const QByteArray &content)
{
    QByteArray text;
    text.reserve(content.size() + 1);
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        qsizetype lineEnd = end;
        while (lineEnd > start && content.at(lineEnd - 1) == '\r')
            --lineEnd;
        text.append(content.constData() + start, int(lineEnd - start));
        text += '\n';
        start = end + 1;
    }
    if (text.contains('\0'))
        text.replace(QByteArray(1, '\0'), QByteArray());
    return text;
}

Lines linesOf(const QByteArray &text)
{
    Lines lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The texts here are whole files, so they grow by plain appends: a QStringBuilder
// "+=" reserves the exact new size and so copies everything built so far, each line.
QByteArray textOf(const Lines &lines, int from, int to)
{
    QByteArray text;
    for (int i = from; i < to; ++i) {
        text += lines.at(i);
        text += '\n';
    }
    return text;
}

QByteArray nonEmptyLines(const QByteArray &text)
{
    QByteArray result;
    result.reserve(text.size());
    for (const QByteArray &line : text.split('\n')) {
        if (!line.isEmpty()) {
            result += line;
            result += '\n';
        }
    }
    return result;
}

bool isName(const QByteArray &word)
{
    return isValidVariableName(QString::fromLatin1(word));
}

// NAME of a word "NAME=..." or "NAME+=...", else empty.
QByteArray assignedName(const QByteArray &word)
{
    const int equals = word.indexOf('=');
    if (equals <= 0)
        return QByteArray();
    const QByteArray name = word.left(word.at(equals - 1) == '+' ? equals - 1 : equals);
    return isName(name) ? name : QByteArray();
}

Verdict accepted()
{
    Verdict verdict;
    verdict.outcome = Outcome::Accepted;
    return verdict;
}

Verdict refused(
    Outcome outcome, const QString &fileName, const QString &shell, int line, const QString &detail)
{
    Verdict verdict;
    verdict.outcome = outcome;
    verdict.line = line;
    verdict.detail = detail;
    switch (outcome) {
    case Outcome::Broken:
        verdict.reason = line > 0
            ? QCoreApplication::translate("EveModel",
                "Couldn't save file %1: after this change %2 could no longer read it "
                "(line %3). The file was left as it was.")
                  .arg(fileName, shell, QString::number(line))
            : QCoreApplication::translate("EveModel",
                "Couldn't save file %1: after this change %2 could no longer read "
                "it. The file was left as it was.")
                  .arg(fileName, shell);
        break;
    case Outcome::Changed:
        verdict.reason = line > 0
            ? QCoreApplication::translate("EveModel",
                "Couldn't save file %1: the change would also alter line %2, which "
                "is not a definition of the variables being saved. The file was left "
                "as it was.")
                  .arg(fileName, QString::number(line))
            : QCoreApplication::translate("EveModel",
                "Couldn't save file %1: the change would also alter a command that "
                "is not a definition of the variables being saved. The file was left "
                "as it was.")
                  .arg(fileName);
        break;
    case Outcome::Unchecked:
    case Outcome::Accepted:
        verdict.reason = QCoreApplication::translate("EveModel",
            "Couldn't save file %1: the change could not be checked "
            "with %2. The file was left as it was.")
                             .arg(fileName, shell);
        break;
    }
    return verdict;
}

// The line bash or dash names in its complaint about the text: where a here-document
// began rather than where the file ended.
int complaintLine(const QByteArray &errors)
{
    static const QRegularExpression hereDocument(QStringLiteral("here-document at line (\\d+)"));
    static const QRegularExpression pattern(QStringLiteral(": (?:line )?(\\d+): "));
    const QString text = QString::fromLocal8Bit(errors);
    QRegularExpressionMatch match = hereDocument.match(text);
    if (!match.hasMatch())
        match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The changed line of the new content to name for a text a shell no longer reads: the
// line the shell names if the edit changed it, else the start of the last change
// before it, where the construct that runs on to it began.
int brokenLine(const Lines &oldSource, const Lines &newSource, int complaint)
{
    const QVector<LineDiff::Hunk> changes = LineDiff::hunks(oldSource, newSource);
    int line = 0;
    for (const LineDiff::Hunk &change : changes) {
        if (complaint > 0 && change.newStart + 1 > complaint)
            break;
        line = complaint > change.newStart && complaint <= change.newEnd ? complaint
                                                                         : change.newStart + 1;
        if (complaint <= 0)
            break;
    }
    if (line == 0 && !changes.isEmpty())
        line = changes.first().newStart + 1;
    return qBound(1, line, qMax(1, newSource.size()));
}

// The line of the new content to name for a difference the printings show: the first
// changed line of the file that holds the printed text, else the first changed line.
int sourceLine(const Lines &oldSource, const Lines &newSource, const Lines &printed)
{
    const QVector<LineDiff::Hunk> changes = LineDiff::hunks(oldSource, newSource);
    if (changes.isEmpty())
        return 0;
    for (QByteArray text : printed) {
        text = text.simplified();
        if (text.endsWith(';'))
            text.chop(1);
        if (text.isEmpty())
            continue;
        for (const LineDiff::Hunk &change : changes) {
            for (int i = change.newStart; i < change.newEnd; ++i) {
                if (newSource.at(i).simplified().contains(text))
                    return i + 1;
            }
            for (int i = change.oldStart; i < change.oldEnd; ++i) {
                if (oldSource.at(i).simplified().contains(text))
                    return qMin(change.newStart + 1, newSource.size());
            }
        }
    }
    return qBound(1, changes.first().newStart + 1, qMax(1, newSource.size()));
}

// Where bash's printing of a text can be cut into whole top-level commands. A cut is
// sound when bash prints the lines before it as they are (blank lines aside, which its
// printing adds after here-documents): then they are complete commands, and the next
// line starts a new one.
class Cuts
{
public:
    // Printings are shared through `printings`: up to the first change, the old and the
    // new text are the same, and each printing of a large file costs bash a while.
    using Printings = QHash<QByteArray, SandboxedShell::Result>;
    Cuts(const SandboxedShell &shell, const Lines &lines, Printings &printings)
        : shell(shell), lines(lines), printings(printings)
    {
    }

    enum class Answer { Yes, No, Unknown };

    Answer at(int line)
    {
        if (line <= 0 || line >= lines.size())
            return Answer::Yes;
        const auto known = answers.constFind(line);
        if (known != answers.constEnd())
            return known.value();
        const QByteArray text = textOf(lines, 0, line);
        auto printing = printings.constFind(text);
        if (printing == printings.constEnd())
            printing = printings.insert(text, shell.print(text));
        const SandboxedShell::Result &result = printing.value();
        Answer answer = Answer::Unknown;
        if (result.finished) {
            answer = result.clean() && nonEmptyLines(result.output) == nonEmptyLines(text)
                ? Answer::Yes
                : Answer::No;
        }
        answers.insert(line, answer);
        printedLine = line;
        printed = result.output;
        return answer;
    }

    // The cut at or before `line` nearest to it; -1 when none can be shown.
    int before(int line)
    {
        const Answer here = at(line);
        if (here != Answer::No)
            return here == Answer::Yes ? line : -1;
        // bash printed the whole commands before the one it could not finish: the cut
        // after them is the one sought.
        if (printedLine == line) {
            const Lines whole = linesOf(nonEmptyLines(printed));
            int cut = 0;
            int matched = 0;
            while (cut < line && matched < whole.size()) {
                if (!lines.at(cut).isEmpty()) {
                    if (lines.at(cut) != whole.at(matched))
                        break;
                    ++matched;
                }
                ++cut;
            }
            if (matched == whole.size() && cut < line && at(cut) == Answer::Yes)
                return cut;
        }
        int trials = 0;
        for (int candidate = line - 1; candidate > 0; --candidate) {
            if (!startsCommand(candidate))
                continue;
            if (++trials > maxTrials)
                return -1;
            const Answer answer = at(candidate);
            if (answer != Answer::No)
                return answer == Answer::Yes ? candidate : -1;
        }
        return 0;
    }

    // The cut at or after `line` nearest to it; -1 when none can be shown.
    int after(int line)
    {
        for (int candidate = line, trials = 0; candidate < lines.size(); ++candidate) {
            if (candidate != line && !startsCommand(candidate))
                continue;
            if (++trials > maxTrials)
                return -1;
            const Answer answer = at(candidate);
            if (answer != Answer::No)
                return answer == Answer::Yes ? candidate : -1;
        }
        return lines.size();
    }

private:
    // bash indents what a compound command holds: only an unindented line can start a
    // top-level command.
    bool startsCommand(int line) const
    {
        const QByteArray &text = lines.at(line);
        return !text.isEmpty() && text.at(0) != ' ' && text.at(0) != '\t';
    }

    const SandboxedShell &shell;
    const Lines &lines;
    Printings &printings;
    QHash<int, Answer> answers;
    int printedLine = -1; // what bash printed of the lines before it
    QByteArray printed;
};

// What a command does besides defining intended names: its words without those
// definitions, or empty when nothing else is left of it.
QByteArray residue(const PrintedCommands::Command &command, const QSet<QByteArray> &names)
{
    const QList<QByteArray> &words = command.words;
    QList<QByteArray> kept;
    int i = 0;
    for (; i < words.size(); ++i) {
        const QByteArray name = assignedName(words.at(i));
        if (name.isEmpty())
            break;
        if (!names.contains(name))
            kept << words.at(i);
    }
    if (i == words.size())
        return kept.join(' ');
    const QByteArray &word = words.at(i);
    if (word == ":" && i + 1 == words.size())
        return kept.join(' ');

    static const QRegularExpression declareOptions(QStringLiteral("^[-+][xg]+$"));
    int first = i + 1; // of the arguments
    bool defines = word == "export" || word == "unset" || word == "declare" || word == "typeset";
    while (defines && first < words.size()
        && (words.at(first).startsWith('-') || words.at(first).startsWith('+'))) {
        const QByteArray &option = words.at(first);
        if (word == "unset")
            defines = option == "-v";
        else if (word == "export")
            defines = false; // "-n", "-f" and "-p" are not definitions
        else
            defines = declareOptions.match(QString::fromLatin1(option)).hasMatch();
        ++first;
    }
    if (!defines || first == words.size()) {
        for (; i < words.size(); ++i)
            kept << words.at(i);
        return kept.join(' ');
    }
    QList<QByteArray> arguments;
    for (int j = first; j < words.size(); ++j) {
        const QByteArray &argument = words.at(j);
        QByteArray name = assignedName(argument);
        if (name.isEmpty() && word != "unset" && isName(argument))
            name = argument;
        if (word == "unset" && isName(argument))
            name = argument;
        if (name.isEmpty() || !names.contains(name))
            arguments << argument;
    }
    if (arguments.isEmpty())
        return kept.join(' ');
    for (int j = i; j < first; ++j)
        kept << words.at(j);
    return (kept + arguments).join(' ');
}

// The commands of a text without the intended definitions, list by list; a list that
// was only such definitions is gone, one that did more keeps ":" in their place.
struct Residues
{
    QList<QByteArray> lists; // what each list does besides the definitions
    QList<QByteArray> texts; // each such list as printed
};

bool residues(const QByteArray &text, const QSet<QByteArray> &names, Residues *result,
    QList<QByteArray> *words)
{
    QVector<PrintedCommands::Command> commands;
    if (!PrintedCommands::split(text, &commands))
        return false;
    QByteArray list;
    QByteArray printed;
    bool onlyDefinitions = true;
    for (const PrintedCommands::Command &command : qAsConst(commands)) {
        *words += command.words;
        const QByteArray rest = residue(command, names);
        onlyDefinitions = onlyDefinitions && rest.isEmpty();
        list += rest.isEmpty() ? QByteArrayLiteral(":") : rest;
        printed += command.words.join(' ');
        if (command.separator == "\n" || command.separator == ";" || command.separator.isEmpty()) {
            if (!onlyDefinitions) {
                result->lists.append(list);
                result->texts.append(printed);
            }
            list.clear();
            printed.clear();
            onlyDefinitions = true;
        } else {
            for (QByteArray *text : {&list, &printed}) {
                *text += ' ';
                *text += command.separator;
                *text += ' ';
            }
        }
    }
    return true;
}

// Each word on its own as the one word of a "case" with no patterns: bash prints it
// back so only if the word is one word where bash reads the text.
bool areWords(const SandboxedShell &shell, const QList<QByteArray> &words)
{
    if (words.isEmpty())
        return true;
    QByteArray probe;
    QByteArray expected;
    for (const QByteArray &word : words) {
        probe += "case ";
        probe += word;
        probe += " in esac\n";
        expected += "case ";
        expected += word;
        expected += " in \nesac\n";
    }
    const SandboxedShell::Result result = shell.print(probe);
    return result.clean() && nonEmptyLines(result.output) == nonEmptyLines(expected);
}

class Comparison
{
public:
    Comparison(const SandboxedShell &shell, const QString &fileName, const QSet<QByteArray> &names)
        : shell(shell), fileName(fileName), names(names)
    {
    }

    Verdict commands(const QByteArray &before, const QByteArray &after)
    {
        const QString bash = SandboxedShell::name(Shell::Bash);
        const SandboxedShell::Result printedBefore = shell.print(before);
        const SandboxedShell::Result printedAfter = shell.print(after);
        // Status 1: a syntax error, with the commands before it printed.
        for (const SandboxedShell::Result *result : {&printedBefore, &printedAfter}) {
            if (!result->finished || (result->exitCode != 0 && result->exitCode != 1))
                return refused(Outcome::Unchecked, fileName, bash, 0,
                    QStringLiteral("bash could not print the commands"));
        }
        const Lines a = linesOf(printedBefore.output);
        const Lines b = linesOf(printedAfter.output);
        if (a == b)
            return accepted();

        Cuts::Printings printings;
        Cuts oldCuts(shell, a, printings);
        Cuts newCuts(shell, b, printings);
        const QVector<LineDiff::Hunk> changes = LineDiff::hunks(a, b);
        QVector<LineDiff::Hunk> spans;
        for (int h = 0; h < changes.size(); ++h) {
            LineDiff::Hunk span = changes.at(h);
            for (int round = 0;; ++round) {
                const int oldStart = oldCuts.before(span.oldStart);
                const int newStart = newCuts.before(span.newStart);
                if (oldStart < 0 || newStart < 0 || round > maxTrials)
                    return unsure(before, after, b, span);
                const int back = qMax(span.oldStart - oldStart, span.newStart - newStart);
                span.oldStart -= back;
                span.newStart -= back;
                if (!spans.isEmpty() && span.oldStart < spans.last().oldEnd) {
                    span.oldStart = spans.last().oldStart;
                    span.newStart = spans.last().newStart;
                    spans.removeLast();
                }
                const int oldEnd = oldCuts.after(span.oldEnd);
                const int newEnd = newCuts.after(span.newEnd);
                if (oldEnd < 0 || newEnd < 0)
                    return unsure(before, after, b, span);
                const int ahead = qMax(oldEnd - span.oldEnd, newEnd - span.newEnd);
                span.oldEnd += ahead;
                span.newEnd += ahead;
                bool merged = false;
                while (h + 1 < changes.size() && span.oldEnd > changes.at(h + 1).oldStart) {
                    ++h;
                    span.oldEnd = changes.at(h).oldEnd;
                    span.newEnd = changes.at(h).newEnd;
                    merged = true;
                }
                if (back == 0 && ahead == 0 && !merged)
                    break;
            }
            spans.append(span);
        }

        QList<QByteArray> words;
        for (const LineDiff::Hunk &span : qAsConst(spans)) {
            Residues old;
            Residues edited;
            if (!residues(textOf(a, span.oldStart, span.oldEnd), names, &old, &words)
                || !residues(textOf(b, span.newStart, span.newEnd), names, &edited, &words))
                return changed(before, after, b.mid(span.newStart, span.newEnd - span.newStart));
            if (old.lists != edited.lists) {
                int i = 0;
                while (i < old.lists.size() && i < edited.lists.size()
                    && old.lists.at(i) == edited.lists.at(i))
                    ++i;
                return changed(before, after,
                    {i < edited.texts.size() ? edited.texts.at(i) : old.texts.value(i)});
            }
        }
        if (!areWords(shell, words))
            return refused(Outcome::Changed, fileName, bash,
                sourceLine(linesOf(before), linesOf(after), {}),
                QStringLiteral("bash reads the changed commands differently"));
        return accepted();
    }

private:
    Verdict changed(const QByteArray &before, const QByteArray &after, const Lines &printed)
    {
        return refused(Outcome::Changed, fileName, SandboxedShell::name(Shell::Bash),
            sourceLine(linesOf(before), linesOf(after), printed),
            QString::fromLocal8Bit(printed.join('\n')));
    }

    Verdict unsure(const QByteArray &before, const QByteArray &after, const Lines &printed,
        const LineDiff::Hunk &span)
    {
        Verdict verdict
            = changed(before, after, printed.mid(span.newStart, span.newEnd - span.newStart));
        verdict.detail = QStringLiteral("no cut into whole commands around: ") + verdict.detail;
        return verdict;
    }

    const SandboxedShell &shell;
    const QString &fileName;
    const QSet<QByteArray> &names;
};

// csh files, line by line.

// The words of a csh command line, or false when it holds more than words (operators,
// an unclosed quote, a line continuation). A comment ends the line.
bool cshWords(const QByteArray &line, QList<QByteArray> *words)
{
    qsizetype pos = 0;
    const qsizetype n = line.size();
    while (pos < n) {
        const char c = line.at(pos);
        if (c == ' ' || c == '\t') {
            ++pos;
            continue;
        }
        if (c == '#')
            return true;
        const qsizetype start = pos;
        while (pos < n && line.at(pos) != ' ' && line.at(pos) != '\t') {
            const char d = line.at(pos);
            if (std::strchr(";&|<>()", d))
                return false;
            if (d == '\\') {
                if (pos + 1 >= n)
                    return false;
                pos += 2;
            } else if (d == '\'' || d == '"' || d == '`') {
                const qsizetype close = line.indexOf(d, pos + 1);
                if (close < 0)
                    return false;
                pos = close + 1;
            } else {
                ++pos;
            }
        }
        words->append(line.mid(start, pos - start));
    }
    return true;
}

bool isCshDefinition(const QByteArray &line, const QSet<QByteArray> &names)
{
    QList<QByteArray> words;
    if (!cshWords(line, &words))
        return false;
    if (words.isEmpty())
        return true;
    if (words.first() == "setenv")
        return (words.size() == 2 || words.size() == 3) && names.contains(words.at(1));
    if (words.first() == "unsetenv")
        return words.size() == 2 && names.contains(words.at(1));
    return false;
}

// Whether a line starts a command outside every block, here-document and line
// continuation. A guess from the keywords; where it goes wrong it errs to "no".
bool cshTopLevel(const Lines &lines, int line)
{
    static const QRegularExpression opens(
        QStringLiteral("^\\s*(?:(?:foreach|while|switch)\\b|(?:if\\b.*\\bthen\\s*$))"));
    static const QRegularExpression closes(QStringLiteral("^\\s*(?:endif|end|endsw)\\b"));
    static const QRegularExpression elseLine(QStringLiteral("^\\s*else\\b"));
    static const QRegularExpression hereDocument(QStringLiteral("<<\\s*['\"\\\\]?([^'\"\\s;]+)"));
    int depth = 0;
    bool continued = false;
    QByteArray delimiter;
    for (int i = 0; i < line; ++i) {
        const QByteArray &text = lines.at(i);
        if (!delimiter.isEmpty()) {
            if (text == delimiter)
                delimiter.clear();
            continue;
        }
        const bool continuation = continued;
        continued = text.endsWith('\\');
        if (continuation)
            continue;
        const QString command = QString::fromLatin1(text);
        const QRegularExpressionMatch here = hereDocument.match(command);
        if (here.hasMatch())
            delimiter = here.captured(1).toLatin1();
        if (elseLine.match(command).hasMatch())
            continue;
        if (opens.match(command).hasMatch())
            ++depth;
        else if (closes.match(command).hasMatch() && --depth < 0)
            return false;
    }
    return depth == 0 && !continued && delimiter.isEmpty();
}

Verdict cshLines(const QString &fileName, const QByteArray &before, const QByteArray &after,
    const QSet<QByteArray> &names)
{
    const Lines a = linesOf(before);
    const Lines b = linesOf(after);
    for (const LineDiff::Hunk &change : LineDiff::hunks(a, b)) {
        bool sound = cshTopLevel(a, change.oldStart) && cshTopLevel(b, change.newStart);
        int line = change.newStart;
        for (int i = change.newStart; sound && i < change.newEnd; ++i) {
            line = i;
            sound = isCshDefinition(b.at(i), names);
        }
        for (int i = change.oldStart; sound && i < change.oldEnd; ++i)
            sound = isCshDefinition(a.at(i), names);
        if (!sound)
            return refused(Outcome::Changed, fileName, SandboxedShell::name(Shell::Tcsh),
                qMin(line + 1, qMax(1, b.size())), QString::fromLocal8Bit(b.value(line)));
    }
    return accepted();
}

} // namespace

ShellJudge::Family ShellJudge::familyOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (name.contains(QLatin1String("csh")) || name == QLatin1String(".login")
        || name == QLatin1String(".logout"))
        return Family::Csh;
    if (name.startsWith(QLatin1String(".bash")) || name.startsWith(QLatin1String("bash."))
        || name == QLatin1String("bashrc") || name.endsWith(QLatin1String(".bash")))
        return Family::Bash;
    return Family::Sh;
}

ShellJudge::ShellJudge(Family family) : family(family) { }

ShellJudge::Verdict ShellJudge::judge(const QString &fileName, const QByteArray &oldContent,
    const QByteArray &newContent, const QSet<QString> &names) const
{
    const QByteArray before = shellText(oldContent);
    const QByteArray after = shellText(newContent);
    if (before == after)
        return accepted();
    QSet<QByteArray> intended;
    for (const QString &name : names)
        intended.insert(name.toUtf8());

    SandboxedShell shell;
    shell.setDeadline(deadline);
    QList<Shell> readers;
    if (family == Family::Csh)
        readers << Shell::Tcsh;
    else
        readers << Shell::Bash;
    if (family == Family::Sh)
        readers << Shell::Dash;
    for (const Shell reader : qAsConst(readers)) {
        const QString name = SandboxedShell::name(reader);
        if (SandboxedShell::program(reader).isEmpty()) {
            // tcsh is optional: without it, csh files are checked line by line only.
            if (reader == Shell::Tcsh)
                continue;
            return refused(
                Outcome::Unchecked, fileName, name, 0, name + QStringLiteral(" is missing"));
        }
        const SandboxedShell::Result old = shell.check(reader, before);
        if (!old.clean())
            continue; // nothing to keep: the shell did not read the old content either
        const SandboxedShell::Result edited = shell.check(reader, after);
        if (!edited.finished)
            return refused(
                Outcome::Unchecked, fileName, name, 0, name + QStringLiteral(" did not finish"));
        if (!edited.clean()) {
            const int line
                = brokenLine(linesOf(before), linesOf(after), complaintLine(edited.errors));
            return refused(Outcome::Broken, fileName, name, line,
                QString::fromLocal8Bit(edited.errors).trimmed());
        }
    }
    if (family == Family::Csh)
        return cshLines(fileName, before, after, intended);
    return Comparison(shell, fileName, intended).commands(before, after);
}
