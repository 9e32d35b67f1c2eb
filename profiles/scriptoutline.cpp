/*
 * Reads the text of a shell start-up file into a tree of commands and looks up in that tree the
 * lines that define a variable. The constructor runs the parser, which pulls tokens from the lexer
 * one at a time, so the text is gone through once and nothing in it is executed. The parse methods
 * begin at the token held in `current` and leave there the first token they did not use. The first
 * problem ends the reading: its line is kept, later ones are ignored, and the commands completed
 * before it stay in the tree. definitionLines() works afterwards on the finished tree alone.
 */
#include "profiles/scriptoutline.h"

#include "profiles/shellscanner.h"

#include <QSet>

namespace {

// A default token is an End, which is also what the lexer hands out after a failure, so the
// parser's loops come to a stop without knowing about lexer errors.
struct Token
{
    enum Type { Word, Operator, Newline, End };
    Type type = End;
    // Words are the raw text with their quotes, so a quoted "if" does not compare equal to the
    // reserved word. Newline and End leave this empty.
    QByteArray text;
    // The line on which the token starts; a quoted word may end on a later one.
    int line = 0;
};

// The shell's classes of characters, as the file editor reads them.
using ShellFile::endsWord;
using ShellFile::isBlank;
using ShellFile::isNameChar;
using ShellFile::isNameStart;

// Splits the text into words and operators as the shell's tokenizer does, with
// here-document bodies and comments left out. Any construct it cannot close (an open
// quote, $( or here-document) makes it fail at that line.
class Lexer
{
public:
    explicit Lexer(const QByteArray &text) : s(text) { }

    bool failed() const { return failure != 0; }
    int failureLine() const { return failure; }

    // Returns one token per call. Here-document bodies are consumed inside the call that returns
    // the Newline before them, so the parser never sees their lines as commands.
    Token next()
    {
        Token t;
        // Once failed, the End tokens carry the failure line, so a parser that stumbles over one
        // reports the line of the real cause.
        if (failure) {
            t.line = failure;
            return t;
        }
        skipBlanks();
        t.line = line;
        if (pos >= s.size())
            return t;
        const char c = s.at(pos);
        // Reached only where a token would begin, so the # in a#b stays part of its word. The
        // comment stops before its line end, which the nested call then returns as a Newline.
        if (c == '#') {
            while (pos < s.size() && s.at(pos) != '\n')
                ++pos;
            return next();
        }
        if (c == '\n') {
            ++pos;
            ++line;
            t.type = Token::Newline;
            // Must come after the line end is consumed, as the bodies start on the next line. The
            // token itself keeps the line it ended.
            readHereDocuments();
            return t;
        }
        // With "(" directly after it, < or > opens a process substitution such as <(cmd), which is
        // read as a word and not as a redirection.
        if (endsWord(c) && !((c == '<' || c == '>') && peek(1) == '(')) {
            t.type = Token::Operator;
            t.text = readOperator();
            return t;
        }
        // A file descriptor number directly before a redirection belongs to it.
        qsizetype digits = pos;
        while (digits < s.size() && s.at(digits) >= '0' && s.at(digits) <= '9')
            ++digits;
        // In 2>file the 2 is dropped and the token is just ">"; otherwise the 2 would look like an
        // argument of the command. In 2<(cmd) the digit remains a word of its own.
        if (digits > pos && digits < s.size() && (s.at(digits) == '<' || s.at(digits) == '>')
            && !(digits + 1 < s.size() && s.at(digits + 1) == '(')) {
            pos = digits;
            t.type = Token::Operator;
            t.text = readOperator();
            return t;
        }
        t.type = Token::Word;
        t.text = readWord();
        return t;
    }

private:
    // Gives a zero character past the end, so callers can look ahead without checking the length
    // first.
    char peek(qsizetype ahead) const { return pos + ahead < s.size() ? s.at(pos + ahead) : '\0'; }

