/*
 * Splits text into simple commands in one pass over its bytes, without running or expanding
 * anything. split() handles blanks and operators itself and hands every other byte to a Reader,
 * which moves the shared position past one whole word, following quotes and substitutions by
 * recursion. A refusal in a deeper step goes straight up and ends the split. Commands gathered
 * before it stay in the output, so the list counts only when split() returns true.
 */
#include "profiles/printedcommands.h"

#include <cstring>

namespace PrintedCommands {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// "#" is not among these, as it opens a comment only at the head of a word: a#b is one word.
bool endsWord(char c)
{
    return isBlank(c) || c == '\n' || c == ';' || c == '&' || c == '|' || c == '<' || c == '>'
        || c == '(' || c == ')';
}

// The word still has its quotes, so a quoted "if" does not match and passes as an ordinary command
// name, as it does in bash.
bool isReserved(const QByteArray &word)
{
    static const char *const reserved[]
        = {"if", "then", "elif", "else", "fi", "case", "esac", "for", "select", "while", "until",
            "do", "done", "{", "}", "!", "[[", "]]", "function", "time", "coproc", "in"};
    for (const char *candidate : reserved) {
        if (word == candidate)
            return true;
    }
    return false;
}

// Every step returns false where the text is not what bash prints for a word, or
// where the reader cannot be sure where the word ends.
class Reader
{
public:
    explicit Reader(const QByteArray &text) : s(text.constData()), n(text.size()) { }

    // Shared with split(), which moves it over blanks and operators, while word() moves it over
    // words.
    qsizetype pos = 0;

    // Takes pieces until an unquoted byte that ends a word: in a"b c"$d; the word is 8 bytes long
    // and stops at the ";". An empty word is refused.
    bool word()
    {
        const qsizetype start = pos;
        while (pos < n && !endsWord(s[pos])) {
            if (!piece(false))
                return false;
        }
        return pos > start;
    }

    // Points into the caller's array without a copy, so the text must outlive the reader and stay
    // unchanged.
    const char *const s;
    const qsizetype n;

private:
    // Nothing printed nests this deep; a hostile value must not exhaust the stack.
    static constexpr int maxDepth = 64;
    // Holds one level of recursion for as long as it lives, so every return gives the level back.
    // The counter rises even for the refused 65th level, because the destructor lowers it in any
    // case. Users must test allowed before going deeper.
    struct Nesting
    {
        explicit Nesting(Reader &reader) : reader(reader), allowed(++reader.depth <= maxDepth) { }
        ~Nesting() { --reader.depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;
        Reader &reader;
        const bool allowed;
    };

    // The backslash takes the next byte with it, whatever it is; as the last byte of the text it
    // leaves the word unfinished.
    bool escape()
    {
        if (pos + 1 >= n)
            return false;
        pos += 2;
        return true;
    }

    // Needs pos < n. Inside double quotes a single quote is an ordinary byte. The callers that
    // pass true deal with a double quote themselves before they come here.
    bool piece(bool inDouble)
    {
        switch (s[pos]) {
        case '\\':
            return escape();
        case '\'':
            return inDouble ? (++pos, true) : singleQuoted();
        case '"':
            return inDouble ? false : doubleQuoted();
        case '`':
            return backQuoted();
        case '$':
            return dollar(inDouble);
        default:
            ++pos;
            return true;
        }
    }

    // No escapes exist in here, so the next single quote closes it. For an opening quote at the
    // very end memchr() searches 0 bytes and finds nothing.
    bool singleQuoted()
    {
        const void *close = std::memchr(s + pos + 1, '\'', size_t(n - pos - 1));
        if (!close)
            return false;
        pos = static_cast<const char *>(close) - s + 1;
        return true;
    }

    bool doubleQuoted()
    {
        const Nesting nesting(*this);
        if (!nesting.allowed)
            return false;
        ++pos;
        while (pos < n) {
            if (s[pos] == '"') {
                ++pos;
                return true;
            }
            if (!piece(true))
                return false;
        }
        return false;
    }

    // The content is not parsed: the first back-quote without a backslash closes it, so there is
    // no recursion to count.
    bool backQuoted()
    {
        ++pos;
        while (pos < n) {
            const char c = s[pos];
            if (c == '\\') {
                if (!escape())
                    return false;
                continue;
            }
            ++pos;
            if (c == '`')
                return true;
        }
        return false;
    }

    // A "$" before any other byte takes only itself; the name in $HOME is then read as plain bytes
    // by later calls.
    bool dollar(bool inDouble)
    {
        ++pos;
        if (pos >= n)
            return true;
        const char c = s[pos];
        // Within double quotes the quote after "$" keeps its usual role: in "a$" the last one
        // closes the string.
        if (c == '\'' && !inDouble) {
            ++pos;
            while (pos < n) {
                const char d = s[pos];
                if (d == '\\') {
                    if (!escape())
                        return false;
                    continue;
                }
                ++pos;
                if (d == '\'')
                    return true;
            }
            return false;
        }
        if (c == '"' && !inDouble)
            return doubleQuoted();
        if (c == '{')
            return braced(inDouble);
        if (c == '(')
            return pos + 1 < n && s[pos + 1] == '(' ? arithmetic() : substitution();
        if (c == '[')
            return arithmetic();
        return true;
    }

