/*
 * Makes the input of the benchmarks: environments, start-up files, a table of rows in memory and a
 * settings store. The random parts come from generators with fixed seeds, and each function that
 * needs one creates its own, so the draws of one function do not shift the data of another.
 * Environments are only returned, as "NAME=value" entries for the caller to install, while files
 * go straight to paths taken from BenchSession and SystemPaths. The saving and start-up benchmarks
 * therefore isolate the process before they call in here. startupLine() supplies filler lines and
 * counts open `if` blocks for the functions that assemble whole files.
 */
#include "benchdata.h"

#include "benchsession.h"

#include "model/evemodel.h"
#include "model/settingskeys.h"
#include "profiles/systempaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <random>

namespace BenchData {
namespace {

// Plain lower-case letters, three or more to a word. The words go unquoted into shell lines, alias
// names and variable names, so a space, a quote or a `%` in one of them would change what those
// lines mean.
const char *const words[] = {"alpha", "build", "cache", "data", "engine", "files", "gateway",
    "host", "index", "java", "kernel", "library", "module", "node", "output", "proxy", "queue",
    "render", "server", "theme", "user", "vector", "window", "xml", "yield", "zone"};
const char *const prefixes[]
    = {"APP", "TOOL", "PROJECT", "BUILD", "JAVA", "PYTHON", "GO", "NODE", "RUST", "QT", "GTK",
        "XDG_EXTRA", "DEV", "CI", "CLOUD", "DB", "MAVEN", "GRADLE", "CONDA", "Local"};

// The source of all random data here. Each draw advances the one engine, so the order of calls is
// part of the result: a draw added or removed shifts everything drawn after it. Helpers take the
// generator by reference, as a copy would repeat the same draws.
class Generator
{
public:
    explicit Generator(unsigned seed) : engine(seed) { }

    // Uniform over 0 to n - 1, both ends included, so n has to be at least 1. An empty list must
    // not be indexed with it.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine); }
    // True for `percent` of the 100 equally likely draws: chance(20) holds for 0 to 19. 0 never
    // holds and 100 always does.
    bool chance(int percent) { return below(100) < percent; }
    QString word() { return QLatin1String(words[below(int(std::size(words)))]); }
    QString prefix() { return QLatin1String(prefixes[below(int(std::size(prefixes)))]); }

    // The loop runs once more than the number drawn, so a path has one to four parts below /opt: a
    // draw of 2 runs for i = 2, 1, 0 and gives, say, /opt/cache/node/xml. The loops in value()
    // count the same way and never give an empty list.
    QString path()
    {
        QString p = QStringLiteral("/opt");
        for (int i = below(4); i >= 0; --i)
            p += QLatin1Char('/') + word();
        return p;
    }

    // Paths, path lists, numbers, words, URLs and sentences, from 1 to ~250 characters.
    QString value()
    {
        // Six kinds, equally likely. A list joins one to eight paths and a sentence one to ten
        // words. Only a sentence of two or more words contains a space, which is what quoted()
        // looks for.
        switch (below(6)) {
        case 0:
            return path();
        case 1: {
            QStringList list;
            for (int i = below(8); i >= 0; --i)
                list << path();
            return list.join(QLatin1Char(':'));
        }
        case 2:
            return QString::number(below(100000));
        case 3:
            return word();
        case 4:
            return QStringLiteral("https://%1.example.org/%2").arg(word(), word());
        default: {
            QStringList sentence;
            for (int i = below(10); i >= 0; --i)
                sentence << word();
            return sentence.join(QLatin1Char(' '));
        }
        }
    }

