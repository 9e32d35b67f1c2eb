/*
 * Holds a shell or csh file as normalized text plus a record of where each variable is set,
 * exported, unset or used, and edits definitions without touching the rest. The constructor parses
 * the text once; rewrite() and remove() then leave the text alone and mark commands, pieces and
 * values, or queue whole lines as additions. content() puts the result together by copying the
 * original bytes around the marked commands and queued lines. Offsets and line numbers therefore
 * refer to the text as loaded, also after several edits. Whatever lies past unsureFrom is not
 * edited, and describe() turns an Outcome into a sentence for the user.
 */
#include "profiles/fileeditor.h"

#include "profiles/shellscanner.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ShellFile {
namespace {

// LF ends a line, with any carriage returns before it (CRLF); a last line without a
// terminator still counts. Every line is written back with a line feed.
QByteArray normalized(const QByteArray &content)
{
    // The last byte and a search for a carriage return decide whether the loop is needed at all.
    // An empty file stays empty and gains no line feed.
    const char *s = content.constData();
    const qsizetype n = content.size();
    // Most files need nothing done: no carriage return, and a last line feed.
    if (n == 0 || (s[n - 1] == '\n' && !std::memchr(s, '\r', size_t(n))))
        return content;
    QByteArray text;
    // The result grows by at most one byte, the line feed a last line may lack; dropped carriage
    // returns make it shorter.
    text.reserve(content.size() + 1);
    qsizetype start = 0;
    while (start < n) {
        const void *feed = std::memchr(s + start, '\n', size_t(n - start));
        // Without a further line feed the line runs to n, and start then becomes n + 1, which ends
        // the loop. "a\r\nb" gives "a\nb\n".
        const qsizetype end = feed ? static_cast<const char *>(feed) - s : n;
        qsizetype lineEnd = end;
        // Strips a whole run of carriage returns, but just those right before the end of the line:
        // one in the middle of a line is content and stays.
        while (lineEnd > start && s[lineEnd - 1] == '\r')
            --lineEnd;
        text.append(s + start, int(lineEnd - start));
        text.append('\n');
        start = end + 1;
    }
    return text;
}

// The line feeds in [from, to): loading counts the lines of every definition of a file.
qsizetype lineFeeds(const char *from, const char *to)
{
    qsizetype count = 0;
#ifdef __SSE2__
    const __m128i feed = _mm_set1_epi8('\n');
    while (to - from >= 16) {
        // Byte counters, each at most 255 before they are summed.
        __m128i counters = _mm_setzero_si128();
        // A matching byte compares as 0xFF, which is -1, so subtracting it adds one to that byte's
        // counter. A 256th round could wrap a counter from 255 to 0, hence the limit.
        for (int i = 0; i < 255 && to - from >= 16; ++i, from += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(bytes, feed));
        }
        // Adds the sixteen counters up as two sums, one in each 64-bit half, each at most 8 * 255
        // = 2040. The shift by 8 bytes brings the upper sum down to where it can be read.
        const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    // Takes the last 0 to 15 bytes, or the whole range where SSE2 is not available.
    for (; from < to; ++from)
        count += *from == '\n';
    return count;
}

} // namespace

Syntax syntaxOf(const QString &fileName)
{
    // The folder plays no part: "/etc/csh.login" is csh by its prefix and "/home/u/.cshrc" by its
    // full name, while a name such as "my.cshrc" counts as sh.
    const QString base = QFileInfo(fileName).fileName();
    for (const char *csh : {".cshrc", ".tcshrc", ".login", ".logout"}) {
        if (base == QLatin1String(csh))
            return Syntax::Csh;
    }
    return base.startsWith(QLatin1String("csh.")) ? Syntax::Csh : Syntax::Sh;
}

// Parsing works on the normalized text, so the offsets it records index `text` and not the bytes
// the caller passed in.
FileEditor::FileEditor(const QByteArray &content, Syntax syntax)
    : text(normalized(content)), fileSyntax(syntax)
{
    if (syntax == Syntax::Csh)
        parseCsh();
    else
        parseSh();
}

// Links the occurrences of one name through their `next` indexes, so that a name needs no list of
// its own. The map keeps the first and last index: a name met as occurrences 3 and then 7 goes
// from (3, 3) to (3, 7), with occurrences[3].next = 7. The key does not own its characters, so the
// bytes it points to must outlive the map.
void FileEditor::chain(Chains &chains, QLatin1String name, const Occurrence &occurrence)
{
    const int at = int(occurrences.size());
    occurrences.push_back(occurrence);
    auto known = chains.find(name);
    if (known == chains.end()) {
        chains.insert(name, qMakePair(at, at));
    } else {
        occurrences[size_t(known->second)].next = at;
        known->second = at;
    }
}

