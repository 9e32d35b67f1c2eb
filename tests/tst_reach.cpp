// Where a saved definition applies: the model's prediction for sandboxed homes,
// compared with what the real shells hand to programs when they start as a new
// terminal and as a login.

#include "app/translations.h"
#include "profiles/fileeditor.h"
#include "profiles/reach.h"
#include "profiles/reachcheck.h"
#include "profiles/reachtext.h"
#include "profiles/scriptoutline.h"
#include "profiles/systempaths.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QTranslator>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using Reach::Answer;
using Reach::Context;
using Why = Reach::Reason::Kind;

// Makes the two enums usable as column types: QTest::addColumn and QFETCH pass values by meta
// type. The macro has to stand at global scope, outside the anonymous namespace below, and ahead
// of the first use.
Q_DECLARE_METATYPE(Reach::Answer)
Q_DECLARE_METATYPE(Reach::Reason::Kind)

namespace {

// The system start-up files the shells read, laid from the test root over the real
// ones in a mount namespace of this process alone, so that the shells and the model
// read the same files and the real /etc stays as it is.
const char *const systemFiles[] = {"/etc/profile", "/etc/bash.bashrc", "/etc/zsh/zshenv",
    "/etc/zsh/zprofile", "/etc/zsh/zshrc", "/etc/zsh/zlogin", "/etc/csh.cshrc", "/etc/csh.login"};
// Stays false until the mounts are known to be private. predictionAndShells reads it before each
// round of bind mounts and skips the row rather than mount over files the whole machine sees.
bool privateEtc = false;

// On failure this returns quietly with privateEtc still false, so the tests run on and only the
// rows that need their own /etc files skip the part with the real shells.
void enterPrivateMounts()
{
    // Root has the right to a mount namespace; others may get one in a user namespace.
    if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return;
    // A new mount namespace can still share its mounts with the one it was copied from, and a bind
    // mount would then show up there too. Making the whole tree private, from "/" down, cuts that
    // link, so the flag turns true only when this call succeeds.
    privateEtc = mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Both paths have to exist, since a bind mount of a file needs a file to sit on. The caller checks
// the target, and writeSession has created the source.
bool layOver(const QString &source, const char *target)
{
    // Takes away what an earlier row laid here, so that mounts do not pile up over the rows. The
    // result is ignored because on the first row there is usually nothing to unmount. MNT_DETACH
    // lets it work even while a process still has the file open.
    umount2(target, MNT_DETACH);
    // For a bind mount the file system type and the data argument are not used, hence the null
    // pointers.
    return mount(QFile::encodeName(source).constData(), target, nullptr, MS_BIND, nullptr) == 0;
}

// Falls back to the given shape only when the file cannot be opened. A file that opens but is
// empty is returned as empty.
QByteArray readOrShape(const char *path, const QByteArray &shape)
{
    QFile file {QLatin1String(path)};
    return file.open(QIODevice::ReadOnly) ? file.readAll() : shape;
}

// The shape of a new user's start-up files on Debian (the bash package's skeleton):
// the interactive guard near the top of ~/.bashrc, ~/.profile sourcing it under bash.
const QByteArray skelBashrc = "# ~/.bashrc: executed by bash(1) for non-login shells.\n\n"
                              "# If not running interactively, don't do anything\n"
                              "case $- in\n    *i*) ;;\n      *) return;;\nesac\n\n"
                              "HISTCONTROL=ignoreboth\nshopt -s histappend\n"
                              "if [ -x /usr/bin/dircolors ]; then\n"
                              "    test -r ~/.dircolors && eval \"$(dircolors -b ~/.dircolors)\" "
                              "|| eval \"$(dircolors -b)\"\n"
                              "    alias ls='ls --color=auto'\nfi\n";
// ~/.bashrc is sourced with no test for an interactive shell, so a login bash does enter it and
// goes as far as its guard. A sh that is not bash has no BASH_VERSION and never gets there, which
// is why the ~/.bashrc rows expect No for the sh login.
const QByteArray skelProfile
    = "# ~/.profile: executed by the command interpreter for login shells.\n\n"
      "# if running bash\nif [ -n \"$BASH_VERSION\" ]; then\n"
      "    # include .bashrc if it exists\n    if [ -f \"$HOME/.bashrc\" ]; then\n"
      "\t. \"$HOME/.bashrc\"\n    fi\nfi\n\n"
      "# set PATH so it includes user's private bin if it exists\n"
      "if [ -d \"$HOME/bin\" ] ; then\n    PATH=\"$HOME/bin:$PATH\"\nfi\n";

// Root's start-up files as Debian's base system installs them, else their shape.
QByteArray rootBashrc()
{
    // The fallback has no interactive guard, unlike skelBashrc, so a login bash runs it to the
    // end.
    return readOrShape("/usr/share/base-files/dot.bashrc",
        "# ~/.bashrc: executed by bash(1) for non-login shells.\n\n# umask 022\n");
}

QByteArray rootProfile()
{
    // This shape tests $BASH where skelProfile tests $BASH_VERSION, so the model has to understand
    // both ways of asking for bash.
    return readOrShape("/usr/share/base-files/dot.profile",
        "# ~/.profile: executed by Bourne-compatible login shells.\n\n"
        "if [ \"$BASH\" ]; then\n  if [ -f ~/.bashrc ]; then\n    . ~/.bashrc\n  fi\nfi\n\n"
        "mesg n 2> /dev/null || true\n");
}

QByteArray etcProfile()
{
    // /etc/bash.bashrc is sourced from here only if PS1 is set and the shell is bash not running
    // as /bin/sh. A non-interactive login bash has no PS1, so it reads /etc/profile but never
    // reaches /etc/bash.bashrc.
    return readOrShape("/usr/share/base-files/profile",
        "if [ \"$(id -u)\" -eq 0 ]; then\n  PATH=\"/usr/sbin:/usr/bin:/sbin:/bin\"\nelse\n"
        "  PATH=\"/usr/bin:/bin\"\nfi\nexport PATH\n\n"
        "if [ \"${PS1-}\" ]; then\n  if [ \"${BASH-}\" ] && [ \"$BASH\" != \"/bin/sh\" ]; then\n"
        "    if [ -f /etc/bash.bashrc ]; then\n      . /etc/bash.bashrc\n    fi\n  else\n"
        "    PS1='$ '\n  fi\nfi\n");
}

// The guard tests PS1, not $-. Its return ends only this file, and the shell goes on with the next
// one.
const QByteArray etcBashBashrc = "# System-wide .bashrc file for interactive bash(1) shells.\n\n"
                                 "# If not running interactively, don't do anything\n"
                                 "[ -z \"$PS1\" ] && return\n\nshopt -s checkwinsize\n";

QString inHome(const QString &name)
{
    return TestSupport::home() + QLatin1Char('/') + name;
}

// A file written in place, so that a bind mount of it sees the new content.
void writeInPlace(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Truncate keeps the inode, and the inode is what a bind mount holds on to. Writing a new file
    // and renaming it over the old one would leave the shells reading the old content.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

using Files = QMap<QByteArray, QByteArray>;

// Indexed by int(Answer) in the failure messages, so the order here has to follow the order of the
// enum.
const char *const answerNames[] = {"yes", "no", "unknown"};

} // namespace

// Each slot ending in _data fills the table for the slot of the same name without the suffix, and
// Qt Test pairs them by name. Only predictionAndShells sets the model against real shells. The
// other tests exercise the outline, the model, the wording or ReachCheck on their own.
class tst_Reach : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void outline_data();
    void outline();
    void predictionAndShells_data();
    void predictionAndShells();
    void desktopSession_data();
    void desktopSession();
    void summaryText_data();
    void summaryText();
    void unsetShellIsSaidSo();
    void sourcedPipeIsNotRead();
    void checkRejectsInvalidNames();
    void checkKillsAShellPastItsDeadline();

private:
    // Lays out one sandboxed session: `files` maps "~/name" or "/etc/..." to content.
    void writeSession(const Files &files);
};

// Qt Test calls a slot of this name before each test function and, for tests with a table, before
// each row, so the reset is not just once per test.
void tst_Reach::init()
{
    TestSupport::resetSession();
}

// Keys in `files` other than "~/..." count only if they are listed in systemFiles. Any other
// "/etc/..." key is passed over, so a new system file has to be added to that list first.
void tst_Reach::writeSession(const Files &files)
{
    // Every system file is written, and those the row does not name come out empty, because
    // value() returns an empty array for a missing key. So no content from an earlier row is left,
    // and layOver finds a source for each path.
    for (const char *path : systemFiles)
        writeInPlace(SystemPaths::under(QLatin1String(path)), files.value(path));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.key().startsWith("~/"))
            writeInPlace(inHome(QString::fromUtf8(it.key().mid(2))), it.value());
    }
}

