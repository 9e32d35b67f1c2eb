/*
 * Works out, without running a shell, whether a csh or tcsh gets to a given line of a start-up
 * file and whether a later command undoes what it defines. The text is cut into lines of tokens,
 * and a walker then goes through the start files, entering sourced files where it meets them.
 * Conditions, variables and reachability are three-valued, so what the walk cannot decide is
 * carried on as Unknown. Variables and the record of errors pass from one file to the next, so the
 * files must come in the order the shell reads them. The first definition found sets the verdict,
 * and reading goes on after a Yes or Unknown because later commands can still lower it.
 */
#include "profiles/reachcsh.h"

#include "profiles/reachlogic.h"
#include "profiles/shellscanner.h"
#include "profiles/startupfile.h"
#include "profiles/systempaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cctype>
#include <cstring>
#include <vector>

namespace Reach {
namespace Csh {
namespace {

using Why = Reason::Kind;
using namespace Logic;

// False beats Unknown, and Unknown beats True. On a tie the first argument wins, so the order of
// arguments decides which reason is reported.
Reachability worst(const Reachability &a, const Reachability &b)
{
    if (a.tri == Tri::False)
        return a;
    if (b.tri == Tri::False)
        return b;
    return a.tri == Tri::Unknown ? a : b;
}

// The line of the definition is left at 0 here, because it is not known where the reason arises;
// foundAt fills it in. `atLine` is the place that caused the state.
Reachability because(Tri tri, Why why, const QString &file, int atLine)
{
    return Reachability {tri, Reason {why, file, 0, atLine, {}}};
}

using ShellFile::isNameChar;
using ShellFile::isNameStart;

bool isGlob(const QByteArray &word)
{
    return word.contains('*') || word.contains('?') || word.contains('[');
}

// Quotes and backslashes stay in the text, so a quoted `"if"` does not compare equal to the
// keyword `if`. A quoted `";"` is a word and not an operator, which is what `isOp` checks beyond
// `is`.
struct Token
{
    QByteArray text;
    bool op = false;
    // Where the token starts. Tokens of one Line can differ here when a backslash-newline joins
    // physical lines.
    int line = 0;
    bool is(const char *s) const { return text == s; }
    bool isOp(const char *s) const { return op && text == s; }
};

// One line as csh reads it: backslash-newline joins lines, a quote ends on its line.
struct Line
{
    std::vector<Token> tokens;
    int first = 0;
    bool broken = false; // an unmatched quote: csh stops with an error
};

// Blank lines, comment lines and here-document bodies yield no Line but still advance the line
// count, so token numbers stay those of the file. The result is in file order.
std::vector<Line> linesOf(const QByteArray &text)
{
    std::vector<Line> lines;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int lineNo = 1;
    // Not empty while inside a here-document. It lives outside the loop because the body starts on
    // the line after the one that names the delimiter.
    QByteArray hereDelimiter;
    while (i < n) {
        Line line;
        line.first = lineNo;
        if (!hereDelimiter.isEmpty()) {
            const qsizetype end = text.indexOf('\n', i);
            const QByteArray body = text.mid(i, (end < 0 ? n : end) - i);
            i = end < 0 ? n : end + 1;
            ++lineNo;
            // The whole line must equal the delimiter, so a blank before or after it keeps the
            // body going.
            if (body == hereDelimiter)
                hereDelimiter.clear();
            continue;
        }
        while (i < n && text.at(i) != '\n') {
            const char c = text.at(i);
            if (c == ' ' || c == '\t') {
                ++i;
            } else if (c == '\\' && i + 1 < n && text.at(i + 1) == '\n') {
                // The count goes up without ending the Line: in `setenv \` followed by `X 1` on
                // the next line, `setenv` has number 1 while `X` and `1` have number 2.
                i += 2;
                ++lineNo;
            } else if (c == '#') {
                // Reached where a token would start, so the `#` in `a#b` stays part of the word.
                while (i < n && text.at(i) != '\n')
                    ++i;
            } else if (std::strchr(";&|()<>", c)) {
                // Operators are taken as long as possible. For `>>&`, the second `>` extends the
                // token first and the `&` after it, giving one token; `|&` skips the doubling and
                // takes just the `&`.
                qsizetype end = i + 1;
                if ((c == '&' || c == '|' || c == '<' || c == '>') && end < n && text.at(end) == c)
                    ++end;
                if ((c == '|' || c == '>') && end < n && text.at(end) == '&')
                    ++end;
                if (c == '>' && end < n && text.at(end) == '!')
                    ++end;
                line.tokens.push_back({text.mid(i, end - i), true, lineNo});
                i = end;
            } else {
                Token word {{}, false, lineNo};
                while (i < n && !std::strchr(" \t\n;&|()<>", text.at(i))) {
                    const char d = text.at(i);
                    // The backslash and the byte after it are kept together, so an escaped `;` or
                    // blank does not end the word and an escaped quote does not open one.
                    if (d == '\\' && i + 1 < n) {
                        if (text.at(i + 1) == '\n')
                            ++lineNo;
                        word.text += text.mid(i, 2);
                        i += 2;
                        continue;
                    }
                    // Blanks and operators inside quotes belong to the word. The quote marks are
                    // kept because expandedNames needs them to tell which `$` are expanded.
                    if (d == '\'' || d == '"' || d == '`') {
                        word.text += d;
                        ++i;
                        while (i < n && text.at(i) != d) {
                            if (text.at(i) == '\n') {
                                line.broken = true;
                                break;
                            }
                            if (text.at(i) == '\\' && i + 1 < n && text.at(i + 1) == '\n') {
                                ++lineNo;
                                word.text += text.mid(i, 2);
                                i += 2;
                                continue;
                            }
                            word.text += text.at(i++);
                        }
                        // Covers both ways a quote can stay open: a plain newline, or the end of
                        // the text.
                        if (line.broken || i >= n) {
                            line.broken = true;
                            break;
                        }
                        word.text += text.at(i++);
                        continue;
                    }
                    word.text += d;
                    ++i;
                }
                line.tokens.push_back(word);
                if (line.broken) {
                    while (i < n && text.at(i) != '\n')
                        ++i;
                }
            }
        }
        if (i < n) {
            ++i;
            ++lineNo;
        }
        // Done once the line is complete, since the rest of that line is still commands. Quotes
        // and backslashes are removed, so `<<'EOF'` is ended by a line holding `EOF`.
        for (size_t t = 0; t + 1 < line.tokens.size(); ++t) {
            if (line.tokens[t].isOp("<<") && !line.tokens[t + 1].op) {
                hereDelimiter = line.tokens[t + 1].text;
                hereDelimiter.replace('\'', "").replace('"', "").replace('\\', "");
            }
        }
        if (!line.tokens.empty() || line.broken)
            lines.push_back(std::move(line));
    }
    return lines;
}

// The variable names a word expands: `$NAME`, `${NAME}`, `$#NAME`, outside single
// quotes and back-quotes (which a child shell expands); `$?NAME` cannot fail.
// `history`: an unquoted `!` that starts a history substitution.
QList<QByteArray> expandedNames(const QByteArray &word, bool *history, bool *opaque)
{
    QList<QByteArray> names;
    bool inDouble = false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char c = word.at(i);
        // Skips the escaped byte, so `\$X` names no variable and `\!` starts no history
        // substitution.
        if (c == '\\') {
            ++i;
            continue;
        }
        // Leaves out `!` at the end of a word or before a blank, `=`, `~` or `(`, so operators
        // such as `!=` and `!~` do not count as history.
        if (c == '!' && i + 1 < word.size() && !std::strchr(" \t=~(", word.at(i + 1)))
            *history = true; // csh substitutes history even inside quotes
        // Inside double quotes `$` still expands and a single quote is an ordinary character, so
        // just the state is switched and the scan goes on.
        if (c == '"') {
            inDouble = !inDouble;
        } else if ((c == '\'' || c == '`') && !inDouble) {
            const qsizetype end = word.indexOf(c, i + 1);
            if (c == '\'') {
                for (qsizetype j = i + 1; j < end; ++j) {
                    if (word.at(j) == '!' && j + 1 < end && !std::strchr(" \t=~(", word.at(j + 1)))
                        *history = true;
                }
            }
            // Leaves `i` on the closing quote, and the loop's own step then moves past it. Without
            // a closing quote the scan ends.
            i = end < 0 ? word.size() : end;
        } else if (c == '`') {
            const qsizetype end = word.indexOf('`', i + 1);
            i = end < 0 ? word.size() : end;
        } else if (c == '$' && i + 1 < word.size()) {
            qsizetype j = i + 1;
            const bool brace = word.at(j) == '{';
            if (brace)
                ++j;
            if (j < word.size() && word.at(j) == '?')
                continue;
            if (j < word.size() && (word.at(j) == '$' || word.at(j) == '<'))
                continue;
            if (j < word.size() && word.at(j) == '#')
                ++j;
            // For `$#argv`, `j` steps over `$` and `#` to 2, the name runs up to 6, and `argv` is
            // added. An index such as `[1]` after the name is then scanned as ordinary text.
            const qsizetype from = j;
            while (j < word.size() && isNameChar(word.at(j)))
                ++j;
            if (j == from || !isNameStart(word.at(from)))
                *opaque = true; // $1, $*, ${%...}: not followed here
            else
                names.append(word.mid(from, j - from));
            i = j - 1;
        }
    }
    return names;
}

// Serves one query: startFile is called per file in order, and the answer is read from `found` and
// `result`. How far the shell gets is kept on three levels: `stopped` for all files, a Frame's
// `ended` for one file, and the Blocks for the current branch. A command's reach is the worst of
// the three.
class Walker
{
public:
    // A name that is not in the table reads as Unknown, so a `$?NAME` test can be definite just
    // for names seeded here or changed by a followed command. With `interactive` false, `if
    // ($?prompt)` is therefore known to be False.
    explicit Walker(const Query &query) : query(query)
    {
        // What the shell has set when it starts reading.
        for (const char *name : {"cwd", "home", "path", "user", "term", "shell", "status", "shlvl",
                 "uid", "gid", "argv", "HOME", "PATH", "USER", "LOGNAME", "TERM", "SHELL"})
            vars.insert(name, Tri::True);
        vars.insert("prompt", query.interactive ? Tri::True : Tri::False);
        const bool tcsh = query.shell == Shell::Tcsh;
        vars.insert("tcsh", tcsh ? Tri::True : Tri::False);
        vars.insert("version", tcsh ? Tri::True : Tri::False);
        vars.insert("loginsh", tcsh && query.login ? Tri::True : Tri::False);
    }