// An occurrence without a command (a negative index) cannot be edited and so never counts as
// removed. Otherwise it is gone when its whole command or just its own piece is.
bool FileEditor::isRemoved(const Occurrence &occurrence) const
{
    return occurrence.command >= 0
        && (commands[size_t(occurrence.command)].removed
            || pieces[size_t(occurrence.piece)].removed);
}

// An occurrence that exports the name: "export NAME", "export NAME=...", "declare -x",
// "setenv".
bool FileEditor::exports(const Occurrence &occurrence) const
{
    if (occurrence.use == Use::Export || occurrence.use == Use::OtherExport)
        return true;
    // "export A=1" passes here, since its command is of another kind than Assignments; a plain
    // "A=1" does not, even if another line exports A.
    return occurrence.use == Use::Assign && occurrence.command >= 0
        && commands[size_t(occurrence.command)].kind != Kind::Assignments;
}

// Asks whether the name occurs as a whole word in the text from unsureFrom on. A negative
// unsureFrom means that the whole file was understood. The names are gathered at the first
// question and kept, which holds because edits never change `text`.
bool FileEditor::mentionedWhereUnsure(const QByteArray &key) const
{
    if (unsureFrom < 0)
        return false;
    if (!unsureNamesKnown) {
        // Every name-like run from there on, read once: text in strings and comments too.
        const char *s = text.constData();
        const qsizetype n = text.size();
        for (qsizetype at = unsureFrom; at < n;) {
            // A run counts from its true beginning, so MYPATH is entered as MYPATH and does not
            // make PATH look mentioned. The look back also covers an unsureFrom that falls inside
            // a name.
            if (!isNameStart(s[at]) || (at > 0 && isNameChar(s[at - 1]))) {
                ++at;
                continue;
            }
            const qsizetype start = at;
            while (at < n && isNameChar(s[at]))
                ++at;
            unsureNames.insert(QLatin1String(s + start, int(at - start)));
        }
        unsureNamesKnown = true;
    }
    return unsureNames.contains(QLatin1String(key));
}

// Tells whether the name must not be edited at all, and fills the outcome in that case alone.
// Doubtful text is checked before read-only marks, and the line given for it is where the doubt
// begins, not where the name stands.
bool FileEditor::refusal(const QByteArray &key, Outcome *outcome) const
{
    if (mentionedWhereUnsure(key)) {
        outcome->kind = Outcome::Kind::Refused;
        outcome->reason = Outcome::Reason::Unsure;
        outcome->line = lineAt(unsureFrom);
        return true;
    }
    bool readOnly = false;
    forEach(byName, key, [&](int at) {
        // forEach visits the whole chain, so the flag keeps the first read-only mark as the one
        // reported.
        if (!readOnly && occurrences[size_t(at)].use == Use::ReadOnly) {
            readOnly = true;
            outcome->kind = Outcome::Kind::Refused;
            outcome->reason = Outcome::Reason::ReadOnly;
            outcome->line = lineAt(occurrences[size_t(at)].position);
        }
    });
    return readOnly;
}

// Gives the functions that hold an occurrence of the name, and those that reach them through
// calls. If f sets A, g calls f and h calls g, the list grows from f to f, g and then f, g, h.
QVector<QByteArray> FileEditor::functionsUsing(const QByteArray &key) const
{
    QVector<QByteArray> names;
    const auto add = [&](int function) {
        const QByteArray &name = functions.at(function);
        // Entering each function once is also what ends the search when functions call themselves
        // or each other.
        if (!names.contains(name))
            names.append(name);
    };
    forEach(byName, key, [&](int at) {
        if (occurrences[size_t(at)].function >= 0)
            add(occurrences[size_t(at)].function);
    });
    // And the functions that call them.
    for (int i = 0; i < names.size(); ++i) {
        forEach(callsByFunction, names.at(i), [&](int at) {
            if (occurrences[size_t(at)].function >= 0)
                add(occurrences[size_t(at)].function);
        });
    }
    return names;
}

// Finds the occurrence furthest down the file that `counts` accepts, or -1. Calls of functions
// that use the name compete with its direct occurrences: with A set in a function called at offset
// 200 and "A=1" at offset 100, the call is last, as it has the final say on the value.
template<typename Counts> int FileEditor::lastOf(const QByteArray &key, Counts counts) const
{
    int last = -1;
    const auto consider = [&](int at) {
        const Occurrence &occurrence = occurrences[size_t(at)];
        if (counts(occurrence)
            && (last < 0 || occurrence.position > occurrences[size_t(last)].position))
            last = at;
    };
    forEach(byName, key, consider);
    for (const QByteArray &function : functionsUsing(key)) {
        forEach(callsByFunction, function, [&](int at) {
            // A call inside a function counts where that function is called.
            if (occurrences[size_t(at)].function < 0)
                consider(at);
        });
    }
    return last;
}

