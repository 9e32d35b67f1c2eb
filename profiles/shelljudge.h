#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// Decides, before a start-up file is replaced, whether its new content may replace the
// old, by asking the shells that read the file; nothing of either content is run.
//
// The new content must parse wherever the old one parsed ("bash -n", "dash -n" for
// files sh reads, "tcsh -n" for csh files where tcsh is installed), and its commands
// must be the old ones except the definitions of the names the save meant to change.
// The commands are compared in bash's own printing of them (bash --pretty-print):
// comments, blanks and line continuations do not count, quoted text and
// here-documents count byte for byte. Where the two printings differ, every command
// that differs must be a top-level simple command that only defines intended names
// ("NAME=value", "export", "declare -x", "unset"), and with those definitions taken
// away both sides must be the same. An edit anywhere else (inside a string, a
// here-document, a function, a conditional, a command substitution) is refused, and so
// is whatever the judge cannot be sure of. csh files, which no shell prints, are
// compared line by line instead: a changed line must be a top-level "setenv" or
// "unsetenv" of an intended name.
//
// Line ends count as the save writes them: carriage returns before a line feed and a
// missing last line feed are not differences. NUL bytes are dropped, as bash drops
// them when it reads a file.
class ShellJudge
{
public:
    enum class Family {
        Sh, // read by sh (dash on Debian) and by bash: ~/.profile, /etc/profile
        Bash, // read by bash only: ~/.bashrc, /etc/bash.bashrc
        Csh, // csh and tcsh: ~/.cshrc, ~/.tcshrc, /etc/csh.cshrc
    };
    // The shells that read a file of this name; an unknown name counts as sh, the
    // strictest.
    static Family familyOf(const QString &path);

    enum class Outcome {
        Accepted,
        Broken, // a shell no longer reads the new content to its end
        Changed, // a command other than the intended definitions differs
        Unchecked, // a shell is missing, crashed or ran out of time: not shown safe
    };
    struct Verdict
    {
        Outcome outcome = Outcome::Unchecked;
        int line = 0; // of the new content, from 1; 0 where no line can be named
        QString reason; // for the user (context "EveModel"): names the file and the line
        QString detail; // what a shell said, or what differs; untranslated, for logs
        bool accepted() const { return outcome == Outcome::Accepted; }
    };

    explicit ShellJudge(Family family);

    // Of processor time per shell run (a judgement takes a few); a run that uses more
    // is killed and the edit refused.
    void setDeadline(int milliseconds) { deadline = milliseconds; }

    Verdict judge(const QString &fileName, const QByteArray &oldContent,
        const QByteArray &newContent, const QSet<QString> &names) const;

private:
    Family family;
    int deadline = 5000;
};