    void fail() { failFrom(line); }
    // An open quote or bracket fails where it opened, not where the text ends.
    void failFrom(int openedAt)
    {
        // Keeps the earliest report: when a quote inside $( ) stays open, the quote's line is
        // recorded first and the enclosing bracket's later call does not replace it.
        if (!failure)
            failure = openedAt;
        // Moving to the end makes the scanning loops finish by their ordinary bounds check.
        pos = s.size();
    }

    // A backslash before a line end joins two lines, so it counts as blank here, but the line
    // number still has to advance.
    void skipBlanks()
    {
        while (pos < s.size()) {
            if (isBlank(s.at(pos))) {
                ++pos;
            } else if (s.at(pos) == '\\' && peek(1) == '\n') {
                pos += 2;
                ++line;
            } else {
                break;
            }
        }
    }

    QByteArray readOperator()
    {
        // Longer operators must stand before their own prefixes, because the first match wins:
        // with "<<" ahead of "<<<", a here-string would be taken for a here-document and the lines
        // after it swallowed.
        static const char *const operators[] = {";;&", "&>>", "<<<", "<<-", "&&", "||", ";;", ";&",
            "|&", "&>", ">>", "<<", "<>", "<&", ">&", ">|", ";", "&", "|", "(", ")", "<", ">"};
        for (const char *op : operators) {
            const QByteArray o(op);
            if (s.mid(pos, o.size()) == o) {
                pos += o.size();
                if (o == "<<" || o == "<<-")
                    queueHereDocument(o == "<<-");
                return o;
            }
        }
        // Consumes one character even when no operator matches, so that next() cannot return twice
        // from the same position.
        return QByteArray(1, s.at(pos++));
    }

    // The delimiter word follows the operator; its body starts after the next line end.
    void queueHereDocument(bool stripTabs)
    {
        // The delimiter is only looked at in advance. The position goes back so that the parser
        // still receives it as the word that a redirection requires.
        const qsizetype save = pos;
        const int saveLine = line;
        skipBlanks();
        const QByteArray word = readWord();
        pos = save;
        line = saveLine;
        // Quotes and backslashes are removed, since the closing line is written without them:
        // 'EOF', "EOF" and \EOF are all closed by EOF.
        QByteArray delimiter;
        for (qsizetype i = 0; i < word.size(); ++i) {
            const char c = word.at(i);
            if (c == '\'' || c == '"')
                continue;
            if (c == '\\' && i + 1 < word.size()) {
                delimiter += word.at(++i);
                continue;
            }
            delimiter += c;
        }
        if (delimiter.isEmpty()) {
            fail();
            return;
        }
        hereDocuments.append({delimiter, stripTabs});
    }

    // One line may open several here-documents, and their bodies follow in the order of the
    // operators, so the queue is worked through from the front.
    void readHereDocuments()
    {
        const auto pending = hereDocuments;
        hereDocuments.clear();
        for (const auto &doc : pending) {
            for (;;) {
                if (pos >= s.size()) {
                    fail();
                    return;
                }
                qsizetype end = s.indexOf('\n', pos);
                if (end < 0)
                    end = s.size();
                QByteArray body = s.mid(pos, end - pos);
                // Steps over the line end if there is one; a last line without it can still be the
                // delimiter.
                pos = end < s.size() ? end + 1 : end;
                ++line;
                // For <<- the leading tabs are dropped before comparing, so a line of two tabs and
                // EOF closes the document. Leading spaces are kept and prevent a match.
                if (doc.second) {
                    while (body.startsWith('\t'))
                        body.remove(0, 1);
                }
                if (body == doc.first)
                    break;
            }
        }
    }

    // Returns the source text unchanged. After a failure inside the word this is everything up to
    // the end of the text, so the result counts only while failed() is false.
    QByteArray readWord()
    {
        const qsizetype start = pos;
        while (pos < s.size() && !failure) {
            const char c = s.at(pos);
            // Accepted only as the first character of a word; later in a word, < or > ends it.
            if ((c == '<' || c == '>') && peek(1) == '(' && pos == start) {
                ++pos;
                skipNested('(', ')');
                continue;
            }
            if (endsWord(c))
                break;
            skipOne();
        }
        return s.mid(start, pos - start);
    }

