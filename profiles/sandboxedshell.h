#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a shell over a text only in the modes that read it without running any of it:
// "bash -n", "dash -n", "tcsh -n" and "bash --pretty-print". The text may come from an
// attacker-shaped file, so the shell gets nothing it could act on even if it did run
// something: an empty environment with a PATH that leads nowhere, bash's restricted
// mode, no start-up files, /dev/null as input, "/" as working directory, no right to
// write a file or dump core, a process group of its own that is killed at the
// deadline. The text goes through a sealed anonymous file in memory that the shell
// reads as /dev/fd/3: never through a command line, never onto a disk, and the
// caller makes no write() of its own for it.
class SandboxedShell
{
public:
    enum class Shell { Bash, Dash, Tcsh };

    struct Result
    {
        bool finished = false; // exited on its own before the deadline
        int exitCode = -1;
        QByteArray output;
        QByteArray errors;
        // Exited with status 0 and said nothing on its error channel (where the shells
        // also put warnings such as a here-document that runs to the end of the file).
        bool clean() const { return finished && exitCode == 0 && errors.isEmpty(); }
    };

    // The shell's fixed path, or empty when it is not installed. The user's PATH is
    // never searched: it is set by the very files being checked.
    static QString program(Shell shell);
    static QString name(Shell shell);

    // Of processor time per run, so that a busy machine does not count; a run that uses
    // more, or makes no progress for long, is killed and counts as not finished.
    void setDeadline(int milliseconds) { deadline = milliseconds; }

    // The shell's parse check of the text.
    Result check(Shell shell, const QByteArray &text) const;
    // bash's own printing of the commands of the text, one top-level command after
    // the other, without comments; for a text with a syntax error, of the commands
    // before the one that holds it (those a shell reading the file runs), and
    // exit status 1.
    Result print(const QByteArray &text) const;

private:
    Result run(Shell shell, const QStringList &options, const QByteArray &text) const;

    int deadline = 5000;
};
