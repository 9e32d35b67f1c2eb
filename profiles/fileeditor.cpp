#include "profiles/profileline.h"

#include <cstring>

namespace ProfileLine {

// Not anchored: indentation, a comment sign or a preceding command before "export"
// still count, so commented-out definitions name their file as Origin too.
Reader::Reader()
    : pattern(
        QStringLiteral("\\bexport\\b\\s+\\b(\\w+)=(.+)\\b"), Qt::CaseSensitive, QRegExp::RegExp)
{
}

bool Reader::match(const QString &line, Definition *definition)
{
    // Most lines of a start-up file do not hold the word at all, and this test costs
    // a fraction of the pattern's search.
    if (!line.contains(QLatin1String("export")) || pattern.indexIn(line) < 0)
        return false;
    if (definition) {
        definition->name = pattern.cap(1);
        definition->value = pattern.cap(2);
    }
    return true;
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isOperatorChar(char c)
{
    return c == ';' || c == '&' || c == '|' || c == '(' || c == ')' || c == '<' || c == '>';
}

bool endsWord(char c)
{
    return isBlank(c) || c == '\n' || isOperatorChar(c);
}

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

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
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

    void word()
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

    // From behind "$(" to the matching ")", or, with toEnd, to the end of the text.
    void commandBody(bool toEnd)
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

private:
    // Constructs nest in each other without limit, and each level is a call: nesting
    // deeper than any real file has counts as an unfinished word that runs to the end
    // of the text, so a hostile file cannot overflow the stack.
    static constexpr int maxDepth = 256;
    struct Nesting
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

    // A backslash and the character it escapes; false at the end of the text.
    bool escape()
    {
        if (pos + 1 >= n) {
            pos = n;
            incomplete = true;
            return false;
        }
        pos += 2;
        return true;
    }

    void quotedOrPlain(char c, bool inDouble)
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

    void singleQuoted()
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
    void ansiCQuoted()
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

    void doubleQuoted()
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

    void backQuoted(bool inDouble)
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

    void dollar(bool inDouble)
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

    void braceBody(bool inDouble)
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

    const char *s;
    qsizetype n;
    bool strict;
    int depth;
};

const char *const operators[] = {";;&", "<<-", "<<<", "&>>", ";;", ";&", "&&", "||", "|&", "<<",
    ">>", "<&", ">&", "<>", ">|", "&>", ";", "&", "|", "(", ")", "<", ">"};

} // namespace