// Tells whether an export that surely runs is still in place. One under a condition, in a function
// or already removed gives no such certainty.
bool FileEditor::exportedAtTop(const QByteArray &key) const
{
    bool exported = false;
    forEach(byName, key, [&](int at) {
        const Occurrence &occurrence = occurrences[size_t(at)];
        exported = exported
            || (occurrence.context == Context::Top && exports(occurrence)
                && !isRemoved(occurrence));
    });
    return exported;
}

// Picks the assignment that can take a new value in place, or -1. `*last` is set either way and
// tells the caller what -1 means: negative when nothing in the file sets the name, otherwise the
// occurrence that a new line has to follow.
int FileEditor::rewriteTarget(const QByteArray &key, int *last) const
{
    *last = lastOf(key, [this](const Occurrence &occurrence) {
        // "export NAME" without a value leaves the value as it is, so it does not hide an
        // assignment before it.
        return occurrence.use != Use::Export && occurrence.use != Use::ReadOnly
            && !isRemoved(occurrence);
    });
    if (*last < 0)
        return -1;
    const Occurrence &occurrence = occurrences[size_t(*last)];
    // Changing an earlier assignment would have no lasting effect here, because something that is
    // not a plain top-level assignment has the last word.
    if (occurrence.use != Use::Assign || occurrence.context != Context::Top
        || occurrence.command < 0)
        return -1;
    const Command &command = commands[size_t(occurrence.command)];
    // A command that reaches into the doubtful text may not end where the parser thinks, so it is
    // left alone.
    if (unsureFrom >= 0 && pieces[size_t(command.first + command.count - 1)].end > unsureFrom)
        return -1;
    if (command.kind != Kind::Assignments || exportedAtTop(key))
        return *last;
    // A plain NAME=VALUE must export what it now sets.
    int assignments = 0;
    for (int i = command.first; i < command.first + command.count; ++i) {
        const Piece &piece = pieces[size_t(i)];
        assignments += piece.role == Role::Assignment && !piece.removed;
    }
    // A single assignment can take "export " in front. With "A=1 B=2" that would export B too, so
    // the export has to follow as "; export A". In a chained command this would cut the chain:
    // "A=1 B=2 && c" would become "A=1 B=2; export A && c".
    return assignments == 1 || !command.chained ? *last : -1;
}

// Gives the name a new value in one of three ways: in the line an earlier call added, in the
// assignment that has the last word, or in a new line. `word` must already be quoted for the
// file's syntax, since it is written as it is.
FileEditor::Outcome FileEditor::rewrite(const QString &name, const QString &word)
{
    const QByteArray key = name.toUtf8();
    const QByteArray value = word.toUtf8();
    const auto added = lastAddition.constFind(key);
    if (added != lastAddition.constEnd()) {
        Addition &addition = additions[added.value()];
        // A second rewrite changes the queued line instead of adding another. A withdrawn line or
        // an added unset cannot carry a value, so those cases go on below.
        if (!addition.removed && !addition.unset) {
            addition.value = value;
            return addition.outcome;
        }
    }
    Outcome outcome;
    if (refusal(key, &outcome))
        return outcome;
    int last = -1;
    const int target = rewriteTarget(key, &last);
    if (target >= 0) {
        const Occurrence &occurrence = occurrences[size_t(target)];
        Command &command = commands[size_t(occurrence.command)];
        Piece &piece = pieces[size_t(occurrence.piece)];
        // The piece stores an index into `values`, so a later rewrite of the same piece replaces
        // the word and the last one wins.
        if (piece.value >= 0) {
            values[piece.value] = value;
        } else {
            piece.value = values.size();
            values.append(value);
        }
        command.touched = true;
        // Repeats the choice rewriteTarget() made: "A=1" becomes "export A=5", and "A=1 B=2"
        // becomes "A=5 B=2; export A". With a top-level export elsewhere neither is needed.
        if (command.kind == Kind::Assignments && !exportedAtTop(key)) {
            int assignments = 0;
            for (int i = command.first; i < command.first + command.count; ++i)
                assignments
                    += pieces[size_t(i)].role == Role::Assignment && !pieces[size_t(i)].removed;
            if (assignments == 1)
                piece.exportBefore = true;
            else
                command.exportAfter += "; export " + key;
        }
        return Outcome();
    }
    // Nothing in the file sets the name, so no later command can undo the new line and it may
    // stand at the top, where the rest of the file already sees it.
    if (last < 0) {
        outcome.kind = Outcome::Kind::Added;
        add(key, value, 0, false, outcome);
        return outcome;
    }
    qsizetype at = 0;
    outcome = placeAfter(last, &at);
    if (outcome.done())
        add(key, value, at, false, outcome);
    return outcome;
}

