/*
 * Moves one cursor, `pos`, over shell text and finds where words and substitutions end, without
 * building a tree. word() skips plain runs and hands quotes, back-quotes and "$" to
 * quotedOrPlain(), which picks the reader for the construct; "$(" leads to commandBody(), which
 * calls word() again, so the calls nest as the text does. Results travel in shared members:
 * `risky` is noted and the scan goes on, while `incomplete` makes the readers return, so it is
 * tested after a nested call before `pos` is used again.
 */
#include "profiles/shellscanner.h"

#include <cstring>

namespace ShellFile {
namespace {

// A "<<" that starts a here-document: not the "<<<" of a here-string.
bool holdsHereDocument(const char *text, qsizetype length)
{
    for (qsizetype i = 0; i + 1 < length; ++i) {
        if (text[i] != '<' || text[i + 1] != '<')
            continue;
        if (i + 2 < length && text[i + 2] == '<') {
            // With the loop's own step this passes all three characters. Moving on by one would
            // take the last two of "<<<" for a "<<".
            i += 2;
            continue;
        }
        return true;
    }
    return false;
}

// Characters with a meaning inside an unquoted word, or that end it; and those with a
// meaning inside double quotes. Plain runs between them are skipped in one go.
struct CharacterClasses
{
    // Has to hold every character for which endsWord() is true, or word() would run past the end
    // of a word.
    bool inWord[256] = {};
    bool inDoubleQuotes[256] = {};
    CharacterClasses()
    {
        // The bytes are taken as unsigned because a plain char may be negative for non-ASCII text
        // and would index in front of the table.
        for (const unsigned char c : QByteArrayLiteral(" \t\n;&|()<>\\'\"`$"))
            inWord[c] = true;
        for (const unsigned char c : QByteArrayLiteral("\\\"`$"))
            inDoubleQuotes[c] = true;
    }
};
const CharacterClasses classes;

// Constructs nest in each other without limit, and each level is a call: nesting
// deeper than any real file has counts as an unfinished word that runs to the end
// of the text, so a hostile file cannot overflow the stack.
constexpr int maxDepth = 256;

// N counts the closing NUL of the literal, hence N - 1. The length is compared first, so memcmp()
// does not read beyond n.
template<size_t N> bool startsWith(const char *s, qsizetype at, qsizetype n, const char (&text)[N])
{
    return at + qsizetype(N - 1) <= n && std::memcmp(s + at, text, N - 1) == 0;
}

// The words that open or close compound commands, and the others the grammar reserves.
bool isReservedWord(const char *s, qsizetype length)
{
    static const char *const words[]
        = {"if", "then", "else", "elif", "fi", "do", "done", "while", "until", "for", "case",
            "esac", "select", "function", "{", "}", "[[", "]]", "!", "time", "coproc", "in"};
    for (const char *word : words) {
        if (qsizetype(std::strlen(word)) == length && std::memcmp(s, word, size_t(length)) == 0)
            return true;
    }
    return false;
}

// Reserved words after which a command word may follow.
bool opensCommand(const char *s, qsizetype length)
{
    // "for" and "case" are absent because a name or a subject follows them, not a command.
    static const char *const words[]
        = {"then", "else", "elif", "do", "if", "while", "until", "!", "{", "time"};
    for (const char *word : words) {
        if (qsizetype(std::strlen(word)) == length && std::memcmp(s, word, size_t(length)) == 0)
            return true;
    }
    return false;
}

} // namespace

// Counts one level of nesting for as long as it lives. A reader that recurses makes one first and
// returns at once when `entered` is false; by then `pos` is at the end and `incomplete` is set, so
// the callers unwind too.
struct Scanner::Nesting
{
    explicit Nesting(Scanner &scanner) : scanner(scanner), entered(++scanner.depth <= maxDepth)
    {
        if (!entered) {
            scanner.pos = scanner.n;
            scanner.incomplete = true;
        }
    }
    // Also runs for a level that was refused, as the constructor had counted that one as well.
    ~Nesting() { --scanner.depth; }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;
    Scanner &scanner;
    const bool entered;
};

// Leaves `pos` on the character that ends the word, or at the end of the text. Started on such a
// character it does not move, and nothing is reported for the empty word.
void Scanner::word()
{
    while (pos < n) {
        while (pos < n && !classes.inWord[static_cast<unsigned char>(s[pos])])
            ++pos;
        if (pos >= n)
            return;
        const char c = s[pos];
        // Blanks, line feeds and operators leave here, so what remains below is a backslash, a
        // quote, a back-quote or "$".
        if (endsWord(c))
            return;
        if (c == '\\') {
            if (!escape())
                return;
            continue;
        }
        quotedOrPlain(c, false);
        if (incomplete)
            return;
    }
}

bool Scanner::reservedAt(qsizetype start, qsizetype end, const char *word) const
{
    const qsizetype length = qsizetype(std::strlen(word));
    return end - start == length && std::memcmp(s + start, word, size_t(length)) == 0;
}

// Reads a command list as a flat loop: subshells are a counter and case commands a stack, so
// neither costs a call. With `toEnd` false it returns behind the ")" that no inner "(" claims, and
// running out of text is `incomplete`. With `toEnd` true the end of the text is the proper end,
// and whatever is still open there is `risky`.
void Scanner::commandBody(bool toEnd)
{
    const Nesting nesting(*this);
    if (!nesting.entered)
        return;
    int parentheses = 0;
    QVector<HereDocument> documents; // opened on the current line
    // One state per open case command: the subject, "in", patterns, a clause's body.
    enum CaseState : char { Subject, In, Pattern, Body };
    // The innermost case is last. In "case $x in a) ls;; esac", "case" pushes Subject, "$x" makes
    // it In, "in" makes it Pattern, ")" makes it Body, ";;" makes it Pattern again and "esac" pops
    // it.
    std::vector<char> cases;
    bool commandStart = true; // a command word may stand here
    bool needCommand = false; // after "|", "&&" or "||" (strict)
    bool wordsSinceSeparator = false;
    const auto inPattern = [&] {
        return !cases.empty() && cases.back() == Pattern;
    };
    // Starts a new command. `needsOne` is true for separators that must have a command before
    // them, such as ";" and "|", and false where none is needed, as after a line feed or "(". So
    // "$(; ls)" is risky in strict mode.
    const auto separator = [&](bool needsOne) {
        if (strict && needsOne && !wordsSinceSeparator)
            risky = true;
        wordsSinceSeparator = false;
        commandStart = true;
    };

    while (pos < n) {
        const char c = s[pos];
        if (isBlank(c)) {
            ++pos;
            continue;
        }
        // A continued line is skipped here because word() would take it for a command and clear
        // `needCommand`, and because its line feed must not start the waiting here-document
        // bodies.
        if (c == '\\' && pos + 1 < n && s[pos + 1] == '\n') {
            pos += 2;
            continue;
        }
        if (c == '\n') {
            ++pos;
            if (!documents.isEmpty()) {
                // The bodies start right here, behind the line feed, so these documents no longer
                // count as waiting when they are read.
                waitingHereDocuments -= documents.size();
                const bool complete = skipHereDocumentBodies(documents);
                documents.clear();
                if (!complete) {
                    incomplete = true;
                    return;
                }
            }
            // After "|", "&&" or "||" the command may stand on a later line, so the line feed
            // separates nothing and `needCommand` stays set.
            if (!needCommand)
                separator(false);
            continue;
        }
        // A "#" within a word was already taken by word(), so "a#b" holds no comment. The line
        // feed is left for the next round, which may have here-document bodies to read.
        if (c == '#') {
            while (pos < n && s[pos] != '\n')
                ++pos;
            continue;
        }
        if (c == '(') {
            // The optional "(" before a pattern, as in "(a) ls;;". It is not counted, since its
            // ")" ends the pattern and is not counted either.
            if (inPattern()) {
                ++pos;
                continue;
            }
            if (commandStart && pos + 1 < n && s[pos + 1] == '(') {
                const qsizetype at = pos;
                pos += 2;
                if (arithmetic()) {
                    commandStart = false;
                    wordsSinceSeparator = true;
                    needCommand = false;
                    continue;
                }
                // arithmetic() left `pos` behind "((". Going back lets both characters be counted
                // as subshells, each with its own ")".
                pos = at;
            }
            ++parentheses;
            ++pos;
            separator(false);
            needCommand = false;
            continue;
        }
        if (c == ')') {
            ++pos;
            // Has to come before the count of parentheses: the ")" of a pattern closes no subshell
            // and does not end the substitution.
            if (inPattern()) {
                cases.back() = Body;
                separator(false);
                continue;
            }
            if (strict && needCommand)
                risky = true;
            needCommand = false;
            if (parentheses > 0) {
                // A closed subshell is a whole command, so an operator may follow it, but a
                // reserved word may not until the next separator.
                --parentheses;
                commandStart = false;
                wordsSinceSeparator = true;
                continue;
            }
            // No "$(" was opened for this text, so a ")" left over has nothing to close. The scan
            // still goes on to the end.
            if (toEnd) {
                risky = true;
                continue;
            }
            // The body of a here-document opened on this line would only start after
            // it: bash and dash disagree on such a text.
            if (!documents.isEmpty() || !cases.empty())
                risky = true;
            waitingHereDocuments -= documents.size();
            return;
        }
        if (c == ';') {
            // The longer operators are tested before the plain ";". They belong to a clause's body
            // and lead back to the patterns; anywhere else they are risky.
            if (startsWith(s, pos, n, ";;")) {
                pos += startsWith(s, pos, n, ";;&") ? 3 : 2;
                if (!cases.empty() && cases.back() == Body)
                    cases.back() = Pattern;
                else
                    risky = true;
                separator(false);
                continue;
            }
            if (startsWith(s, pos, n, ";&")) {
                pos += 2;
                if (!cases.empty() && cases.back() == Body)
                    cases.back() = Pattern;
                else
                    risky = true;
                separator(false);
                continue;
            }
            ++pos;
            if (strict && needCommand)
                risky = true;
            separator(true);
            continue;
        }
        if (c == '|' || (c == '&' && pos + 1 < n && s[pos + 1] == '&')) {
            // Covers "||", "|&" and "&&", so that the second character is not read as another
            // operator with no command before it.
            const bool two = pos + 1 < n && (s[pos + 1] == '|' || s[pos + 1] == '&');
            pos += two ? 2 : 1;
            // Between patterns "|" parts alternatives, as in "a|b)", and asks for no command.
            if (inPattern())
                continue;
            if (strict && needCommand)
                risky = true;
            separator(true);
            needCommand = true;
            continue;
        }
        if ((c == '<' || c == '>') && pos + 1 < n && s[pos + 1] == '(') {
            // A process substitution: a command list in parentheses.
            pos += 2;
            // Counted like a subshell, so that its ")" does not end the list being read.
            ++parentheses;
            separator(false);
            continue;
        }
        if (c == '<' || c == '>' || c == '&') {
            // A lone "&" ends a background command, while "&>" is a redirection and goes on below.
            if (c == '&' && !(pos + 1 < n && s[pos + 1] == '>')) {
                ++pos;
                if (strict && needCommand)
                    risky = true;
                separator(true);
                continue;
            }
            const bool hereDocument = startsWith(s, pos, n, "<<") && !startsWith(s, pos, n, "<<<");
            const bool stripTabs = startsWith(s, pos, n, "<<-");
            ++pos;
            // Takes the rest of the operator, such as ">>", ">|" or "<<<". The "-" belongs to it
            // for "<<-" alone; in ">&-" it is the target.
            while (pos < n
                && (s[pos] == '<' || s[pos] == '>' || s[pos] == '&' || s[pos] == '|'
                    || (hereDocument && s[pos] == '-')))
                ++pos;
            while (pos < n && isBlank(s[pos]))
                ++pos;
            const qsizetype target = pos;
            if (pos < n && !endsWord(s[pos]))
                word();
            if (incomplete)
                return;
            // No target was found, as in "ls >)". Neither a word nor a here-document is recorded
            // then.
            if (pos == target) {
                if (strict)
                    risky = true;
                continue;
            }
            wordsSinceSeparator = true;
            if (hereDocument) {
                HereDocument document;
                document.stripTabs = stripTabs;
                // Another substitution waits for the end of its line too: whose body
                // comes first is not something to rely on.
                if (strict || waitingHereDocuments > 0
                    || !delimiterOf(s + target, pos - target, &document.delimiter))
                    risky = true;
                documents.append(document);
                ++waitingHereDocuments;
            }
            continue;
        }

        const qsizetype start = pos;
        // Moves at least one character, because everything that ends a word was dealt with above;
        // without that the loop would stand still.
        word();
        if (incomplete)
            return;
        wordsSinceSeparator = true;
        needCommand = false;
        // Until a clause's body starts, words are the subject, "in" or patterns, so they must not
        // be looked up as commands. An "esac" where a pattern could stand closes the case, which
        // also covers "case x in esac".
        if (!cases.empty() && cases.back() != Body) {
            char &state = cases.back();
            if (state == Subject)
                state = In;
            else if (state == In) {
                if (!reservedAt(start, pos, "in"))
                    risky = true;
                state = Pattern;
            } else if (reservedAt(start, pos, "esac"))
                cases.pop_back();
            continue;
        }
        // The state is Body here, so this "esac" ends a last clause that has no ";;". An enclosing
        // case, if there is one, is back on top after the pop.
        if (commandStart && reservedAt(start, pos, "esac") && !cases.empty()) {
            cases.pop_back();
            commandStart = false;
            continue;
        }
        if (commandStart && reservedAt(start, pos, "case")) {
            if (strict)
                risky = true;
            // `commandStart` may stay true, since the next words are taken by the states above
            // until ")" opens a body.
            cases.push_back(Subject);
            continue;
        }
        if (commandStart && strict && isReservedWord(s + start, pos - start))
            risky = true;
        // In "if ! ls done" it stays true through "if" and "!" and turns false at "ls", so "done"
        // is a plain argument.
        commandStart = commandStart && opensCommand(s + start, pos - start);
    }
    // Documents opened on a last line without a line feed never get a body, so they are taken off
    // the count before leaving.
    waitingHereDocuments -= documents.size();
    if (toEnd) {
        if (parentheses > 0 || !cases.empty() || (strict && needCommand) || !documents.isEmpty())
            risky = true;
        return;
    }
    incomplete = true;
}

// Looks up or makes a try at the text from `pos` on. reset() keeps the table, as the offsets in it
// refer to the same text however often the scan starts over.
bool Scanner::arithmetic()
{
    const qsizetype start = pos;
    // Each try scans on to the end of what it holds, nested tries included: without
    // remembering them, a text of nested "$((" would cost twice as much with each.
    const auto known = arithmeticEnds.constFind(start);
    if (known != arithmeticEnds.constEnd()) {
        if (known.value() < 0)
            return false;
        // An end at 12 that was risky is kept as 25: 25 >> 1 gives 12 and the lowest bit gives the
        // flag.
        pos = known.value() >> 1;
        risky = risky || (known.value() & 1) != 0;
        return true;
    }
    const bool wasRisky = risky;
    // Cleared so that the stored bit speaks for this stretch alone; what was marked before is
    // added back afterwards.
    risky = false;
    const bool ends = arithmeticFrom(start);
    arithmeticEnds.insert(start, ends ? (pos << 1) | qsizetype(risky) : -1);
    risky = risky || wasRisky;
    return ends;
}

// Succeeds at the first "))" with no inner "(" open, so "((1+(2*3)))" is arithmetic. In "((a)
// (b))" the first ")" stands alone at that level, and the try fails.
bool Scanner::arithmeticFrom(qsizetype start)
{
    const Nesting nesting(*this);
    if (!nesting.entered)
        return true; // an unfinished word that runs to the end of the text
    // Kept because a failed try is read again as commands, and what it marked must not count
    // against that second reading.
    const bool wasIncomplete = incomplete;
    const bool wasRisky = risky;
    int parentheses = 0;
    while (pos < n) {
        const char c = s[pos];
        if (c == '(') {
            ++parentheses;
            ++pos;
        } else if (c == ')') {
            if (parentheses > 0) {
                --parentheses;
                ++pos;
                continue;
            }
            if (pos + 1 < n && s[pos + 1] == ')') {
                pos += 2;
                return true;
            }
            break;
        } else if (c == '\\') {
            if (!escape())
                break;
        } else if (c == '\'' || c == '"' || c == '`' || c == '$') {
            quotedOrPlain(c, false);
            if (incomplete)
                break;
        } else {
            ++pos;
        }
    }
    pos = start;
    incomplete = wasIncomplete;
    risky = wasRisky;
    return false;
}

// bash's old arithmetic $[...]; dash reads "$[" as two characters.
void Scanner::oldArithmetic()
{
    const Nesting nesting(*this);
    if (!nesting.entered)
        return;
    risky = true;
    // Inner brackets are counted so that "$[a[1]+2]" ends at the second "]": the first finds a
    // count of 1, the second a count of 0.
    int brackets = 0;
    while (pos < n) {
        const char c = s[pos];
        if (c == '[') {
            ++brackets;
            ++pos;
        } else if (c == ']') {
            ++pos;
            if (brackets-- == 0)
                return;
        } else if (c == '\\') {
            if (!escape())
                return;
        } else if (c == '\'' || c == '"' || c == '`' || c == '$') {
            quotedOrPlain(c, false);
            if (incomplete)
                return;
        } else {
            ++pos;
        }
    }
    incomplete = true;
}

// Undoes the quoting, so that 'E'"O"F gives EOF. False also for a quote left open.
bool Scanner::delimiterOf(const char *word, qsizetype length, QByteArray *delimiter)
{
    delimiter->clear();
    char quote = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char c = word[i];
        // Comes first, so that "$", a back-quote or a backslash within single quotes is taken as
        // it stands.
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                *delimiter += c;
            continue;
        }
        if (c == '$' || c == '`')
            return false;
        if (c == '\\' && i + 1 < length) {
            const char next = word[i + 1];
            // Within double quotes a backslash vanishes before a double quote or another backslash
            // and otherwise stays: "a\b" keeps it, while \E without quotes gives E.
            if (quote == '"' && next != '"' && next != '\\')
                *delimiter += c;
            *delimiter += next;
            ++i;
            continue;
        }
        if (c == '"') {
            quote = quote ? 0 : '"';
            continue;
        }
        if (c == '\'' && !quote) {
            quote = '\'';
            continue;
        }
        *delimiter += c;
    }
    return quote == 0;
}