    // `result` has a meaning only once this is set.
    bool found = false;
    Verdict result;
    bool done = false; // nothing later changes the result

    // One of the files the shell reads at start; one that does not exist is passed over.
    void startFile(const QString &path)
    {
        if (done)
            return;
        // What earlier files left in `stopped` becomes the entry state, so after a certain error
        // the later files start out as not reached.
        file(path, stopped);
    }

private:
    // An open `if`, loop or `switch`. `outer` is the reach around it and `here` the reach of the
    // branch being read; `taken` says whether an earlier branch of the same `if` has run, which
    // decides what `else` gets.
    struct Block
    {
        enum Kind { If, Loop, Switch } kind = If;
        int line = 0;
        Reachability outer;
        Reachability here;
        Tri taken = Tri::False;
        // Set when a condition of this block asks for `$?prompt`; an `exit` inside it is then
        // reported as a guard for shells without a prompt.
        bool interactivity = false;
        QByteArray loopVariable;
        Tri loopVariableBefore = Tri::Unknown;
    };

    struct Frame
    {
        QString path;
        bool isTarget = false;
        // Outside the home directory. It matters in source(), where a path that cannot be worked
        // out is tolerated in such files.
        bool system = false;
        Reachability entry;
        Reachability ended; // after an exit in this file
        std::vector<Block> blocks;
    };