// `lines` holds the 1-based lines that define A. `brokenAt` is the line where the outline loses
// track of the script, or 0 if it follows it to the end.
void tst_Reach::outline_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<int>("brokenAt");

    QTest::newRow("export and plain assignment")
        << QByteArray("export A=1\nB=2 A=3\nA=4 cmd\n") << QList<int> {1, 2} << 0;
    QTest::newRow("here-document and comment are no definitions")
        << QByteArray("cat <<EOF\nexport A=1\nEOF\n# export A=2\nexport A=3\n") << QList<int> {5}
        << 0;
    QTest::newRow("quoted text spanning lines")
        << QByteArray("echo 'a\nexport A=1'\nexport A=2 \\\n  B=1\n") << QList<int> {3} << 0;
    // The outline lists definitions even where they may never run. Whether they do run is for the
    // model to judge, as the function and conditional rows of predictionAndShells show.
    QTest::newRow("inside a function and a case")
        << QByteArray("f() {\n  export A=1\n}\ncase $x in a) export A=2;; esac\n")
        << QList<int> {2, 4} << 0;
    QTest::newRow("case inside command substitution")
        << QByteArray("x=$(case a in a) echo;; esac)\nexport A=1\n") << QList<int> {} << 1;
    QTest::newRow("open quote") << QByteArray("export A=1\necho \"\nexport A=2\n") << QList<int> {1}
                                << 2;
    // An open block is reported at the end instead: the text has two lines, and 3 is the line
    // after the last.
    QTest::newRow("unclosed if") << QByteArray("if true; then\n export A=1\n") << QList<int> {2}
                                 << 3;
}

void tst_Reach::outline()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, lines);
    QFETCH(int, brokenAt);
    const ScriptOutline outline(text);
    QCOMPARE(outline.brokenAt(), brokenAt);
    // Once the outline has lost track its lines mean nothing, so the lists given in the broken
    // rows are not compared.
    if (!brokenAt)
        QCOMPARE(outline.definitionLines("A"), lines);
}