    // One character or quoted/nested unit of a word.
    void skipOne()
    {
        const char c = s.at(pos);
        if (c == '\\') {
            if (peek(1) == '\n')
                ++line;
            pos += 2;
            // A backslash as the very last character has nothing to escape, and the position must
            // not run past the end.
            pos = qMin(pos, qsizetype(s.size()));
        } else if (c == '\'') {
            skipUntil('\'');
        } else if (c == '"') {
            skipDoubleQuoted();
        } else if (c == '`') {
            skipBackQuoted();
        } else if (c == '$' && peek(1) == '\'') {
            ++pos;
            skipAnsiQuoted();
        } else if (c == '$' && peek(1) == '(') {
            ++pos;
            skipNested('(', ')');
        } else if (c == '$' && peek(1) == '{') {
            ++pos;
            skipNested('{', '}');
        } else {
            // skipNested() passes line ends through here, which keeps the line count right across
            // a $( ) that spans several lines.
            if (c == '\n')
                ++line;
            ++pos;
        }
    }

    // Begins on the opening quote. A backslash has no meaning between single quotes, so the next
    // quote closes.
    void skipUntil(char close)
    {
        const int opened = line;
        ++pos;
        while (pos < s.size() && s.at(pos) != close) {
            if (s.at(pos) == '\n')
                ++line;
            ++pos;
        }
        if (pos >= s.size())
            return failFrom(opened);
        ++pos;
    }

    // Unlike in plain single quotes, a backslash here protects the next character, so $'it\'s' is
    // one unit. A backslash at the end of the text can carry the position one too far, which is
    // why the check below uses >=.
    void skipAnsiQuoted()
    {
        const int opened = line;
        ++pos;
        while (pos < s.size() && s.at(pos) != '\'') {
            if (s.at(pos) == '\\')
                ++pos;
            else if (s.at(pos) == '\n')
                ++line;
            ++pos;
        }
        if (pos >= s.size())
            return failFrom(opened);
        ++pos;
    }

    void skipDoubleQuoted()
    {
        const int opened = line;
        ++pos;
        while (pos < s.size()) {
            const char c = s.at(pos);
            if (c == '"') {
                ++pos;
                return;
            }
            // Nested units are skipped whole, as they may hold quotes of their own: in "$(echo "a
            // b")" the second quote belongs to the inner command and does not close the first. A
            // single quote is an ordinary character here.
            if (c == '\\' || c == '`' || (c == '$' && (peek(1) == '(' || peek(1) == '{'))) {
                skipOne();
                continue;
            }
            if (c == '\n')
                ++line;
            ++pos;
        }
        failFrom(opened);
    }

    // A backslash protects the next character, so an escaped inner back quote does not end the
    // substitution.
    void skipBackQuoted()
    {
        const int opened = line;
        ++pos;
        while (pos < s.size() && s.at(pos) != '`') {
            if (s.at(pos) == '\\')
                ++pos;
            else if (s.at(pos) == '\n')
                ++line;
            ++pos;
        }
        if (pos >= s.size())
            return failFrom(opened);
        ++pos;
    }

    // From an opening bracket to its match, past quotes, comments inside $( ) and
    // nested brackets. A "case" pattern's lone ")" inside $( ) is the one shape this
    // misreads; it fails there rather than guess.
    void skipNested(char open, char close)
    {
        // Begins on the opening bracket itself, so the first pass raises the depth to 1. For
        // $((1+2)) the depth goes 1, 2, 1, 0, and arithmetic needs no case of its own.
        const int opened = line;
        int depth = 0;
        bool wordStart = true;
        while (pos < s.size()) {
            const char c = s.at(pos);
            if (c == open) {
                ++depth;
                ++pos;
            } else if (c == close) {
                --depth;
                ++pos;
                if (depth == 0)
                    return;
            } else if (c == '#' && open == '(' && wordStart) {
                while (pos < s.size() && s.at(pos) != '\n')
                    ++pos;
            } else {
                skipOne();
            }
            wordStart = pos > 0 && endsWord(s.at(pos - 1));
        }
        failFrom(opened);
    }

