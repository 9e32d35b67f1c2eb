#include "profiles/definitiontext.h"

#include <QCoreApplication>

#include <vector>

namespace DefinitionText {

namespace {

bool isNameStart(QChar c)
{
    return c == QLatin1Char('_') || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || isDigit(c);
}

// The characters of a user name in a tilde prefix that bash and dash both take.
bool isLoginChar(QChar c)
{
    return isNameChar(c) || c == QLatin1Char('.') || c == QLatin1Char('-');
}

bool isOneOf(QChar c, const char *set)
{
    for (; *set; ++set) {
        if (c == QLatin1Char(*set))
            return true;
    }
    return false;
}

// Escaped by a backslash between double quotes.
bool isEscapable(QChar c)
{
    return isOneOf(c, "$`\"\\");
}

// Escaped by a backslash in edited text: what would otherwise be expanded, and the
// backslash itself. A double quote needs none, so a backslash before it stands for
// itself: typed text reads back as typed.
bool isEscapableInText(QChar c)
{
    return isOneOf(c, "$`\\");
}

// Finds where the shell constructs of a text end: quotes, $(...), ${...}, back-quotes,
// nested in each other. The end is -1 when the text ends inside the construct, or when
// it holds what a one-line reading cannot be sure of (a comment, a here-document, a
// case command inside a substitution); `unusual` tells the second from the first.
class Scanner
{
public:
    explicit Scanner(const QString &text) : s(text), n(text.size()) { }

    bool unusual = false;

    int singleQuoted(int pos) const
    {
        const int close = s.indexOf(QLatin1Char('\''), pos);
        return close < 0 ? -1 : close + 1;
    }

    // From behind the opening quote to behind the closing one.
    int doubleQuoted(int pos)
    {
        const Depth depth(*this);
        if (!depth.entered)
            return -1;
        while (pos >= 0 && pos < n) {
            const QChar c = s.at(pos);
            if (c == QLatin1Char('\\'))
                pos = pos + 1 < n ? pos + 2 : -1;
            else if (c == QLatin1Char('"'))
                return pos + 1;
            else if (c == QLatin1Char('`'))
                pos = backQuoted(pos + 1);
            else if (c == QLatin1Char('$'))
                pos = afterDollar(pos, true);
            else
                ++pos;
        }
        return -1;
    }

    // From behind the opening back-quote to behind the closing one.
    int backQuoted(int pos) const
    {
        while (pos < n) {
            const QChar c = s.at(pos);
            if (c == QLatin1Char('\\')) {
                pos += 2;
                continue;
            }
            ++pos;
            if (c == QLatin1Char('`'))
                return pos;
        }
        return -1;
    }

    // The end of the expansion that starts with the `$` at `pos`, or `pos` when that `$`
    // stands for itself.
    int expansionEnd(int pos, bool inDouble)
    {
        if (pos + 1 >= n)
            return pos;
        const QChar c = s.at(pos + 1);
        if (c == QLatin1Char('('))
            return command(pos + 2);
        if (c == QLatin1Char('{'))
            return brace(pos + 2, inDouble);
        if (isNameStart(c)) {
            int end = pos + 2;
            while (end < n && isNameChar(s.at(end)))
                ++end;
            return end;
        }
        if (isDigit(c) || isOneOf(c, "@*#?-$!"))
            return pos + 2;
        if (c == QLatin1Char('[')) {
            // bash's old arithmetic, a plain "$[" to dash.
            unusual = true;
            return -1;
        }
        return pos;
    }

private:
    // Nesting deeper than any real value counts as unusual, so that a hostile file
    // cannot exhaust the stack.
    struct Depth
    {
        explicit Depth(Scanner &scanner) : scanner(scanner), entered(++scanner.depth <= 32)
        {
            if (!entered)
                scanner.unusual = true;
        }
        ~Depth() { --scanner.depth; }
        Depth(const Depth &) = delete;
        Depth &operator=(const Depth &) = delete;
        Scanner &scanner;
        const bool entered;
    };

    int afterDollar(int pos, bool inDouble)
    {
        const int end = expansionEnd(pos, inDouble);
        return end == pos ? pos + 1 : end;
    }

    bool wordAt(int pos, const char *word) const
    {
        const QLatin1String text(word);
        return s.midRef(pos, text.size()) == text
            && (pos + text.size() >= n || isOneOf(s.at(pos + text.size()), " \t\n;&|()"));
    }

