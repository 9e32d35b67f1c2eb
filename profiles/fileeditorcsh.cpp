/*
 * Turns csh start-up text into the tables that FileEditor's edits work from; the text itself is
 * not changed here. Each logical line is split into tokens, the tokens are cut into commands, and
 * a command that touches the environment leaves an occurrence in the chain of its variable. A
 * plain setenv also leaves pieces and a command that an edit can change. Open blocks are
 * remembered across lines, so that a command inside one is marked as nested and shares a boundary
 * with the rest of its outermost block. Where the reading becomes doubtful, the earliest such
 * offset is kept in unsureFrom.
 */
#include "profiles/fileeditor.h"

#include "profiles/shellscanner.h"

#include <cstring>

namespace ShellFile {
namespace {

// Offsets into the editor's text, with `end` one past the last byte. Quotes and backslashes stay
// in a word, so a token can be mapped straight back to the bytes an edit replaces.
struct Token
{
    enum Type : char { Word, Operator };
    Type type;
    qsizetype start;
    qsizetype end;
};

// The shell variables csh keeps in step with environment variables.
const char *environmentNameOf(const char *s, qsizetype length)
{
    // The comparison covers the whole length given, so "pathname" does not match "path". The
    // results are string literals, which matters because the chains keep a QLatin1String, a view
    // that owns no bytes.
    if (equals(s, length, "path"))
        return "PATH";
    if (equals(s, length, "home"))
        return "HOME";
    if (equals(s, length, "term"))
        return "TERM";
    if (equals(s, length, "user"))
        return "USER";
    return nullptr;
}

} // namespace

// Reads a csh or tcsh file line by line, as csh does: a quote ends on its own line, a
// backslash before the line feed continues a line, and "if ... then", "foreach",
// "while" and "switch" open blocks that "endif", "end" and "endsw" close. "setenv"
// commands are kept for editing; "unsetenv", and "set" of the shell variables csh
// keeps in step with the environment (path and the like), are noted.
class FileEditor::CshParser
{
public:
    explicit CshParser(FileEditor &editor)
        : editor(editor), s(editor.text.constData()), n(editor.text.size())
    {
    }
    void run();

private:
    // What is open decides which closing word fits: "endif" for If, "end" for Loop, "endsw" for
    // Switch.
    enum class Block : char { If, Loop, Switch };

    bool line(); // false at the end of the text
    qsizetype wordEnd(qsizetype at, bool *incomplete) const;
    void commands(qsizetype from, qsizetype to);
    qsizetype command(qsizetype first, qsizetype last, bool chained, bool piped, bool ifCommand);
    void setenv(qsizetype first, qsizetype last, Context context, bool keepCommand);
    void note(
        qsizetype start, qsizetype end, Use use, Context context, int command = -1, int piece = -1);
    void noteNamed(const char *name, qsizetype at, Use use, Context context);
    qsizetype afterParentheses(qsizetype at) const;
    void push(Block block) { blocks.push_back(block); }
    void pop(Block block, qsizetype at);
    // Keeps the smallest offset reported. Reports can come out of order, as an unmatched quote is
    // reported at the start of its line: 50 followed by 20 leaves 20, and 20 followed by 50 leaves
    // 20 as well.
    void unsure(qsizetype at)
    {
        if (editor.unsureFrom < 0 || at < editor.unsureFrom)
            editor.unsureFrom = at;
    }
    // Compares the raw bytes, so a quoted or escaped spelling such as "\setenv" is not taken for
    // the keyword. The lengths are compared first, which keeps memcmp inside both strings.
    bool wordIs(qsizetype token, const char *word) const
    {
        const Token &t = tokens[size_t(token)];
        return t.type == Token::Word && qsizetype(std::strlen(word)) == t.end - t.start
            && std::memcmp(s + t.start, word, size_t(t.end - t.start)) == 0;
    }
    bool operatorIs(qsizetype token, const char *op) const
    {
        const Token &t = tokens[size_t(token)];
        return t.type == Token::Operator && qsizetype(std::strlen(op)) == t.end - t.start
            && std::memcmp(s + t.start, op, size_t(t.end - t.start)) == 0;
    }