// Finds the offset where a line can be inserted so that it runs after the given occurrence, and
// the reason for the user. It changes nothing in the editor, which lets remove() ask before it
// edits. The place is the boundary of the occurrence's group, negative when there is none.
FileEditor::Outcome FileEditor::placeAfter(int last, qsizetype *at) const
{
    const Occurrence &occurrence = occurrences[size_t(last)];
    Outcome outcome;
    outcome.line = lineAt(occurrence.position);
    *at = boundaries[size_t(occurrence.group)];
    // A line added where the doubtful text starts would be read as part of it: a
    // here-document the file ends without its body, say. So would one after a last
    // line that a backslash continues, inside a word or not.
    qsizetype backslashes = 0;
    // Counts the backslashes before the final line feed, and matters just for a line added at the
    // very end. Two of them are an escaped backslash and the line ends; with one or three the last
    // escapes the line feed, and an added line would join it.
    while (*at == text.size() && backslashes + 1 < text.size()
        && text.at(text.size() - 2 - backslashes) == '\\')
        ++backslashes;
    if (backslashes % 2 == 1)
        *at = -1;
    if (*at < 0 || (unsureFrom >= 0 && *at >= unsureFrom)) {
        outcome.kind = Outcome::Kind::Refused;
        outcome.reason = *at < 0 ? Outcome::Reason::Unfinished : Outcome::Reason::Unsure;
        // For doubtful text the line to show is where it starts; for an unfinished command it
        // stays the line of the occurrence.
        if (*at >= 0)
            outcome.line = lineAt(unsureFrom);
        return outcome;
    }
    outcome.kind = Outcome::Kind::AddedAfter;
    if (occurrence.use == Use::Call || occurrence.context == Context::Function)
        outcome.reason = Outcome::Reason::Function;
    else if (occurrence.context == Context::Nested || occurrence.context == Context::Chained)
        outcome.reason = Outcome::Reason::Conditional;
    else
        outcome.reason = Outcome::Reason::OtherCommand;
    outcome.after = lineAt(*at - 1);
    return outcome;
}

void FileEditor::add(const QByteArray &key, const QByteArray &value, qsizetype at, bool unset,
    const Outcome &outcome)
{
    Addition addition;
    addition.name = key;
    addition.value = value;
    addition.at = at;
    // Offset 0 alone does not mean the top: the outcome has to be Added as well, since top lines
    // are written in a different order from those placed after a command.
    addition.top = at == 0 && outcome.kind == Outcome::Kind::Added;
    addition.unset = unset;
    addition.outcome = outcome;
    // The map leads to the newest addition for the name. An older one, such as an unset, stays in
    // the list and is still written.
    lastAddition.insert(key, additions.size());
    additions.append(addition);
}