    // A reference, not a copy: the text must outlive the lexer. The parser that owns it lives only
    // within ScriptOutline's constructor, whose argument lasts longer.
    const QByteArray &s;
    qsizetype pos = 0;
    int line = 1;
    // 0 means no failure, which works because lines count from 1.
    int failure = 0;
    // The delimiter and whether leading tabs are stripped, for the documents whose bodies start
    // after the next line end.
    QList<QPair<QByteArray, bool>> hereDocuments;
};

using Node = ScriptOutline::Node;
using Kind = Node::Kind;

// Recursive descent over the tokens, for the grammar of POSIX sh with bash's and
// zsh's common additions ([[ ]], function, (( ))). Throws nothing: a failure sets
// `error` and unwinds through the callers' checks.
class Parser
{
public:
    // Loads the first token, because the parse methods expect `current` to be filled when they are
    // called.
    explicit Parser(const QByteArray &text) : lexer(text) { advance(); }

    int error = 0;

    Node script()
    {
        Node list = parseList({});
        // The list also stops at a stray ")" or ";;", which at the top level belongs to nothing.
        if (!error && current.type != Token::End)
            fail();
        if (lexer.failed())
            failAt(lexer.failureLine());
        return list;
    }

private:
    void advance() { current = lexer.next(); }

    void fail() { failAt(current.line); }
    void failAt(int line)
    {
        // The first error wins, since those after it are consequences. At least 1 is stored,
        // because 0 stands for success.
        if (!error)
            error = qMax(1, line);
    }

    bool isWord(const char *text) const
    {
        return current.type == Token::Word && current.text == text;
    }
    bool isOperator(const char *text) const
    {
        return current.type == Token::Operator && current.text == text;
    }

    void skipNewlines()
    {
        while (current.type == Token::Newline)
            advance();
    }

    // The closing operators end any list, whatever the terminators are; it is for the caller to
    // decide whether that one was expected. Reserved words count only where this is asked, at the
    // start of a command or right after one, so the fi in "echo fi" remains an argument.
    bool atListEnd(const QSet<QByteArray> &terminators) const
    {
        if (current.type == Token::End)
            return true;
        if (current.type == Token::Word)
            return terminators.contains(current.text);
        return current.text == ")" || current.text == ";;" || current.text == ";&"
            || current.text == ";;&";
    }

    // Commands up to one of the reserved words in `terminators` (or ")" / ";;").
    Node parseList(const QSet<QByteArray> &terminators)
    {
        Node list;
        list.kind = Kind::List;
        list.firstLine = current.line;
        for (;;) {
            skipNewlines();
            if (error || atListEnd(terminators))
                break;
            // An item with an error in it is dropped at every level on the way out, so the script
            // keeps only whole top-level commands.
            Node item = parseAndOr();
            if (error)
                break;
            if (isOperator("&")) {
                item.background = true;
                advance();
            } else if (isOperator(";")) {
                // A closing word may follow a compound command directly, as in "then (a) fi", so
                // no separator is demanded before a terminator.
                advance();
            } else if (current.type != Token::Newline && !atListEnd(terminators)) {
                fail();
                break;
            }
            list.lastLine = item.lastLine;
            list.children.push_back(std::move(item));
        }
        // An empty list takes the line where it was expected. Otherwise the start moves from the
        // skipped line ends to the first command.
        if (list.children.empty())
            list.lastLine = list.firstLine;
        else
            list.firstLine = list.children.front().firstLine;
        return list;
    }

    // operators[i] stands between children[i] and children[i + 1], so "a && b || c" gives three
    // children and two operators. && and || have equal rank and are kept in text order, not
    // nested.
    Node parseAndOr()
    {
        Node node;
        node.kind = Kind::AndOr;
        node.children.push_back(parsePipeline());
        while (!error && (isOperator("&&") || isOperator("||"))) {
            node.operators.append(current.text);
            advance();
            skipNewlines();
            node.children.push_back(parsePipeline());
        }
        node.firstLine = node.children.front().firstLine;
        node.lastLine = node.children.back().lastLine;
        return node;
    }

