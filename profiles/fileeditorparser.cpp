#include "profiles/fileeditor.h"

#include "profiles/shellscanner.h"

#include <cstring>

namespace ShellFile {
namespace {

// The length of the operator at s[at], the longest that stands there: ";;&" ";;" ";&"
// ";", "<<-" "<<<" "<<" "<&" "<>" "<", ">>" ">&" ">|" ">", "&>>" "&&" "&>" "&", "||"
// "|&" "|", "(" and ")"; 0 for none.
qsizetype operatorLength(const char *s, qsizetype at, qsizetype n)
{
    const char d = at + 1 < n ? s[at + 1] : '\0';
    const char e = at + 2 < n ? s[at + 2] : '\0';
    switch (s[at]) {
    case ';':
        return d == ';' ? (e == '&' ? 3 : 2) : d == '&' ? 2 : 1;
    case '<':
        if (d == '<')
            return e == '-' || e == '<' ? 3 : 2;
        return d == '&' || d == '>' ? 2 : 1;
    case '>':
        return d == '>' || d == '&' || d == '|' ? 2 : 1;
    case '&':
        if (d == '>')
            return e == '>' ? 3 : 2;
        return d == '&' ? 2 : 1;
    case '|':
        return d == '|' || d == '&' ? 2 : 1;
    case '(':
    case ')':
        return 1;
    default:
        return 0;
    }
}

// The length of the name at the start of a word, or 0.
qsizetype nameLength(const char *s, qsizetype length)
{
    if (length <= 0 || !isNameStart(s[0]))
        return 0;
    qsizetype i = 1;
    while (i < length && isNameChar(s[i]))
        ++i;
    return i;
}

} // namespace

// Reads an sh file as the shell does, as far as the definitions of variables go:
// "export" and "declare -x" with their arguments and commands made only of assignments
// are kept for editing; the other commands that use a name (unset, read, local,
// readonly, for, calls of functions) are noted; and each is placed in the compound
// commands and functions that hold it. Everything else is passed over as the shell
// would read it, so that a quoted string, a comment or a here-document body that looks
// like a definition is never taken for one.
class FileEditor::Parser
{
public:
    explicit Parser(FileEditor &editor);
    void run();

private:
    // What stands before the current word: decides whether a reserved word opens a
    // command and whether a removed command must leave ":" behind.
    enum class Before { Start, Separator, Opener, Word };
    enum class Frame : char { If, Loop, Case, Brace, Subshell };
    enum class CaseState : char { Subject, In, Pattern, Body };
    struct Open
    {
        Frame frame;
        CaseState state;
        bool function;
    };
    // How the arguments of the current command count.
    enum class Arguments : char { None, Export, DeclareOptions, Names };
    struct Pending
    {
        qsizetype start;
        qsizetype end;
        Use use;
        int piece; // -1, or the piece an edit changes
        bool prefix; // an assignment before the command word
        qsizetype valueStart;
        qsizetype valueEnd;
    };

    void lineFeed();
    void comment();
    void operatorAt(char c);
    void arithmeticCommand();
    void doubleBracket();
    void redirection(const char *op, qsizetype length);
    void separator(const char *op, qsizetype length);
    void word();
    void processSubstitution();
    void skipArguments();
    void takeWord(qsizetype start, qsizetype end, bool array, bool incomplete);
    bool reservedWord(const char *word, qsizetype length);
    void caseWord(const char *word, qsizetype length);
    bool functionHeader(qsizetype start, qsizetype end);
    void defineFunction(qsizetype start, qsizetype end);
    void argument(qsizetype start, qsizetype end, bool array);
    void declareOption(const char *word, qsizetype length);
    void push(Frame frame);
    void pop(Frame frame);
    void unsure(qsizetype at);
    bool inCase(CaseState state) const
    {
        return !frames.empty() && frames.back().frame == Frame::Case
            && frames.back().state == state;
    }

    qsizetype valueStart(qsizetype start, qsizetype end) const;
    bool arrayAfter(qsizetype start, qsizetype end) const;
    Piece &addPiece(qsizetype start, qsizetype end, Role role);
    void note(qsizetype start, qsizetype end, Use use, int piece = -1, bool prefix = false);
    void startCommand();
    void finishCommand(const char *op, qsizetype length);
    void boundary(qsizetype at);

