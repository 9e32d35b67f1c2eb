#pragma once

#include <QByteArray>

// The lexical side of the shell language, shared by the quoting check and the file
// editor: which characters end words, and a scanner over quoted words.
namespace ShellFile {

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline bool isOperatorChar(char c)
{
    return c == ';' || c == '&' || c == '|' || c == '(' || c == ')' || c == '<' || c == '>';
}

inline bool endsWord(char c)
{
    return isBlank(c) || c == '\n' || isOperatorChar(c);
}

inline bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

inline bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// Reads shell words as bash and dash do: quotes, backslashes, $(...), ${...} and
// back-quotes nest; a word ends at an unquoted blank, line feed or operator.
// `incomplete` is set when the text ends inside a construct. In strict mode (checking
// a value before it is written) `risky` marks what the two shells read differently
// or what would read further lines of the file: a here-document inside a command
// substitution, a single quote inside ${...} within double quotes, a back-quoted
// command that is itself incomplete.
class Scanner
{
public:
    Scanner(const QByteArray &text, bool strict, int depth = 0)
        : s(text.constData()), n(text.size()), strict(strict), depth(depth)
    {
    }

    qsizetype pos = 0;
    bool incomplete = false;
    bool risky = false;

    // From `pos` to the end of the word that starts there.
    void word();
    // From behind "$(" to the matching ")", or, with toEnd, to the end of the text.
    void commandBody(bool toEnd);

private:
    struct Nesting;

    bool escape();
    void quotedOrPlain(char c, bool inDouble);
    void singleQuoted();
    void ansiCQuoted();
    void doubleQuoted();
    void backQuoted(bool inDouble);
    void dollar(bool inDouble);
    void braceBody(bool inDouble);

    const char *s;
    qsizetype n;
    bool strict;
    int depth;
};

} // namespace ShellFile