// Bodies follow one another in the order in which their documents were opened, so `pos` behind one
// is the start of the next.
bool Scanner::skipHereDocumentBodies(const QVector<HereDocument> &documents)
{
    // Inside a substitution a last line that also closes it ("EOF)") is read
    // differently by bash and dash.
    const bool inSubstitution = depth > 0;
    for (const HereDocument &document : documents) {
        for (;;) {
            if (pos >= n)
                return false;
            const void *found = std::memchr(s + pos, '\n', size_t(n - pos));
            const qsizetype feed = found ? static_cast<const char *>(found) - s : n;
            qsizetype lineStart = pos;
            if (document.stripTabs) {
                while (lineStart < feed && s[lineStart] == '\t')
                    ++lineStart;
            }
            const qsizetype length = feed - lineStart;
            const qsizetype size = document.delimiter.size();
            const bool delimiterFirst = length >= size
                && std::memcmp(s + lineStart, document.delimiter.constData(), size_t(size)) == 0;
            // Moved on before the comparison, so that `pos` is behind the delimiter line when the
            // loop ends. A last line without a line feed may be the delimiter as well.
            pos = feed < n ? feed + 1 : n;
            if (delimiterFirst && length == size)
                break;
            // The line is longer than the delimiter here, as equal length has left the loop, so
            // the index stays within the line.
            if (delimiterFirst && inSubstitution && s[lineStart + size] == ')')
                risky = true;
        }
    }
    return true;
}