    FileEditor &editor;
    // Points into editor.text, as do the names put into the chains, so the text must not change
    // while the parser runs or afterwards.
    const char *const s;
    const qsizetype n;
    qsizetype pos = 0;
    std::vector<Token> tokens; // of the current line
    // Lives across lines, innermost block last; empty means that the reader is at the top level.
    std::vector<Block> blocks;
    QVector<HereDocument> hereDocuments;
    int parentheses = 0; // open subshells on the line
    // Whether an occurrence was noted since the last boundary was pushed. Without it, lines that
    // touch no variable would get boundaries too.
    bool groupUsed = false;
};

void FileEditor::parseCsh()
{
    CshParser(*this).run();
}

void FileEditor::CshParser::run()
{
    while (line()) { }
    // A block still open at the end has kept its boundary back. It is pushed here so that the
    // group index in its occurrences is valid, and -1 tells that no line can be added after it.
    if (groupUsed)
        editor.boundaries.push_back(blocks.empty() ? n : -1);
}

// The end of the word at `at`; a quote that the line ends in makes it incomplete.
qsizetype FileEditor::CshParser::wordEnd(qsizetype at, bool *incomplete) const
{
    while (at < n) {
        const char c = s[at];
        if (isBlank(c) || c == '\n' || c == ';' || c == '&' || c == '|' || c == '(' || c == ')'
            || c == '<' || c == '>')
            return at;
        if (c == '\\') {
            at += 2;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            ++at;
            while (at < n && s[at] != c) {
                if (s[at] == '\n') {
                    *incomplete = true; // csh: "Unmatched"
                    return at;
                }
                // Inside quotes a backslash continues the line, but it escapes other bytes only
                // within backquotes. So in `"a\"b` the second quote closes the string, and b
                // follows outside it.
                if (s[at] == '\\' && at + 1 < n && (s[at + 1] == '\n' || c == '`'))
                    ++at;
                ++at;
            }
            if (at >= n) {
                *incomplete = true;
                return n;
            }
            ++at;
            continue;
        }
        ++at;
    }
    return n;
}

bool FileEditor::CshParser::line()
{
    // A final call at the end of the text returns false before it touches anything, which is what
    // stops run().
    if (pos >= n)
        return false;
    tokens.clear();
    const qsizetype start = pos;
    bool incomplete = false;
    while (pos < n && s[pos] != '\n') {
        const char c = s[pos];
        if (isBlank(c)) {
            // Blanks and continued line ends between words leave no token, so a command spread
            // over several lines with backslashes arrives in commands() as one list.
            ++pos;
        } else if (c == '\\' && pos + 1 < n && s[pos + 1] == '\n') {
            // Stepping over both bytes keeps the loop from seeing the line feed, which would end
            // the line.
            pos += 2;
        } else if (c == '#') {
            // A "#" is seen here only where a token could start; wordEnd() does not stop at one,
            // so `a#b` stays a single word.
            while (pos < n && s[pos] != '\n')
                ++pos;
        } else if (c == ';' || c == '&' || c == '|' || c == '(' || c == ')' || c == '<'
            || c == '>') {
            // Takes the longest operator in steps: for ">>&" the second ">" is added first and the
            // "&" after it. Splitting "&&" into two tokens would make a chained command look like
            // one put into the background.
            qsizetype end = pos + 1;
            if ((c == '&' || c == '|' || c == '<' || c == '>') && end < n && s[end] == c)
                ++end;
            if ((c == '|' || c == '>') && end < n && s[end] == '&')
                ++end;
            if (c == '>' && end < n && s[end] == '!')
                ++end;
            tokens.push_back({Token::Operator, pos, end});
            pos = end;
        } else {
            const qsizetype end = wordEnd(pos, &incomplete);
            tokens.push_back({Token::Word, pos, end});
            pos = end;
            if (incomplete)
                break;
        }
    }
    if (incomplete) {
        // csh stops at an unmatched quote; nothing on the line is run.
        unsure(start);
        while (pos < n && s[pos] != '\n')
            ++pos;
        // Drops the words before the bad quote too, so that a setenv earlier on the line leaves no
        // occurrence.
        tokens.clear();
    }
    commands(0, qsizetype(tokens.size()));
    // The text ends with a line feed, so a line that runs to the end continues past its
    // last one: a line added after it would join it.
    const bool continuedToEnd = pos >= n && n > 0;
    // Steps over the line feed. Here-document bodies start on the next line, so this has to come
    // before they are skipped.
    if (pos < n)
        ++pos;
    if (!hereDocuments.isEmpty()) {
        Scanner scanner(editor.text, false);
        scanner.reset(pos);
        // On failure `pos` still stands at the first body, so the doubt starts there; it has to be
        // reported before `pos` moves on.
        if (!scanner.skipHereDocumentBodies(hereDocuments))
            unsure(pos);
        pos = scanner.pos;
        hereDocuments.clear();
    }
    // Waits for the outermost block to close. For "if (...) then", "setenv A b", "endif", the
    // setenv sets groupUsed, but the boundary is pushed after the endif line, so a new line lands
    // behind the block and not in it. Coming after the skipping above, it also lands behind
    // here-document bodies.
    if (blocks.empty() && groupUsed) {
        editor.boundaries.push_back(continuedToEnd ? -1 : pos);
        groupUsed = false;
    }
    return true;
}

// Gives the token after the parenthesis that matches the one at `at`, or `at` itself if none opens
// there. If it is not closed, the token count comes back, which callers find to be past the end of
// their command.
qsizetype FileEditor::CshParser::afterParentheses(qsizetype at) const
{
    const qsizetype count = qsizetype(tokens.size());
    if (at >= count || !operatorIs(at, "("))
        return at;
    int depth = 0;
    for (; at < count; ++at) {
        if (operatorIs(at, "("))
            ++depth;
        else if (operatorIs(at, ")") && --depth == 0)
            return at + 1;
    }
    return count;
}

void FileEditor::CshParser::pop(Block block, qsizetype at)
{
    // A closing word that does not fit still closes the innermost block, if there is one, and the
    // reading counts as uncertain from that word on.
    if (blocks.empty() || blocks.back() != block) {
        unsure(at);
        if (blocks.empty())
            return;
    }
    blocks.pop_back();
}

// The commands of tokens [from, to), with the operators between them.
void FileEditor::CshParser::commands(qsizetype from, qsizetype to)
{
    // Subshells are counted per line, so an unclosed one does not affect the next line.
    parentheses = 0;
    bool chained = false;
    bool piped = false;
    // Collects the here-documents of the whole line before its commands are read, since command()
    // may return early or pass over redirections. They are appended in the order they stand, the
    // order in which their bodies follow.
    for (qsizetype at = from; at + 1 < to; ++at) {
        if (operatorIs(at, "<<")) {
            HereDocument document;
            const Token &word = tokens[size_t(at + 1)];
            if (word.type != Token::Word
                || !Scanner::delimiterOf(
                    s + word.start, word.end - word.start, &document.delimiter))
                unsure(word.start);
            hereDocuments.append(document);
        }
    }
    for (qsizetype at = from; at < to;) {
        if (operatorIs(at, "(")) {
            ++parentheses;
            ++at;
            continue;
        }
        if (operatorIs(at, ")")) {
            parentheses = std::max(0, parentheses - 1);
            ++at;
            continue;
        }
        if (tokens[size_t(at)].type == Token::Operator && !operatorIs(at, "<")
            && !operatorIs(at, "<<") && !operatorIs(at, ">") && !operatorIs(at, ">>")) {
            // The operator decides how the next command runs. In `a && setenv X 1 ; setenv Y 2`
            // the first setenv is chained, and the ";" clears the flag before the second.
            chained = operatorIs(at, "&&") || operatorIs(at, "||");
            piped = operatorIs(at, "|") || operatorIs(at, "|&");
            ++at;
            continue;
        }
        // The token given is a word or a redirection, and command() steps past both, so the result
        // is beyond `at` and the loop moves on.
        at = command(at, to, chained, piped, false);
        chained = piped = false;
    }
}

// One command from `first`; returns where the next token after it stands.
qsizetype FileEditor::CshParser::command(
    qsizetype first, qsizetype last, bool chained, bool piped, bool ifCommand)
{
    // Its end: the next separator outside an if's parentheses.
    qsizetype end = first;
    int depth = 0;
    for (; end < last; ++end) {
        const Token &t = tokens[size_t(end)];
        if (t.type != Token::Operator)
            continue;
        // Parentheses opened within the command are counted, so the "&&" in `if ($a && $b) then`
        // does not end it. A ")" at depth 0 belongs to a subshell around the command and does end
        // it.
        if (operatorIs(end, "("))
            ++depth;
        else if (operatorIs(end, ")") && depth > 0)
            --depth;
        else if (depth == 0 && !operatorIs(end, "<") && !operatorIs(end, "<<")
            && !operatorIs(end, ">") && !operatorIs(end, ">>") && !operatorIs(end, ">&")
            && !operatorIs(end, ">!") && !operatorIs(end, ">>&"))
            break;
    }
    // What runs in a subshell changes nothing in the shell that runs the file.
    if (parentheses > 0 || piped || (end < last && (operatorIs(end, "&") || operatorIs(end, "|"))))
        return end;
    // Being in a block outweighs being chained: after "&&" inside a loop the context is Nested, as
    // an edit there must treat the whole block as the unit.
    Context context = Context::Top;
    if (!blocks.empty() || ifCommand)
        context = Context::Nested;
    else if (chained)
        context = Context::Chained;
    if (tokens[size_t(first)].type != Token::Word)
        return end;

    const Token &head = tokens[size_t(first)];
    if (wordIs(first, "if")
        || (wordIs(first, "else") && first + 1 < end && wordIs(first + 1, "if"))) {
        // For `else if ( x ) then` the words are tokens 0, 1 and 5: the search starts at 2, where
        // "(" stands, and returns 5, the "then".
        const qsizetype condition = afterParentheses(first + (wordIs(first, "else") ? 2 : 1));
        if (condition < end && wordIs(condition, "then")) {
            // "else if" pushes nothing, as it continues the block that the first "if" opened and
            // one "endif" closes both. It just has to stand in such a block.
            if (wordIs(first, "if"))
                push(Block::If);
            else if (blocks.empty() || blocks.back() != Block::If)
                unsure(head.start);
            return end;
        }
        if (wordIs(first, "else"))
            unsure(head.start);
        // "if (...) command": the command runs only when the condition holds.
        if (condition < end)
            command(condition, end, chained, piped, true);
        return end;
    }
    if (wordIs(first, "else")) {
        // The block stays on the stack, so commands in both branches count as nested.
        if (blocks.empty() || blocks.back() != Block::If)
            unsure(head.start);
        return end;
    }
    if (wordIs(first, "endif")) {
        pop(Block::If, head.start);
        return end;
    }
    if (wordIs(first, "foreach") || wordIs(first, "while")) {
        push(Block::Loop);
        return end;
    }
    if (wordIs(first, "end")) {
        pop(Block::Loop, head.start);
        return end;
    }
    if (wordIs(first, "switch")) {
        push(Block::Switch);
        return end;
    }
    if (wordIs(first, "endsw")) {
        pop(Block::Switch, head.start);
        return end;
    }
    if (wordIs(first, "goto")) {
        unsure(head.start); // the order the file runs in is no longer the order it reads
        return end;
    }
    if (wordIs(first, "setenv")) {
        // An operator behind the command or a chain before it means that something must stay if
        // the setenv is taken away: true for `setenv A b ; ls`, false for `setenv A b` alone on
        // its line.
        setenv(first, end, context, end < last || chained);
        return end;
    }
    if (wordIs(first, "unsetenv")) {
        // One command can unset several variables, and each gets an occurrence of its own. They
        // carry no command index, so an edit cannot change the unsetenv itself.
        for (qsizetype i = first + 1; i < end; ++i) {
            const Token &t = tokens[size_t(i)];
            if (t.type == Token::Word && isName(s + t.start, t.end - t.start))
                note(t.start, t.end, Use::Unset, context);
        }
        return end;
    }
    if (wordIs(first, "set") || wordIs(first, "unset") || wordIs(first, "@")) {
        for (qsizetype i = first + 1; i < end; ++i) {
            const Token &t = tokens[size_t(i)];
            if (t.type != Token::Word)
                continue;
            qsizetype length = 0;
            // Cuts the word at the first byte that cannot be in a name: `path=(/bin)` gives the
            // word "path=", whose first four bytes match and are noted as PATH.
            while (t.start + length < t.end && isNameChar(s[t.start + length]))
                ++length;
            if (const char *name = environmentNameOf(s + t.start, length))
                noteNamed(name, t.start, Use::Other, context);
        }
        return end;
    }
    return end;
}

// "setenv NAME [VALUE]": the one command that defines an environment variable.
void FileEditor::CshParser::setenv(
    qsizetype first, qsizetype last, Context context, bool keepCommand)
{
    // For `setenv A b`, first is 0 and last is 3, which makes 2 arguments.
    const qsizetype arguments = last - first - 1;
    bool plain = arguments == 1 || arguments == 2;
    for (qsizetype i = first + 1; i < last; ++i)
        plain = plain && tokens[size_t(i)].type == Token::Word;
    // For a bare "setenv" this falls back to the keyword itself, so the index stays within the
    // tokens until the next test returns.
    const Token &nameToken = tokens[size_t(std::min(first + 1, last - 1))];
    if (arguments < 1 || !isName(s + nameToken.start, nameToken.end - nameToken.start))
        return;
    // A redirection, a parenthesis or a third word makes the command too complex to edit. The name
    // is still noted, so that edits know the file changes it here, but without a command to
    // rewrite.
    if (!plain) {
        note(nameToken.start, nameToken.end, Use::Other, context);
        return;
    }
    std::vector<Piece> &pieces = editor.pieces;
    Command command;
    command.first = int(pieces.size());
    command.kind = Kind::Setenv;
    command.context = context;
    command.keepCommand = keepCommand;
    Piece keyword;
    keyword.start = tokens[size_t(first)].start;
    keyword.end = tokens[size_t(first)].end;
    keyword.role = Role::Keyword;
    Piece gap;
    gap.start = keyword.end;
    gap.end = nameToken.start;
    gap.role = Role::Gap;
    Piece assignment;
    assignment.start = nameToken.start;
    assignment.role = Role::Assignment;
    // The assignment piece runs from the name to the end of the value, with the blanks between
    // them inside it. With no value, valueStart and end both stand right after the name, which
    // gives an empty range.
    if (arguments == 2) {
        assignment.valueStart = tokens[size_t(first + 2)].start;
        assignment.end = tokens[size_t(first + 2)].end;
    } else {
        assignment.valueStart = assignment.end = nameToken.end;
    }
    pieces.push_back(keyword);
    pieces.push_back(gap);
    pieces.push_back(assignment);
    command.count = 3;
    const int index = int(editor.commands.size());
    editor.commands.push_back(command);
    // Comes after the pieces are stored, as note() reads the value's range from them; first + 2 is
    // the assignment, behind the keyword and the gap.
    note(nameToken.start, nameToken.end, Use::Assign, context, index, command.first + 2);
}

void FileEditor::CshParser::note(
    qsizetype start, qsizetype end, Use use, Context context, int command, int piece)
{
    Occurrence occurrence;
    occurrence.position = start;
    occurrence.use = use;
    occurrence.context = context;
    occurrence.command = command;
    occurrence.piece = piece;
    if (piece >= 0) {
        occurrence.valueStart = editor.pieces[size_t(piece)].valueStart;
        occurrence.valueEnd = editor.pieces[size_t(piece)].end;
    }
    // The index the next boundary will get, as it is pushed later, when the line or its outermost
    // block is done. Occurrences noted until then share it.
    occurrence.group = int(editor.boundaries.size());
    editor.chain(editor.byName, QLatin1String(s + start, int(end - start)), occurrence);
    groupUsed = true;
}

// An occurrence of an environment variable under the name of its shell variable.
void FileEditor::CshParser::noteNamed(const char *name, qsizetype at, Use use, Context context)
{
    Occurrence occurrence;
    occurrence.position = at;
    occurrence.use = use;
    occurrence.context = context;
    occurrence.group = int(editor.boundaries.size());
    editor.chain(editor.byName, QLatin1String(name), occurrence);
    groupUsed = true;
}

} // namespace ShellFile