// Takes away the exports that can be cut out and, if something else may still set the name, adds
// an unset after it. Every refusal is decided before the first change, so a refused removal leaves
// the earlier edits as they were.
FileEditor::Outcome FileEditor::remove(const QString &name)
{
    const QByteArray key = name.toUtf8();
    Outcome outcome;
    if (refusal(key, &outcome))
        return outcome;

    // A plain NAME=VALUE is part of the definition when the file exports NAME.
    bool exported = false;
    forEach(byName, key, [&](int at) { exported = exported || exports(occurrences[size_t(at)]); });
    QVector<int> taken;
    forEach(byName, key, [&](int at) {
        const Occurrence &occurrence = occurrences[size_t(at)];
        // Where the shell may or may not run it, taking it away is right either way; inside
        // a compound command the edit would change the command that holds it.
        const bool topLevel
            = occurrence.context == Context::Top || occurrence.context == Context::Chained;
        if (!topLevel || occurrence.command < 0 || isRemoved(occurrence))
            return;
        if (exports(occurrence) || (occurrence.use == Use::Assign && exported))
            taken.append(at);
    });
    for (const int at : qAsConst(taken)) {
        const Command &command = commands[size_t(occurrences[size_t(at)].command)];
        // One command that reaches into the doubtful text refuses the whole removal, rather than
        // leaving it half done.
        if (unsureFrom >= 0 && pieces[size_t(command.first + command.count - 1)].end > unsureFrom) {
            outcome.kind = Outcome::Kind::Refused;
            outcome.reason = Outcome::Reason::Unsure;
            outcome.line = lineAt(unsureFrom);
            return outcome;
        }
    }

    // What may still put NAME into the environment, and an "unset" after the last of it.
    // A function's body counts where the function is called. So does an assignment left
    // under a condition once its export is gone: a NAME the shell inherits (PATH always)
    // stays exported, with the value that assignment gives it.
    const int last = lastOf(key, [&](const Occurrence &occurrence) {
        // What is about to be removed must not count as a remaining source. The index comes from
        // the address of the occurrence, which works because lastOf() hands over references into
        // the vector itself.
        return !isRemoved(occurrence) && occurrence.context != Context::Function
            && (exports(occurrence) || occurrence.use == Use::Call
                || (exported && occurrence.use == Use::Assign))
            && !taken.contains(int(&occurrence - occurrences.data()));
    });
    bool unsetAfter = false;
    if (last >= 0) {
        // An unset at top level that already comes later does the job. One under a condition might
        // not run, so it does not count.
        const int unset = lastOf(key, [](const Occurrence &occurrence) {
            return occurrence.use == Use::Unset && occurrence.context == Context::Top;
        });
        unsetAfter
            = unset < 0 || occurrences[size_t(unset)].position < occurrences[size_t(last)].position;
        const auto added = lastAddition.constFind(key);
        // An unset line queued by an earlier removal is enough, and a second one would be a
        // repeat. After a rewrite the newest addition holds a value, so an unset is queued again.
        if (added != lastAddition.constEnd() && additions.at(added.value()).unset)
            unsetAfter = false;
    }
    qsizetype at = 0;
    if (unsetAfter) {
        outcome = placeAfter(last, &at);
        if (!outcome.done())
            return outcome;
    }

    // A remaining source counts as handled even when no line is added, because an unset already
    // follows it.
    bool done = !taken.isEmpty() || last >= 0;
    const auto added = lastAddition.constFind(key);
    if (added != lastAddition.constEnd()) {
        Addition &addition = additions[added.value()];
        // A value queued by rewrite() is withdrawn too, or the removed name would come back with
        // the next content().
        if (!addition.removed && !addition.unset) {
            addition.removed = true;
            done = true;
        }
    }
    for (const int index : qAsConst(taken)) {
        const Occurrence &occurrence = occurrences[size_t(index)];
        removeArgument(commands[size_t(occurrence.command)], occurrence.piece);
    }
    if (unsetAfter) {
        add(key, QByteArray(), at, true, outcome);
        return outcome;
    }
    if (!done) {
        outcome.kind = Outcome::Kind::NothingToRemove;
        // A function that sets it, which the save does not edit, is worth a word.
        forEach(byName, key, [&](int at) {
            const Occurrence &occurrence = occurrences[size_t(at)];
            if (outcome.reason == Outcome::Reason::None && occurrence.context == Context::Function
                && exports(occurrence)) {
                outcome.reason = Outcome::Reason::Function;
                outcome.line = lineAt(occurrence.position);
            }
        });
    }
    return outcome;
}