// Each row gives the start-up files, the one file asked about and the answer for three kinds of
// shell. If that file does not yet set VUTRA_REACH, the question is what a new definition would
// do. Unknown stands for cases where the model must not commit itself, and there the value in the
// real shell is not compared.
void tst_Reach::predictionAndShells_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<Files>("files");
    QTest::addColumn<QByteArray>("target"); // "~/name" or "/etc/..."
    QTest::addColumn<Answer>("terminal");
    QTest::addColumn<Answer>("login");
    QTest::addColumn<Answer>("shLogin");
    QTest::addColumn<Why>("loginWhy"); // the reason given for the login shell

    const QByteArray before = "export VUTRA_REACH=saved\n";
    const QByteArray after = "\nexport VUTRA_REACH=saved\n";
    const QByteArray bashrc = skelBashrc;
    const QByteArray profile = skelProfile;
    const QByteArray sourceProfile = "[ -f ~/.profile ] && . ~/.profile\n";
    const QString bash = QStringLiteral("/bin/bash");
    const Answer Y = Answer::Yes, N = Answer::No, U = Answer::Unknown;

    // A login bash reads ~/.profile, which sources ~/.bashrc, and the definition comes ahead of
    // the guard. The file is reached by way of another one, hence ReadThrough and not Read.
    QTest::newRow("bash: ~/.bashrc before the guard")
        << bash << Files {{"~/.bashrc", before + bashrc}, {"~/.profile", profile}}
        << QByteArray("~/.bashrc") << Y << Y << N << Why::ReadThrough;
    // The same path as in the row above, but a login shell that is not interactive leaves at the
    // guard before it gets to the line.
    QTest::newRow("bash: ~/.bashrc after the guard")
        << bash << Files {{"~/.bashrc", bashrc + after}, {"~/.profile", profile}}
        << QByteArray("~/.bashrc") << Y << N << N << Why::AfterGuard;
    // A login bash reads only the first it finds of ~/.bash_profile, ~/.bash_login and ~/.profile.
    // Here ~/.profile is never run, and with it goes the only way to ~/.bashrc.
    QTest::newRow("bash: ~/.bashrc with a ~/.bash_profile")
        << bash
        << Files {{"~/.bashrc", before + bashrc}, {"~/.profile", profile},
               {"~/.bash_profile", "umask 022\n"}}
        << QByteArray("~/.bashrc") << Y << N << N << Why::NotRead;
    // sh knows nothing of ~/.bash_profile and still reads ~/.profile, so only the bash login loses
    // the definition.
    QTest::newRow("bash: ~/.profile hidden by ~/.bash_profile")
        << bash
        << Files {{"~/.bashrc", bashrc}, {"~/.profile", before + profile},
               {"~/.bash_profile", "umask 022\n"}}
        << QByteArray("~/.profile") << N << N << Y << Why::HiddenBy;
    QTest::newRow("bash: ~/.bash_profile sources ~/.profile")
        << bash
        << Files {{"~/.bashrc", bashrc}, {"~/.profile", before + profile},
               {"~/.bash_profile", sourceProfile}}
        << QByteArray("~/.profile") << N << Y << Y << Why::ReadThrough;
    // No file sets the variable, so the model judges a definition yet to be added. The test later
    // puts one at the top of ~/.profile before it starts the shells.
    QTest::newRow("bash: ~/.profile, new definition at the top")
        << bash << Files {{"~/.bashrc", bashrc}, {"~/.profile", profile}}
        << QByteArray("~/.profile") << N << Y << Y << Why::Read;
    QTest::newRow("bash: [ -z \"$PS1\" ] && return")
        << bash
        << Files {{"~/.bashrc", "[ -z \"$PS1\" ] && return\n" + after}, {"~/.profile", profile}}
        << QByteArray("~/.bashrc") << Y << N << N << Why::AfterGuard;
    QTest::newRow("bash: [[ $- != *i* ]] && return")
        << bash
        << Files {{"~/.bashrc", "[[ $- != *i* ]] && return\n" + after}, {"~/.profile", profile}}
        << QByteArray("~/.bashrc") << Y << N << N << Why::AfterGuard;
    // The model does not claim to know whether setup is called, so both bash answers are Unknown.
    // The sh login is still a firm No, as it never gets to ~/.bashrc.
    QTest::newRow("bash: inside a function")
        << bash
        << Files {{"~/.bashrc", "setup() {\n  export VUTRA_REACH=saved\n}\n"},
               {"~/.profile", profile}}
        << QByteArray("~/.bashrc") << U << U << N << Why::InFunction;
    // A file test such as this one can be worked out from the home directory: "none" does not
    // exist there, so the answer is a firm No. The next row has a condition the model cannot work
    // out.
    QTest::newRow("bash: inside a conditional that is false")
        << bash
        << Files {{"~/.bashrc", "if [ -d \"$HOME/none\" ]; then\n  export VUTRA_REACH=saved\nfi\n"},
               {"~/.profile", profile}}
        << QByteArray("~/.bashrc") << N << N << N << Why::ConditionFalse;
    QTest::newRow("bash: inside a conditional that is not known")
        << bash
        << Files {{"~/.bashrc",
                      "if command -v none >/dev/null; then\n  export VUTRA_REACH=saved\nfi\n"},
               {"~/.profile", profile}}
        << QByteArray("~/.bashrc") << U << U << N << Why::InConditional;
    // bash leaves PS1 unset when it is not interactive, so the guard fires. dash, the sh of
    // Debian, sets PS1 in any case and runs on to the definition.
    QTest::newRow("bash: a guard in ~/.profile returns for bash only")
        << bash
        << Files {{"~/.bashrc", bashrc}, {"~/.profile", "[ -z \"$PS1\" ] && return\n" + after}}
        << QByteArray("~/.profile") << N << N << Y << Why::AfterGuard;
    // Unlike return, exit ends the whole login shell, so the real one may never answer. The
    // comparison with the shells accepts such silence where No is expected.
    QTest::newRow("bash: exit before the line")
        << bash << Files {{"~/.bashrc", bashrc}, {"~/.profile", "exit 0\n" + after}}
        << QByteArray("~/.profile") << N << N << N << Why::AfterExit;

    const QString zsh = QStringLiteral("/usr/bin/zsh");
    QTest::newRow("zsh: ~/.profile is not read by zsh")
        << zsh << Files {{"~/.profile", before}} << QByteArray("~/.profile") << N << N << Y
        << Why::NotRead;
    // zsh reads ~/.zshrc only when interactive, and ~/.zshenv in the next row on every start.
    QTest::newRow("zsh: ~/.zshrc") << zsh << Files {{"~/.zshrc", before}} << QByteArray("~/.zshrc")
                                   << Y << N << N << Why::NotRead;
    QTest::newRow("zsh: ~/.zshenv") << zsh << Files {{"~/.zshenv", before}}
                                    << QByteArray("~/.zshenv") << Y << Y << N << Why::Read;
    // The source command is hidden in a string handed to emulate. The model does not follow it and
    // says Unknown instead of No.
    QTest::newRow("zsh: ~/.zprofile sources ~/.profile in sh emulation")
        << zsh << Files {{"~/.profile", before}, {"~/.zprofile", "emulate sh -c '. ~/.profile'\n"}}
        << QByteArray("~/.profile") << N << U << Y << Why::SourceUnknown;

    const QString tcsh = QStringLiteral("/usr/bin/tcsh");
    const QByteArray setenv = "setenv VUTRA_REACH saved\n";
    // Debian's /etc/csh.cshrc: key bindings for interactive tcsh, then its drop-ins.
    const QByteArray etcCshrc = "if ($?tcsh && $?prompt) then\n\tbindkey \"\\e[1~\" "
                                "beginning-of-line\n\tset autolist\n\tset prompt = \"%m%# \"\n"
                                "endif\n\nset dir=/etc/csh/cshrc.d\n"
                                "if (-e $dir && `/bin/ls $dir` != \"\") then\n"
                                "  foreach FILE (`/bin/ls $dir/*`)\n    source $FILE;\n  end;\n"
                                "endif\n";
    // The file is read, but export is no csh command, so the line sets nothing in either tcsh
    // context.
    QTest::newRow("tcsh: export lines in ~/.cshrc")
        << tcsh << Files {{"~/.cshrc", before}} << QByteArray("~/.cshrc") << N << N << N
        << Why::CshExport;
    // The system file has command substitution, a loop and a source of a variable path. None of
    // that may make the model unsure about a plain setenv in a later file.
    QTest::newRow("tcsh: setenv in ~/.cshrc, after Debian's /etc/csh.cshrc")
        << tcsh << Files {{"~/.cshrc", setenv}, {"/etc/csh.cshrc", etcCshrc}}
        << QByteArray("~/.cshrc") << Y << Y << N << Why::Read;
    // tcsh falls back to ~/.cshrc only when there is no ~/.tcshrc. The reason has to be NotRead
    // and not CshExport, although the hidden file holds an export line.
    QTest::newRow("tcsh: ~/.tcshrc hides ~/.cshrc")
        << tcsh << Files {{"~/.cshrc", before}, {"~/.tcshrc", "set x = 1\n"}}
        << QByteArray("~/.cshrc") << N << N << N << Why::NotRead;
    QTest::newRow("tcsh: ~/.tcshrc sources ~/.cshrc")
        << tcsh << Files {{"~/.cshrc", setenv}, {"~/.tcshrc", "source ~/.cshrc\n"}}
        << QByteArray("~/.cshrc") << Y << Y << N << Why::ReadThrough;
    // tcsh sets prompt only when it is interactive, so $?prompt plays the part that $- and PS1
    // play for bash. The next rows write the same guard in other forms.
    QTest::newRow("tcsh: after if (! $?prompt) exit")
        << tcsh << Files {{"~/.tcshrc", "if (! $?prompt) exit\n" + setenv}}
        << QByteArray("~/.tcshrc") << Y << N << N << Why::AfterCshGuard;
    QTest::newRow("tcsh: after if ($?prompt == 0) exit")
        << tcsh << Files {{"~/.tcshrc", "if ($?prompt == 0) exit\n" + setenv}}
        << QByteArray("~/.tcshrc") << Y << N << N << Why::AfterCshGuard;
    QTest::newRow("tcsh: after the block form of the guard")
        << tcsh
        << Files {{"~/.cshrc",
               "if (! $?prompt) then\n  # not interactive\n  exit\nendif\n" + setenv}}
        << QByteArray("~/.cshrc") << Y << N << N << Why::AfterCshGuard;
    // With no definition in the file yet, the new one goes to the top and so ahead of the guard.
    // The login answer is therefore Yes, where the rows above say No.
    QTest::newRow("tcsh: a new definition goes above the guard")
        << tcsh << Files {{"~/.tcshrc", "if (! $?prompt) exit\nset history = 100\n"}}
        << QByteArray("~/.tcshrc") << Y << Y << N << Why::Read;
    QTest::newRow("tcsh: inside if ($?prompt) then")
        << tcsh
        << Files {{"~/.tcshrc",
               "if ($?prompt) then\n  set prompt = \"%m> \"\n  " + setenv + "endif\n"}}
        << QByteArray("~/.tcshrc") << Y << N << N << Why::ConditionFalse;
    // The mirror image of the row above: only a shell without a prompt enters the else branch, so
    // the login has the variable and the terminal lacks it.
    QTest::newRow("tcsh: in the else of if ($?prompt)")
        << tcsh
        << Files {{"~/.tcshrc", "if ($?prompt) then\n  set x = 1\nelse\n  " + setenv + "endif\n"}}
        << QByteArray("~/.tcshrc") << N << Y << N << Why::Read;
    // An interactive shell fails the first test and goes on to $?tcsh, which holds. A
    // non-interactive one takes the first branch and never looks at the second.
    QTest::newRow("tcsh: in an else if after if (! $?prompt)")
        << tcsh
        << Files {{"~/.tcshrc",
               "if (! $?prompt) then\n  set x = 1\nelse if ($?tcsh) then\n  " + setenv + "endif\n"}}
        << QByteArray("~/.tcshrc") << Y << N << N << Why::ConditionFalse;
    QTest::newRow("tcsh: inside a conditional that is not known")
        << tcsh << Files {{"~/.tcshrc", "if (-d ~/none) then\n  " + setenv + "endif\n"}}
        << QByteArray("~/.tcshrc") << U << U << N << Why::InConditional;
    QTest::newRow("tcsh: inside a loop")
        << tcsh << Files {{"~/.tcshrc", "foreach d (~/none)\n  " + setenv + "end\n"}}
        << QByteArray("~/.tcshrc") << U << U << N << Why::InLoop;
    QTest::newRow("tcsh: after an exit at the top")
        << tcsh << Files {{"~/.tcshrc", "exit\n" + setenv}} << QByteArray("~/.tcshrc") << N << N
        << N << Why::AfterCshExit;
    // exit in a csh start-up file stops the reading of that file, not the shell, so a login still
    // goes on to ~/.login.
    QTest::newRow("tcsh: an exit in ~/.tcshrc ends only that file")
        << tcsh << Files {{"~/.tcshrc", "exit\n"}, {"~/.login", setenv}} << QByteArray("~/.login")
        << N << Y << N << Why::Read;
    // Reaching the definition is not enough: a later line that takes the variable away decides the
    // answer. The next row does so only for shells without a prompt.
    QTest::newRow("tcsh: unsetenv after it")
        << tcsh << Files {{"~/.cshrc", setenv + "unsetenv VUTRA_REACH\n"}} << QByteArray("~/.cshrc")
        << N << N << N << Why::ChangedAfter;
    QTest::newRow("tcsh: unsetenv after it for non-interactive shells")
        << tcsh << Files {{"~/.tcshrc", setenv + "if (! $?prompt) unsetenv VUTRA_REACH\n"}}
        << QByteArray("~/.tcshrc") << Y << N << N << Why::ChangedAfter;
    QTest::newRow("tcsh: an exit in a sourced file ends only that file")
        << tcsh
        << Files {{"~/.tcshrc", "source ~/.aliases\n" + setenv},
               {"~/.aliases", "alias ll 'ls -l'\nexit\n"}}
        << QByteArray("~/.tcshrc") << Y << Y << N << Why::Read;
    QTest::newRow("tcsh: ~/.login, for logins only")
        << tcsh << Files {{"~/.cshrc", "set x = 1\n"}, {"~/.login", setenv}}
        << QByteArray("~/.login") << N << Y << N << Why::Read;
    // tcsh treats a missing file in source as an error and drops the rest of the script, so the
    // setenv below it never runs.
    QTest::newRow("tcsh: after sourcing a missing file")
        << tcsh << Files {{"~/.tcshrc", "source ~/.aliases\n" + setenv}} << QByteArray("~/.tcshrc")
        << N << N << N << Why::CshError;
    // Using an unset variable is an error in csh that ends the script. Whether MANPATH is set
    // depends on the environment the shell inherits, so the answer is Unknown.
    QTest::newRow("tcsh: after a variable that may be unset")
        << tcsh << Files {{"~/.tcshrc", "setenv MANPATH ${MANPATH}:~/man\n" + setenv}}
        << QByteArray("~/.tcshrc") << U << U << N << Why::MayStop;
    QTest::newRow("tcsh: after a goto")
        << tcsh << Files {{"~/.tcshrc", "goto skip\n" + setenv + "skip:\n"}}
        << QByteArray("~/.tcshrc") << U << U << N << Why::Jump;

    QTest::newRow("root's ~/.bashrc from the base system")
        << bash << Files {{"~/.bashrc", rootBashrc()}, {"~/.profile", rootProfile()}}
        << QByteArray("~/.bashrc") << Y << Y << N << Why::ReadThrough;
    // Rows with "/etc/..." keys can be tried on the real shells only with private mounts. Without
    // them, these rows end in a skip after the prediction has been checked.
    QTest::newRow("root: /etc/profile")
        << bash
        << Files {{"/etc/profile", before + etcProfile()}, {"/etc/bash.bashrc", etcBashBashrc}}
        << QByteArray("/etc/profile") << N << Y << Y << Why::Read;
    // The definition does stand after a guard, but the login shell never opens the file, as
    // /etc/profile sources it only when PS1 is set. The reason is therefore NotRead and not
    // AfterGuard.
    QTest::newRow("root: /etc/bash.bashrc after its guard")
        << bash
        << Files {{"/etc/profile", etcProfile()}, {"/etc/bash.bashrc", etcBashBashrc + after}}
        << QByteArray("/etc/bash.bashrc") << Y << N << N << Why::NotRead;
}

