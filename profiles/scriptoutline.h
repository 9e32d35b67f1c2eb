#pragma once

#include <QByteArray>
#include <QList>

#include <vector>

// The structure of a Bourne-style start-up file as far as the question "does the
// shell run this line?" needs it: commands with their lines, nested in the compound
// commands that hold them. Words keep their quotes; nothing is expanded or run.
//
// The reading is deliberately partial: where the text leaves the grammar this
// outline knows, reading stops and brokenAt() tells the line, so that a caller can
// say "unknown" for everything from there on instead of guessing.
class ScriptOutline
{
public:
    struct Node;
    using Nodes = std::vector<Node>;
    struct Node
    {
        enum class Kind {
            List, // children run in order
            AndOr, // children are pipelines joined by `operators` ("&&", "||")
            Pipeline, // children joined by "|"; `negated` for a leading "!"
            Simple, // `words`, with `wordLines`
            If, // children: condition, body, [condition, body]..., [else body]
            Case, // words: the subject; children: clause bodies; patterns per clause
            Loop, // for, select, while, until: children: the body (a while's
                  // condition included, as it runs as often as the body)
            Group, // { list; }: children: the body
            Subshell, // ( list ): children: the body
            Function, // name() body, or function name body: children: the body
        };
        Kind kind = Kind::List;
        int firstLine = 0;
        int lastLine = 0;
        bool background = false; // ended by "&"
        bool negated = false;
        QList<QByteArray> words;
        QList<int> wordLines;
        QList<QByteArray> operators;
        QList<QList<QByteArray>> patterns;
        Nodes children;
    };

    explicit ScriptOutline(const QByteArray &text);

    // The file's top-level commands, as one List.
    const Node &script() const { return top; }
    // The line at which reading stopped, or 0 when the whole file was read.
    int brokenAt() const { return broken; }

    // The lines holding an assignment of `name` that the shell runs as a variable
    // definition: after "export", or in a command made only of assignments.
    QList<int> definitionLines(const QByteArray &name) const;

    // True for NAME=... with a valid name.
    static bool isAssignment(const QByteArray &word, QByteArray *name = nullptr);

private:
    Node top;
    int broken = 0;
};