    // A reference, so the caller's Query must outlive the walker. `home` is initialised from it
    // and has to stay declared after it.
    const Query &query;
    const QString home = cleanPath(query.home);
    // Shell variables and environment variables share this one table, so `set X` and `setenv X`
    // both make `X` count as set.
    QHash<QByteArray, Tri> vars;
    Reachability stopped; // every file: after an error or a logout
    // Cleaned paths of the files now being read, innermost last; used to notice a file that
    // sources itself, directly or through others.
    QStringList stack;
    // The file and line of each `source` command now open. The last entry is what a Yes through a
    // sourced file is explained with.
    QList<QPair<QString, int>> via;

    // The innermost block is enough, because its `outer` was built from the block around it.
    Reachability blockReach(const Frame &f) const
    {
        return f.blocks.empty() ? f.entry : f.blocks.back().here;
    }

    Reachability reachOf(const Frame &f) const
    {
        return worst(worst(stopped, f.ended), blockReach(f));
    }

    // Narrows a reach by a condition. An outer False or Unknown keeps its own reason unless the
    // condition is False, since that settles the matter; `why` is used just when a certain outer
    // meets an Unknown condition.
    static Reachability restrict(
        const Reachability &outer, Tri condition, Why why, const QString &file, int line)
    {
        if (outer.tri == Tri::False || condition == Tri::True)
            return outer;
        if (condition == Tri::False)
            return because(Tri::False, Why::ConditionFalse, file, line);
        return outer.tri == Tri::Unknown ? outer : because(Tri::Unknown, why, file, line);
    }

    // Reads one file, whether a start file or a sourced one, and calls itself through source().
    // `stack` and `via` must be back as they were when it returns, because the file that sourced
    // this one goes on being read.
    void file(const QString &path, const Reachability &entry)
    {
        const QString clean = cleanPath(path);
        Frame f;
        f.path = clean;
        f.isTarget = clean == query.target;
        // The added slash keeps `/home/ab` from counting as inside `/home/a`.
        f.system = !(clean == home || clean.startsWith(home + QLatin1Char('/')));
        // Copied, because startFile passes `stopped` itself and that can change while the file is
        // read.
        f.entry = entry;
        QByteArray text;
        if (f.isTarget) {
            // The target's text comes from the query and not from the disk, so the file need not
            // exist for its lines to be judged.
            text = query.text;
        } else {
            QFile in(path);
            if (ShellFile::openStartupFile(in) != ShellFile::StartupFileOpen::Opened)
                return;
            text = ShellFile::readStartupFile(in);
        }
        // A cycle, or a file opened with 17 others already on the stack, is not followed; reading
        // may stop there. Nothing has been pushed yet, so there is nothing to take off.
        if (stack.contains(clean) || stack.size() > 16) {
            maybeError(entry, clean, 0);
            return;
        }
        stack.append(clean);
        if (f.isTarget && query.line == 0)
            foundAt(reachOf(f));
        const std::vector<Line> lines = linesOf(text);
        for (const Line &line : lines) {
            if (done)
                break;
            if (line.broken) {
                unreadable(f, line.first);
                break;
            }
            if (!commands(f, line)) {
                unreadable(f, line.first);
                break;
            }
        }
        // An `if`, loop or `switch` still open at the end means the structure was not understood,
        // so the reach of what follows is uncertain.
        if (!done && f.blocks.size() > 0)
            unreadable(f, lines.empty() ? 1 : lines.back().first);
        // The target was entered, yet the walk passed no matching `setenv` at the asked line; the
        // answer is then Unknown and not No.
        if (f.isTarget && !found)
            foundAt(because(Tri::Unknown, Why::Unreadable, clean, 0));
        stack.removeLast();
    }

