#pragma once

#include "model/variablerow.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRegExp>
#include <QString>
#include <QVector>

#include <vector>

// The one line format of start-up files: "export NAME=VALUE".
namespace ProfileLine {

struct Definition
{
    QString name;
    QString value; // as it stands on the line: not unquoted, unescaped or expanded
};

// Recognises definitions when a file is read. One object serves all lines of a file.
class Reader
{
public:
    Reader();
    // True when the line holds a definition; fills `definition` with the first one.
    bool match(const QString &line, Definition *definition);

private:
    QRegExp pattern;
};

// --- Writing ---

// The text that stands after "NAME=" in the file for `value`. The shell still
// expands $NAME, ${...}, $(...) and back-quotes in it, but reads it as one word.
QString quoted(const QString &value);
// Replaces the row's Value by its quoted form.
void quoteValue(VariableRow &row);

// Why a quoted value must not be written, if it must not.
enum class ValueProblem {
    None,
    LineBreak, // the rest of the value would run as commands at every login
    IncompleteWord, // an open quote, back-quote or $(, or a backslash escaping the end
};
ValueProblem problemWith(const QString &quotedValue);

// The definition line written for a variable no file defines yet.
QByteArray definitionLine(const QString &name, const QString &quotedValue);

// A file as a list of lines without terminators, kept as bytes so that lines no
// edit touches are written back exactly as they were read.
using Lines = QList<QByteArray>;
// LF ends a line, with any carriage returns before it (CRLF); a last line without a
// terminator still counts.
Lines splitLines(const QByteArray &content);
// Every line followed by a line feed.
QByteArray joinLines(const Lines &lines);

// Edits of one start-up file. The file is analysed once, as the shell reads it
// (quotes, comments, here-documents, line continuations), so any number of edits
// costs one pass over it; the result equals applying the edits one by one.
//
// Only NAME's own assignment changes: the other words on its line, trailing
// comments and commands stay byte for byte. Comments and here-document bodies are
// never edited.
class FileEditor
{
public:
    explicit FileEditor(const QByteArray &content);

    // Gives every active assignment of `name` (after "export", or in a command made
    // only of assignments) the quoted value. When there is none, adds
    // "export NAME=VALUE" as the first line. True when an existing assignment was
    // rewritten.
    bool rewrite(const QString &name, const QString &quotedValue);
    // Removes `name`'s assignments from its "export" commands, and the command with
    // the last of them; a line that held only the definition becomes a single space.
    void remove(const QString &name);

    // The edited file: CRLF line ends turned into LF, and a final line feed.
    QByteArray content() const;

    // The value texts of `name`'s active assignments as the edited file holds them, in
    // file order, whether an "export" command makes each one, and where that command
    // stands in the file as read (CRLF already LF; -1 for a line this editor added).
    struct Value
    {
        QByteArray text;
        bool exported = false;
        qsizetype commandStart = -1;
        qsizetype commandEnd = -1;
    };
    QVector<Value> assignedValues(const QString &name) const;

private:
    enum class Role : unsigned char {
        Gap, // blanks and line continuations between two words
        Prefix, // an assignment before the command word
        Keyword, // "export"
        Assignment, // NAME=VALUE
        Argument, // any other argument of export
        Redirection, // with its target, and the descriptor number before it
        Other,
    };
    struct Piece
    {
        qsizetype start = 0;
        qsizetype end = 0;
        qsizetype valueStart = 0; // of an assignment
        int value = -1; // index into `values` once rewritten
        Role role = Role::Other;
        bool removed = false;
        bool replacedByColon = false;
    };
    struct Command
    {
        int first = 0; // its words and the gaps between them: pieces[first, first + count)
        int count = 0;
        bool exports = false; // "export ..." rather than assignments only
        bool unusual = false; // has prefix assignments or redirections
        // Taking the command away must leave a command behind (after "then" or
        // "&&", before ";" or "|"): it becomes ":" rather than a space.
        bool keepCommand = false;
        bool touched = false;
        bool removed = false;
    };
    // One assignment of a name; the assignments of a name are chained in file order.
    struct Assignment
    {
        int command;
        int piece;
        int next = -1;
    };
    struct TopLine
    {
        QByteArray name;
        QByteArray value;
        bool removed = false;
    };

    void analyse();
    void removeArgument(Command &command, int piece);
    QByteArray render(const Command &command) const;
    // The assignments of `name`, in file order.
    template<typename Visit> void forEachAssignment(const QByteArray &name, Visit visit);

    QByteArray text; // never changes after analysis: the keys below point into it
    std::vector<Piece> pieces;
    std::vector<Command> commands;
    std::vector<Assignment> assignments;
    QHash<QLatin1String, QPair<int, int>> assignmentsByName; // first and last
    QVector<QByteArray> values;
    QVector<TopLine> topLines; // in the order they were added; the last one is first
};

// One edit on its own, over lines held as bytes.
void rewriteDefinition(Lines &lines, const QString &name, const QString &quotedValue);
void deleteDefinition(Lines &lines, const QString &name);

} // namespace ProfileLine