    // From behind "$(" to behind the matching ")".
    int command(int pos)
    {
        const Depth depth(*this);
        if (!depth.entered)
            return -1;
        int parentheses = 0;
        bool wordStart = true;
        while (pos >= 0 && pos < n) {
            const QChar c = s.at(pos);
            if (wordStart && (c == QLatin1Char('#') || wordAt(pos, "case"))) {
                unusual = true;
                return -1;
            }
            if (c == QLatin1Char('<') && pos + 1 < n && s.at(pos + 1) == QLatin1Char('<')) {
                unusual = true;
                return -1;
            }
            wordStart = isOneOf(c, " \t\n;&|<>()");
            if (c == QLatin1Char('(')) {
                ++parentheses;
                ++pos;
            } else if (c == QLatin1Char(')')) {
                if (parentheses == 0)
                    return pos + 1;
                --parentheses;
                ++pos;
            } else {
                pos = quotedOrPlain(pos, false);
            }
        }
        return -1;
    }

    // From behind "${" to behind the matching "}".
    int brace(int pos, bool inDouble)
    {
        const Depth depth(*this);
        if (!depth.entered)
            return -1;
        while (pos >= 0 && pos < n) {
            const QChar c = s.at(pos);
            if (c == QLatin1Char('}'))
                return pos + 1;
            if (c == QLatin1Char('\'') && inDouble) {
                // bash reads a quote here, dash a plain character.
                unusual = true;
                return -1;
            }
            pos = quotedOrPlain(pos, inDouble);
        }
        return -1;
    }

    int quotedOrPlain(int pos, bool inDouble)
    {
        const QChar c = s.at(pos);
        if (c == QLatin1Char('\\'))
            return pos + 1 < n ? pos + 2 : -1;
        if (c == QLatin1Char('\''))
            return singleQuoted(pos + 1);
        if (c == QLatin1Char('"'))
            return doubleQuoted(pos + 1);
        if (c == QLatin1Char('`'))
            return backQuoted(pos + 1);
        if (c == QLatin1Char('$'))
            return afterDollar(pos, inDouble);
        return pos + 1;
    }

