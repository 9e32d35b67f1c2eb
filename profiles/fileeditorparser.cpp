#include "profiles/fileeditor.h"

#include "profiles/shellscanner.h"

#include <cstring>

namespace ShellFile {
namespace {

const char *const operators[] = {";;&", "<<-", "<<<", "&>>", ";;", ";&", "&&", "||", "|&", "<<",
    ">>", "<&", ">&", "<>", ">|", "&>", ";", "&", "|", "(", ")", "<", ">"};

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

struct HereDocument
{
    QByteArray delimiter;
    bool stripTabs;
};

} // namespace

// Finds the commands that assign variables: "export" with its arguments, and
// commands made only of assignments. Everything else is passed over as the shell
// would read it, so that a quoted string, a comment or a here-document body that
// looks like a definition is never taken for one.
class FileEditor::Parser
{
public:
    explicit Parser(FileEditor &editor);
    void run();

private:
    // What stands before the current word: decides whether a reserved word opens a
    // command and whether a removed command must leave ":" behind.
    enum class Before { Start, Separator, Opener, Word };

    void lineFeed();
    void skipHereDocuments();
    void comment();
    void operatorAt(char c);
    void arithmeticCommand();
    void redirection(const char *op, qsizetype length);
    void separator(const char *op, qsizetype length);
    void word();

    qsizetype valueStart(qsizetype start, qsizetype end) const;
    bool arrayAfter(qsizetype start, qsizetype end) const;
    Piece &addPiece(qsizetype start, qsizetype end, Role role);
    void startCommand();
    void finishCommand(bool operatorFollows);

    std::vector<Piece> &pieces;
    std::vector<Command> &commands;
    std::vector<Assignment> &assignments;
    QHash<QLatin1String, QPair<int, int>> &assignmentsByName;

    const char *const s;
    const qsizetype n;
    Scanner scanner;
    qsizetype pos = 0;
    QVector<HereDocument> hereDocuments;

    Before before = Before::Start;
    Command command;
    bool inCommand = false;
    bool haveCommandWord = false;
    bool ignored = false; // a command that assigns nothing we edit
    Before commandBefore = Before::Start;
    bool skipNextWord = false; // the name after "function"
    qsizetype redirectionStart = -1; // a descriptor number seen before < or >
};

void FileEditor::parse()
{
    Parser(*this).run();
}

FileEditor::Parser::Parser(FileEditor &editor)
    : pieces(editor.pieces),
      commands(editor.commands),
      assignments(editor.assignments),
      assignmentsByName(editor.assignmentsByName),
      s(editor.text.constData()),
      n(editor.text.size()),
      scanner(editor.text, false)
{
}

void FileEditor::Parser::run()
{
    // Most lines of a start-up file are one command.
    const qsizetype lines = n / 32 + 1;
    pieces.reserve(size_t(lines) * 3);
    commands.reserve(size_t(lines));
    assignments.reserve(size_t(lines));
    assignmentsByName.reserve(int(lines));

    while (pos < n) {
        const char c = s[pos];
        if (isBlank(c))
            ++pos;
        else if (c == '\\' && pos + 1 < n && s[pos + 1] == '\n')
            pos += 2;
        else if (c == '\n')
            lineFeed();
        else if (c == '#')
            comment();
        else if (isOperatorChar(c))
            operatorAt(c);
        else
            word();
    }
    finishCommand(false);
}

void FileEditor::Parser::lineFeed()
{
    finishCommand(false);
    ++pos;
    if (before == Before::Word)
        before = Before::Separator;
    skipHereDocuments();
}

// The bodies of the here-documents that the line just ended opened.
void FileEditor::Parser::skipHereDocuments()
{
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
}

void FileEditor::Parser::comment()
{
    finishCommand(false);
    const void *found = std::memchr(s + pos, '\n', size_t(n - pos));
    pos = found ? static_cast<const char *>(found) - s : n;
}

void FileEditor::Parser::operatorAt(char c)
{
    if (c == '(' && !inCommand && pos + 1 < n && s[pos + 1] == '(') {
        arithmeticCommand();
        return;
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
    if (op[0] == '<' || op[0] == '>' || (op[0] == '&' && op[1] == '>'))
        redirection(op, opLength);
    else
        separator(op, opLength);
}

// "(( ... ))"
void FileEditor::Parser::arithmeticCommand()
{
    startCommand();
    ignored = true;
    haveCommandWord = true;
    scanner.pos = pos + 1;
    scanner.incomplete = false;
    scanner.commandBody(false);
    pos = scanner.pos;
    before = Before::Word;
}

void FileEditor::Parser::redirection(const char *op, qsizetype length)
{
    const qsizetype start = redirectionStart >= 0 ? redirectionStart : pos;
    redirectionStart = -1;
    pos += length;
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
        ignored = true; // see word()
    command.unusual = true;
    addPiece(start, end, Role::Redirection);
    before = Before::Word;
}

void FileEditor::Parser::separator(const char *op, qsizetype length)
{
    finishCommand(true);
    pos += length;
    if (equals(op, length, "&&") || equals(op, length, "||") || equals(op, length, "|")
        || equals(op, length, "|&") || equals(op, length, "("))
        before = Before::Opener;
    else
        before = Before::Separator;
}

void FileEditor::Parser::word()
{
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
            return;
        }
    }
    if (skipNextWord) {
        skipNextWord = false;
        before = Before::Word;
        return;
    }
    if (!inCommand) {
        if (isReservedOpener(word, length)) {
            before = Before::Opener;
            return;
        }
        if (isReservedCloser(word, length)) {
            before = Before::Word;
            return;
        }
        if (equals(word, length, "function")) {
            skipNextWord = true;
            before = Before::Opener;
            return;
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
        return;
    if (!haveCommandWord) {
        const qsizetype value = array ? -1 : valueStart(start, end);
        if (value != 0) {
            addPiece(start, end, Role::Prefix).valueStart = value > 0 ? value : 0;
            return;
        }
        haveCommandWord = true;
        if (equals(word, length, "export")) {
            command.exports = true;
            addPiece(start, end, Role::Keyword);
        } else {
            ignored = true;
        }
        return;
    }
    // An argument of export.
    if (word[0] == '-') {
        ignored = true; // options change what export does
        return;
    }
    const qsizetype value = array ? -1 : valueStart(start, end);
    addPiece(start, end, value > 0 ? Role::Assignment : Role::Argument).valueStart
        = value > 0 ? value : 0;
}

// Where the value starts for NAME=..., 0 for no assignment, -1 for an assignment of
// another form (NAME+=..., NAME[i]=..., arrays).
qsizetype FileEditor::Parser::valueStart(qsizetype start, qsizetype end) const
{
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
}

// Whether a word "NAME=" is followed by "(", the array it assigns.
bool FileEditor::Parser::arrayAfter(qsizetype start, qsizetype end) const
{
    if (end >= n || s[end] != '(' || end == start || s[end - 1] != '=')
        return false;
    return valueStart(start, end) != 0;
}

FileEditor::Piece &FileEditor::Parser::addPiece(qsizetype start, qsizetype end, Role role)
{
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
}

void FileEditor::Parser::startCommand()
{
    if (inCommand)
        return;
    inCommand = true;
    haveCommandWord = false;
    ignored = false;
    commandBefore = before;
    command = Command();
    command.first = int(pieces.size());
}

// Keeps the command when it assigns a variable we may edit, and drops its pieces
// otherwise.
void FileEditor::Parser::finishCommand(bool operatorFollows)
{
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
}

} // namespace ShellFile