QString quoted(const QString &value)
{
    QString text = value.trimmed();
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    // A space, a tab or one of these would split the value, expand it as a pattern or
    // run the rest of it as commands at every login.
    static const QString needsQuotes = QStringLiteral(" \t;&|<>(){}[]*?'#");
    // A "$" at the end would join what follows the definition on its line: "A=x$" and
    // "(" make "$(".
    bool quote = text.endsWith(QLatin1Char('$'));
    for (int i = 0; i < text.size() && !quote; ++i)
        quote = needsQuotes.contains(text.at(i));
    return quote ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

void quoteValue(VariableRow &row)
{
    const QString text = quoted(row.at(Column::Value));
    if (text != row.at(Column::Value))
        row[Column::Value] = text;
}

ValueProblem problemWith(const QString &quotedValue)
{
    if (quotedValue.contains(QLatin1Char('\n')) || quotedValue.contains(QLatin1Char('\r')))
        return ValueProblem::LineBreak;
    const QByteArray bytes = quotedValue.toUtf8();
    Scanner scanner(bytes, true);
    scanner.word();
    if (scanner.incomplete || scanner.risky || scanner.pos != bytes.size())
        return ValueProblem::IncompleteWord;
    return ValueProblem::None;
}

QByteArray definitionLine(const QString &name, const QString &quotedValue)
{
    return QByteArrayLiteral("export ") + name.toUtf8() + '=' + quotedValue.toUtf8();
}

Lines splitLines(const QByteArray &content)
{
    Lines lines;
    qsizetype start = 0;
    const qsizetype n = content.size();
    while (start < n) {
        const qsizetype feed = content.indexOf('\n', start);
        const qsizetype end = feed < 0 ? n : feed;
        qsizetype lineEnd = end;
        // Carriage returns before the end of a line belong to its terminator: kept, a
        // last one would turn the line feed written after it into a CRLF, which the
        // next read takes away, and the file would change with every save.
        while (lineEnd > start && content.at(lineEnd - 1) == '\r')
            --lineEnd;
        lines.append(content.mid(start, lineEnd - start));
        if (feed < 0)
            break;
        start = feed + 1;
    }
    return lines;
}

QByteArray joinLines(const Lines &lines)
{
    qsizetype size = 0;
    for (const QByteArray &line : lines)
        size += line.size() + 1;
    QByteArray content;
    content.reserve(size);
    for (const QByteArray &line : lines) {
        content += line;
        content += '\n';
    }
    return content;
}

namespace {

// As joinLines(splitLines(content)), in one pass.
QByteArray normalized(const QByteArray &content)
{
    QByteArray text;
    text.reserve(content.size() + 1);
    const char *s = content.constData();
    const qsizetype n = content.size();
    qsizetype start = 0;
    while (start < n) {
        const void *feed = std::memchr(s + start, '\n', size_t(n - start));
        const qsizetype end = feed ? static_cast<const char *>(feed) - s : n;
        qsizetype lineEnd = end;
        while (lineEnd > start && s[lineEnd - 1] == '\r')
            --lineEnd;
        text.append(s + start, int(lineEnd - start));
        text.append('\n');
        start = end + 1;
    }
    return text;
}

template<size_t N> bool equals(const char *s, qsizetype length, const char (&word)[N])
{
    return length == qsizetype(N - 1) && std::memcmp(s, word, N - 1) == 0;
}

bool isReservedOpener(const char *s, qsizetype length)
{
    switch (length) {
    case 1:
        return s[0] == '!' || s[0] == '{';
    case 2:
        return equals(s, length, "if") || equals(s, length, "do");
    case 4:
        return equals(s, length, "then") || equals(s, length, "else") || equals(s, length, "elif")
            || equals(s, length, "time");
    case 5:
        return equals(s, length, "while") || equals(s, length, "until");
    default:
        return false;
    }
}

bool isReservedCloser(const char *s, qsizetype length)
{
    return equals(s, length, "fi") || equals(s, length, "done") || equals(s, length, "esac")
        || equals(s, length, "}");
}

} // namespace

FileEditor::FileEditor(const QByteArray &content) : text(normalized(content))
{
    analyse();
}

// Finds the commands that assign variables: "export" with its arguments, and
// commands made only of assignments. Everything else is passed over as the shell
// would read it, so that a quoted string, a comment or a here-document body that
// looks like a definition is never taken for one.
void FileEditor::analyse()
{
    enum class Before { Start, Separator, Opener, Word };

    const char *const s = text.constData();
    const qsizetype n = text.size();
    Scanner scanner(text, false);

    struct HereDocument
    {
        QByteArray delimiter;
        bool stripTabs;
    };
    QVector<HereDocument> hereDocuments;

    Before before = Before::Start;
    Command command;
    bool inCommand = false;
    bool haveCommandWord = false;
    bool ignored = false; // a command that assigns nothing we edit
    Before commandBefore = Before::Start;
    bool skipNextWord = false; // the name after "function"
    qsizetype redirectionStart = -1; // a descriptor number seen before < or >

    // Returns where the value starts for NAME=..., 0 for no assignment, -1 for an
    // assignment of another form (NAME+=..., NAME[i]=..., arrays).
    auto valueStart = [&](qsizetype start, qsizetype end) -> qsizetype {
        qsizetype i = start;
        if (i >= end || !isNameStart(s[i]))
            return 0;
        while (i < end && isNameChar(s[i]))
            ++i;
        if (i < end && s[i] == '=')
            return i + 1;
        if (i + 1 < end && s[i] == '+' && s[i + 1] == '=')
            return -1;
        if (i < end && s[i] == '[') {
            for (++i; i + 1 < end; ++i) {
                if (s[i] == ']' && s[i + 1] == '=')
                    return -1;
            }
        }
        return 0;
    };

    auto addPiece = [&](qsizetype start, qsizetype end, Role role) -> Piece & {
        if (command.count > 0) {
            Piece gap;
            gap.start = pieces.back().end;
            gap.end = start;
            gap.role = Role::Gap;
            pieces.push_back(gap);
            ++command.count;
        }
        Piece piece;
        piece.start = start;
        piece.end = end;
        piece.role = role;
        pieces.push_back(piece);
        ++command.count;
        return pieces.back();
    };

    auto startCommand = [&]() {
        if (inCommand)
            return;
        inCommand = true;
        haveCommandWord = false;
        ignored = false;
        commandBefore = before;
        command = Command();
        command.first = int(pieces.size());
    };

    auto finishCommand = [&](bool operatorFollows) {
        if (!inCommand)
            return;
        inCommand = false;
        bool assigns = false;
        for (int i = command.first; i < command.first + command.count; ++i) {
            Piece &piece = pieces[size_t(i)];
            if (piece.role == Role::Prefix) {
                if (command.exports)
                    command.unusual = true;
                else if (piece.valueStart > 0)
                    piece.role = Role::Assignment;
            }
            if (piece.role == Role::Assignment)
                assigns = true;
        }
        if (ignored || !assigns || (haveCommandWord && !command.exports)) {
            pieces.resize(size_t(command.first));
            return;
        }
        command.keepCommand = commandBefore == Before::Opener || operatorFollows;
        const int index = int(commands.size());
        for (int i = command.first; i < command.first + command.count; ++i) {
            const Piece &piece = pieces[size_t(i)];
            if (piece.role != Role::Assignment)
                continue;
            const QLatin1String name(s + piece.start, int(piece.valueStart - 1 - piece.start));
            const int at = int(assignments.size());
            assignments.push_back({index, i});
            auto known = assignmentsByName.find(name);
            if (known == assignmentsByName.end()) {
                assignmentsByName.insert(name, qMakePair(at, at));
            } else {
                assignments[size_t(known->second)].next = at;
                known->second = at;
            }
        }
        commands.push_back(command);
    };

    // Extends a word "NAME=" that is followed by "(" over the array it assigns.
    auto arrayAfter = [&](qsizetype start, qsizetype end) -> bool {
        if (end >= n || s[end] != '(' || end == start || s[end - 1] != '=')
            return false;
        return valueStart(start, end) != 0;
    };

    // Most lines of a start-up file are one command.
    const qsizetype lines = n / 32 + 1;
    pieces.reserve(size_t(lines) * 3);
    commands.reserve(size_t(lines));
    assignments.reserve(size_t(lines));
    assignmentsByName.reserve(int(lines));

    qsizetype pos = 0;
    while (pos < n) {
        const char c = s[pos];
        if (isBlank(c)) {
            ++pos;
            continue;
        }
        if (c == '\\' && pos + 1 < n && s[pos + 1] == '\n') {
            pos += 2;
            continue;
        }
        if (c == '\n') {
            finishCommand(false);
            ++pos;
            if (before == Before::Word)
                before = Before::Separator;
            for (const HereDocument &document : qAsConst(hereDocuments)) {
                while (pos < n) {
                    const void *found = std::memchr(s + pos, '\n', size_t(n - pos));
                    const qsizetype feed = found ? static_cast<const char *>(found) - s : n;
                    qsizetype lineStart = pos;
                    if (document.stripTabs) {
                        while (lineStart < feed && s[lineStart] == '\t')
                            ++lineStart;
                    }
                    const bool last = feed - lineStart == document.delimiter.size()
                        && std::memcmp(s + lineStart, document.delimiter.constData(),
                               size_t(document.delimiter.size()))
                            == 0;
                    pos = feed < n ? feed + 1 : n;
                    if (last)
                        break;
                }
            }
            hereDocuments.clear();
            continue;
        }
        if (c == '#') {
            finishCommand(false);
            const void *found = std::memchr(s + pos, '\n', size_t(n - pos));
            pos = found ? static_cast<const char *>(found) - s : n;
            continue;
        }
        if (isOperatorChar(c)) {
            if (c == '(' && !inCommand && pos + 1 < n && s[pos + 1] == '(') {
                // An arithmetic command: "(( ... ))".
                startCommand();
                ignored = true;
                haveCommandWord = true;
                scanner.pos = pos + 1;
                scanner.incomplete = false;
                scanner.commandBody(false);
                pos = scanner.pos;
                before = Before::Word;
                continue;
            }
            const char *op = "";
            qsizetype opLength = 0;
            for (const char *candidate : operators) {
                if (candidate[0] != c)
                    continue;
                const qsizetype length = qsizetype(std::strlen(candidate));
                if (pos + length <= n && std::memcmp(s + pos, candidate, size_t(length)) == 0) {
                    op = candidate;
                    opLength = length;
                    break;
                }
            }
            if (op[0] == '<' || op[0] == '>' || (op[0] == '&' && op[1] == '>')) {
                const qsizetype start = redirectionStart >= 0 ? redirectionStart : pos;
                redirectionStart = -1;
                pos += opLength;
                while (pos < n) {
                    if (isBlank(s[pos]))
                        ++pos;
                    else if (s[pos] == '\\' && pos + 1 < n && s[pos + 1] == '\n')
                        pos += 2;
                    else
                        break;
                }
                qsizetype end = pos;
                bool unfinished = false;
                if (pos < n && !endsWord(s[pos])) {
                    scanner.pos = pos;
                    scanner.incomplete = false;
                    scanner.word();
                    end = scanner.pos;
                    unfinished = scanner.incomplete;
                    if (op[0] == '<' && op[1] == '<' && op[2] != '<') {
                        QByteArray delimiter;
                        for (qsizetype i = pos; i < end; ++i) {
                            if (s[i] != '\'' && s[i] != '"' && s[i] != '\\')
                                delimiter += s[i];
                        }
                        hereDocuments.append({delimiter, op[2] == '-'});
                    }
                }
                pos = end;
                startCommand();
                if (unfinished)
                    ignored = true; // see below
                command.unusual = true;
                addPiece(start, end, Role::Redirection);
                before = Before::Word;
                continue;
            }
            finishCommand(true);
            pos += opLength;
            if (equals(op, opLength, "&&") || equals(op, opLength, "||")
                || equals(op, opLength, "|") || equals(op, opLength, "|&")
                || equals(op, opLength, "("))
                before = Before::Opener;
            else
                before = Before::Separator;
            continue;
        }

        // A word.
        const qsizetype start = pos;
        scanner.pos = pos;
        scanner.incomplete = false;
        scanner.word();
        qsizetype end = scanner.pos;
        const bool array = arrayAfter(start, end);
        if (array) {
            scanner.pos = end + 1;
            scanner.commandBody(false);
            end = scanner.pos;
        }
        pos = end;
        const char *const word = s + start;
        const qsizetype length = end - start;

        if (end < n && (s[end] == '<' || s[end] == '>')) {
            bool digits = true;
            for (qsizetype i = 0; i < length; ++i)
                digits = digits && word[i] >= '0' && word[i] <= '9';
            if (digits) {
                redirectionStart = start;
                continue;
            }
        }
        if (skipNextWord) {
            skipNextWord = false;
            before = Before::Word;
            continue;
        }
        if (!inCommand) {
            if (isReservedOpener(word, length)) {
                before = Before::Opener;
                continue;
            }
            if (isReservedCloser(word, length)) {
                before = Before::Word;
                continue;
            }
            if (equals(word, length, "function")) {
                skipNextWord = true;
                before = Before::Opener;
                continue;
            }
        }
        startCommand();
        before = Before::Word;
        // An unclosed quote or substitution runs to the end of the file, which the
        // shell then rejects. Editing such a command would replace everything after it;
        // it is left alone, and a rewrite adds a new definition at the top instead.
        if (scanner.incomplete)
            ignored = true;
        if (ignored)
            continue;
        if (!haveCommandWord) {
            const qsizetype value = array ? -1 : valueStart(start, end);
            if (value != 0) {
                addPiece(start, end, Role::Prefix).valueStart = value > 0 ? value : 0;
                continue;
            }
            haveCommandWord = true;
            if (equals(word, length, "export")) {
                command.exports = true;
                addPiece(start, end, Role::Keyword);
            } else {
                ignored = true;
            }
            continue;
        }
        // An argument of export.
        if (word[0] == '-') {
            ignored = true; // options change what export does
            continue;
        }
        const qsizetype value = array ? -1 : valueStart(start, end);
        addPiece(start, end, value > 0 ? Role::Assignment : Role::Argument).valueStart
            = value > 0 ? value : 0;
    }
    finishCommand(false);
}

template<typename Visit> void FileEditor::forEachAssignment(const QByteArray &name, Visit visit)
{
    const auto known = assignmentsByName.constFind(QLatin1String(name));
    if (known == assignmentsByName.constEnd())
        return;
    for (int at = known->first; at >= 0; at = assignments[size_t(at)].next)
        visit(commands[size_t(assignments[size_t(at)].command)], assignments[size_t(at)].piece);
}

bool FileEditor::rewrite(const QString &name, const QString &quotedValue)
{
    const QByteArray key = name.toUtf8();
    const QByteArray value = quotedValue.toUtf8();
    bool found = false;
    int index = -1;
    forEachAssignment(key, [&](Command &command, int at) {
        Piece &piece = pieces[size_t(at)];
        if (command.removed || piece.removed)
            return;
        if (index < 0) {
            index = values.size();
            values.append(value);
        }
        piece.value = index;
        command.touched = true;
        found = true;
    });
    for (TopLine &line : topLines) {
        if (!line.removed && line.name == key) {
            line.value = value;
            found = true;
        }
    }
    if (!found)
        topLines.append({key, value, false});
    return found;
}

void FileEditor::remove(const QString &name)
{
    const QByteArray key = name.toUtf8();
    for (TopLine &line : topLines) {
        if (line.name == key)
            line.removed = true;
    }
    forEachAssignment(key, [&](Command &command, int at) {
        if (command.exports && !command.removed && !pieces[size_t(at)].removed)
            removeArgument(command, at);
    });
}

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
    if (others == 0 && !command.unusual) {
        command.removed = true;
        return;
    }
    if (others == 0) {
        // Prefix assignments or redirections stay; a bare "export" would list
        // every exported variable at each login.
        for (int i = first; i < last; ++i) {
            if (pieces[size_t(i)].role == Role::Keyword)
                pieces[size_t(i)].replacedByColon = true;
        }
    }
    pieces[size_t(index)].removed = true;
    // One gap goes with the word: the one after it when a word follows, else the one
    // before it.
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
    if (wordAfter && gapAfter >= 0) {
        pieces[size_t(gapAfter)].removed = true;
        return;
    }
    for (int i = index - 1; i >= first; --i) {
        if (!pieces[size_t(i)].removed && pieces[size_t(i)].role == Role::Gap) {
            pieces[size_t(i)].removed = true;
            return;
        }
    }
}