    const QString &s;
    const int n;
    int depth = 0;
};

// One meaningful part of a value: a character that stands for itself, an expansion left
// to the shell, or a tilde prefix.
struct Piece
{
    enum Kind : unsigned char { Literal, Expansion, Tilde };
    Kind kind = Literal;
    QChar value; // of a literal
    QString source; // as the text (or the word) writes it
    bool escaped = false; // a literal written with a backslash
    bool atTildePlace = false; // at the start or after a literal ":"
};

// A double quote that stands for itself.
bool isQuote(const Piece &piece)
{
    return piece.kind == Piece::Literal && !piece.escaped && piece.value == QLatin1Char('"');
}

// Separates entries, and makes a tilde after it the shell's.
bool isColon(const Piece &piece)
{
    return piece.kind == Piece::Literal && !piece.escaped && piece.value == QLatin1Char(':');
}

bool sameMeaning(const Piece &a, const Piece &b)
{
    if (a.kind != b.kind)
        return false;
    return a.kind == Piece::Literal ? a.value == b.value : a.source == b.source;
}

// Whether an expansion from an unquoted word reads differently between double quotes:
// quotes, backslashes and tildes inside ${...}, an escaped double quote inside
// back-quotes. The check is coarse on purpose: what it misses is shown read-only.
bool readsDifferentlyQuoted(const QString &source)
{
    if (source.startsWith(QLatin1String("${")))
        return source.contains(QLatin1Char('\'')) || source.contains(QLatin1Char('\\'))
            || source.contains(QLatin1Char('~'));
    if (source.startsWith(QLatin1Char('`')))
        return source.contains(QLatin1String("\\\""));
    return false;
}

// A tilde prefix at `pos`: its end, or -1 when the characters there are no prefix both
// shells read alike.
int tildePrefixEnd(const QString &s, int pos)
{
    int end = pos + 1;
    while (end < s.size() && isLoginChar(s.at(end)))
        ++end;
    if (end == s.size() || s.at(end) == QLatin1Char('/') || s.at(end) == QLatin1Char(':'))
        return end;
    return -1;
}

struct Parsed
{
    std::vector<Piece> pieces;
    bool complete = true;
};

// Reads edited text by the rules in the header. Inside ${...}, as between double quotes,
// a tilde is a plain character: `tildes` is false there.
Parsed parseText(const QString &text, bool tildes = true)
{
    Parsed parsed;
    Scanner scanner(text);
    const int n = text.size();
    int pos = 0;
    bool tildePlace = tildes;
    while (pos < n) {
        const QChar c = text.at(pos);
        Piece piece;
        piece.atTildePlace = tildePlace;
        int end = pos + 1;
        if (c == QLatin1Char('~') && tildePlace && tildePrefixEnd(text, pos) > 0) {
            end = tildePrefixEnd(text, pos);
            piece.kind = Piece::Tilde;
        } else if (c == QLatin1Char('\\') && pos + 1 < n
            && (isEscapableInText(text.at(pos + 1))
                || (tildePlace && text.at(pos + 1) == QLatin1Char('~')))) {
            end = pos + 2;
            piece.value = text.at(pos + 1);
            piece.escaped = true;
        } else if (c == QLatin1Char('$') || c == QLatin1Char('`')) {
            end = c == QLatin1Char('$') ? scanner.expansionEnd(pos, true)
                                        : scanner.backQuoted(pos + 1);
            if (end < 0) {
                // An open substitution takes the rest of the text.
                parsed.complete = false;
                end = n;
                piece.kind = Piece::Expansion;
            } else if (end == pos) {
                end = pos + 1;
                piece.value = c;
            } else {
                piece.kind = Piece::Expansion;
            }
        } else {
            piece.value = c;
        }
        piece.source = text.mid(pos, end - pos);
        tildePlace = tildes && isColon(piece);
        parsed.pieces.push_back(piece);
        pos = end;
    }
    return parsed;
}

// How a literal is written in edited text, with the piece after it, if any.
QString textOf(const Piece &piece, const Piece *next)
{
    const QChar c = piece.value;
    if (c == QLatin1Char('~') && piece.atTildePlace)
        return QStringLiteral("\\~");
    if (c == QLatin1Char('$')) {
        // Bare where it cannot start an expansion, as in "5$".
        const bool alone = !next
            || (next->kind == Piece::Literal && !isNameChar(next->value)
                && !isOneOf(next->value, "{([@*#?-$!"));
        return alone ? QStringLiteral("$") : QStringLiteral("\\$");
    }
    if (c == QLatin1Char('`'))
        return QStringLiteral("\\`");
    if (c == QLatin1Char('\\')) {
        // A backslash before an ordinary character stands for itself.
        const bool alone = next && next->kind == Piece::Literal && !isEscapableInText(next->value)
            && !(piece.atTildePlace && next->value == QLatin1Char('~'));
        return alone ? QStringLiteral("\\") : QStringLiteral("\\\\");
    }
    return QString(c);
}

// The edited text for the pieces of a value.
QString textOf(std::vector<Piece> &pieces)
{
    QString text;
    for (size_t i = 0; i < pieces.size(); ++i) {
        Piece &piece = pieces[i];
        piece.atTildePlace = i == 0 || isColon(pieces[i - 1]);
        if (piece.kind == Piece::Literal)
            text += textOf(piece, i + 1 < pieces.size() ? &pieces[i + 1] : nullptr);
        else
            text += piece.source;
    }
    return text;
}

// Reads a value word as the shell does: the pieces of its meaning, in order.
class WordReader
{
public:
    explicit WordReader(const QString &word) : s(word), n(word.size()), scanner(word) { }