// Works in two halves on the same files. First the model predicts the answers from the files as
// they stand. Then the definition is added if it is missing, and ReachCheck starts the real shells
// to see whether they agree.
void tst_Reach::predictionAndShells()
{
    QFETCH(QString, shell);
    QFETCH(Files, files);
    QFETCH(QByteArray, target);
    QFETCH(Answer, terminal);
    QFETCH(Answer, login);
    QFETCH(Answer, shLogin);
    QFETCH(Why, loginWhy);

    writeSession(files);
    const QString file = target.startsWith("~/") ? inHome(QString::fromUtf8(target.mid(2)))
                                                 : SystemPaths::under(QString::fromUtf8(target));
    // Built after writeSession, so that the row's files are in place whenever the model looks at
    // them.
    const Reach::Model model(TestSupport::home(), shell, Reach::Session {});
    const QList<QPair<Context, Answer>> expected = {{Context::NewTerminal, terminal},
        {Context::LoginShell, login}, {Context::ShLogin, shLogin}};
    for (const auto &e : expected) {
        const Reach::Verdict v = model.verdict(e.first, file, QStringLiteral("VUTRA_REACH"));
        QVERIFY2(v.answer == e.second,
            qPrintable(QStringLiteral("context %1: predicted %2, expected %3 (reason %4)")
                           .arg(int(e.first))
                           .arg(QLatin1String(answerNames[int(v.answer)]),
                               QLatin1String(answerNames[int(e.second)]))
                           .arg(int(v.reason.kind))));
        // Only the login reason is in the table. Comparing as int makes a mismatch print both
        // numbers.
        if (e.first == Context::LoginShell)
            QCOMPARE(int(v.reason.kind), int(loginWhy));
    }

    // The shells themselves, after the save has added a definition the file lacked.
    const QByteArray content = TestSupport::readFile(file);
    // Goes at the top, where the model assumed a new definition would go, and in the syntax of the
    // file: setenv for csh files, export for the others. This has to come after the prediction, or
    // the model would no longer be judging a file without the definition.
    if (!content.contains("VUTRA_REACH"))
        writeInPlace(file,
            (ShellFile::syntaxOf(file) == ShellFile::Syntax::Csh ? "setenv VUTRA_REACH saved\n"
                                                                 : "export VUTRA_REACH=saved\n")
                + content);
    // Stands after the predictions on purpose, so that these are checked even on a machine without
    // this shell.
    if (!QFileInfo::exists(shell))
        QSKIP("this shell is not installed (scripts/install-deps.sh installs it)");
    bool needsSystemFiles = false;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        needsSystemFiles = needsSystemFiles || it.key().startsWith("/etc/");
    // With private mounts every row gets the test's system files. Without them, a row that names
    // no "/etc/..." file still runs against the machine's own, provided /etc/profile exists there.
    // The remaining cases are skipped.
    if (needsSystemFiles || !QFileInfo::exists(QStringLiteral("/etc/profile")) || privateEtc) {
        if (!privateEtc)
            QSKIP("no private mount namespace to lay the test's /etc files over the real ones");
        for (const char *path : systemFiles) {
            // System files this machine does not have are passed over, for example those of zsh
            // where it is not installed, because there is nothing to mount on.
            if (QFileInfo::exists(QLatin1String(path)))
                QVERIFY(layOver(SystemPaths::under(QLatin1String(path)), path));
        }
    }
    ReachCheck check;
    ReachCheck::Request request;
    request.home = TestSupport::home();
    request.user = QStringLiteral("tester");
    request.shell = shell;
    request.names = QStringList {QStringLiteral("VUTRA_REACH")};
    QVERIFY(check.start(request));
    check.waitForFinished();
    for (const auto &e : expected) {
        // Each shell has to answer even where the prediction is Unknown. Silence passes only with
        // an expected No, as when exit ends the shell early.
        const ReachCheck::Seen seen = check.seen(e.first);
        QVERIFY2(seen.status == ReachCheck::Seen::Status::Answered
                || (e.second == Answer::No && seen.status == ReachCheck::Seen::Status::Silent),
            qPrintable(
                QStringLiteral("context %1: status %2").arg(int(e.first)).arg(int(seen.status))));
        if (e.second == Answer::Unknown)
            continue;
        // Compares with the exact value, so a variable that is set to something else counts as
        // lacking, just like an unset one.
        const bool has = seen.values.value(QStringLiteral("VUTRA_REACH")) == QLatin1String("saved");
        QVERIFY2(has == (e.second == Answer::Yes),
            qPrintable(QStringLiteral("context %1: the shell %2 the variable")
                           .arg(int(e.first))
                           .arg(QLatin1String(has ? "has" : "lacks"))));
    }
}