// Cuts one word out of a command with the blanks around it, so that the words left neither run
// together nor change their meaning. With nothing else to set or export, the command goes as a
// whole.
void FileEditor::removeArgument(Command &command, int index)
{
    const int first = command.first;
    const int last = command.first + command.count; // one past
    command.touched = true;
    int others = 0;
    for (int i = first; i < last; ++i) {
        const Piece &piece = pieces[size_t(i)];
        if (i != index && !piece.removed
            && (piece.role == Role::Assignment || piece.role == Role::Argument))
            ++others;
    }
    // "export A=1" alone is marked as removed, and render() decides what stands in its place.
    if (others == 0 && !command.unusual) {
        command.removed = true;
        return;
    }
    if (others == 0) {
        // Prefix assignments or redirections stay; a bare "export" would list
        // every exported variable at each login.
        for (int i = first; i < last; ++i) {
            // The colon is the command that does nothing: "export A=1 >f" becomes ": >f", which
            // still opens the file.
            if (pieces[size_t(i)].role == Role::Keyword)
                pieces[size_t(i)].replacedByColon = true;
        }
    }
    pieces[size_t(index)].removed = true;
    // A word right before another one (a redirection: "B=2>file") leaves a blank in
    // its place and takes the gap before it: "2 B=2>f" must not become "2>f".
    const auto blankGap = [this](int i) {
        const Piece &piece = pieces[size_t(i)];
        return piece.role == Role::Gap && piece.end > piece.start;
    };
    int next = index + 1;
    // Looks past empty gaps and words already removed to the next thing that will be written, as
    // an earlier removal may have changed the neighbours.
    while (next < last
        && (pieces[size_t(next)].removed
            || (pieces[size_t(next)].role == Role::Gap && !blankGap(next))))
        ++next;
    // The next word touches this one. In "export A=1 B=2>f" the word B=2 turns into a blank and
    // the gap before it goes, which gives "export A=1 >f".
    if (next < last && !blankGap(next)) {
        pieces[size_t(index)].replacedByBlank = true;
        for (int i = index - 1; i >= first; --i) {
            if (!pieces[size_t(i)].removed && blankGap(i)) {
                pieces[size_t(i)].removed = true;
                break;
            }
            // Another word ends the search: a gap beyond it separates other words.
            if (!pieces[size_t(i)].removed && pieces[size_t(i)].role != Role::Gap)
                break;
        }
        return;
    }
    // One gap goes with the word: the one after it when a word follows, else the one
    // before it. A word that starts the command keeps the gap after it when an operator
    // stands right before the command: "&" and ">" must not meet as "&>".
    bool startsCommand = true;
    // A word also starts the command when everything before it has been removed, not just when it
    // is the first piece.
    for (int i = first; i < index && startsCommand; ++i)
        startsCommand = pieces[size_t(i)].removed;
    const qsizetype commandStart = pieces[size_t(first)].start;
    const bool joinsBefore
        = startsCommand && commandStart > 0 && isOperatorChar(text.at(commandStart - 1));
    int gapAfter = -1;
    bool wordAfter = false;
    for (int i = index + 1; i < last; ++i) {
        const Piece &piece = pieces[size_t(i)];
        if (piece.removed)
            continue;
        if (piece.role != Role::Gap) {
            wordAfter = true;
            break;
        }
        if (gapAfter < 0)
            gapAfter = i;
    }
    // Taking B=2 out of "export A=1 B=2 C=3" drops the gap after it and leaves "export A=1 C=3".
    if (wordAfter && gapAfter >= 0) {
        if (!joinsBefore)
            pieces[size_t(gapAfter)].removed = true;
        return;
    }
    // Nothing follows the word, so the nearest gap before it goes, and "export A=1 B=2" ends as
    // "export A=1" without a trailing blank.
    for (int i = index - 1; i >= first; --i) {
        if (!pieces[size_t(i)].removed && pieces[size_t(i)].role == Role::Gap) {
            pieces[size_t(i)].removed = true;
            return;
        }
    }
}

// Writes a touched command from its pieces: unchanged ones are copied from the text, which keeps
// the user's quoting and spacing.
QByteArray FileEditor::render(const Command &command) const
{
    // Where the grammar needs a command, as in "A=1 && c", a colon takes its place, since a bare
    // "&& c" would be a syntax error.
    if (command.removed)
        return command.keepCommand ? QByteArrayLiteral(":") : QByteArrayLiteral(" ");
    QByteArray out;
    for (int i = command.first; i < command.first + command.count; ++i) {
        const Piece &piece = pieces[size_t(i)];
        if (piece.removed) {
            if (piece.replacedByBlank)
                out += ' ';
            continue;
        }
        if (piece.exportBefore)
            out += "export ";
        if (piece.value >= 0) {
            // Copies the piece up to its value, "NAME=" for instance, so that just the value is
            // replaced.
            out.append(text.constData() + piece.start, int(piece.valueStart - piece.start));
            if (piece.valueStart == piece.end && piece.role == Role::Assignment
                && fileSyntax == Syntax::Csh)
                out += ' '; // "setenv NAME" had no value
            out += values.at(piece.value);
        } else if (piece.replacedByColon) {
            out += ':';
        } else {
            out.append(text.constData() + piece.start, int(piece.end - piece.start));
        }
    }
    out += command.exportAfter;
    return out;
}

QByteArray FileEditor::additionLine(const Addition &addition) const
{
    if (addition.removed)
        return QByteArrayLiteral(" \n");
    const bool csh = fileSyntax == Syntax::Csh;
    if (addition.unset)
        return (csh ? "unsetenv " : "unset ") + addition.name + '\n';
    return (csh ? "setenv " : "export ") + addition.name + (csh ? ' ' : '=') + addition.value
        + '\n';
}