    Obstacle read()
    {
        bool tildePlace = true;
        while (pos < n && obstacle == Obstacle::None) {
            const QChar c = s.at(pos);
            const bool wasTildePlace = tildePlace;
            tildePlace = false;
            if (c == QLatin1Char('\'')) {
                const int end = scanner.singleQuoted(pos + 1);
                if (end < 0)
                    return Obstacle::Incomplete;
                for (int i = pos + 1; i < end - 1; ++i)
                    literal(s.at(i));
                pos = end;
            } else if (c == QLatin1Char('"')) {
                ++pos;
                doubleQuoted();
            } else if (c == QLatin1Char('\\')) {
                if (pos + 1 >= n)
                    return Obstacle::Incomplete;
                if (s.at(pos + 1) != QLatin1Char('\n'))
                    literal(s.at(pos + 1));
                pos += 2;
            } else if (c == QLatin1Char('$') && pos + 1 < n
                && (s.at(pos + 1) == QLatin1Char('\'') || s.at(pos + 1) == QLatin1Char('"'))) {
                return Obstacle::AnsiQuoting;
            } else if (c == QLatin1Char('$') || c == QLatin1Char('`')) {
                expansion(false);
            } else if (c == QLatin1Char('~') && wasTildePlace) {
                const int end = tildePrefixEnd(s, pos);
                if (end < 0)
                    return Obstacle::UnusualTilde;
                Piece piece;
                piece.kind = Piece::Tilde;
                piece.source = s.mid(pos, end - pos);
                pieces.push_back(piece);
                pos = end;
            } else if (c == QLatin1Char('{') || c == QLatin1Char('}')) {
                return Obstacle::Braces;
            } else if (isOneOf(c, " \t\n;&|<>()")) {
                return Obstacle::Incomplete; // not one word
            } else {
                literal(c);
                tildePlace = c == QLatin1Char(':');
                ++pos;
            }
        }
        return obstacle;
    }

    std::vector<Piece> pieces;

private:
    void literal(QChar c)
    {
        Piece piece;
        piece.value = c;
        pieces.push_back(piece);
    }

    void doubleQuoted()
    {
        while (pos < n && obstacle == Obstacle::None) {
            const QChar c = s.at(pos);
            if (c == QLatin1Char('"')) {
                ++pos;
                return;
            }
            if (c == QLatin1Char('\\') && pos + 1 < n) {
                const QChar next = s.at(pos + 1);
                if (next == QLatin1Char('\n')) {
                    pos += 2;
                    continue;
                }
                if (isEscapable(next)) {
                    literal(next);
                    pos += 2;
                    continue;
                }
            }
            if (c == QLatin1Char('$') || c == QLatin1Char('`')) {
                expansion(true);
                continue;
            }
            literal(c);
            ++pos;
        }
        if (obstacle == Obstacle::None)
            obstacle = Obstacle::Incomplete;
    }

    void expansion(bool inDouble)
    {
        const bool backQuote = s.at(pos) == QLatin1Char('`');
        const int end
            = backQuote ? scanner.backQuoted(pos + 1) : scanner.expansionEnd(pos, inDouble);
        if (end < 0) {
            obstacle = scanner.unusual ? Obstacle::Unusual : Obstacle::Incomplete;
            return;
        }
        if (end == pos) {
            literal(s.at(pos));
            ++pos;
            return;
        }
        Piece piece;
        piece.kind = Piece::Expansion;
        piece.source = s.mid(pos, end - pos);
        if (!inDouble && readsDifferentlyQuoted(piece.source))
            obstacle = Obstacle::ContextSensitive;
        pieces.push_back(piece);
        pos = end;
    }