    // Nothing inside the value is escaped. That suffices for what value() makes, which has no
    // double quote, dollar sign, backquote or backslash; other text would need more than this.
    QString quoted(const QString &value)
    {
        return value.contains(QLatin1Char(' ')) ? QLatin1Char('"') + value + QLatin1Char('"')
                                                : value;
    }

private:
    std::mt19937 engine;
};

// The index at the end keeps the names distinct even when prefix and word repeat: GO, cache and 12
// give GO_CACHE_12. The prefix keeps its case, so some names are of mixed case.
QString largeName(int index, Generator &g)
{
    return g.prefix() + QLatin1Char('_') + g.word().toUpper() + QLatin1Char('_')
        + QString::number(index);
}

// One line of a large start-up file; most lines define a variable of the session.
// `open` counts the `if` blocks the lines so far leave open: a `fi` closes one, and
// the file's writer closes the rest, so that the shells accept every file.
QString startupLine(const QStringList &names, Generator &g, int &open)
{
    // Drawn for every line, also for the kinds that do not use it. `names` must not be empty.
    const QString name = names.at(g.below(names.size()));
    // The limits below are cumulative, so each share is the difference to the limit before: 55 %
    // exports, 10 % exports of other names, 7 % commented-out exports, 6 % comments, 8 %
    // assignments without export and 4 % additions to PATH. The last 10 % go to the switch, 2 % to
    // each of its cases.
    const int kind = g.below(100);
    if (kind < 55)
        return (g.chance(20) ? QStringLiteral("    export ") : QStringLiteral("export ")) + name
            + QLatin1Char('=') + g.quoted(g.value());
    // None of the generated or typical names starts with UNSET_, so these lines define variables
    // that the session does not have.
    if (kind < 65)
        return QStringLiteral("export UNSET_%1_%2=%3")
            .arg(g.word(), QString::number(g.below(1000)), g.quoted(g.value()));
    if (kind < 72)
        return QStringLiteral("# export ") + name + QLatin1Char('=') + g.value();
    if (kind < 78)
        return QStringLiteral("# %1 %2 %3 %4").arg(g.word(), g.word(), g.word(), g.word());
    if (kind < 86)
        return name + QLatin1Char('=') + g.quoted(g.value());
    if (kind < 90)
        return QStringLiteral("export PATH=\"$HOME/%1/bin:$PATH\"").arg(g.word());
    switch (g.below(5)) {
    case 0:
        ++open;
        return QStringLiteral("if [ -d \"$HOME/%1\" ]; then").arg(g.word());
    case 1:
        // With no block open, a `fi` would be a syntax error, so the line stays empty instead.
        if (open == 0)
            return QString();
        --open;
        return QStringLiteral("fi");
    case 2:
        return QStringLiteral("alias %1='%2 --%3'").arg(g.word(), g.word(), g.word());
    case 3:
        // Both markers are %1, so the file that is tested is also the one that is sourced.
        return QStringLiteral("[ -f %1 ] && . %1").arg(g.path());
    default:
        return QString();
    }
}

// The directory is a string literal set at build time and joined to "/debian/" by the compiler. A
// missing file ends the process, since a benchmark on empty input would still print a figure.
QByteArray debianFile(const char *name)
{
    QFile file(QStringLiteral(VUTRA_BENCH_DATA_DIR "/debian/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing benchmark data file %s", name);
    return file.readAll();
}

} // namespace

// The entries are the same on each call as long as the home directory is, because the generator
// below is created anew with its seed. writeSavingSession() relies on this when it calls here
// twice, once for the entries and once for their names.
QStringList typicalEnvironment()
{
    const QString home = BenchSession::home();
    QStringList entries = {
        QStringLiteral("SHELL=/bin/bash"),
        QStringLiteral("LOGNAME=user"),
        QStringLiteral("USER=user"),
        QStringLiteral("USERNAME=user"),
        QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"),
        QStringLiteral("LANG=en_GB.UTF-8"),
        QStringLiteral("LANGUAGE=en_GB:en"),
        QStringLiteral("LC_ADDRESS=en_GB.UTF-8"),
        QStringLiteral("LC_IDENTIFICATION=en_GB.UTF-8"),
        QStringLiteral("LC_MEASUREMENT=en_GB.UTF-8"),
        QStringLiteral("LC_MONETARY=en_GB.UTF-8"),
        QStringLiteral("LC_NAME=en_GB.UTF-8"),
        QStringLiteral("LC_NUMERIC=en_GB.UTF-8"),
        QStringLiteral("LC_PAPER=en_GB.UTF-8"),
        QStringLiteral("LC_TELEPHONE=en_GB.UTF-8"),
        QStringLiteral("LC_TIME=en_GB.UTF-8"),
        QStringLiteral("PWD=") + home,
        QStringLiteral("OLDPWD=") + home + QStringLiteral("/Documents"),
        QStringLiteral("TERM=xterm-256color"),
        QStringLiteral("COLORTERM=truecolor"),
        QStringLiteral("DISPLAY=:0"),
        QStringLiteral("WAYLAND_DISPLAY=wayland-0"),
        QStringLiteral("XDG_SESSION_TYPE=wayland"),
        QStringLiteral("XDG_SESSION_CLASS=user"),
        QStringLiteral("XDG_SESSION_ID=2"),
        QStringLiteral("XDG_SEAT=seat0"),
        QStringLiteral("XDG_VTNR=2"),
        QStringLiteral("XDG_CURRENT_DESKTOP=GNOME"),
        QStringLiteral("XDG_SESSION_DESKTOP=gnome"),
        QStringLiteral("XDG_MENU_PREFIX=gnome-"),
        QStringLiteral("XDG_DATA_DIRS=/usr/share/gnome:/usr/local/share/:/usr/share/"),
        QStringLiteral("DESKTOP_SESSION=gnome"),
        QStringLiteral("GDMSESSION=gnome"),
        QStringLiteral("GNOME_SETUP_DISPLAY=:1"),
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus"),
        QStringLiteral("SSH_AUTH_SOCK=/run/user/1000/keyring/ssh"),
        QStringLiteral("SSH_AGENT_LAUNCHER=gnome-keyring"),
        QStringLiteral("GPG_AGENT_INFO=/run/user/1000/gnupg/S.gpg-agent:0:1"),
        QStringLiteral("XAUTHORITY=/run/user/1000/.Xwaylandauth.3F8Q21"),
        QStringLiteral("XMODIFIERS=@im=ibus"),
        QStringLiteral("GTK_MODULES=gail:atk-bridge"),
        QStringLiteral("QT_ACCESSIBILITY=1"),
        QStringLiteral("QT_IM_MODULE=ibus"),
        QStringLiteral("SESSION_MANAGER=local/desk:@/tmp/.ICE-unix/1432,unix/desk:/tmp/"
                       ".ICE-unix/1432"),
        QStringLiteral("SYSTEMD_EXEC_PID=1450"),
        QStringLiteral("INVOCATION_ID=6a1f0c3e9b7d4e21a8c5f0d2b3e4a596"),
        QStringLiteral("JOURNAL_STREAM=8:23140"),
        QStringLiteral("MANAGERPID=1201"),
        QStringLiteral("GNOME_TERMINAL_SCREEN=/org/gnome/Terminal/screen/"
                       "5e1c0b7a_2f4d_4c1e_9a3b_8d6f0e2c1b4a"),
        QStringLiteral("GNOME_TERMINAL_SERVICE=:1.102"),
        QStringLiteral("VTE_VERSION=7006"),
        QStringLiteral("SHLVL=1"),
        QStringLiteral("EDITOR=vim"),
        QStringLiteral("VISUAL=vim"),
        QStringLiteral("PAGER=less"),
        QStringLiteral("LESSOPEN=| /usr/bin/lesspipe %s"),
        QStringLiteral("LESSCLOSE=/usr/bin/lesspipe %s %s"),
        QStringLiteral("MAIL=/var/mail/user"),
        QStringLiteral("HISTCONTROL=ignoreboth"),
        QStringLiteral("HISTSIZE=1000"),
        QStringLiteral("HISTFILESIZE=2000"),
        QStringLiteral("BROWSER=firefox"),
        QStringLiteral("DEBEMAIL=user@example.org"),
        QStringLiteral("DEBFULLNAME=Example User"),
        QStringLiteral("EMAIL=user@example.org"),
        QStringLiteral("DEBUGINFOD_URLS=https://debuginfod.debian.net"),
        QStringLiteral("JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64"),
        QStringLiteral("GOPATH=") + home + QStringLiteral("/go"),
        QStringLiteral("NVM_DIR=") + home + QStringLiteral("/.nvm"),
        QStringLiteral("CARGO_HOME=") + home + QStringLiteral("/.cargo"),
        QStringLiteral("PYTHONSTARTUP=") + home + QStringLiteral("/.pythonrc"),
        QStringLiteral("PKG_CONFIG_PATH=/usr/local/lib/pkgconfig"),
        QStringLiteral("MANPATH=/usr/local/man:/usr/local/share/man:/usr/share/man"),
        QStringLiteral("INFOPATH=/usr/local/share/info:/usr/share/info"),
        QStringLiteral("CC=gcc"),
        QStringLiteral("CXX=g++"),
        QStringLiteral("MAKEFLAGS=-j8"),
        QStringLiteral("GTK_THEME=Adwaita:dark"),
        QStringLiteral("XCURSOR_THEME=Adwaita"),
        QStringLiteral("XCURSOR_SIZE=24"),
        QStringLiteral("QT_QPA_PLATFORMTHEME=gnome"),
        QStringLiteral("MOZ_ENABLE_WAYLAND=1"),
        QStringLiteral("GSM_SKIP_SSH_AGENT_WORKAROUND=true"),
        QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE_PID=2210"),
        QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/org.gnome.Terminal."
                       "desktop"),
        QStringLiteral("WINDOWPATH=2"),
        QStringLiteral("TZ=Europe/London"),
        QStringLiteral("PS_FORMAT=pid,user,args"),
        QStringLiteral("GREP_COLORS=ms=01;31:mc=01;31:sl=:cx=:fn=35:ln=32:bn=32:se=36"),
        QStringLiteral("_=/usr/bin/env"),
    };
    // The colour table of ls: the longest value of most sessions.
    QStringList colours;
    Generator g(7);
    // Each entry has 11 characters, as in "*.cac=01;31" for i = 9, where 9 % 8 = 1. With the
    // colons between them, 120 entries add 1,439 characters. Patterns repeat, as there are far
    // fewer words than entries.
    for (int i = 0; i < 120; ++i)
        colours << QStringLiteral("*.%1=01;3%2").arg(g.word().left(3), QString::number(i % 8));
    entries << QStringLiteral("LS_COLORS=rs=0:di=01;34:ln=01;36:") + colours.join(QLatin1Char(':'));
    return entries;
}

// Puts the system-wide files under etcDir() and the skeleton files under the home directory with
// the names the shells look for. bench_startup calls it again after BenchSession::clear() to have
// the same files for its next measurement.
void writeDebianStartupFiles()
{
    const QString etc = SystemPaths::etcDir();
    const QString home = BenchSession::home();
    BenchSession::writeFile(etc + QStringLiteral("/profile"), debianFile("profile"));
    BenchSession::writeFile(etc + QStringLiteral("/bash.bashrc"), debianFile("bash.bashrc"));
    BenchSession::writeFile(home + QStringLiteral("/.bashrc"), debianFile("skel.bashrc"));
    BenchSession::writeFile(home + QStringLiteral("/.profile"), debianFile("skel.profile"));
    BenchSession::writeFile(home + QStringLiteral("/.bash_logout"), debianFile("skel.bash_logout"));
}

// Repeats the stock .bashrc, each copy followed by eight lines of its own, until the file has at
// least longFileLines lines. Copies are never cut, so the file can be longer than that.
QString writeLongFile()
{
    const QByteArray stock = debianFile("skel.bashrc");
    QByteArray content;
    int lines = 0;
    for (int copy = 0; lines < longFileLines; ++copy) {
        // All markers take the copy's number, so the names differ from copy to copy. The lines are
        // ones that are hard to read line by line: a value with a space, a here-document whose
        // lone apostrophe opens no quotation, and an export inside a function, which takes effect
        // only when the function is called.
        const QByteArray own = QStringLiteral("export TOOL_%1_HOME=\"$HOME/tool %1\"\n"
                                              "note=$(cat <<'EOF'\nit's copy %1\nEOF\n)\n"
                                              "use_%1() {\n    export TOOL_%1_MODE=on\n}\n")
                                   .arg(copy)
                                   .toUtf8();
        content += stock + own;
        lines += stock.count('\n') + own.count('\n');
    }
    const QString path = BenchSession::home() + QStringLiteral("/.bashrc");
    BenchSession::writeFile(path, content);
    return path;
}

// `scale` multiplies the variables and the files, but not the lines of a file. All lines draw from
// the full list of names, so one variable can be defined many times and in several files.
LargeSession writeLargeSession(int scale)
{
    LargeSession session;
    Generator g(2024);

    QStringList names;
    const int variables = largeVariables * scale;
    names.reserve(variables);
    session.environment.reserve(variables + 3);
    session.environment << QStringLiteral("SHELL=/bin/bash") << QStringLiteral("LOGNAME=user")
                        << QStringLiteral("LANG=C.UTF-8");
    // The size before the append serves as the index, so the names are numbered from 0 without
    // gaps.
    while (names.size() < variables) {
        names << largeName(names.size(), g);
        session.environment << names.constLast() + QLatin1Char('=') + g.value();
    }
    // The extra byte is the terminating null that each entry has in a process's environment. The
    // three fixed entries count too.
    for (const QString &entry : qAsConst(session.environment))
        session.environmentBytes += entry.toLocal8Bit().size() + 1;
    // The isolation entries belong to every process and are no data of the session.

    const int files = largeFiles * scale;
    for (int f = 0; f < files; ++f) {
        // The first half of the files is the system's and the rest the user's. With 50 files, 0 is
        // the system profile, 1 to 24 go to profile.d, 25 is ~/.bashrc and 26 to 49 go to
        // ~/.config/shell.
        const bool system = f < files / 2;
        QString name;
        if (f == 0)
            name = SystemPaths::profile();
        else if (f == files / 2)
            name = BenchSession::home() + QStringLiteral("/.bashrc");
        else if (system)
            name = SystemPaths::etcDir() + QStringLiteral("/profile.d/bench-%1.sh").arg(f);
        else
            name = BenchSession::home() + QStringLiteral("/.config/shell/bench-%1.sh").arg(f);
        (system ? session.systemFiles : session.userFiles) << name;

        QByteArray content;
        content.reserve(largeFileLines * 64);
        // Counted anew for each file, since an `if` has to be closed in the file that opens it.
        int open = 0;
        for (int line = 0; line < largeFileLines; ++line) {
            content += startupLine(names, g, open).toUtf8();
            content += '\n';
        }
        // One `fi` for each block still open; with none open this appends nothing. The count of
        // lines below includes them.
        content += QByteArray("fi\n").repeated(open);
        BenchSession::writeFile(name, content);
        session.fileBytes += content.size();
        session.lines += largeFileLines + open;
    }
    return session;
}

// All changed variables are in the environment, but only four fifths of them are defined in the
// file. bench_saving works out the same share and stops if the model finds another number, so the
// two have to change together.
SavingSession writeSavingSession()
{
    SavingSession session;
    Generator g(4242);
    session.environment = typicalEnvironment();
    for (int i = 0; i < savingChanged; ++i) {
        session.changed << QStringLiteral("SAVED_%1_%2").arg(g.word().toUpper()).arg(i);
        session.environment << session.changed.constLast() + QLatin1Char('=') + g.value();
    }

    // The definitions of the first 80 are spread evenly over the file.
    const int defined = savingChanged * 4 / 5;
    const int spacing = savingFileLines / defined;
    // The other lines define only variables of the typical session.
    QStringList names;
    // Cuts at the first equals sign only, so XMODIFIERS=@im=ibus gives XMODIFIERS.
    for (const QString &entry : typicalEnvironment())
        names << entry.section(QLatin1Char('='), 0, 0);
    QByteArray content;
    int open = 0;
    for (int line = 0; line < savingFileLines; ++line) {
        // The second condition matters when the division above leaves a remainder: later multiples
        // of the spacing then become filler lines instead of reading past the variables meant for
        // the file. Filler never uses a SAVED_ name, so each of these variables is defined exactly
        // once.
        const QString text = line % spacing == 0 && line / spacing < defined
            ? QStringLiteral("export ") + session.changed.at(line / spacing) + QLatin1Char('=')
                + g.quoted(g.value())
            : startupLine(names, g, open);
        content += text.toUtf8() + '\n';
    }
    content += QByteArray("fi\n").repeated(open);
    session.file = BenchSession::home() + QStringLiteral("/.bashrc");
    BenchSession::writeFile(session.file, content);
    return session;
}

// Builds the rows without a model. The origins are only names of files: nothing is written here,
// and the files need not exist.
VariableRows largeTable(int count)
{
    Generator g(99);
    QStringList origins;
    for (int f = 0; f < largeFiles; ++f)
        origins << BenchSession::home() + QStringLiteral("/.config/shell/bench-%1.sh").arg(f);
    const QString system = EveModel::systemMarker();

    VariableRows rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString description;
        if (g.chance(30))
            description = QStringLiteral("The %1 %2 of the %3.").arg(g.word(), g.word(), g.word());
        // The cells go in by position, so they have to follow the order of Column. About 40 % of
        // the rows have the system marker as origin; the others draw one of 50 files, so
        // largeFiles must be at least 50.
        rows.append({largeName(i, g), g.value(), g.chance(40) ? system : origins.at(g.below(50)),
            description, Scope::local(), g.chance(5) ? vipTrue() : QString(), QString()});
    }
    return rows;
}

// Adds to the store and clears nothing, so a caller that wants exactly `count` variables empties
// the settings first, as bench_saving does. Returns the path of the store's file, which the
// callers read or measure.
QString writeSavedVariables(int count, const QString &application)
{
    Generator g(1900);
    // An empty `application` means the store of the running benchmark. bench_startup passes the
    // editor's name instead, so that the editor it starts as a child process finds the variables.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
        QCoreApplication::organizationName(),
        application.isEmpty() ? QCoreApplication::applicationName() : application);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("SAVED_%1_%2").arg(g.prefix()).arg(i);
        QStringList sentence;
        for (int w = g.below(8); w >= 0; --w)
            sentence << g.word();
        settings.setValue(SettingsKeys::description(name), sentence.join(QLatin1Char(' ')));
        // Every second variable gets this key as well, with an empty value: of five variables,
        // those with i = 1 and 3.
        if (i % 2)
            settings.setValue(SettingsKeys::vip(name), QString());
    }
    // Brings the changes to disk before the path is handed out, as the callers go on to read the
    // file itself or start a process that does.
    settings.sync();
    return settings.fileName();
}

} // namespace BenchData
