#pragma once

#include <QByteArray>
#include <QHash>
#include <QLatin1String>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVector>

#include <vector>

class FileEditorProbe;

namespace ShellFile {

// The two families of start-up files: those of sh and its kin (dash, bash, ksh, zsh's
// sh mode), and those of csh and tcsh.
enum class Syntax { Sh, Csh };
// By the file's name: ~/.cshrc, ~/.tcshrc, ~/.login, ~/.logout and /etc/csh.* are csh
// files, every other is an sh file.
Syntax syntaxOf(const QString &fileName);

// Edits of one start-up file. The file is analysed once, as the shell reads it
// (quotes, comments, here-documents, also inside substitutions, line continuations,
// compound commands and function bodies), so any number of edits costs one pass over
// it; the result equals applying the edits one by one.
//
// An edit aims at one result: after the file has run, NAME has the new value (or is
// gone from the environment), and no other command of the file changes. The
// definition the shell ends with is rewritten where it stands, and only NAME's own
// assignment changes: the other words on its line, trailing comments and commands stay
// byte for byte. Comments, quoted text, here-document bodies and function bodies are
// never edited. Where the file sets NAME in a way an edit in place would not decide
// (inside a condition, a loop or a function, or by another command after the last
// definition), those lines stay as they are and the new line goes after the last of
// them; where this reader is not sure how the shell reads the file around NAME, the
// file is left alone.
class FileEditor
{
public:
    explicit FileEditor(const QByteArray &content, Syntax syntax = Syntax::Sh);
    Syntax syntax() const { return fileSyntax; }

    // How an edit went.
    struct Outcome
    {
        enum class Kind : unsigned char {
            InPlace, // the definitions were rewritten or removed where they stand
            Added, // nothing in the file set the name: a definition went on top
            AddedAfter, // a definition (or "unset") went after line `after`
            NothingToRemove, // the file defines no such variable
            Refused, // the file is left as it was
        };
        enum class Reason : unsigned char {
            None,
            Conditional, // set inside a condition, a loop, a subshell or a pipeline
            Function, // set inside a function, or by calling one
            OtherCommand, // changed by unset, read, declare and the like
            Unsure, // the file holds shell code this reader cannot be sure of
            ReadOnly, // the file makes the name read-only
            Unfinished, // the file ends inside an unfinished command
        };
        Kind kind = Kind::InPlace;
        Reason reason = Reason::None;
        int line = 0; // where the reason stands, from 1
        int after = 0; // for AddedAfter: the line the new one follows
        bool done() const { return kind != Kind::Refused; }
    };

    // Gives `name` the value `word` (already quoted for the file's syntax).
    Outcome rewrite(const QString &name, const QString &word);
    // Takes `name` out of the environment the file makes: its export commands lose it,
    // and with them the command with the last of their arguments (a line that held only
    // the definition becomes a single space).
    Outcome remove(const QString &name);

    // The edited file: CRLF line ends turned into LF, and a final line feed.
    QByteArray content() const;

    // The assignment of `name` an edit starts from, in the file as read: the one a
    // rewrite changes in place, else the last one; its value word as the file writes
    // it, the number of its line (from 1), and how many assignments of the name the
    // file holds outside function bodies (0: none, and the rest is empty). `inPlace`:
    // a rewrite changes this word where it stands, rather than adding a line after it.
    struct Written
    {
        QByteArray word;
        int line = 0;
        int count = 0;
        bool inPlace = false;
    };
    Written lastAssignment(const QString &name) const;

    // A variable the file puts into the environment with a value.
    struct Definition
    {
        QString name;
        QByteArray word; // the value as the file writes it, quotes and all
        int line = 0; // of its last definition, from 1
        bool inPlace = false; // a rewrite changes this word where it stands (Placement::Find)
    };
    // Whether definitions() works out `inPlace`: loading a file needs none of it, and it
    // costs more than finding the definitions.
    enum class Placement : unsigned char { Skip, Find };
    // In the order of their last definitions; a definition inside a function body does
    // not count, as the file itself may never run it.
    QVector<Definition> definitions(Placement placement = Placement::Skip) const;

    // For the user, in the context "EveModel": what an outcome that needs telling
    // means for `name` in `fileName`; empty for the outcomes that need none.
    static QString describe(
        const Outcome &outcome, const QString &fileName, const QString &name, bool removal);

private:
    friend class ::FileEditorProbe; // the tests' and fuzzers' view of the analysis