    void unreadable(Frame &f, int line)
    {
        // Before the definition is found, the verdict itself becomes Unknown. Once it is found, or
        // in another file, the verdict stays and just the reach of later commands is lowered.
        if (f.isTarget && !found) {
            foundAt(because(Tri::Unknown, Why::Unreadable, f.path, line));
            return;
        }
        // What csh makes of the rest is not known: it may stop there.
        maybeError(reachOf(f), f.path, line);
    }

    // Turns the reach at the definition into the verdict. The callers test `found` first where the
    // definition could be met again, so the first place decides.
    void foundAt(const Reachability &reach)
    {
        found = true;
        const int line = query.line ? query.line : 1;
        Verdict v;
        if (reach.tri == Tri::True) {
            v.answer = Answer::Yes;
            v.reason = via.isEmpty() ? Reason {Why::Read, query.target, line, 0, {}}
                                     : Reason {Why::ReadThrough, query.target, line,
                                         via.last().second, via.last().first};
        } else {
            v.answer = reach.tri == Tri::False ? Answer::No : Answer::Unknown;
            v.reason = reach.why;
            v.reason.line = line;
        }
        result = v;
        // A No is final. A Yes or an Unknown can still become No through changedAfter, so the walk
        // continues.
        done = v.answer == Answer::No;
    }

    // After the definition: a command that may take it away or change it.
    void changedAfter(const Reachability &reach, const QString &file, int line)
    {
        // Commands before the definition do not matter, as the definition sets the value afresh.
        if (!found || done || reach.tri == Tri::False)
            return;
        const int defined = result.reason.line;
        if (reach.tri == Tri::True) {
            result = Verdict {Answer::No, Reason {Why::ChangedAfter, file, defined, line, {}}};
            // A change that surely runs settles the answer as No. One that may run lowers a Yes to
            // Unknown, while an answer that is already Unknown keeps its first reason.
            done = true;
        } else if (result.answer == Answer::Yes) {
            result
                = Verdict {Answer::Unknown, Reason {Why::MayChangeAfter, file, defined, line, {}}};
        }
    }

    // An error ends the reading of every start-up file, where the command runs.
    void error(const Reachability &r, const QString &file, int line, Why why = Why::CshError)
    {
        // A certain error makes `stopped` False for the rest of this file and for the files after
        // it. With an Unknown reach it can just make them Unknown, and with False it changes
        // nothing.
        if (r.tri == Tri::True)
            stopped = worst(stopped, because(Tri::False, why, file, line));
        else
            maybeError(r, file, line);
    }

    void maybeError(const Reachability &r, const QString &file, int line)
    {
        if (r.tri != Tri::False)
            stopped = worst(stopped, because(Tri::Unknown, Why::MayStop, file, line));
    }

    void setVariable(const Reachability &r, const QByteArray &name, bool set)
    {
        if (r.tri == Tri::False)
            return;
        // If it is unknown whether the command runs, the variable is Unknown whether it was to be
        // set or unset. With `X` not in the table, `if ($?X) setenv Y 1` leaves `Y` Unknown.
        vars.insert(name, r.tri == Tri::Unknown ? Tri::Unknown : (set ? Tri::True : Tri::False));
    }

    // The expansions of these words: an unset variable is an error that ends the reading.
    void checkExpansions(const Reachability &r, const QString &file,
        const std::vector<Token> &words, size_t from, size_t to)
    {
        if (r.tri == Tri::False)
            return;
        for (size_t i = from; i < to; ++i) {
            if (words[i].op)
                continue;
            bool history = false, opaque = false;
            for (const QByteArray &name : expandedNames(words[i].text, &history, &opaque)) {
                // A variable the walk has not met counts as possibly unset, so using `$FOO`
                // without a known setting makes what follows uncertain.
                const Tri set = vars.value(name, Tri::Unknown);
                if (set == Tri::False)
                    error(r, file, words[i].line);
                else if (set == Tri::Unknown)
                    maybeError(r, file, words[i].line);
            }
            if (history || opaque)
                maybeError(r, file, words[i].line);
        }
    }

