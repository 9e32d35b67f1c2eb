#pragma once

#include <QByteArray>
#include <QHash>
#include <QVector>

#include <cstring>

// The lexical side of the shell language, shared by the quoting check and the file
// editor: which characters end words, and a scanner over quoted words.
namespace ShellFile {

namespace CharacterClass {
// Looked up, not compared: the file editor asks these of nearly every byte it reads.
enum : unsigned char { Blank = 1, Operator = 2, LineFeed = 4, NameStart = 8, Digit = 16 };
struct Table
{
    unsigned char of[256] = {};
    constexpr Table()
    {
        of[static_cast<unsigned char>(' ')] = of[static_cast<unsigned char>('\t')] = Blank;
        for (const char c : {';', '&', '|', '(', ')', '<', '>'})
            of[static_cast<unsigned char>(c)] = Operator;
        of[static_cast<unsigned char>('\n')] = LineFeed;
        for (int c = 'a'; c <= 'z'; ++c)
            of[c] = of[c - 'a' + 'A'] = NameStart;
        of[static_cast<unsigned char>('_')] = NameStart;
        for (int c = '0'; c <= '9'; ++c)
            of[c] = Digit;
    }
};
inline constexpr Table table;
inline bool is(char c, unsigned char classes)
{
    return (table.of[static_cast<unsigned char>(c)] & classes) != 0;
}
} // namespace CharacterClass

inline bool isBlank(char c)
{
    return CharacterClass::is(c, CharacterClass::Blank);
}

inline bool isOperatorChar(char c)
{
    return CharacterClass::is(c, CharacterClass::Operator);
}

inline bool endsWord(char c)
{
    return CharacterClass::is(
        c, CharacterClass::Blank | CharacterClass::LineFeed | CharacterClass::Operator);
}

inline bool isNameStart(char c)
{
    return CharacterClass::is(c, CharacterClass::NameStart);
}

inline bool isNameChar(char c)
{
    return CharacterClass::is(c, CharacterClass::NameStart | CharacterClass::Digit);
}

// A shell name: a letter or "_", then letters, digits and "_".
inline bool isName(const char *s, qsizetype length)
{
    if (length <= 0 || !isNameStart(s[0]))
        return false;
    for (qsizetype i = 1; i < length; ++i) {
        if (!isNameChar(s[i]))
            return false;
    }
    return true;
}

// The word s[0, length) is exactly `word`.
template<size_t N> bool equals(const char *s, qsizetype length, const char (&word)[N])
{
    return length == qsizetype(N - 1) && std::memcmp(s, word, N - 1) == 0;
}

// A here-document waiting for its body: the delimiter with its quotes taken away.
struct HereDocument
{
    QByteArray delimiter;
    bool stripTabs = false; // "<<-"
};

// Reads shell words as bash and dash do: quotes, backslashes, $(...), ${...}, $((...))
// and back-quotes nest; a word ends at an unquoted blank, line feed or operator. Inside
// $(...) it reads commands: comments, here-documents (their bodies start after the
// line feed that ends the line opening them) and case commands, whose patterns end
// with ")".
//
// `incomplete` is set when the text ends inside a construct. `risky` marks what the
// shells read differently, or what this scanner cannot be sure of: bash's $'...' with
// an escaped quote (dash ends the quote there), a quote inside ${...} within double
// quotes, bash's $[...], a here-document inside back-quotes, a here-document whose
// last line also closes the substitution. A file is not read with certainty past such
// a place.
//
// In strict mode (checking a value before it is written, where nothing may read
// further lines of the file) `risky` also marks a here-document or a compound command
// inside a substitution, a back-quoted command that is itself incomplete, and a
// command that is missing where an operator needs one ("$(ls |)", "$(a &&)").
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

    // Starts over at `at`, as if newly made: the file editor scans word after word.
    void reset(qsizetype at)
    {
        pos = at;
        incomplete = false;
        risky = false;
        waitingHereDocuments = 0;
    }

    // From `pos` to the end of the word that starts there.
    void word();
    // From behind "$(" to the matching ")", or, with toEnd, to the end of the text.
    void commandBody(bool toEnd);
    // From behind "((" to behind the matching "))": bash's arithmetic command. False,
    // with `pos` unchanged, when the parentheses close otherwise: then "((" opens two
    // subshells, or a subshell in a command substitution.
    bool arithmetic();

    // The delimiter of a here-document from the word after "<<"; false when the word
    // holds an expansion, which the shells take literally but this reader does not try.
    static bool delimiterOf(const char *word, qsizetype length, QByteArray *delimiter);
    // From the start of the line after the one that opened them, to behind the last
    // line of the last body. False when a body runs to the end of the text.
    bool skipHereDocumentBodies(const QVector<HereDocument> &documents);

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
    bool arithmeticFrom(qsizetype start);
    void oldArithmetic();
    bool reservedAt(qsizetype start, qsizetype end, const char *word) const;

    const char *s;
    qsizetype n;
    bool strict;
    int depth;
    // Here-documents opened inside a substitution and not read yet: only the
    // substitution that opened them may end the line.
    int waitingHereDocuments = 0;
    // Where arithmetic() was tried: twice the end of "$((...))", plus one when it was
    // risky; -1 where it was none.
    QHash<qsizetype, qsizetype> arithmeticEnds;
};

} // namespace ShellFile