    enum class Role : unsigned char {
        Gap, // blanks and line continuations between two words
        Prefix, // an assignment before the command word
        Keyword, // "export", "declare", "setenv"
        Option, // "-x" after "declare"
        Assignment, // NAME=VALUE, or NAME VALUE after setenv
        Argument, // any other argument of export
        Redirection, // with its target, and the descriptor number before it
        Other,
    };
    // Where a command runs, as far as its effect on the file's result goes.
    enum class Context : unsigned char {
        Top, // whenever the file runs to it
        Chained, // maybe: a top-level command after "&&", "||" or "!"
        Nested, // maybe: inside a compound command (if, case, a loop, braces)
        Function, // when a function is called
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
        bool replacedByBlank = false; // a removed word that kept two others apart
        bool exportBefore = false; // "export " is written before it
    };
    enum class Kind : unsigned char {
        Assignments, // only NAME=VALUE words
        Export,
        Declare, // declare or typeset with -x
        Setenv,
    };
    struct Command
    {
        int first = 0; // its words and the gaps between them: pieces[first, first + count)
        int count = 0;
        Kind kind = Kind::Assignments;
        Context context = Context::Top;
        bool unusual = false; // has prefix assignments or redirections
        // Taking the command away must leave a command behind (after "then" or
        // "&&", before ";" or "|"): it becomes ":" rather than a space.
        bool keepCommand = false;
        bool chained = false; // "&&", "||", "|" or "&" follows
        bool touched = false;
        bool removed = false;
        QByteArray exportAfter; // "; export NAME" written behind it
    };
    // What a command does with a name.
    enum class Use : unsigned char {
        Assign, // gives it a value
        Export, // exports it without a value
        Unset,
        Other, // read, declare, local, for and the like
        OtherExport, // export NAME+=..., declare -ix and the like
        ReadOnly,
        Call, // calls a function (chained by the function's name)
    };
    struct Occurrence
    {
        qsizetype position = 0;
        qsizetype valueStart = -1; // of an assignment's value, as read
        qsizetype valueEnd = -1;
        int command = -1; // the command an edit can change, or -1
        int piece = -1;
        int next = -1; // the next occurrence of the same name
        int group = 0; // the top-level command holding it: index into `boundaries`
        int function = -1; // the function whose body holds it
        Use use = Use::Other;
        Context context = Context::Top;
    };
    struct Addition
    {
        QByteArray name;
        QByteArray value;
        qsizetype at = 0; // a line start; 0 with `top`
        bool top = false;
        bool unset = false;
        bool removed = false;
        Outcome outcome;
    };
    using Chains = QHash<QLatin1String, QPair<int, int>>; // first and last
    // Finds the commands that define variables (fileeditorparser.cpp, fileeditorcsh.cpp).
    class Parser;
    class CshParser;

    void parseSh(); // fileeditorparser.cpp
    void parseCsh(); // fileeditorcsh.cpp
    // Adds an occurrence at the end of the chain of `name`.
    void chain(Chains &chains, QLatin1String name, const Occurrence &occurrence);
    void removeArgument(Command &command, int piece);
    QByteArray render(const Command &command) const;
    QByteArray additionLine(const Addition &addition) const;
    template<typename Visit>
    void forEach(const Chains &chains, const QByteArray &key, Visit visit) const
    {
        const auto known = chains.constFind(QLatin1String(key));
        if (known == chains.constEnd())
            return;
        for (int at = known->first; at >= 0; at = occurrences[size_t(at)].next)
            visit(at);
    }
    bool isRemoved(const Occurrence &occurrence) const;
    bool exports(const Occurrence &occurrence) const;
    // Whether `key` stands as a name where the reading is not certain.
    bool mentionedWhereUnsure(const QByteArray &key) const;
    // Why the file must be left alone for `key`, if it must.
    bool refusal(const QByteArray &key, Outcome *outcome) const;
    // The functions whose bodies, or the functions they call, use `key`.
    QVector<QByteArray> functionsUsing(const QByteArray &key) const;
    // The last occurrence of `key`, or of a call of a function using it, for which
    // `counts` holds; -1 for none.
    template<typename Counts> int lastOf(const QByteArray &key, Counts counts) const;
    bool exportedAtTop(const QByteArray &key) const;
    // The assignment a rewrite of `key` changes in place, or -1; `last` is the last
    // occurrence that sets `key`, or -1.
    int rewriteTarget(const QByteArray &key, int *last) const;
    // Where a line goes after the top-level command holding occurrence `last`.
    Outcome placeAfter(int last, qsizetype *at) const;
    void add(const QByteArray &key, const QByteArray &value, qsizetype at, bool unset,
        const Outcome &outcome);
    int lineAt(qsizetype offset) const;

    QByteArray text; // never changes after analysis: the keys below point into it
    Syntax fileSyntax;
    std::vector<Piece> pieces;
    std::vector<Command> commands;
    std::vector<Occurrence> occurrences; // of names, and calls of functions
    Chains byName;
    Chains callsByFunction; // command words that call a function defined before them
    QVector<QByteArray> functions; // the names, by index
    // Where a line can be added after each top-level command that holds an occurrence;
    // -1 when the file ends inside it.
    std::vector<qsizetype> boundaries;
    qsizetype unsureFrom = -1; // the reading is not certain from here on
    mutable QSet<QLatin1String> unsureNames; // the names from there on, once needed
    mutable bool unsureNamesKnown = false;
    QVector<QByteArray> values;
    QVector<Addition> additions;
    // The last addition of each name: an edit of a name looks at that one only, so that
    // a save of many new variables costs no more for each.
    QHash<QByteArray, int> lastAddition;
    mutable std::vector<qsizetype> lineStarts; // made when first needed
};

} // namespace ShellFile