    FileEditor &editor;
    const char *const s;
    const qsizetype n;
    Scanner scanner;
    qsizetype pos = 0;
    QVector<HereDocument> hereDocuments;

    std::vector<Open> frames;
    int functionFrames = 0;
    int subshellFrames = 0;
    QVector<int> functionStack; // indices into editor.functions, innermost last
    QHash<QLatin1String, int> functionIndex;
    // By length, the first characters of the functions' names: most command words are
    // none of them, and this spares looking each up.
    quint64 functionSignatures[64] = {};
    bool mayNameFunction(const char *word, qsizetype length) const
    {
        return length > 0
            && (functionSignatures[size_t(length) % 64] >> (quint8(word[0]) % 64) & 1) != 0;
    }
    int pendingFunction = -1; // a function whose body is the next compound command
    bool groupUsed = false; // the current top-level command holds an occurrence

    Before before = Before::Start;
    bool chainedBefore = false; // after "&&", "||", "|", "|&" or "!"
    bool pipedBefore = false; // after "|" or "|&"
    bool coprocessBefore = false; // after "coproc"
    bool continuation = false; // a line feed does not end the command list
    int forHeader = 0; // 1: the loop's name comes next; 2: its words

    // The command being read.
    Command command;
    bool inCommand = false;
    bool haveCommandWord = false;
    bool ignored = false; // a command whose words an edit leaves alone
    bool unfinished = false; // it runs to the end of the file: the shell never runs it
    bool chained = false; // it follows "&&", "||", "|" or "!"
    bool coprocess = false;
    bool piped = false; // it follows "|" or "|&"
    Before commandBefore = Before::Start;
    Arguments arguments = Arguments::None;
    Use argumentUse = Use::Other;
    bool declareExports = false;
    bool declareOther = false;
    bool declareReadOnly = false;
    bool optionsEnded = false; // options come only before the first other argument
    int skipNextWord = 0; // the name after "function"
    qsizetype redirectionStart = -1; // a descriptor number seen before < or >
    std::vector<Pending> pending; // its occurrences, placed when it ends
};

FileEditor::Parser::Parser(FileEditor &editor)
    : editor(editor), s(editor.text.constData()), n(editor.text.size()), scanner(editor.text, false)
{
}

void FileEditor::parseSh()
{
    Parser(*this).run();
}

void FileEditor::Parser::run()
{
    // Most lines of a start-up file are one command.
    const qsizetype lines = n / 32 + 1;
    editor.pieces.reserve(size_t(lines) * 3);
    editor.commands.reserve(size_t(lines));
    editor.occurrences.reserve(size_t(lines));
    editor.byName.reserve(int(lines));

    while (pos < n) {
        const char c = s[pos];
        if (isBlank(c)) {
            qsizetype at = pos + 1;
            while (at < n && isBlank(s[at]))
                ++at;
            pos = at;
        } else if (c == '\\' && pos + 1 < n && s[pos + 1] == '\n')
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
    finishCommand("", 0);
    if (!hereDocuments.isEmpty())
        unsure(n); // a here-document without a body
    // A word left open runs to the end of the text: a line added there would be in it.
    const bool open = !frames.empty() || continuation || pendingFunction >= 0;
    if (groupUsed)
        editor.boundaries.push_back(open || unfinished ? -1 : n);
    // The shell never runs a compound command the file ends inside, while our reading
    // takes the definitions in it as real: nothing from the start of that command on is
    // edited. (A word left open is no definition to us either, so it needs no such care.)
    if (open) {
        qsizetype start = 0;
        for (auto at = editor.boundaries.crbegin(); at != editor.boundaries.crend(); ++at) {
            if (*at >= 0) {
                start = *at;
                break;
            }
        }
        unsure(start);
    }
}

void FileEditor::Parser::unsure(qsizetype at)
{
    if (editor.unsureFrom < 0 || at < editor.unsureFrom)
        editor.unsureFrom = at;
}

void FileEditor::Parser::boundary(qsizetype at)
{
    if (!groupUsed)
        return;
    editor.boundaries.push_back(at);
    groupUsed = false;
}

void FileEditor::Parser::lineFeed()
{
    finishCommand("", 0);
    ++pos;
    if (before == Before::Word)
        before = Before::Separator;
    if (!continuation)
        chainedBefore = false;
    if (!hereDocuments.isEmpty()) {
        // The bodies of the here-documents that the line just ended opened.
        scanner.reset(pos);
        if (!scanner.skipHereDocumentBodies(hereDocuments))
            unsure(pos);
        pos = scanner.pos;
        hereDocuments.clear();
    }
    if (frames.empty() && !continuation && pendingFunction < 0)
        boundary(pos);
}

void FileEditor::Parser::comment()
{
    finishCommand("", 0);
    const void *found = std::memchr(s + pos, '\n', size_t(n - pos));
    pos = found ? static_cast<const char *>(found) - s : n;
}

void FileEditor::Parser::operatorAt(char c)
{
    const char next = pos + 1 < n ? s[pos + 1] : '\0';
    if ((c == '<' || c == '>') && next == '(') {
        processSubstitution();
        return;
    }
    if (c == '(' && next == '(' && (forHeader == 1 || !inCommand)) {
        arithmeticCommand();
        return;
    }
    // Compared by switch, not against a list: most commands of a start-up file hold one.
    const qsizetype opLength = operatorLength(s, pos, n);
    char op[4] = {};
    std::memcpy(op, s + pos, size_t(opLength));
    if (inCase(CaseState::Pattern) && (equals(op, opLength, "(") || equals(op, opLength, "|"))) {
        ++pos;
        return;
    }
    if (inCase(CaseState::Pattern) && equals(op, opLength, ")")) {
        ++pos;
        frames.back().state = CaseState::Body;
        before = Before::Opener;
        return;
    }
    if (op[0] == '<' || op[0] == '>' || (op[0] == '&' && op[1] == '>'))
        redirection(op, opLength);
    else
        separator(op, opLength);
}

// "(( ... ))", and the header of "for (( ... ))".
void FileEditor::Parser::arithmeticCommand()
{
    scanner.reset(pos + 2);
    if (!scanner.arithmetic()) {
        // Two subshells, or one holding a subshell.
        separator("(", 1);
        return;
    }
    if (scanner.risky)
        unsure(pos);
    pos = scanner.pos;
    if (forHeader == 1)
        forHeader = 2;
    startCommand();
    ignored = true;
    haveCommandWord = true;
    before = Before::Word;
}

// "[[ ... ]]": its operators are no separators.
void FileEditor::Parser::doubleBracket()
{
    startCommand();
    ignored = true;
    haveCommandWord = true;
    before = Before::Word;
    while (pos < n) {
        const char c = s[pos];
        if (isBlank(c) || c == '\n' || isOperatorChar(c)) {
            ++pos;
            continue;
        }
        const qsizetype start = pos;
        scanner.reset(pos);
        scanner.word();
        if (scanner.risky)
            unsure(start);
        pos = scanner.pos;
        if (equals(s + start, pos - start, "]]"))
            return;
    }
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
    bool incomplete = false;
    if (pos < n && !endsWord(s[pos])) {
        scanner.reset(pos);
        scanner.word();
        end = scanner.pos;
        incomplete = scanner.incomplete;
        if (scanner.risky)
            unsure(pos);
        if (op[0] == '<' && op[1] == '<' && op[2] != '<') {
            HereDocument document;
            document.stripTabs = op[2] == '-';
            if (!Scanner::delimiterOf(s + pos, end - pos, &document.delimiter))
                unsure(start);
            hereDocuments.append(document);
        }
    } else if (op[0] == '<' && op[1] == '<' && op[2] != '<') {
        unsure(start); // no delimiter: the shell rejects the file here
    }
    pos = end;
    startCommand();
    if (incomplete)
        ignored = unfinished = true; // see takeWord()
    command.unusual = true;
    addPiece(start, end, Role::Redirection);
    before = Before::Word;
}

void FileEditor::Parser::separator(const char *op, qsizetype length)
{
    const bool wasInCommand = inCommand;
    // A "(" the shell rejects makes the whole command doubtful, not just what follows it.
    const qsizetype commandStart
        = inCommand && command.count > 0 ? editor.pieces[size_t(command.first)].start : pos;
    finishCommand(op, length);
    pos += length;
    if (equals(op, length, "&&") || equals(op, length, "||") || equals(op, length, "|")
        || equals(op, length, "|&")) {
        before = Before::Opener;
        chainedBefore = true;
        pipedBefore = op[0] == '|' && (length == 1 || op[1] == '&');
        continuation = true;
        return;
    }
    continuation = false;
    if (equals(op, length, "(")) {
        if (wasInCommand || before == Before::Word)
            unsure(commandStart); // "word (" outside an array or a function header
        push(Frame::Subshell);
        before = Before::Opener;
        return;
    }
    if (equals(op, length, ")")) {
        pop(Frame::Subshell);
        before = Before::Word;
        return;
    }
    chainedBefore = false;
    before = Before::Separator;
    if (op[0] == ';' && length > 1) { // ";;", ";&", ";;&"
        if (inCase(CaseState::Body))
            frames.back().state = CaseState::Pattern;
        else
            unsure(pos - length);
    }
}

void FileEditor::Parser::word()
{
    if (inCommand && ignored && arguments == Arguments::None && !skipNextWord && forHeader == 0) {
        skipArguments();
        return;
    }
    const qsizetype start = pos;
    scanner.reset(pos);
    scanner.word();
    qsizetype end = scanner.pos;
    const bool array = !scanner.incomplete && arrayAfter(start, end);
    if (array) {
        scanner.pos = end + 1;
        scanner.commandBody(false);
        end = scanner.pos;
    }
    if (scanner.risky)
        unsure(start);
    pos = end;
    takeWord(start, end, array, scanner.incomplete);
}

// The words of a command that defines nothing, up to the next operator, line feed or
// comment: the main loop takes those. Most commands of a start-up file are such.
void FileEditor::Parser::skipArguments()
{
    scanner.reset(pos);
    while (scanner.pos < n) {
        const char c = s[scanner.pos];
        if (isBlank(c)) {
            ++scanner.pos;
            continue;
        }
        if (endsWord(c) || c == '#'
            || (c == '\\' && scanner.pos + 1 < n && s[scanner.pos + 1] == '\n'))
            break;
        const qsizetype start = scanner.pos;
        scanner.word();
        if (scanner.incomplete) {
            unfinished = true;
            break;
        }
        // A descriptor number before a redirection belongs to it.
        if (scanner.pos < n && (s[scanner.pos] == '<' || s[scanner.pos] == '>')) {
            bool digits = true;
            for (qsizetype i = start; i < scanner.pos; ++i)
                digits = digits && s[i] >= '0' && s[i] <= '9';
            if (digits)
                redirectionStart = start;
        }
    }
    if (scanner.risky)
        unsure(pos);
    pos = scanner.pos;
}

// "<(...)" and ">(...)": a word.
void FileEditor::Parser::processSubstitution()
{
    const qsizetype start = pos;
    scanner.reset(pos + 2);
    scanner.commandBody(false);
    if (!scanner.incomplete)
        scanner.word();
    if (scanner.risky)
        unsure(start);
    pos = scanner.pos;
    takeWord(start, pos, false, scanner.incomplete);
}

void FileEditor::Parser::takeWord(qsizetype start, qsizetype end, bool array, bool incomplete)
{
    const char *const word = s + start;
    const qsizetype length = end - start;

    if (end < n && (s[end] == '<' || s[end] == '>') && !array) {
        bool digits = length > 0;
        for (qsizetype i = 0; i < length; ++i)
            digits = digits && word[i] >= '0' && word[i] <= '9';
        if (digits) {
            redirectionStart = start;
            return;
        }
    }
    if (skipNextWord) {
        skipNextWord = 0;
        defineFunction(start, end);
        return;
    }
    if (forHeader == 1) {
        // The loop's name: set at every round.
        forHeader = 2;
        startCommand();
        ignored = true;
        haveCommandWord = true;
        before = Before::Word;
        if (isName(word, length))
            note(start, end, Use::Other);
        return;
    }
    if (!inCommand) {
        if (!frames.empty() && frames.back().frame == Frame::Case
            && frames.back().state != CaseState::Body) {
            caseWord(word, length);
            return;
        }
        if (reservedWord(word, length))
            return;
        if (functionHeader(start, end))
            return;
    }
    startCommand();
    before = Before::Word;
    // An unclosed quote or substitution runs to the end of the file, which the
    // shell then rejects: the command never runs. Editing it would replace everything
    // after it; it is left alone.
    if (incomplete)
        ignored = unfinished = true;
    if (ignored)
        return;
    if (!haveCommandWord) {
        const qsizetype value = array ? -1 : valueStart(start, end);
        if (value != 0) {
            const qsizetype name = nameLength(word, length);
            Piece &piece = addPiece(start, end, Role::Prefix);
            piece.valueStart = value > 0 ? value : 0;
            note(start, start + name, value > 0 ? Use::Assign : Use::Other,
                value > 0 ? int(editor.pieces.size()) - 1 : -1, true);
            return;
        }
        haveCommandWord = true;
        if (equals(word, length, "export")) {
            command.kind = Kind::Export;
            arguments = Arguments::Export;
            addPiece(start, end, Role::Keyword);
        } else if (equals(word, length, "declare") || equals(word, length, "typeset")) {
            command.kind = Kind::Declare;
            arguments = Arguments::DeclareOptions;
            addPiece(start, end, Role::Keyword);
        } else if (equals(word, length, "local") || equals(word, length, "read")
            || equals(word, length, "unset") || equals(word, length, "readonly")) {
            arguments = Arguments::Names;
            if (equals(word, length, "unset"))
                argumentUse = Use::Unset;
            else if (equals(word, length, "readonly"))
                argumentUse = Use::ReadOnly;
            else
                argumentUse = Use::Other;
        } else {
            if (mayNameFunction(word, length)
                && functionIndex.contains(QLatin1String(word, int(length))))
                note(start, end, Use::Call);
            arguments = Arguments::None;
            ignored = true;
        }
        return;
    }
    argument(start, end, array);
}

// After the command word of a command that is not read for editing, `ignored` is set,
// and the arguments of unset, read and the like only count as uses.
void FileEditor::Parser::argument(qsizetype start, qsizetype end, bool array)
{
    const char *const word = s + start;
    const qsizetype length = end - start;
    if (arguments == Arguments::DeclareOptions) {
        if (length > 0 && (word[0] == '-' || word[0] == '+')) {
            declareOption(word, length);
            addPiece(start, end, Role::Option);
            return;
        }
        arguments = declareExports && !declareOther ? Arguments::Export : Arguments::Names;
        argumentUse = Use::Other;
        optionsEnded = true;
    }
    if (arguments == Arguments::Export && !optionsEnded && length > 0 && word[0] == '-') {
        // Options change what export does: "-n" takes the export away. Later, the shell
        // takes "-x" for a bad name and goes on exporting the rest.
        arguments = Arguments::Names;
        argumentUse = Use::Other;
    }
    optionsEnded = true;
    const qsizetype name = nameLength(word, length);
    if (arguments == Arguments::Names) {
        if (name > 0 && (name == length || word[name] == '=' || word[name] == '+'))
            note(start, start + name, declareExports ? Use::OtherExport : argumentUse);
        if (declareReadOnly && name > 0)
            note(start, start + name, Use::ReadOnly);
        return;
    }
    if (arguments != Arguments::Export)
        return;
    const qsizetype value = array ? -1 : valueStart(start, end);
    addPiece(start, end, value > 0 ? Role::Assignment : Role::Argument).valueStart
        = value > 0 ? value : 0;
    const int index = int(editor.pieces.size()) - 1;
    if (value > 0)
        note(start, start + name, Use::Assign, index);
    else if (value < 0)
        note(start, start + name, Use::OtherExport); // NAME+=..., NAME[i]=...
    else if (name == length)
        note(start, end, Use::Export, index);
    if (declareReadOnly && name > 0)
        note(start, start + name, Use::ReadOnly);
}

void FileEditor::Parser::declareOption(const char *word, qsizetype length)
{
    if (equals(word, length, "--"))
        return;
    for (qsizetype i = 1; i < length; ++i) {
        const char c = word[i];
        if (word[0] == '+' || (c != 'x' && c != 'r' && c != 'g'))
            declareOther = true;
        else if (c == 'x')
            declareExports = true;
        else if (c == 'r')
            declareReadOnly = true;
    }
}

// A reserved word where a command may start; false for any other word.
bool FileEditor::Parser::reservedWord(const char *word, qsizetype length)
{
    switch (length) {
    case 1:
        if (word[0] == '{') {
            push(Frame::Brace);
            before = Before::Opener;
            continuation = false;
            return true;
        }
        if (word[0] == '}') {
            pop(Frame::Brace);
            before = Before::Word;
            return true;
        }
        if (word[0] == '!') {
            chainedBefore = true;
            before = Before::Opener;
            return true;
        }
        return false;
    case 2:
        if (equals(word, length, "if")) {
            push(Frame::If);
            before = Before::Opener;
            continuation = false;
            return true;
        }
        if (equals(word, length, "do")) {
            if (frames.empty() || frames.back().frame != Frame::Loop)
                unsure(pos - length);
            before = Before::Opener;
            return true;
        }
        if (equals(word, length, "fi")) {
            pop(Frame::If);
            before = Before::Word;
            return true;
        }
        if (equals(word, length, "[[")) {
            doubleBracket();
            return true;
        }
        return false;
    default:
        break;
    }
    if (equals(word, length, "then") || equals(word, length, "else")
        || equals(word, length, "elif")) {
        if (frames.empty() || frames.back().frame != Frame::If)
            unsure(pos - length);
        before = Before::Opener;
        return true;
    }
    if (equals(word, length, "while") || equals(word, length, "until")) {
        push(Frame::Loop);
        before = Before::Opener;
        continuation = false;
        return true;
    }
    if (equals(word, length, "for") || equals(word, length, "select")) {
        push(Frame::Loop);
        forHeader = 1;
        before = Before::Word;
        continuation = false;
        return true;
    }
    if (equals(word, length, "done")) {
        pop(Frame::Loop);
        before = Before::Word;
        return true;
    }
    if (equals(word, length, "case")) {
        push(Frame::Case);
        before = Before::Word;
        continuation = false;
        return true;
    }
    if (equals(word, length, "esac")) {
        pop(Frame::Case);
        before = Before::Word;
        return true;
    }
    if (equals(word, length, "function")) {
        skipNextWord = 1;
        before = Before::Opener;
        return true;
    }
    if (equals(word, length, "time") || equals(word, length, "coproc")) {
        coprocessBefore = word[0] == 'c';
        before = Before::Opener;
        return true;
    }
    return false;
}

// A word of a case command before the body of a clause: its subject, "in", a pattern.
void FileEditor::Parser::caseWord(const char *word, qsizetype length)
{
    Open &open = frames.back();
    switch (open.state) {
    case CaseState::Subject:
        open.state = CaseState::In;
        break;
    case CaseState::In:
        if (!equals(word, length, "in"))
            unsure(pos - length);
        open.state = CaseState::Pattern;
        break;
    case CaseState::Pattern:
        if (equals(word, length, "esac")) {
            pop(Frame::Case);
            before = Before::Word;
        }
        break;
    case CaseState::Body:
        break;
    }
}

// "name ()": the name of a function, whose body comes next.
bool FileEditor::Parser::functionHeader(qsizetype start, qsizetype end)
{
    qsizetype at = end;
    while (at < n && isBlank(s[at]))
        ++at;
    if (at >= n || s[at] != '(')
        return false;
    ++at;
    while (at < n && isBlank(s[at]))
        ++at;
    if (at >= n || s[at] != ')')
        return false;
    pos = at + 1;
    defineFunction(start, end);
    return true;
}

void FileEditor::Parser::defineFunction(qsizetype start, qsizetype end)
{
    const int index = editor.functions.size();
    editor.functions.append(QByteArray(s + start, int(end - start)));
    functionIndex.insert(QLatin1String(s + start, int(end - start)), index);
    functionSignatures[size_t(end - start) % 64] |= quint64(1) << (quint8(s[start]) % 64);
    pendingFunction = index;
    before = Before::Opener;
    // "function name ()": the parentheses are optional there.
    qsizetype at = pos;
    while (at < n && isBlank(s[at]))
        ++at;
    if (at + 1 < n && s[at] == '(' && s[at + 1] == ')')
        pos = at + 2;
}

void FileEditor::Parser::push(Frame frame)
{
    frames.push_back({frame, CaseState::Subject, pendingFunction >= 0});
    subshellFrames += frame == Frame::Subshell;
    if (pendingFunction >= 0) {
        ++functionFrames;
        functionStack.append(pendingFunction);
        pendingFunction = -1;
    }
}

void FileEditor::Parser::pop(Frame frame)
{
    if (frames.empty() || frames.back().frame != frame) {
        unsure(pos);
        if (frames.empty())
            return;
    }
    if (frames.back().function) {
        --functionFrames;
        functionStack.removeLast();
    }
    subshellFrames -= frames.back().frame == Frame::Subshell;
    frames.pop_back();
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
    std::vector<Piece> &pieces = editor.pieces;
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

void FileEditor::Parser::note(qsizetype start, qsizetype end, Use use, int piece, bool prefix)
{
    qsizetype valueStart = -1;
    qsizetype valueEnd = -1;
    if (piece >= 0) {
        valueStart = editor.pieces[size_t(piece)].valueStart;
        valueEnd = editor.pieces[size_t(piece)].end;
    }
    pending.push_back({start, end, use, piece, prefix, valueStart, valueEnd});
}

void FileEditor::Parser::startCommand()
{
    if (inCommand)
        return;
    inCommand = true;
    haveCommandWord = false;
    ignored = false;
    unfinished = false;
    chained = chainedBefore;
    coprocess = coprocessBefore;
    coprocessBefore = false;
    piped = pipedBefore;
    pipedBefore = false;
    continuation = false;
    commandBefore = before;
    arguments = Arguments::None;
    declareExports = declareOther = declareReadOnly = false;
    optionsEnded = false;
    command = Command();
    command.first = int(editor.pieces.size());
    pending.clear();
}

// Keeps the command when it defines a variable an edit may change, drops its pieces
// otherwise, and places its occurrences.
void FileEditor::Parser::finishCommand(const char *op, qsizetype length)
{
    if (!inCommand)
        return;
    inCommand = false;
    forHeader = 0;
    if (pending.empty()) {
        // Most commands use no name at all: nothing to keep.
        editor.pieces.resize(size_t(command.first));
        return;
    }
    std::vector<Piece> &pieces = editor.pieces;
    const bool background = equals(op, length, "&");
    const bool pipe = equals(op, length, "|") || equals(op, length, "|&");
    Context context = Context::Top;
    if (functionFrames > 0)
        context = Context::Function;
    else if (!frames.empty())
        context = Context::Nested;
    else if (chained)
        context = Context::Chained;
    // What runs in a subshell changes nothing in the shell that runs the file.
    if (subshellFrames > 0 || pipe || piped || background || coprocess)
        pending.clear();

    const bool assignmentsOnly = !haveCommandWord;
    bool assigns = false;
    for (int i = command.first; i < command.first + command.count; ++i) {
        Piece &piece = pieces[size_t(i)];
        if (piece.role == Role::Prefix) {
            if (!assignmentsOnly)
                command.unusual = true;
            else if (piece.valueStart > 0)
                piece.role = Role::Assignment;
        }
        if (piece.role == Role::Assignment || piece.role == Role::Argument)
            assigns = true;
    }
    const bool keep = !ignored && assigns && (assignmentsOnly || command.kind != Kind::Assignments);
    int index = -1;
    if (keep) {
        command.keepCommand = commandBefore == Before::Opener || length > 0;
        command.chained = length > 0 && !equals(op, length, ";");
        command.context = context;
        index = int(editor.commands.size());
        editor.commands.push_back(command);
    } else {
        pieces.resize(size_t(command.first));
    }

    if (unfinished)
        pending.clear();
    for (const Pending &found : pending) {
        Occurrence occurrence;
        occurrence.use = found.use;
        if (found.prefix && !assignmentsOnly) {
            // NAME=... before a command holds for that command only; before export,
            // bash and POSIX disagree on whether it stays.
            if (command.kind == Kind::Assignments)
                continue;
            occurrence.use = Use::Other;
        } else if (keep && found.piece >= 0) {
            occurrence.command = index;
            occurrence.piece = found.piece;
        }
        if (found.use == Use::Assign && found.piece >= 0) {
            occurrence.valueStart = found.valueStart;
            occurrence.valueEnd = found.valueEnd;
        }
        occurrence.position = found.start;
        occurrence.group = int(editor.boundaries.size());
        occurrence.function = functionStack.isEmpty() ? -1 : functionStack.last();
        occurrence.context = context;
        editor.chain(found.use == Use::Call ? editor.callsByFunction : editor.byName,
            QLatin1String(s + found.start, int(found.end - found.start)), occurrence);
        groupUsed = true;
    }
    pending.clear();
}

} // namespace ShellFile