// Merges the original text, the touched commands and the queued lines into the file to save. It
// changes no state, so it can be called between edits.
QByteArray FileEditor::content() const
{
    QByteArray out;
    out.reserve(text.size() + additions.size() * 32);
    // Goes from the newest to the oldest, as if each line had been put at the front of the file in
    // its turn.
    for (int i = additions.size() - 1; i >= 0; --i) {
        if (additions.at(i).top)
            out += additionLine(additions.at(i));
    }
    // The lines added after others, in file order and, at one place, in the order
    // they were added.
    QVector<const Addition *> after;
    for (const Addition &addition : additions) {
        if (!addition.top)
            after.append(&addition);
    }
    std::stable_sort(after.begin(), after.end(),
        [](const Addition *a, const Addition *b) { return a->at < b->at; });
    int next = 0;
    qsizetype at = 0;
    // Copies the original up to each insertion point that is due and writes the queued line there.
    // `at` is how much of the text has been used and must never go back, so this relies on the
    // commands being in file order.
    const auto addUpTo = [&](qsizetype limit) {
        for (; next < after.size() && after.at(next)->at <= limit; ++next) {
            out.append(text.constData() + at, int(after.at(next)->at - at));
            at = after.at(next)->at;
            out += additionLine(*after.at(next));
        }
    };
    for (const Command &command : commands) {
        if (!command.touched)
            continue;
        const qsizetype start = pieces[size_t(command.first)].start;
        // Lines due at or before the command's start come first. For a command at 4 to 7 and a
        // line queued at 4, the text up to 4 is copied, then the line, then the rendered command,
        // and copying resumes at 7.
        addUpTo(start);
        out.append(text.constData() + at, int(start - at));
        out += render(command);
        at = pieces[size_t(command.first + command.count - 1)].end;
    }
    addUpTo(text.size());
    out.append(text.constData() + at, int(text.size() - at));
    // An edit can leave a line without its final line feed (a command that ended with
    // the escaped last one) or ending in a carriage return (a word that held one before
    // a removed word): written so, the file would change again at the next save.
    return normalized(out);
}

// Reports the assignment to show for a name, with the count of those outside functions. Word and
// line come from the text as loaded, so pending edits do not show here.
FileEditor::Written FileEditor::lastAssignment(const QString &name) const
{
    Written written;
    const QByteArray key = name.toUtf8();
    int last = -1;
    forEach(byName, key, [&](int at) {
        const Occurrence &occurrence = occurrences[size_t(at)];
        if (occurrence.use != Use::Assign || occurrence.context == Context::Function
            || occurrence.valueStart < 0)
            return;
        ++written.count;
        last = at;
    });
    if (last < 0)
        return written;
    int overriding = -1;
    const int target = rewriteTarget(key, &overriding);
    // Prefers the assignment that rewrite() would change, so that the word shown is the one an
    // edit replaces. Without such a target the last one found stands in.
    const Occurrence &occurrence = occurrences[size_t(target >= 0 ? target : last)];
    written.inPlace = target >= 0;
    written.word
        = text.mid(int(occurrence.valueStart), int(occurrence.valueEnd - occurrence.valueStart));
    written.line = 1 + int(lineFeeds(text.constData(), text.constData() + occurrence.position));
    return written;
}

// Lists each name that the file leaves set and exported, once, at its last assignment outside
// functions. Conditional assignments and exports count as if they ran.
QVector<FileEditor::Definition> FileEditor::definitions(Placement placement) const
{
    // Found as positions first: the definitions are made once they are in order.
    struct Found
    {
        qsizetype position;
        int last;
        QLatin1String name;
    };
    std::vector<Found> found;
    for (auto chain = byName.constBegin(); chain != byName.constEnd(); ++chain) {
        int last = -1;
        bool exported = false;
        bool unset = false; // by a top-level unset after the last assignment
        for (int at = chain->first; at >= 0; at = occurrences[size_t(at)].next) {
            const Occurrence &occurrence = occurrences[size_t(at)];
            if (occurrence.context == Context::Function)
                continue;
            // Assignment and export may come in either order, so the flag lasts until an unset.
            // For "export A=1", "unset A", "A=2" the name is left out, as the last line no longer
            // exports it.
            exported = exported || exports(occurrence);
            if (occurrence.use == Use::Assign) {
                last = at;
                unset = false;
            } else if (occurrence.use == Use::Unset && occurrence.context == Context::Top) {
                // The export goes with the variable: a later plain NAME=VALUE sets a
                // shell variable only.
                unset = true;
                exported = false;
            }
        }
        if (last >= 0 && exported && !unset)
            found.push_back({occurrences[size_t(last)].position, last, chain.key()});
    }
    // The map does not keep the names in file order, and the running line count below needs rising
    // positions.
    std::sort(found.begin(), found.end(),
        [](const Found &a, const Found &b) { return a.position < b.position; });
    QVector<Definition> result;
    result.reserve(int(found.size()));
    // Their lines in one pass over the text.
    qsizetype at = 0;
    int line = 1;
    for (const Found &one : found) {
        const Occurrence &occurrence = occurrences[size_t(one.last)];
        Definition definition;
        definition.name = QString(one.name);
        definition.word = text.mid(
            int(occurrence.valueStart), int(occurrence.valueEnd - occurrence.valueStart));
        // Adds just the line feeds since the previous definition, so the whole list costs one pass
        // instead of a count from the start for each.
        line += int(lineFeeds(text.constData() + at, text.constData() + one.position));
        at = one.position;
        definition.line = line;
        if (placement == Placement::Find) {
            const QByteArray key(one.name.data(), one.name.size());
            Outcome refused;
            int overriding = -1;
            // True when rewrite() would change this very assignment. The check walks the name's
            // occurrences and calls again, so it is made on request.
            definition.inPlace
                = !refusal(key, &refused) && rewriteTarget(key, &overriding) == one.last;
        }
        result.append(std::move(definition));
    }
    return result;
}