    // One line; false where its structure is beyond this reading.
    bool commands(Frame &f, const Line &line)
    {
        // Cuts the line into commands at the separators. In `a && b; c`, `&&` marks `b` as
        // conditional, the flag is cleared after `b`, and `c` runs with the plain reach.
        const std::vector<Token> &t = line.tokens;
        size_t i = 0;
        bool chained = false;
        int chainLine = 0;
        bool piped = false;
        while (i < t.size()) {
            if (t[i].op && !t[i].isOp("(")) {
                chained = t[i].isOp("&&") || t[i].isOp("||");
                if (chained)
                    chainLine = t[i].line;
                piped = t[i].isOp("|") || t[i].isOp("|&");
                ++i;
                continue;
            }
            // The command's end: the next separator outside parentheses.
            size_t end = i;
            // Separators inside parentheses do not end the command, so the `&&` in `if ($?a &&
            // $?b) then` stays in the condition. Redirections do not end it either, as their file
            // name belongs to the command.
            int depth = 0;
            for (; end < t.size(); ++end) {
                if (!t[end].op)
                    continue;
                if (t[end].isOp("("))
                    ++depth;
                else if (t[end].isOp(")"))
                    --depth;
                else if (depth == 0 && !t[end].isOp("<") && !t[end].isOp("<<") && !t[end].isOp(">")
                    && !t[end].isOp(">>") && !t[end].isOp(">&") && !t[end].isOp(">!")
                    && !t[end].isOp(">>&"))
                    break;
            }
            // The separator after the command decides this, while `piped` comes from the one
            // before it; `a | b` needs both for the two sides to count as subshells.
            const bool background
                = end < t.size() && (t[end].isOp("&") || t[end].isOp("|") || t[end].isOp("|&"));
            if (t[i].isOp("(") || piped || background) {
                // A subshell: nothing it does reaches this shell.
                if (definesTarget(f, t, i, end) && !found)
                    foundAt(
                        worst(reachOf(f), because(Tri::False, Why::InSubshell, f.path, t[i].line)));
            } else {
                // Whether the left side of `&&` or `||` succeeds is not known, so the right side
                // is Unknown. Otherwise `extra` stays default-made, and the code relies on that
                // counting as True.
                Reachability extra;
                if (chained)
                    extra = because(Tri::Unknown, Why::InConditional, f.path, chainLine);
                if (!command(f, t, i, end, extra))
                    return false;
            }
            chained = piped = false;
            i = end;
        }
        return true;
    }

    bool definesTarget(const Frame &f, const std::vector<Token> &t, size_t i, size_t end) const
    {
        // The line of the name is compared, not that of `setenv`, which matters when a
        // backslash-newline stands between them.
        for (; f.isTarget && query.line && i + 1 < end; ++i) {
            if (t[i].is("setenv") && t[i + 1].text == query.name && t[i + 1].line == query.line)
                return true;
        }
        return false;
    }

    // The end of the parenthesised part that starts at `i`, or 0.
    static size_t closing(const std::vector<Token> &t, size_t i, size_t end)
    {
        // 0 can stand for failure because a real match has at least its `(` before it.
        if (i >= end || !t[i].isOp("("))
            return 0;
        int depth = 0;
        for (size_t j = i; j < end; ++j) {
            if (t[j].isOp("("))
                ++depth;
            else if (t[j].isOp(")") && --depth == 0)
                return j;
        }
        return 0;
    }