    Node parsePipeline()
    {
        Node node;
        node.kind = Kind::Pipeline;
        // Taken before the "!" is consumed, so a negated pipeline starts at its mark.
        node.firstLine = current.line;
        if (isWord("!")) {
            node.negated = true;
            advance();
        }
        node.children.push_back(parseCommand());
        while (!error && (isOperator("|") || isOperator("|&"))) {
            advance();
            skipNewlines();
            node.children.push_back(parseCommand());
        }
        node.lastLine = node.children.back().lastLine;
        return node;
    }

    // Operators and targets are checked and passed over but not stored, so `words` holds only the
    // command's own words. The last line still grows to cover the target.
    void skipRedirections(Node &node)
    {
        while (!error && current.type == Token::Operator && isRedirection(current.text)) {
            advance();
            if (current.type != Token::Word)
                return fail();
            node.lastLine = current.line;
            advance();
        }
    }

    static bool isRedirection(const QByteArray &op) { return op.contains('<') || op.contains('>'); }

    Node parseCommand()
    {
        Node node;
        node.firstLine = current.line;
        // Reserved words are recognised only here, where a command begins; as later words they are
        // taken by parseSimple().
        if (current.type == Token::Word) {
            const QByteArray w = current.text;
            if (w == "if")
                node = parseIf();
            else if (w == "case")
                node = parseCase();
            else if (w == "for" || w == "select")
                node = parseFor();
            else if (w == "while" || w == "until")
                node = parseWhile();
            else if (w == "{")
                node = parseBraces(Kind::Group);
            else if (w == "function")
                node = parseFunctionKeyword();
            else
                return parseSimple();
            // A compound command may carry redirections after its closing word, as in "done <
            // list".
            skipRedirections(node);
            return node;
        }
        if (isOperator("(")) {
            advance();
            if (isOperator("(")) // (( arithmetic ))
                return parseArithmetic(node.firstLine);
            node.kind = Kind::Subshell;
            node.children.push_back(parseList({}));
            if (!isOperator(")")) {
                fail();
                return node;
            }
            node.lastLine = current.line;
            advance();
            skipRedirections(node);
            return node;
        }
        // Reached by an operator, a line end or the end of the text where a command is required,
        // as after a trailing "|".
        fail();
        return node;
    }

    Node parseArithmetic(int firstLine)
    {
        Node node;
        node.kind = Kind::Simple;
        node.firstLine = firstLine;
        node.words.append("((");
        node.wordLines.append(firstLine);
        // Both opening brackets are already accounted for, though the second is still the current
        // token. For (( (a+1) )) the depth runs 2, 3, 2, 1, 0. The only word stored is "((", so an
        // assignment in the arithmetic is not taken for a variable definition.
        int depth = 2;
        advance();
        while (!error && current.type != Token::End) {
            if (isOperator("("))
                ++depth;
            else if (isOperator(")") && --depth == 0)
                break;
            advance();
        }
        if (depth != 0)
            fail();
        node.lastLine = current.line;
        advance();
        return node;
    }

    Node parseSimple()
    {
        Node node;
        node.kind = Kind::Simple;
        node.firstLine = current.line;
        node.lastLine = current.line;
        const bool doubleBracket = isWord("[[");
        // Redirections count too, since "> file" without any word is a complete command.
        bool consumed = false;
        while (!error) {
            consumed = consumed || current.type == Token::Word
                || (current.type == Token::Operator && isRedirection(current.text));
            if (current.type == Token::Word) {
                node.words.append(current.text);
                node.wordLines.append(current.line);
                node.lastLine = current.line;
                const bool closes = doubleBracket && current.text == "]]";
                advance();
                // Ends the command at its own bracket, so that a following && joins pipelines
                // again instead of being stored as a word.
                if (closes)
                    break;
                // name() body: a function definition.
                if (node.words.size() == 1 && isOperator("(") && !doubleBracket)
                    return parseFunctionBody(node);
                continue;
            }
            if (current.type == Token::Operator && isRedirection(current.text)) {
                skipRedirections(node);
                continue;
            }
            // Between [[ and ]] operators such as && and ( belong to the test and must not end the
            // command.
            if (doubleBracket && current.type == Token::Operator) {
                node.words.append(current.text);
                node.wordLines.append(current.line);
                advance();
                continue;
            }
            break;
        }
        if (!consumed)
            fail(); // an operator where a command must stand
        return node;
    }