void tst_Reach::desktopSession_data()
{
    QTest::addColumn<QByteArray>("displayManager");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<Why>("why");

    QTest::newRow("gdm3: ~/.profile")
        << QByteArray("/usr/sbin/gdm3") << QByteArray("~/.profile") << Answer::Yes << Why::Read;
    // ~/.profile is read by sh in this session, so its test for bash fails and ~/.bashrc is never
    // sourced, even though the user's shell is /bin/bash.
    QTest::newRow("gdm3: ~/.bashrc under sh")
        << QByteArray("/usr/sbin/gdm3") << QByteArray("~/.bashrc") << Answer::No << Why::NotRead;
    QTest::newRow("other manager: ~/.xsessionrc")
        << QByteArray("/usr/bin/xdm") << QByteArray("~/.xsessionrc") << Answer::Yes << Why::Read;
    // The model cannot tell whether a manager other than the one above reads ~/.profile, so it
    // says Unknown and names the manager as the reason.
    QTest::newRow("other manager: ~/.profile")
        << QByteArray("/usr/bin/xdm") << QByteArray("~/.profile") << Answer::Unknown
        << Why::DesktopManager;
}

void tst_Reach::desktopSession()
{
    QFETCH(QByteArray, displayManager);
    QFETCH(QByteArray, target);
    QFETCH(Answer, answer);
    QFETCH(Why, why);

    // The layout is the same for all rows, and only ~/.xsessionrc holds the definition. For
    // ~/.profile and ~/.bashrc the model is asked about one yet to be added.
    writeSession({{"~/.bashrc", skelBashrc}, {"~/.profile", skelProfile},
        {"/etc/profile", etcProfile()}, {"~/.xsessionrc", "export VUTRA_REACH=saved\n"}});
    // The snippet names the user's file only through USERXSESSIONRC, which none of the files laid
    // out here sets. The model has to know which file is meant to reach the Yes of the
    // ~/.xsessionrc row.
    writeInPlace(SystemPaths::under(QStringLiteral("/etc/X11/Xsession")), "#!/bin/sh\n");
    writeInPlace(SystemPaths::under(QStringLiteral("/etc/X11/Xsession.d/40x11-common_xsessionrc")),
        "[ -r \"$USERXSESSIONRC\" ] && . \"$USERXSESSIONRC\"\n");
    writeInPlace(SystemPaths::under(QStringLiteral("/etc/X11/default-display-manager")),
        displayManager + '\n');
    // A default-built environment is empty, so the session the tests themselves run in has no say
    // in what is detected.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    const Reach::Session session = Reach::Session::detect(environment);
    QCOMPARE(session.kind, Reach::Session::Kind::XSession);

    const Reach::Model model(TestSupport::home(), QStringLiteral("/bin/bash"), session);
    const Reach::Verdict v = model.verdict(Context::DesktopSession,
        inHome(QString::fromUtf8(target.mid(2))), QStringLiteral("VUTRA_REACH"));
    QCOMPARE(v.answer, answer);
    QCOMPARE(int(v.reason.kind), int(why));

    // Wayland alone does not tell how the session was started, so the kind stays Unknown. It
    // becomes Systemd once XDG_RUNTIME_DIR points to a directory that contains "systemd".
    QProcessEnvironment wayland;
    wayland.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    QCOMPARE(Reach::Session::detect(wayland).kind, Reach::Session::Kind::Unknown);
    QDir().mkpath(TestSupport::home() + QStringLiteral("/run/systemd"));
    wayland.insert(QStringLiteral("XDG_RUNTIME_DIR"), TestSupport::home() + QStringLiteral("/run"));
    QCOMPARE(Reach::Session::detect(wayland).kind, Reach::Session::Kind::Systemd);
}