QByteArray FileEditor::render(const Command &command) const
{
    if (command.removed)
        return command.keepCommand ? QByteArrayLiteral(":") : QByteArrayLiteral(" ");
    QByteArray out;
    for (int i = command.first; i < command.first + command.count; ++i) {
        const Piece &piece = pieces[size_t(i)];
        if (piece.removed)
            continue;
        if (piece.value >= 0) {
            out.append(text.constData() + piece.start, int(piece.valueStart - piece.start));
            out += values.at(piece.value);
        } else if (piece.replacedByColon) {
            out += ':';
        } else {
            out.append(text.constData() + piece.start, int(piece.end - piece.start));
        }
    }
    return out;
}

QByteArray FileEditor::content() const
{
    QByteArray out;
    out.reserve(text.size() + topLines.size() * 32);
    for (int i = topLines.size() - 1; i >= 0; --i) {
        const TopLine &line = topLines.at(i);
        if (line.removed)
            out += ' ';
        else
            out += "export " + line.name + '=' + line.value;
        out += '\n';
    }
    qsizetype at = 0;
    for (const Command &command : commands) {
        if (!command.touched)
            continue;
        const qsizetype start = pieces[size_t(command.first)].start;
        out.append(text.constData() + at, int(start - at));
        out += render(command);
        at = pieces[size_t(command.first + command.count - 1)].end;
    }
    out.append(text.constData() + at, int(text.size() - at));
    // An edit can leave a line without its final line feed (a command that ended with
    // the escaped last one) or ending in a carriage return (a word that held one before
    // a removed word): written so, the file would change again at the next save.
    return normalized(out);
}