    const QString &s;
    const int n;
    int pos = 0;
    Scanner scanner;
    Obstacle obstacle = Obstacle::None;
};

enum class Style { Plain, SingleQuoted, DoubleQuoted };

Style styleOf(const QString &word)
{
    if (word.size() >= 2 && word.startsWith(QLatin1Char('\''))
        && word.indexOf(QLatin1Char('\''), 1) == word.size() - 1)
        return Style::SingleQuoted;
    if (word.size() >= 2 && word.startsWith(QLatin1Char('"'))) {
        Scanner scanner(word);
        if (scanner.doubleQuoted(1) == word.size())
            return Style::DoubleQuoted;
    }
    return Style::Plain;
}

bool needsQuotes(const QString &text, const std::vector<Piece> &pieces)
{
    // A space, a tab or one of these would split the value, expand it as a pattern or
    // run the rest of it as commands at every login.
    static const QString special = QStringLiteral(" \t;&|<>(){}[]*?'#");
    for (const QChar c : text) {
        if (special.contains(c))
            return true;
    }
    for (const Piece &piece : pieces) {
        // Unquoted, the shell would drop a backslash that stands for itself.
        if (piece.kind == Piece::Literal && piece.value == QLatin1Char('\\') && !piece.escaped)
            return true;
        if (piece.kind == Piece::Expansion && readsDifferentlyQuoted(piece.source))
            return true;
    }
    // A "$" at the end would join what follows the definition on its line.
    const Piece &last = pieces.back();
    return last.kind == Piece::Literal && last.value == QLatin1Char('$') && !last.escaped;
}

QString unquotedWord(const std::vector<Piece> &pieces)
{
    QString word;
    for (const Piece &piece : pieces) {
        if (piece.kind == Piece::Literal && !piece.escaped && piece.value == QLatin1Char('"'))
            word += QLatin1String("\\\"");
        else if (piece.kind == Piece::Literal && !piece.escaped && piece.value == QLatin1Char('~')
            && piece.atTildePlace)
            word += QLatin1String("\\~"); // ~+ and the like: bash would expand it
        else
            word += piece.source;
    }
    return word;
}

// Characters that mean the same with or without quotes: an entry of them after a tilde
// prefix stays unquoted, so that `~/bin` keeps its look.
bool isPlain(const Piece &piece)
{
    const QChar c = piece.value;
    return piece.kind == Piece::Literal && !piece.escaped
        && (isNameChar(c) || isOneOf(c, "/.-+,@%=") || c.unicode() > 127);
}

// Between double quotes, except for the tilde prefixes (which expand only unquoted) with
// the colons before them and a plain rest of their entries.
QString doubleQuotedWord(const std::vector<Piece> &pieces)
{
    QString word;
    bool open = false;
    const auto setOpen = [&](bool wanted) {
        if (open != wanted)
            word += QLatin1Char('"');
        open = wanted;
    };
    const auto beforeTilde = [&](size_t i) {
        return i + 1 < pieces.size() && pieces[i + 1].kind == Piece::Tilde;
    };
    size_t unquotedUntil = 0; // pieces before this index go without quotes
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece &piece = pieces[i];
        if (piece.kind == Piece::Tilde) {
            setOpen(false);
            word += piece.source;
            size_t end = i + 1;
            while (end < pieces.size() && isPlain(pieces[end]))
                ++end;
            if (end == pieces.size() || isColon(pieces[end]))
                unquotedUntil = end + 1;
            else if (isPlain(pieces[i + 1]) && pieces[i + 1].value == QLatin1Char('/'))
                unquotedUntil = i + 2; // ~/"my dir": a quoted slash would end the prefix
            continue;
        }
        if (i < unquotedUntil || beforeTilde(i)) {
            setOpen(false);
            word += piece.value;
            continue;
        }
        setOpen(true);
        if (piece.kind == Piece::Literal && piece.escaped && piece.value == QLatin1Char('~'))
            word += QLatin1Char('~');
        else if (piece.kind == Piece::Literal && !piece.escaped && piece.value == QLatin1Char('"'))
            word += QLatin1String("\\\"");
        else if (piece.kind == Piece::Literal && !piece.escaped && piece.value == QLatin1Char('\\')
            && (i + 1 == pieces.size() || beforeTilde(i + 1) || isQuote(pieces[i + 1])))
            word += QLatin1String("\\\\"); // it would escape the closing or the next quote
        else
            word += piece.source;
    }
    setOpen(false);
    return word.isEmpty() ? QStringLiteral("\"\"") : word;
}

} // namespace

Editable fromWord(const QByteArray &word)
{
    Editable result;
    const QString decoded = QString::fromUtf8(word);
    if (decoded.toUtf8() != word) {
        result.obstacle = Obstacle::NotText;
        return result;
    }
    WordReader reader(decoded);
    result.obstacle = reader.read();
    if (!result.isEditable())
        return result;

    std::vector<Piece> &pieces = reader.pieces;
    result.text = textOf(pieces);
    // In the value or inside a substitution: edited text is one line.
    if (result.text.contains(QLatin1Char('\n')) || result.text.contains(QLatin1Char('\r'))) {
        result.obstacle = Obstacle::LineBreak;
        return result;
    }
    if (result.text.trimmed() != result.text) {
        result.obstacle = Obstacle::OuterBlank;
        return result;
    }
    // The text must read back as the word's meaning, piece by piece; anything else is a
    // reading this code got wrong, and the word is better left alone.
    const Parsed back = parseText(result.text);
    bool same = back.complete && back.pieces.size() == pieces.size();
    for (size_t i = 0; same && i < pieces.size(); ++i)
        same = sameMeaning(back.pieces[i], pieces[i]);
    if (!same)
        result.obstacle = Obstacle::Unusual;
    return result;
}