// Both texts come from the same verdicts: `summary` uses marks and brackets, `spoken` puts the
// answers into words. Both give a reason for No and none for Yes. A change of wording in the
// source or the translation has to be repeated here.
void tst_Reach::summaryText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("spoken");

    QTest::newRow("English")
        << "C"
        << QString::fromUtf8(
               "Will apply to: new terminals \u2713 \u00b7 login shells \u2717 (line 40 "
               "is after the non-interactive return in ~/.bashrc) \u00b7 desktop "
               "session \u2717 (~/.bashrc is not read)")
        << "Will apply to: new terminals: yes; login shells: no, line 40 is after the "
           "non-interactive return in ~/.bashrc; desktop session: no, ~/.bashrc is not read";
    QTest::newRow("German")
        << "de_DE"
        << QString::fromUtf8("Gilt für: neue Terminals \u2713 \u00b7 Login-Shells \u2717 (Zeile 40 "
                             "steht nach dem Rücksprung für nicht interaktive Shells in ~/.bashrc) "
                             "\u00b7 Desktop-Sitzung \u2717 (~/.bashrc wird nicht gelesen)")
        << QString::fromUtf8(
               "Gilt für: neue Terminals: ja; Login-Shells: nein, Zeile 40 steht nach "
               "dem Rücksprung für nicht interaktive Shells in ~/.bashrc; "
               "Desktop-Sitzung: nein, ~/.bashrc wird nicht gelesen");
}