// A backslash and the character it escapes; false at the end of the text.
bool Scanner::escape()
{
    if (pos + 1 >= n) {
        pos = n;
        incomplete = true;
        return false;
    }
    // The escaped character is passed without a look, so an escaped quote or "$" opens nothing.
    pos += 2;
    return true;
}

// Every branch moves at least one character, which the loops that call it rely on to come to an
// end.
void Scanner::quotedOrPlain(char c, bool inDouble)
{
    if (c == '\'' && !inDouble) {
        ++pos;
        singleQuoted();
    } else if (c == '"' && !inDouble) {
        ++pos;
        doubleQuoted();
    } else if (c == '`') {
        ++pos;
        backQuoted(inDouble);
    } else if (c == '$') {
        dollar(inDouble);
    } else {
        ++pos;
    }
}

void Scanner::singleQuoted()
{
    // Nothing can be escaped within single quotes, so the next one closes.
    const void *close = std::memchr(s + pos, '\'', size_t(n - pos));
    if (!close) {
        pos = n;
        incomplete = true;
        return;
    }
    pos = static_cast<const char *>(close) - s + 1;
}

// bash's $'...'; dash reads "\'" in it differently.
void Scanner::ansiCQuoted()
{
    while (pos < n) {
        const char c = s[pos];
        if (c == '\\') {
            if (pos + 1 < n && s[pos + 1] == '\'')
                risky = true;
            if (!escape())
                return;
            continue;
        }
        ++pos;
        if (c == '\'')
            return;
    }
    incomplete = true;
}