    bool braced(bool inDouble)
    {
        const Nesting nesting(*this);
        if (!nesting.allowed)
            return false;
        ++pos;
        while (pos < n) {
            const char c = s[pos];
            if (c == '}') {
                ++pos;
                return true;
            }
            // Read as a quote by bash in some operators and not in others, and by dash
            // not at all: unsure.
            if (c == '\'')
                return false;
            if (c == '"') {
                if (!doubleQuoted())
                    return false;
                continue;
            }
            if (!piece(inDouble))
                return false;
        }
        return false;
    }

    // "$((...))" and "$[...]", from their opening bracket: brackets balance.
    bool arithmetic()
    {
        const Nesting nesting(*this);
        if (!nesting.allowed)
            return false;
        // Only the bracket kind that opened is counted: $((1+(2))) climbs to level 3 and ends when
        // the third ")" brings it back to 0.
        const char open = s[pos];
        const char close = open == '(' ? ')' : ']';
        int level = 0;
        while (pos < n) {
            const char c = s[pos];
            if (c == open) {
                ++level;
                ++pos;
            } else if (c == close) {
                ++pos;
                if (--level == 0)
                    return true;
            } else if (c == '\\' || c == '\'' || c == '"' || c == '`' || c == '$') {
                if (!piece(false))
                    return false;
            } else {
                ++pos;
            }
        }
        return false;
    }

    // "$(...)", from its "(": commands as bash prints them inside it.
    bool substitution()
    {
        const Nesting nesting(*this);
        if (!nesting.allowed)
            return false;
        ++pos;
        int parentheses = 0;
        // True where the next byte would begin a word, the only place where "#" and "case" have
        // their special meaning.
        bool wordStart = true;
        while (pos < n) {
            const char c = s[pos];
            if (isBlank(c) || c == '\n' || c == ';' || c == '&' || c == '|' || c == '>') {
                ++pos;
                wordStart = true;
                continue;
            }
            if (c == '<') {
                if (pos + 1 < n && s[pos + 1] == '<')
                    return false; // a here-document: its body follows the line
                ++pos;
                wordStart = true;
                continue;
            }
            if (c == '(') {
                ++parentheses;
                ++pos;
                wordStart = true;
                continue;
            }
            if (c == ')') {
                ++pos;
                // With no inner parenthesis open this one closes the substitution: in $( (ls) )
                // the first ")" lowers the count to 0 and the second returns.
                if (parentheses == 0)
                    return true;
                --parentheses;
                wordStart = true;
                continue;
            }
            if (wordStart) {
                // No comments in printed text; and the patterns of "case" end in ")".
                if (c == '#')
                    return false;
                // The length test keeps memcmp() inside the text, and the test of the fifth byte
                // lets a name such as caseload through.
                if (n - pos >= 4 && std::memcmp(s + pos, "case", 4) == 0
                    && (n - pos == 4 || endsWord(s[pos + 4])))
                    return false;
            }
            wordStart = false;
            if (!piece(false))
                return false;
        }
        return false;
    }

    int depth = 0;
};

} // namespace

// Words gather in current until an operator or the end of the text moves them to the list: "a && b
// | c" gives a with "&&", b with "|" and c with an empty separator.
bool split(const QByteArray &text, QVector<Command> *commands)
{
    commands->clear();
    Reader reader(text);
    const char *const s = reader.s;
    const qsizetype n = reader.n;
    Command current;
    // An operator needs a command before it, and "&&", "||" and "|" one after it.
    auto finish = [&](const QByteArray &separator) {
        if (current.words.isEmpty())
            return false;
        if (isReserved(current.words.first()))
            return false;
        current.separator = separator;
        commands->append(current);
        current = Command();
        return true;
    };
    while (reader.pos < n) {
        const char c = s[reader.pos];
        if (isBlank(c)) {
            ++reader.pos;
            continue;
        }
        if (c == '\n') {
            ++reader.pos;
            // An empty line is accepted at the start and after a finished command, but not after
            // "&&", "||" or "|", which still wait for one.
            if (current.words.isEmpty()) {
                if (!commands->isEmpty() && commands->last().separator != "\n"
                    && commands->last().separator != ";")
                    return false;
                continue;
            }
            if (!finish("\n"))
                return false;
            continue;
        }
        if (c == ';') {
            // ";;" and ";&" belong to "case", which is refused.
            if (reader.pos + 1 < n && (s[reader.pos + 1] == ';' || s[reader.pos + 1] == '&'))
                return false;
            ++reader.pos;
            if (!finish(";"))
                return false;
            continue;
        }
        if (c == '&' || c == '|') {
            const bool doubled = reader.pos + 1 < n && s[reader.pos + 1] == c;
            if (c == '&' && !doubled)
                return false; // a background job
            if (c == '|' && !doubled && reader.pos + 1 < n && s[reader.pos + 1] == '&')
                return false;
            reader.pos += doubled ? 2 : 1;
            if (!finish(doubled ? QByteArray(2, c) : QByteArray(1, c)))
                return false;
            continue;
        }
        if (c == '<' || c == '>' || c == '(' || c == ')' || c == '#')
            return false;
        const qsizetype start = reader.pos;
        if (!reader.word())
            return false;
        // A descriptor before a redirection ("2>").
        if (reader.pos < n && (s[reader.pos] == '<' || s[reader.pos] == '>'))
            return false;
        current.words.append(text.mid(start, reader.pos - start));
    }
    if (!current.words.isEmpty())
        return finish(QByteArray());
    // Text that ends in an operator lands here: "a;" is complete, "a &&" is not. Empty text is
    // accepted with no commands.
    return commands->isEmpty() || commands->last().separator == "\n"
        || commands->last().separator == ";";
}

} // namespace PrintedCommands