    Node parseFunctionBody(Node &head)
    {
        Node node;
        node.kind = Kind::Function;
        node.firstLine = head.firstLine;
        node.words = head.words;
        node.wordLines = head.wordLines;
        advance(); // (
        if (!isOperator(")")) {
            fail();
            return node;
        }
        advance();
        return withBody(node);
    }

    // A function's body: any compound command, on the same line or a later one.
    Node withBody(Node &node)
    {
        // The opening brace may stand on a line after the name.
        skipNewlines();
        Node body = parseCommand();
        node.lastLine = body.lastLine;
        node.children.push_back(std::move(body));
        return node;
    }

    Node parseFunctionKeyword()
    {
        Node node;
        node.kind = Kind::Function;
        node.firstLine = current.line;
        advance();
        if (current.type != Token::Word) {
            fail();
            return node;
        }
        node.words.append(current.text);
        node.wordLines.append(current.line);
        advance();
        if (isOperator("(")) {
            advance();
            if (!isOperator(")")) {
                fail();
                return node;
            }
            // The brackets are optional after the keyword: "function f {" and "function f() {"
            // give the same node.
            advance();
        }
        return withBody(node);
    }

    // Passes a required reserved word and stretches the node to its line, which is how compound
    // commands get the line of their closing word. After an earlier error it fails again without
    // changing the recorded line.
    bool expectWord(const char *word, Node &node)
    {
        if (!isWord(word)) {
            fail();
            return false;
        }
        node.lastLine = current.line;
        advance();
        return true;
    }

    Node parseIf()
    {
        Node node;
        node.kind = Kind::If;
        node.firstLine = current.line;
        advance();
        // Each round adds a condition and a body, and an else adds one more child. So if, elif,
        // else gives five children, and an odd count tells that there is an else.
        for (;;) {
            node.children.push_back(parseList({"then"}));
            if (!expectWord("then", node))
                return node;
            node.children.push_back(parseList({"elif", "else", "fi"}));
            if (error)
                return node;
            if (isWord("elif")) {
                advance();
                continue;
            }
            if (isWord("else")) {
                advance();
                node.children.push_back(parseList({"fi"}));
            }
            expectWord("fi", node);
            return node;
        }
    }

    Node parseCase()
    {
        Node node;
        node.kind = Kind::Case;
        node.firstLine = current.line;
        advance();
        if (current.type != Token::Word) {
            fail();
            return node;
        }
        node.words.append(current.text);
        node.wordLines.append(current.line);
        advance();
        skipNewlines();
        if (!expectWord("in", node))
            return node;
        for (;;) {
            skipNewlines();
            if (isWord("esac")) {
                node.lastLine = current.line;
                advance();
                return node;
            }
            // The bracket before a pattern is optional, as in "(a|b)".
            if (isOperator("("))
                advance();
            QList<QByteArray> patterns;
            while (current.type == Token::Word) {
                patterns.append(current.text);
                advance();
                if (!isOperator("|"))
                    break;
                advance();
            }
            if (patterns.isEmpty() || !isOperator(")")) {
                fail();
                return node;
            }
            advance();
            // Added together with the clause body, so patterns[i] always belongs to children[i].
            node.patterns.append(patterns);
            node.children.push_back(parseList({"esac"}));
            if (error)
                return node;
            // Which of the three operators ended the clause is not kept. The last clause may go
            // without one when esac follows.
            if (isOperator(";;") || isOperator(";&") || isOperator(";;&")) {
                node.lastLine = current.line;
                advance();
            } else if (!isWord("esac")) {
                fail();
                return node;
            }
        }
    }