void Scanner::doubleQuoted()
{
    const Nesting nesting(*this);
    if (!nesting.entered)
        return;
    while (pos < n) {
        while (pos < n && !classes.inDoubleQuotes[static_cast<unsigned char>(s[pos])])
            ++pos;
        if (pos >= n)
            break;
        const char c = s[pos];
        if (c == '\\') {
            if (!escape())
                return;
            continue;
        }
        if (c == '"') {
            ++pos;
            return;
        }
        // What gets here is "$" or a back-quote, the two that still expand within double quotes.
        quotedOrPlain(c, true);
        if (incomplete)
            return;
    }
    incomplete = true;
}

// Finds the closing back-quote by skipping escapes and nothing else. In strict mode the command is
// then read a second time, from `inner`.
void Scanner::backQuoted(bool inDouble)
{
    const Nesting nesting(*this);
    if (!nesting.entered)
        return;
    const qsizetype start = pos;
    QByteArray inner; // the command, with the back-quote escapes undone
    while (pos < n) {
        const char c = s[pos];
        if (c == '\\') {
            if (pos + 1 >= n)
                break;
            const char next = s[pos + 1];
            if (strict) {
                // The backslash goes before "$", a back-quote or another backslash, and before a
                // double quote if the whole stands within double quotes. Otherwise it is part of
                // the command and is kept.
                if (next != '$' && next != '`' && next != '\\' && !(inDouble && next == '"'))
                    inner += c;
                inner += next;
            }
            pos += 2;
            continue;
        }
        ++pos;
        if (c == '`') {
            // A here-document body inside back-quotes may hold the closing one. The
            // value check is as wary as the file reader, so that a value it accepts
            // can be edited again.
            if (holdsHereDocument(s + start, pos - start))
                risky = true;
            if (strict) {
                // `depth` is passed on, or each level of back-quotes would start the nesting limit
                // anew. The new scanner points into `inner`, which must outlive it, and its
                // positions mean nothing here, so just its flags are used.
                Scanner command(inner, true, depth);
                command.commandBody(true);
                if (command.incomplete || command.risky)
                    risky = true;
            }
            return;
        }
        if (strict)
            inner += c;
    }
    pos = n;
    incomplete = true;
}

