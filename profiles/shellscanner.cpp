#include "profiles/shellscanner.h"

#include <cstring>

namespace ShellFile {
namespace {

// Characters with a meaning inside an unquoted word, or that end it; and those with a
// meaning inside double quotes. Plain runs between them are skipped in one go.
struct CharacterClasses
{
    bool inWord[256] = {};
    bool inDoubleQuotes[256] = {};
    CharacterClasses()
    {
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

} // namespace

struct Scanner::Nesting
{
    explicit Nesting(Scanner &scanner) : scanner(scanner), entered(++scanner.depth <= maxDepth)
    {
        if (!entered) {
            scanner.pos = scanner.n;
            scanner.incomplete = true;
        }
    }
    ~Nesting() { --scanner.depth; }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;
    Scanner &scanner;
    const bool entered;
};

void Scanner::word()
{
    while (pos < n) {
        while (pos < n && !classes.inWord[static_cast<unsigned char>(s[pos])])
            ++pos;
        if (pos >= n)
            return;
        const char c = s[pos];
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

void Scanner::commandBody(bool toEnd)
{
    const Nesting nesting(*this);
    if (!nesting.entered)
        return;
    int parentheses = 0;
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
                risky = true;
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
            wordStart = true;
            if (parentheses > 0)
                --parentheses;
            else if (toEnd)
                risky = true;
            else
                return;
            continue;
        }
        if (c == '#' && wordStart) {
            while (pos < n && s[pos] != '\n')
                ++pos;
            continue;
        }
        wordStart = false;
        if (c == '\\') {
            if (!escape())
                return;
            continue;
        }
        quotedOrPlain(c, false);
        if (incomplete)
            return;
    }
    if (toEnd) {
        if (parentheses > 0)
            risky = true;
        return;
    }
    incomplete = true;
}

// A backslash and the character it escapes; false at the end of the text.
bool Scanner::escape()
{
    if (pos + 1 >= n) {
        pos = n;
        incomplete = true;
        return false;
    }
    pos += 2;
    return true;
}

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
            if (pos + 1 < n && s[pos + 1] == '\'' && strict)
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
        quotedOrPlain(c, true);
        if (incomplete)
            return;
    }
    incomplete = true;
}

void Scanner::backQuoted(bool inDouble)
{
    const Nesting nesting(*this);
    if (!nesting.entered)
        return;
    QByteArray inner; // the command, with the back-quote escapes undone
    while (pos < n) {
        const char c = s[pos];
        if (c == '\\') {
            if (pos + 1 >= n)
                break;
            const char next = s[pos + 1];
            if (strict) {
                if (next != '$' && next != '`' && next != '\\' && !(inDouble && next == '"'))
                    inner += c;
                inner += next;
            }
            pos += 2;
            continue;
        }
        ++pos;
        if (c == '`') {
            if (strict) {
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

void Scanner::dollar(bool inDouble)
{
    ++pos;
    if (pos >= n)
        return;
    const char c = s[pos];
    if (c == '(') {
        ++pos;
        commandBody(false);
    } else if (c == '{') {
        ++pos;
        braceBody(inDouble);
    } else if (c == '\'' && !inDouble) {
        ++pos;
        ansiCQuoted();
    }
}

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
            if (strict)
                risky = true;
            ++pos;
            continue;
        }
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