    // Handles the command in `t[i]` up to but not including `end`, updating the frame's blocks,
    // the variables and the reach. False means the structure could not be followed, and the caller
    // then gives up on the file.
    bool command(
        Frame &f, const std::vector<Token> &t, size_t i, size_t end, const Reachability &extra)
    {
        const Token &head = t[i];
        const int line = head.line;
        // The reach at the start of the command. Checks below can lower `stopped` without changing
        // this copy.
        const Reachability before = worst(reachOf(f), extra);
        const bool elseIf = head.is("else") && i + 1 < end && t[i + 1].is("if");
        if (head.is("if") || elseIf) {
            const size_t open = i + (elseIf ? 2 : 1);
            const size_t close = closing(t, open, end);
            if (close == 0)
                return false;
            const bool block = close + 1 < end && t[close + 1].is("then");
            if (elseIf && !block)
                return false;
            bool interactivity = false;
            Tri condition = Tri::Unknown;
            if (elseIf) {
                if (f.blocks.empty() || f.blocks.back().kind != Block::If)
                    return false;
                Block &b = f.blocks.back();
                // Evaluated only where no earlier branch ran.
                const Reachability asked = restrict(worst(worst(stopped, f.ended), b.outer),
                    tnot(b.taken), Why::InConditional, f.path, line);
                if (asked.tri != Tri::False)
                    checkExpansions(asked, f.path, t, open + 1, close);
                condition = evaluate(t, open + 1, close, &interactivity);
                // With a first condition False and this one True, `taken` goes from False to True:
                // this branch gets the outer reach and a following `else` gets False. With the
                // first Unknown, this branch is Unknown and the `else` is still False.
                b.here = restrict(
                    b.outer, tand(tnot(b.taken), condition), Why::InConditional, f.path, line);
                b.taken = tor(b.taken, condition);
                b.interactivity = b.interactivity || interactivity;
                return close + 2 == end;
            }
            checkExpansions(before, f.path, t, open + 1, close);
            condition = evaluate(t, open + 1, close, &interactivity);
            if (block) {
                Block b;
                b.kind = Block::If;
                b.line = line;
                // `stopped` and `ended` are left out, since reachOf adds them afresh for commands
                // inside the block and they can change while it is open.
                b.outer = worst(blockReach(f), extra);
                b.here = restrict(b.outer, condition, Why::InConditional, f.path, line);
                b.taken = condition;
                b.interactivity = interactivity;
                f.blocks.push_back(b);
                return close + 2 == end;
            }
            if (close + 1 >= end) {
                error(before, f.path, line); // "Empty if"
                return true;
            }
            // The one-line form gets a block just for its command, so nested checks, such as the
            // guard test of `exit`, see the condition. `extra` is already in `outer`, so the inner
            // call gets none.
            Block b;
            b.kind = Block::If;
            b.outer = worst(blockReach(f), extra);
            b.here = restrict(b.outer, condition, Why::InConditional, f.path, line);
            b.interactivity = interactivity;
            f.blocks.push_back(b);
            const bool ok = command(f, t, close + 1, end, {});
            f.blocks.pop_back();
            return ok;
        }
        if (head.is("else")) {
            if (i + 1 != end || f.blocks.empty() || f.blocks.back().kind != Block::If)
                return false;
            Block &b = f.blocks.back();
            b.here = restrict(b.outer, tnot(b.taken), Why::InConditional, f.path, b.line);
            // Makes the chain complete, so a further branch of the same `if` would count as not
            // run.
            b.taken = Tri::True;
            return true;
        }
        if (head.is("endif") || head.is("end") || head.is("endsw")) {
            const Block::Kind kind = head.is("endif") ? Block::If
                : head.is("end")                      ? Block::Loop
                                                      : Block::Switch;
            if (f.blocks.empty() || f.blocks.back().kind != kind)
                return false;
            // A copy, because pop_back destroys the block.
            const Block b = f.blocks.back();
            // The loop may have run no times, so a variable not known to be set before it is
            // Unknown afterwards, though it was set inside.
            if (kind == Block::Loop && !b.loopVariable.isEmpty())
                vars.insert(
                    b.loopVariable, b.loopVariableBefore == Tri::True ? Tri::True : Tri::Unknown);
            f.blocks.pop_back();
            return true;
        }
        if (head.is("foreach") || head.is("while") || head.is("switch")) {
            Block b;
            b.kind = head.is("switch") ? Block::Switch : Block::Loop;
            b.line = line;
            b.outer = worst(blockReach(f), extra);
            checkExpansions(before, f.path, t, i + 1, end);
            // How often a loop runs, or which `case` matches, is not worked out, so the whole body
            // is Unknown; that is why `case`, `breaksw`, `break` and `continue` need no handling
            // of their own.
            b.here = restrict(b.outer, Tri::Unknown,
                b.kind == Block::Loop ? Why::InLoop : Why::InConditional, f.path, line);
            if (head.is("foreach") && i + 1 < end && !t[i + 1].op) {
                b.loopVariable = t[i + 1].text;
                b.loopVariableBefore = vars.value(b.loopVariable, Tri::Unknown);
                vars.insert(b.loopVariable, Tri::True); // inside the loop, it is set
            }
            f.blocks.push_back(b);
            return true;
        }
        if (head.is("case") || head.is("default:") || head.is("default") || head.is("breaksw")
            || head.is("break") || head.is("continue"))
            return true;
        if (end == i + 1 && head.text.endsWith(':') && !head.op)
            return true; // a label

        const Reachability r = before;
        if (head.is("setenv") && i + 1 < end && !t[i + 1].op) {
            const QByteArray name = t[i + 1].text;
            if (definesTarget(f, t, i, end) && !found) {
                // Has to come before foundAt: an unset variable in the value means that `setenv`
                // is not carried out, and this check records that in `stopped`.
                checkExpansions(r, f.path, t, i + 2, end);
                // `r` was taken before the check above, so `stopped` is added again to include it.
                foundAt(worst(stopped, r));
                return true;
            }
            checkExpansions(r, f.path, t, i + 1, end);
            if (name == query.name)
                changedAfter(r, f.path, line);
            setVariable(r, name, true);
            return true;
        }
        checkExpansions(r, f.path, t, i + 1, end);
        if (r.tri == Tri::False)
            return true;
        if (head.is("unsetenv")) {
            for (size_t a = i + 1; a < end; ++a) {
                const QByteArray &word = t[a].text;
                if (word == query.name || (isGlob(word) && globMatches(word, query.name)))
                    changedAfter(r, f.path, line);
                setVariable(r, word, false);
            }
            return true;
        }
        if (head.is("set") || head.is("@")) {
            assignments(r, t, i + 1, end);
            return true;
        }
        if (head.is("unset")) {
            for (size_t a = i + 1; a < end; ++a) {
                if (isGlob(t[a].text))
                    vars.insert("prompt", Tri::Unknown);
                else
                    setVariable(r, t[a].text, false);
            }
            return true;
        }
        if (head.is("exit")) {
            if (r.tri == Tri::True) {
                // For a shell without a prompt, `if (! $?prompt) exit` evaluates to True, so the
                // `exit` surely runs; its block has asked for `$?prompt`, and the reason becomes
                // AfterCshGuard and not AfterCshExit.
                bool guard = false;
                for (const Block &b : f.blocks)
                    guard = guard || b.interactivity;
                // Nothing is lost by overwriting: a True reach means `ended` was still True.
                f.ended = because(
                    Tri::False, guard ? Why::AfterCshGuard : Why::AfterCshExit, f.path, line);
            } else {
                f.ended = worst(f.ended, because(Tri::Unknown, Why::MayStop, f.path, line));
            }
            // csh, unlike tcsh, is not known to read on after an exit in a start-up file.
            if (query.shell != Shell::Tcsh)
                stopped = worst(stopped, because(Tri::Unknown, Why::MayStop, f.path, line));
            return true;
        }
        if (head.is("logout")) {
            // Unlike `exit`, this goes through `stopped`, so the files read later are cut off too.
            error(r, f.path, line, query.login ? Why::AfterExit : Why::CshError);
            return true;
        }
        // The label is not looked up, so the rest of this file is uncertain whichever way the jump
        // goes. `onintr -` just ignores interrupts and jumps nowhere.
        if (head.is("goto") || (head.is("onintr") && i + 1 < end && !t[i + 1].is("-"))) {
            f.ended = worst(f.ended, because(Tri::Unknown, Why::Jump, f.path, line));
            return true;
        }
        if (head.is("exec") && i + 1 < end) {
            // If `exec` succeeds, the shell is replaced and reads no further; whether it does is
            // not known, so everything after is Unknown.
            stopped = worst(stopped, because(Tri::Unknown, Why::ShellChanged, f.path, line));
            return true;
        }
        if (head.is("source"))
            source(f, t, i, end, r);
        return true;
    }