// Starts on the "$". A "$" before anything not handled here is passed alone: the name in "$x" is
// then read as plain text, and the quote in $"..." by the caller.
void Scanner::dollar(bool inDouble)
{
    ++pos;
    if (pos >= n)
        return;
    const char c = s[pos];
    if (c == '(') {
        if (pos + 1 < n && s[pos + 1] == '(') {
            const qsizetype at = pos;
            pos += 2;
            if (arithmetic())
                return;
            // As in commandBody(), a failed try goes back, here to the first "(". The second one
            // is then read as a subshell, as in "$((a) | b)".
            pos = at;
        }
        ++pos;
        commandBody(false);
    } else if (c == '{') {
        ++pos;
        braceBody(inDouble);
    } else if (c == '[') {
        ++pos;
        oldArithmetic();
    } else if (c == '\'' && !inDouble) {
        ++pos;
        ansiCQuoted();
    }
}

// Ends at the first "}" that is not quoted or part of an inner construct: in "${a:-${b}}" the
// first one goes to the inner call. Blanks do not end it, so "${a:-b c}" stays one word.
void Scanner::braceBody(bool inDouble)
{
    const Nesting nesting(*this);
    if (!nesting.entered)
        return;
    while (pos < n) {
        const char c = s[pos];
        if (c == '\\') {
            if (!escape())
                return;
            continue;
        }
        if (c == '}') {
            ++pos;
            return;
        }
        if (c == '\'' && inDouble) {
            // bash reads a quote here, dash a plain character.
            risky = true;
            ++pos;
            continue;
        }
        // quotedOrPlain() would pass this quote as plain because `inDouble` is set, yet it opens a
        // string of its own here, in which a "}" does not close the expansion.
        if (c == '"' && inDouble) {
            ++pos;
            doubleQuoted();
        } else {
            quotedOrPlain(c, inDouble);
        }
        if (incomplete)
            return;
    }
    incomplete = true;
}

} // namespace ShellFile