void tst_Reach::summaryText()
{
    QFETCH(QString, locale);
    QFETCH(QString, summary);
    QFETCH(QString, spoken);

    installTranslations(qApp, QLocale(locale));
    const QString home = TestSupport::home();
    const QString bashrc = home + QStringLiteral("/.bashrc");
    using Reach::Reason;
    const ReachText::Verdicts verdicts
        = {{Context::NewTerminal, {Answer::Yes, Reason {Why::Read, bashrc, 40, 0, {}}}},
            {Context::LoginShell, {Answer::No, Reason {Why::AfterGuard, bashrc, 40, 6, {}}}},
            {Context::DesktopSession, {Answer::No, Reason {Why::NotRead, bashrc, 40, 0, {}}}}};
    const QString shown = ReachText::summary(verdicts, home);
    const QString said = ReachText::spoken(verdicts, home);
    // Has to come before the comparisons: a failing QCOMPARE leaves the function at once, and the
    // German translator would stay installed for later tests, which look for English text. The
    // texts were fetched above for the same reason.
    for (QTranslator *t : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    QCOMPARE(shown, summary);
    QCOMPARE(said, spoken);
}

// su and cron may leave SHELL out: the reason says so rather than naming nothing.
void tst_Reach::unsetShellIsSaidSo()
{
    // The empty QString stands for the missing SHELL. The answer has to be Unknown, since without
    // a shell there is no telling which files are read.
    const QString home = TestSupport::home();
    const Reach::Model model(home, QString(), Reach::Session());
    const Reach::Verdict verdict = model.verdict(
        Context::NewTerminal, home + QStringLiteral("/.bashrc"), QStringLiteral("A"));
    QCOMPARE(verdict.answer, Answer::Unknown);
    const QString text = ReachText::summary({{Context::NewTerminal, verdict}}, home);
    QVERIFY2(text.contains(QLatin1String("SHELL is not set")), qPrintable(text));
}

// The prediction runs at each keystroke in the editor: a FIFO that a start-up file
// sources must not hold it up, for sh files as for csh files.
void tst_Reach::sourcedPipeIsNotRead()
{
    const QString pipe = inHome(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A writer that never writes: a read of the pipe would wait for ever.
    const int writer = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
    // Linux opens a FIFO for reading and writing without waiting for a partner. While this
    // descriptor is open, a reader can open the pipe too but then finds neither data nor an end of
    // file.
    QVERIFY(writer >= 0);
    // A is set after the source line, so the model cannot judge it without first dealing with the
    // pipe.
    writeInPlace(inHome(QStringLiteral(".bashrc")), ". ~/pipe\nexport A=1\n");
    writeInPlace(inHome(QStringLiteral(".tcshrc")), "source ~/pipe\nsetenv A 1\n");
    // On a thread of its own, left behind if it hangs, so that the test fails rather
    // than waits.
    std::packaged_task<int()> task([home = TestSupport::home()]() {
        // The lambda owns a copy of the home path and uses nothing else of this function, as its
        // thread may outlive the test.
        int answers = 0;
        for (const char *shell : {"/bin/bash", "/bin/tcsh"}) {
            const Reach::Model model(home, QLatin1String(shell), Reach::Session());
            // Index 5 is the first letter after "/bin/": 'b' picks ~/.bashrc, and the 't' of tcsh
            // picks ~/.tcshrc.
            const QString file = home + QLatin1String(shell[5] == 'b' ? "/.bashrc" : "/.tcshrc");
            // The verdict itself is not checked, only that the call comes back.
            model.verdict(Context::NewTerminal, file, QStringLiteral("A"));
            ++answers;
        }
        return answers;
    });
    // The future has to be taken before the task is moved into the thread. Unlike one from
    // std::async, it does not wait in its destructor, so a hung thread cannot hold up the end of
    // the test.
    std::future<int> predicted = task.get_future();
    std::thread(std::move(task)).detach();
    const bool ended = predicted.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    ::close(writer);
    // Checked only after the writer is closed, so that the descriptor is not left open on failure
    // and a reader still blocked on the pipe gets its end of file.
    QVERIFY2(ended, "the prediction waited on the pipe");
    // Does not block, as the future is known to be ready. The 2 shows that both the bash and the
    // tcsh round came to an end.
    QCOMPARE(predicted.get(), 2);
}

// Names must be refused before any shell is started, among them those that begin with a digit or
// contain shell syntax or a space.
void tst_Reach::checkRejectsInvalidNames()
{
    ReachCheck check;
    ReachCheck::Request request;
    request.home = TestSupport::home();
    request.shell = QStringLiteral("/bin/bash");
    for (const char *bad : {"", "1A", "A-B", "A;B", "A$(id)", "A B"}) {
        // The valid PATH comes first, so a check of the first name alone would not pass this test.
        request.names = QStringList {QStringLiteral("PATH"), QLatin1String(bad)};
        QVERIFY2(!check.start(request), bad);
        // A refused request leaves nothing running, which is what lets the loop use the same
        // object again.
        QVERIFY(!check.isRunning());
    }
    // A leading underscore, mixed case and a digit after the first character are all allowed.
    QVERIFY(ReachCheck::isValidName(QStringLiteral("_Java_HOME2")));
}

void tst_Reach::checkKillsAShellPastItsDeadline()
{
    // A start-up file that never ends, with noise and a child of its own.
    writeSession({{"~/.bashrc", "echo hello\nsleep 300 &\nsleep 300\n"},
        {"~/.profile", "echo noise; export VUTRA_REACH=saved\n"}});
    // The interactive bash hangs in ~/.bashrc, while the sh login reads only ~/.profile, where
    // nothing sources the other file. One shell running out of time must not spoil the answer of
    // another.
    ReachCheck check;
    ReachCheck::Request request;
    request.home = TestSupport::home();
    request.shell = QStringLiteral("/bin/bash");
    request.names = QStringList {QStringLiteral("VUTRA_REACH")};
    // Half a second against sleeps of 300 seconds, so the wait below can only end soon if the
    // deadline is enforced. The background sleep inherits the shell's output, so the wait must not
    // depend on that being closed.
    request.deadlineMs = 500;
    QVERIFY(check.start(request));
    check.waitForFinished();
    QVERIFY(!check.isRunning());
    QCOMPARE(check.seen(Context::NewTerminal).status, ReachCheck::Seen::Status::TimedOut);
    QCOMPARE(check.seen(Context::ShLogin).status, ReachCheck::Seen::Status::Answered);
    // The exact value shows that the "noise" line printed by ~/.profile is kept apart from the
    // answer.
    QCOMPARE(check.seen(Context::ShLogin).values.value(QStringLiteral("VUTRA_REACH")),
        QStringLiteral("saved"));
}

// Written out instead of using QTEST_MAIN, which would build the application itself and leave no
// room for the steps that have to come before it.
int main(int argc, char *argv[])
{
    // Before any thread exists: a new mount namespace needs a process of one thread.
    enterPrivateMounts();
    // Comes ahead of QApplication, whose constructor already reads the environment and may start
    // threads.
    TestSupport::isolateProcess();
    QApplication app(argc, argv);
    TestSupport::watchModals();
    tst_Reach tc;
    // QTEST_MAIN would otherwise take care of this; it tells Qt Test where the source lies, for
    // looking up test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_reach.moc"