    // Takes the names out of the words after `set` or `@`. In `set a b=1 c = (x y)`, `a` and `b`
    // are taken from their own words; after `c` the `=` and the whole list are skipped, so `x` and
    // `y` are not taken for names.
    void assignments(const Reachability &r, const std::vector<Token> &t, size_t a, size_t end)
    {
        while (a < end) {
            const QByteArray &w = t[a].text;
            if (t[a].op || w.startsWith('-')) {
                ++a;
                continue;
            }
            qsizetype n = 0;
            while (n < w.size() && isNameChar(w.at(n)))
                ++n;
            if (n == 0 || !isNameStart(w.at(0))) {
                ++a;
                continue;
            }
            const QByteArray name = w.left(n);
            const QByteArray rest = w.mid(n);
            // `name[2]=x` changes an element of a list that must exist already, so it does not
            // make the name set.
            if (!rest.startsWith('['))
                setVariable(r, name, true);
            ++a;
            // Skip the value: "= word", "=word", "= ( list )".
            bool value = rest.startsWith('=') && rest.size() == 1;
            if (rest.isEmpty() && a < end && t[a].is("=")) {
                ++a;
                value = true;
            }
            if (value && a < end) {
                if (t[a].isOp("(")) {
                    const size_t close = closing(t, a, end);
                    a = close ? close + 1 : end;
                } else {
                    ++a;
                }
            }
        }
    }

    void source(
        const Frame &f, const std::vector<Token> &t, size_t i, size_t end, const Reachability &r)
    {
        const size_t a = i + 1;
        if (a < end && t[a].is("-h"))
            return; // read into the history list, not run
        if (a >= end || t[a].op) {
            error(r, f.path, t[i].line);
            return;
        }
        const QString path = pathOf(t[a].text);
        if (path.isEmpty()) {
            // The drop-in directories of the system files are taken to be read through,
            // as for the sh files; a user's own file may end the reading.
            if (!f.system)
                maybeError(r, f.path, t[a].line);
            return;
        }
        // csh stops with an error on a missing file. The target is exempt because its text comes
        // from the query.
        if (!QFileInfo::exists(path) && cleanPath(path) != query.target) {
            error(r, f.path, t[a].line);
            return;
        }
        // Must surround the call, since foundAt reads the last entry while the file is being
        // walked.
        via.append({f.path, t[a].line});
        file(path, r);
        via.removeLast();
    }

