#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

// Reads bash's own printing of commands (SandboxedShell::print) as far as it is made of
// simple commands in lists: the one shape a save's edits of definitions take. Bash has
// already normalised the text (no comments, no line continuations, one blank between
// words, each command on its line), so a small reader suffices; it refuses everything
// it is not sure of: compound commands, functions, redirections, here-documents,
// background jobs, a "case" in a command substitution.
namespace PrintedCommands {

struct Command
{
    QList<QByteArray> words; // as printed: quotes and substitutions kept
    // What follows it: "\n", ";", "&&", "||", "|", or empty after the last one.
    QByteArray separator;
};

// False when the text holds anything but simple commands.
bool split(const QByteArray &text, QVector<Command> *commands);

} // namespace PrintedCommands