QString describe(Obstacle obstacle)
{
    const char *text = nullptr;
    switch (obstacle) {
    case Obstacle::None:
        return QString();
    case Obstacle::NotText:
        text = QT_TRANSLATE_NOOP(
            "DefinitionText", "The file holds this value in bytes that are not UTF-8 text.");
        break;
    case Obstacle::Incomplete:
        text = QT_TRANSLATE_NOOP(
            "DefinitionText", "The file's value is not one complete shell word.");
        break;
    case Obstacle::LineBreak:
        text = QT_TRANSLATE_NOOP("DefinitionText", "The file's value holds a line break.");
        break;
    case Obstacle::OuterBlank:
        text = QT_TRANSLATE_NOOP("DefinitionText",
            "The file's value begins or ends with white space, which an edit would drop.");
        break;
    case Obstacle::AnsiQuoting:
        text = QT_TRANSLATE_NOOP(
            "DefinitionText", "The file's value uses $'...' or $\"...\" quoting.");
        break;
    case Obstacle::UnusualTilde:
        text = QT_TRANSLATE_NOOP("DefinitionText",
            "The file's value has a tilde form that bash and dash read differently.");
        break;
    case Obstacle::Braces:
        text = QT_TRANSLATE_NOOP("DefinitionText",
            "The file's value has unquoted braces, which bash and dash read differently.");
        break;
    case Obstacle::ContextSensitive:
        text = QT_TRANSLATE_NOOP("DefinitionText",
            "The file's value has a substitution that would read differently between double "
            "quotes.");
        break;
    case Obstacle::Unusual:
        text = QT_TRANSLATE_NOOP(
            "DefinitionText", "The file's value uses a shell form the editor does not take apart.");
        break;
    }
    return QCoreApplication::translate("DefinitionText", text);
}

namespace {

// Characters csh reads as themselves outside quotes.
bool isCshPlain(QChar c)
{
    return isNameChar(c) || isOneOf(c, "/.-+,@%=:") || c.unicode() > 127;
}

// A literal run for csh: bare where every character is plain, else in single quotes.
QString cshLiteral(const QString &run)
{
    bool plain = !run.isEmpty();
    for (const QChar c : run)
        plain = plain && isCshPlain(c);
    if (plain)
        return run;
    QString word = QStringLiteral("'");
    for (const QChar c : run) {
        if (c == QLatin1Char('\''))
            word += QLatin1String("'\\''");
        else if (c == QLatin1Char('!'))
            word += QLatin1String("\\!"); // history expansion, even between single quotes
        else
            word += c;
    }
    return word + QLatin1Char('\'');
}

// The name of $NAME or ${NAME}, else empty.
QString plainReference(const QString &source)
{
    const bool braced = source.startsWith(QLatin1String("${"));
    const QString name = braced ? source.mid(2, source.size() - 3) : source.mid(1);
    if (braced && !source.endsWith(QLatin1Char('}')))
        return QString();
    if (name.isEmpty() || !isNameStart(name.at(0)))
        return QString();
    for (const QChar c : name) {
        if (!isNameChar(c))
            return QString();
    }
    return name;
}

} // namespace

QString toCshWord(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("''");
    if (!isComplete(trimmed))
        return QString();
    const Parsed parsed = parseText(trimmed);
    QString word;
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty())
            word += cshLiteral(run);
        run.clear();
    };
    for (size_t i = 0; i < parsed.pieces.size(); ++i) {
        const Piece &piece = parsed.pieces[i];
        if (piece.kind == Piece::Literal) {
            run += piece.value;
            continue;
        }
        flush();
        if (piece.kind == Piece::Tilde) {
            // csh expands a tilde only at the start of a word.
            if (i == 0)
                word += piece.source;
            else if (piece.source == QLatin1String("~"))
                word += QLatin1String("\"${HOME}\"");
            else
                return QString();
            continue;
        }
        const QString &source = piece.source;
        const QString name = plainReference(source);
        if (!name.isEmpty()) {
            word += QLatin1String("\"${") + name + QLatin1String("}\"");
        } else if (source.startsWith(QLatin1Char('`')) && !source.contains(QLatin1Char('"'))
            && !source.contains(QLatin1Char('!'))) {
            word += QLatin1Char('"') + source + QLatin1Char('"');
        } else {
            return QString();
        }
    }
    flush();
    return word;
}

QString literal(const QString &value)
{
    std::vector<Piece> pieces(size_t(value.size()));
    for (int i = 0; i < value.size(); ++i)
        pieces[size_t(i)].value = value.at(i);
    return textOf(pieces);
}

