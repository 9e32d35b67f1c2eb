#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>

// Which sessions see a variable saved into a start-up file: a prediction from the
// shells' documented start-up rules and from the files themselves (their guards,
// conditionals and the files they source). Where the rules or the files leave the
// answer open, the answer is "unknown", never a guess.
namespace Reach {

enum class Context {
    NewTerminal, // the user's shell, interactive and not a login shell
    LoginShell, // the user's shell as a login shell that runs a command
    ShLogin, // sh as a login shell: what display managers read through ~/.profile
    DesktopSession, // the programs of the graphical session
};
constexpr Context allContexts[]
    = {Context::NewTerminal, Context::LoginShell, Context::ShLogin, Context::DesktopSession};

enum class Answer { Yes, No, Unknown };

struct Reason
{
    enum class Kind {
        Read, // yes: the context reads the file and reaches the line
        ReadThrough, // yes: through the source command at `other`:`atLine`
        NotRead, // no: the context reads no such file
        HiddenBy, // no: bash logins read `other` instead
        AfterGuard, // no: `line` follows the return for non-interactive shells at `atLine`
        AfterReturn, // no: `line` follows a return at `atLine`
        AfterExit, // no: the shell ends at `atLine`
        ConditionFalse, // no: the conditional at `atLine` does not run the line here
        InSubshell, // no: the line runs in a subshell started at `atLine`
        AfterCshGuard, // no: `line` follows csh's exit for non-interactive shells at `atLine`
        AfterCshExit, // no: csh stops reading the file at the exit at `atLine`
        CshError, // no: the error at `atLine` ends csh's reading of its start-up files
        ChangedAfter, // no: `atLine` unsets or sets the variable again
        MayChangeAfter, // unknown: `atLine` may unset or set the variable again
        Jump, // unknown: after the goto or onintr at `atLine`, the order is not known
        CshExport, // no: csh and tcsh do not understand export lines
        InFunction, // unknown: only where the function defined at `atLine` is called
        InConditional, // unknown: depends on the condition at `atLine`
        InLoop, // unknown: inside the loop at `atLine`
        MayStop, // unknown: the command at `atLine` may stop reading the file
        ShellChanged, // unknown: the command at `atLine` changes which files are read
        SourceUnknown, // unknown: the file sourced at `atLine` cannot be told
        Unreadable, // unknown: the file cannot be read (`atLine` 0) or not from `atLine` on
        UnknownShell, // unknown: the start-up rules of the shell `other` are not known
        DesktopUnknown, // unknown: the kind of graphical session is not known
        DesktopSystemd, // unknown: a systemd session reads environment.d, shells maybe
        DesktopManager, // unknown: the display manager `other` may or may not read it
    };
    Kind kind = Kind::NotRead;
    QString file; // the file the line numbers refer to
    int line = 0; // the definition's line (1 when a save adds it)
    int atLine = 0;
    QString other;
};

struct Verdict
{
    Answer answer = Answer::Unknown;
    Reason reason;
};

// How the graphical session comes by its environment, as far as it can be told.
struct Session
{
    enum class Kind {
        Unknown,
        Systemd, // a systemd user session: ~/.config/environment.d/*.conf
        XSession, // Debian's Xsession: ~/.xsessionrc, and ~/.profile through the DM
    };
    Kind kind = Kind::Unknown;
    QString displayManager; // its program name, when known
    bool readsProfile = false; // the display manager sources /etc/profile and ~/.profile
    bool readsXsessionrc = false;

    // From the program's environment and the system files under SystemPaths::root().
    static Session detect(const QProcessEnvironment &environment);
};

enum class Shell { Bash, BashAsSh, Dash, Zsh, Tcsh, Csh, Other };
// The kind of shell a path names, from the program it resolves to.
Shell shellOf(const QString &path);

class Model
{
public:
    // `shell` is the user's login shell; `sh` the shell that runs /bin/sh scripts.
    Model(const QString &home, const QString &shell, const Session &session,
        const QString &sh = QStringLiteral("/bin/sh"));

    // For the definition of `name` that a save leaves in `file`: the lines that
    // define it there now, or the first line, where a save adds a new definition.
    // `content`, when given, stands for the file as the save will leave it.
    Verdict verdict(Context context, const QString &file, const QString &name,
        const QByteArray *content = nullptr) const;

    QString home() const { return homeDir; }
    QString shell() const { return shellPath; }
    const Session &session() const { return desktop; }

private:
    QString homeDir;
    QString shellPath;
    QString shPath;
    Session desktop;
};

} // namespace Reach