    // The file a word names, where it is a plain path; system paths under the root.
    QString pathOf(const QByteArray &word) const
    {
        // Refuses words with quotes, patterns or expansions, except where a home prefix explains
        // the `$` and braces. The rest after such a prefix is checked again below.
        for (const char c : word) {
            if (std::strchr("'\"`\\*?[{$!", c) && !word.startsWith("$HOME/")
                && !word.startsWith("${HOME}/") && !word.startsWith("$home/")
                && !word.startsWith("${home}/"))
                return {};
        }
        QByteArray rest = word;
        QString base;
        for (const char *prefix : {"~/", "$HOME/", "${HOME}/", "$home/", "${home}/"}) {
            if (word.startsWith(prefix)) {
                base = query.home + QLatin1Char('/');
                rest = word.mid(qsizetype(std::strlen(prefix)));
                break;
            }
        }
        // `$HOME/.aliases` leaves `.aliases` and passes, while `$HOME/$X` leaves `$X` and is
        // refused. The `~` added here also refuses another user's home, such as `~x/file`.
        if (std::strpbrk(rest.constData(), "'\"`\\*?[{$!~"))
            return {};
        if (!base.isEmpty())
            return base + QFile::decodeName(rest);
        // A relative path depends on the working directory, which the walker does not follow.
        if (!rest.startsWith('/'))
            return {};
        const QString p = QFile::decodeName(rest);
        if (p == query.home || p.startsWith(query.home + QLatin1Char('/')))
            return p;
        return SystemPaths::under(p);
    }

    // `if` and `while` expressions over `$?NAME`, numbers, !, ==, !=, && and ||.
    struct Value
    {
        // While this is false, `n` means nothing and truth() gives Unknown.
        bool known = false;
        long n = 0;
        Tri truth() const { return known ? (n != 0 ? Tri::True : Tri::False) : Tri::Unknown; }
    };

    // A recursive descent parser with one method per level: `||` binds loosest, then `&&`, then
    // `==` and `!=`, then `!` and parentheses. The methods share the cursor `i` and move it past
    // what they have read.
    struct Expression
    {
        const Walker *w;
        const std::vector<Token> &t;
        size_t i;
        size_t end;
        bool *interactivity;

        bool at(const char *s) const { return i < end && t[i].text == s; }
        Value orExpr()
        {
            Value v = andExpr();
            while (at("||")) {
                ++i;
                // The right side is parsed even when the left has decided the result, because the
                // cursor must get past it.
                const Value r = andExpr();
                v = fromTri(tor(v.truth(), r.truth()));
            }
            return v;
        }
        Value andExpr()
        {
            Value v = compare();
            while (at("&&")) {
                ++i;
                const Value r = compare();
                v = fromTri(tand(v.truth(), r.truth()));
            }
            return v;
        }
        Value compare()
        {
            Value v = unary();
            if (at("==") || at("!=")) {
                const bool equal = at("==");
                ++i;
                const Value r = unary();
                if (!v.known || !r.known)
                    return {};
                // For `1 != 0` the numbers differ and `equal` is false; false == false holds, so
                // the value is 1.
                return Value {true, (v.n == r.n) == equal ? 1 : 0};
            }
            return v;
        }
        Value unary()
        {
            // `!` has to be a word of its own. Written together, `!$?prompt` is one token that
            // matches no form below and comes out as Unknown.
            if (at("!")) {
                ++i;
                const Value v = unary();
                return v.known ? Value {true, v.n == 0 ? 1 : 0} : Value {};
            }
            if (i < end && t[i].isOp("(")) {
                ++i;
                const Value v = orExpr();
                if (!(i < end && t[i].isOp(")")))
                    return {};
                ++i;
                return v;
            }
            if (i >= end || t[i].op)
                return {};
            const QByteArray word = t[i++].text;
            bool digits = !word.isEmpty();
            // The cast matters because isdigit is undefined for a negative char, as bytes beyond
            // ASCII can be.
            for (const char c : word)
                digits = digits && std::isdigit(static_cast<unsigned char>(c));
            if (digits)
                return Value {true, word.toLong()};
            QByteArray name;
            if (word.startsWith("$?"))
                name = word.mid(2);
            else if (word.startsWith("${?") && word.endsWith('}'))
                name = word.mid(3, word.size() - 4);
            if (name.isEmpty())
                return {};
            for (const char c : name) {
                if (!isNameChar(c))
                    return {};
            }
            // Noted for the mere question, whatever its outcome, as command() needs it to
            // recognise a guard.
            if (name == "prompt")
                *interactivity = true;
            return fromTri(w->vars.value(name, Tri::Unknown));
        }
        static Value fromTri(Tri t)
        {
            return t == Tri::Unknown ? Value {} : Value {true, t == Tri::True ? 1 : 0};
        }
    };

    Tri evaluate(const std::vector<Token> &t, size_t from, size_t to, bool *interactivity) const
    {
        Expression e {this, t, from, to, interactivity};
        const Value v = e.orExpr();
        // If the parser stopped early, at an operator it does not handle such as `=~` or `+`, the
        // value so far covers just part of the condition, so the answer is Unknown.
        return e.i == to ? v.truth() : Tri::Unknown;
    }
};

} // namespace

// The walk stops early once the verdict is final. If the definition was not met in any of the
// files or in what they source, the answer is No with the reason NotRead.
Verdict verdict(const Query &query)
{
    Walker walker(query);
    for (const QString &path : query.files) {
        walker.startFile(path);
        if (walker.done)
            break;
    }
    if (walker.found)
        return walker.result;
    return Verdict {
        Answer::No, Reason {Why::NotRead, query.target, query.line ? query.line : 1, 0, {}}};
}

} // namespace Csh
} // namespace Reach