QVector<FileEditor::Value> FileEditor::assignedValues(const QString &name) const
{
    QVector<Value> result;
    const QByteArray key = name.toUtf8();
    for (int i = topLines.size() - 1; i >= 0; --i) {
        if (!topLines.at(i).removed && topLines.at(i).name == key)
            result.append({topLines.at(i).value, true, -1, -1});
    }
    const auto known = assignmentsByName.constFind(QLatin1String(key));
    if (known == assignmentsByName.constEnd())
        return result;
    for (int at = known->first; at >= 0; at = assignments[size_t(at)].next) {
        const Command &command = commands[size_t(assignments[size_t(at)].command)];
        const Piece &piece = pieces[size_t(assignments[size_t(at)].piece)];
        if (command.removed || piece.removed)
            continue;
        const QByteArray value = piece.value >= 0
            ? values.at(piece.value)
            : text.mid(piece.valueStart, piece.end - piece.valueStart);
        result.append({value, command.exports, pieces[size_t(command.first)].start,
            pieces[size_t(command.first + command.count - 1)].end});
    }
    return result;
}

void rewriteDefinition(Lines &lines, const QString &name, const QString &quotedValue)
{
    FileEditor editor(joinLines(lines));
    editor.rewrite(name, quotedValue);
    lines = splitLines(editor.content());
}

void deleteDefinition(Lines &lines, const QString &name)
{
    FileEditor editor(joinLines(lines));
    editor.remove(name);
    lines = splitLines(editor.content());
}

} // namespace ProfileLine