    // The header (the names and words to loop over, or an arithmetic clause) does not
    // matter here; the body does.
    Node parseFor()
    {
        Node node;
        node.kind = Kind::Loop;
        node.firstLine = current.line;
        advance();
        while (!error && current.type != Token::End && !isWord("do") && !isWord("{")) {
            // Of the operators, only these three may stand in the header; another one stops the
            // reading at its line.
            if (current.type == Token::Operator && current.text != ";" && current.text != "("
                && current.text != ")") {
                fail();
                return node;
            }
            advance();
            skipNewlines();
        }
        return parseLoopBody(node);
    }

    Node parseWhile()
    {
        Node node;
        node.kind = Kind::Loop;
        node.firstLine = current.line;
        advance();
        // Kept as the first child, before the body, so a while or until loop has two children
        // where a for loop has one.
        Node condition = parseList({"do"});
        node.children.push_back(std::move(condition));
        return parseLoopBody(node);
    }

    Node parseLoopBody(Node &node)
    {
        if (error)
            return node;
        // A body in braces is stored as a Group, one between do and done as a List; either way it
        // is the last child.
        if (isWord("{")) {
            Node body = parseBraces(Kind::Group);
            node.lastLine = body.lastLine;
            node.children.push_back(std::move(body));
            return node;
        }
        if (!expectWord("do", node))
            return node;
        node.children.push_back(parseList({"done"}));
        expectWord("done", node);
        return node;
    }

    Node parseBraces(Kind kind)
    {
        Node node;
        node.kind = kind;
        node.firstLine = current.line;
        advance();
        // "}" closes the group only where a command could start or right after one, so "echo }"
        // keeps it as an argument.
        node.children.push_back(parseList({"}"}));
        expectWord("}", node);
        return node;
    }

    Lexer lexer;
    // The one token of look-ahead: read from the lexer but not yet used.
    Token current;
};

// Visits the whole tree, including function bodies, subshells and branches; whether the shell gets
// to them is not judged here.
void collectDefinitions(const Node &node, const QByteArray &name, QList<int> &lines)
{
    if (node.kind == Kind::Simple && !node.words.isEmpty()) {
        const bool exports = node.words.first() == "export";
        // "A=1 B=2" sets both variables in the shell, while in "A=1 cmd" the value is only for
        // that command, so one other word rules the whole command out.
        bool onlyAssignments = true;
        for (const QByteArray &w : node.words)
            onlyAssignments = onlyAssignments && ScriptOutline::isAssignment(w);
        if (exports || onlyAssignments) {
            // Index 0 is the word export itself. Options and bare names after it, as in "export -n
            // A", hold no assignment and are passed over.
            for (int i = exports ? 1 : 0; i < node.words.size(); ++i) {
                QByteArray assigned;
                if (ScriptOutline::isAssignment(node.words.at(i), &assigned) && assigned == name
                    && !lines.contains(node.wordLines.at(i)))
                    lines.append(node.wordLines.at(i));
            }
        }
    }
    for (const Node &child : node.children)
        collectDefinitions(child, name, lines);
}

} // namespace

ScriptOutline::ScriptOutline(const QByteArray &text)
{
    Parser parser(text);
    // On an error this still holds the top-level commands finished before it, so lookups cover
    // that part of the file.
    top = parser.script();
    broken = parser.error;
}

QList<int> ScriptOutline::definitionLines(const QByteArray &name) const
{
    QList<int> lines;
    collectDefinitions(top, name, lines);
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool ScriptOutline::isAssignment(const QByteArray &word, QByteArray *name)
{
    // A quoted word such as "A=1" starts with its quote and is therefore no assignment, just as
    // the shell treats it.
    if (word.isEmpty() || !isNameStart(word.at(0)))
        return false;
    qsizetype i = 1;
    while (i < word.size() && isNameChar(word.at(i)))
        ++i;
    // The = must follow the name directly. For PATH=/bin the scan stops at index 4 and the name is
    // the first four characters. "A=" passes with an empty value; "A" alone does not.
    if (i >= word.size() || word.at(i) != '=')
        return false;
    // Written only on success, so a caller's variable is untouched when the answer is false.
    if (name)
        *name = word.left(i);
    return true;
}
