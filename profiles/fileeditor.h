#pragma once

#include <QByteArray>
#include <QHash>
#include <QLatin1String>
#include <QPair>
#include <QString>
#include <QVector>

#include <vector>

class FileEditorProbe;

namespace ShellFile {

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

    // The last active assignment of `name` in the file as read: its value word as the
    // file writes it, the number of its line (from 1), and how many assignments of the
    // name the file holds (0: none, and the rest is empty). What an edit starts from.
    struct Written
    {
        QByteArray word;
        int line = 0;
        int count = 0;
    };
    Written lastAssignment(const QString &name) const;

private:
    friend class ::FileEditorProbe; // the tests' and fuzzers' view of the analysis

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
    // Finds the commands that assign variables (fileeditorparser.cpp).
    class Parser;

    void parse();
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
    // The last top line of each name: only that one can still be in place, since a
    // name gets a new top line only when it has none left.
    QHash<QByteArray, int> lastTopLine;
};

} // namespace ShellFile