bool isComplete(const QString &text)
{
    const QString trimmed = text.trimmed();
    return !trimmed.contains(QLatin1Char('\n')) && !trimmed.contains(QLatin1Char('\r'))
        && parseText(trimmed).complete;
}

QString toWord(const QString &text, const QByteArray &original)
{
    if (!original.isEmpty()) {
        const Editable shown = fromWord(original);
        if (shown.isEditable() && shown.text == text)
            return QString::fromUtf8(original);
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !isComplete(trimmed))
        return QString();
    const Parsed parsed = parseText(trimmed);
    const Style style = styleOf(QString::fromUtf8(original));

    if (style == Style::SingleQuoted) {
        QString literal;
        bool onlyLiterals = true;
        for (const Piece &piece : parsed.pieces) {
            onlyLiterals
                = onlyLiterals && piece.kind == Piece::Literal && piece.value != QLatin1Char('\'');
            literal += piece.value;
        }
        if (onlyLiterals)
            return QLatin1Char('\'') + literal + QLatin1Char('\'');
    }
    if (style == Style::DoubleQuoted || needsQuotes(trimmed, parsed.pieces))
        return doubleQuotedWord(parsed.pieces);
    return unquotedWord(parsed.pieces);
}

QStringList entries(const QString &text)
{
    QStringList result;
    const Parsed parsed = parseText(text);
    QString entry;
    for (const Piece &piece : parsed.pieces) {
        if (isColon(piece)) {
            result << entry;
            entry.clear();
        } else {
            entry += piece.source;
        }
    }
    result << entry;
    return result;
}

QString joined(const QStringList &entries)
{
    return entries.join(QLatin1Char(':'));
}

bool isInherited(const QString &entry, const QString &name)
{
    return entry == QLatin1Char('$') + name
        || entry == QLatin1String("${") + name + QLatin1Char('}');
}

namespace {

std::optional<QString> expandedText(const QString &text, const Lookup &lookup, bool tildes);

std::optional<QString> expandedPiece(const Piece &piece, const Lookup &lookup)
{
    if (piece.kind == Piece::Literal)
        return QString(piece.value);
    if (piece.kind == Piece::Tilde) {
        if (piece.source.size() > 1)
            return std::nullopt; // another user's home
        return lookup(QStringLiteral("HOME"));
    }
    const QString &source = piece.source;
    if (!source.startsWith(QLatin1Char('$')) || source.size() < 2)
        return std::nullopt;
    const bool braced = source.at(1) == QLatin1Char('{');
    const int nameStart = braced ? 2 : 1;
    int nameEnd = nameStart;
    while (nameEnd < source.size() && isNameChar(source.at(nameEnd)))
        ++nameEnd;
    if (nameEnd == nameStart || !isNameStart(source.at(nameStart)))
        return std::nullopt;
    const std::optional<QString> value = lookup(source.mid(nameStart, nameEnd - nameStart));
    if (!braced)
        return value.value_or(QString());
    const QStringRef rest = source.midRef(nameEnd, source.size() - 1 - nameEnd);
    if (rest.isEmpty())
        return value.value_or(QString());
    // ${NAME:-word}, ${NAME-word}, ${NAME:+word} and ${NAME+word}.
    const bool colon = rest.startsWith(QLatin1Char(':'));
    const QStringRef operation = rest.mid(colon ? 1 : 0, 1);
    const QString word = rest.mid(colon ? 2 : 1).toString();
    const bool isSet = value.has_value() && (!colon || !value->isEmpty());
    if (operation == QLatin1String("-"))
        return isSet ? *value : expandedText(word, lookup, false);
    if (operation == QLatin1String("+"))
        return isSet ? expandedText(word, lookup, false) : QString();
    return std::nullopt;
}

std::optional<QString> expandedText(const QString &text, const Lookup &lookup, bool tildes)
{
    const Parsed parsed = parseText(text, tildes);
    if (!parsed.complete)
        return std::nullopt;
    QString result;
    for (const Piece &piece : parsed.pieces) {
        const std::optional<QString> part = expandedPiece(piece, lookup);
        if (!part)
            return std::nullopt;
        result += *part;
    }
    return result;
}

} // namespace

std::optional<QString> expanded(const QString &text, const Lookup &lookup)
{
    return expandedText(text, lookup, true);
}

} // namespace DefinitionText