int FileEditor::lineAt(qsizetype offset) const
{
    if (lineStarts.empty()) {
        lineStarts.push_back(0);
        const char *s = text.constData();
        const qsizetype n = text.size();
        for (qsizetype at = 0; at < n;) {
            const void *feed = std::memchr(s + at, '\n', size_t(n - at));
            if (!feed)
                break;
            at = static_cast<const char *>(feed) - s + 1;
            lineStarts.push_back(at);
        }
    }
    return int(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin());
}

// Words an outcome for the user, or gives an empty string when there is nothing to explain, as
// after an edit in place or a line added at the top.
QString FileEditor::describe(
    const Outcome &outcome, const QString &fileName, const QString &name, bool removal)
{
    using Reason = Outcome::Reason;
    // The macro marks a literal for the translation tools and leaves it as it is; translate()
    // looks it up later, so both must name the same context.
    const char *text = nullptr;
    if (outcome.kind == Outcome::Kind::Refused) {
        switch (outcome.reason) {
        case Reason::ReadOnly:
            text = removal ? QT_TRANSLATE_NOOP("EveModel",
                       "Couldn't delete variable %1 from %2: the file makes it read-only at line "
                       "%3.")
                           : QT_TRANSLATE_NOOP("EveModel",
                               "Couldn't save variable %1 in %2: the file makes it read-only at "
                               "line %3.");
            break;
        case Reason::Unfinished:
            text = removal ? QT_TRANSLATE_NOOP("EveModel",
                       "Couldn't delete variable %1 from %2: the file ends inside the command "
                       "that sets it at line %3, so no line can go after it. The file was left "
                       "as it is.")
                           : QT_TRANSLATE_NOOP("EveModel",
                               "Couldn't save variable %1 in %2: the file ends inside the command "
                               "that sets it at line %3, so no line can go after it. The file was "
                               "left as it is.");
            break;
        default:
            text = removal ? QT_TRANSLATE_NOOP("EveModel",
                       "Couldn't delete variable %1 from %2: from line %3 on, the file holds "
                       "shell code that this program cannot read with certainty, and %1 "
                       "appears there. The file was left as it is.")
                           : QT_TRANSLATE_NOOP("EveModel",
                               "Couldn't save variable %1 in %2: from line %3 on, the file holds "
                               "shell code that this program cannot read with certainty, and %1 "
                               "appears there. The file was left as it is.");
            break;
        }
        // In these sentences %1 is the variable and %2 the file. The ones further down have the
        // two the other way round, so the arguments cannot be swapped between them.
        return QCoreApplication::translate("EveModel", text).arg(name, fileName).arg(outcome.line);
    }
    if (outcome.kind == Outcome::Kind::NothingToRemove && outcome.reason == Reason::Function) {
        return QCoreApplication::translate("EveModel",
            "%1 sets %2 only inside a function (line %3), which the save never edits: the "
            "function still sets it whenever it is called.")
            .arg(fileName, name)
            .arg(outcome.line);
    }
    if (outcome.kind != Outcome::Kind::AddedAfter)
        return QString();
    switch (outcome.reason) {
    case Reason::Function:
        text = QT_TRANSLATE_NOOP(
            "EveModel", "%1 sets %2 inside a function (line %3), which the save never edits.");
        break;
    case Reason::Conditional:
        text = QT_TRANSLATE_NOOP("EveModel",
            "%1 sets %2 only under a condition or in a loop (line %3), which the save does not "
            "edit.");
        break;
    default:
        text = QT_TRANSLATE_NOOP("EveModel",
            "%1 changes %2 at line %3 by a command the save does not edit (such as unset, read, "
            "declare or +=).");
        break;
    }
    const QString where
        = QCoreApplication::translate("EveModel", text).arg(fileName, name).arg(outcome.line);
    // The two sentences number their markers differently: for a removal %1 is the name and %2 the
    // line, while for a new value %1 is the line.
    const QString what = removal
        ? QCoreApplication::translate("EveModel",
            "So that %1 is gone after the file has run, a line that takes it away was added "
            "after line %2.")
              .arg(name)
              .arg(outcome.after)
        : QCoreApplication::translate("EveModel",
            "So that the new value holds after the file has run, it was added after line %1.")
              .arg(outcome.after);
    return where + QLatin1Char(' ') + what;
}

} // namespace ShellFile
