/*
 * Describes well-known environment variables from one fixed table that pairs a name with a flag
 * and an English description. entries() hands out the whole table in its written order, and find()
 * picks one row by name through a hash that is built from the table on first use. Both lead to the
 * same objects, so a row reached by one is the very row reached by the other. The table is
 * constant and the hash is not changed once built, so there is nothing to set up or refresh.
 * Descriptions are only marked for translation here and come out in English.
 */
#include "profiles/catalogue.h"

#include <QHash>
#include <QString>

namespace Catalogue {
namespace {

// Gives the flag in the second column a readable name, since a bare true would say nothing beside
// a variable's name. Rows such as PATH, HOME, IFS and DISPLAY carry it. The two constants have
// different lengths and the rows are not padded to match, which is fine as long as the formatter
// stays switched off around the table.
constexpr bool critical = true;
// The opposite flag, used for rows such as PS1, LANG and COLORTERM. It says nothing about whether
// a variable is known: a plain row is found by find() like any other, while a variable without a
// row gives a null pointer, so callers have to keep the two cases apart.
constexpr bool plain = false;

// clang-format off
const std::array<Entry, size> table = {{
    {"HOME", critical, QT_TRANSLATE_NOOP("EveModel", "The current user's home directory; the default for the cd built-in. The value of this variable is also used by tilde expansion.")},
    {"LOGNAME", critical, QT_TRANSLATE_NOOP("EveModel", "Your logname")},
    {"SHELL", critical, QT_TRANSLATE_NOOP("EveModel", "Your shell")},
    {"CDPATH", critical, QT_TRANSLATE_NOOP("EveModel", "A colon-separated list of directories in which the cd built-in looks for the destination directory.")},
    {"IFS", critical, QT_TRANSLATE_NOOP("EveModel", "The characters that separate fields when the shell splits words after expansion and when the read built-in splits lines into words.")},
    {"MAIL", critical, QT_TRANSLATE_NOOP("EveModel", "A mail file or Maildir directory in which the shell watches for new mail when MAILPATH is not set.")},
    {"MAILPATH", critical, QT_TRANSLATE_NOOP("EveModel", "A colon-separated list of files that the shell checks for new mail.")},
    {"OPTARG", critical, QT_TRANSLATE_NOOP("EveModel", "The value of the last option argument processed by the getopts built-in.")},
    {"OPTIND", critical, QT_TRANSLATE_NOOP("EveModel", "The index of the next argument to be processed by the getopts built-in.")},
    {"PATH", critical, QT_TRANSLATE_NOOP("EveModel", "A colon-separated list of directories in which the shell looks for commands.")},
    {"PS1", plain, QT_TRANSLATE_NOOP("EveModel", "The primary prompt string.")},
    {"PS2", plain, QT_TRANSLATE_NOOP("EveModel", "The secondary prompt string, shown when a command needs more input; the default is \"> \".")},
    {"BASH", critical, QT_TRANSLATE_NOOP("EveModel", "The full file name used to invoke this instance of bash.")},
    {"BASH_ENV", critical, QT_TRANSLATE_NOOP("EveModel", "A file of commands that bash reads to initialise itself before it runs a shell script.")},
    {"BASH_VERSION", critical, QT_TRANSLATE_NOOP("EveModel", "The version of this instance of bash.")},
    {"BASH_VERSINFO", critical, QT_TRANSLATE_NOOP("EveModel", "A read-only array whose members hold the version information of this instance of bash.")},
    {"COLUMNS", critical, QT_TRANSLATE_NOOP("EveModel", "The width of the terminal, used by the select command to print selection lists and updated by an interactive shell when the window size changes.")},
    {"COMP_CWORD", critical, QT_TRANSLATE_NOOP("EveModel", "The index into COMP_WORDS of the word under the cursor, available to functions run by programmable completion.")},
    {"COMP_LINE", critical, QT_TRANSLATE_NOOP("EveModel", "The current command line, available to functions and commands run by programmable completion.")},
    {"UID", critical, QT_TRANSLATE_NOOP("EveModel", "The numeric user ID of the current user, set when the shell starts and read-only.")},
    {"SHLVL", critical, QT_TRANSLATE_NOOP("EveModel", "The nesting level of the shell, incremented by one each time a new instance of bash starts.")},
    {"SHELLOPTS", critical, QT_TRANSLATE_NOOP("EveModel", "A read-only, colon-separated list of the shell options enabled with set -o.")},
    {"REPLY", plain, QT_TRANSLATE_NOOP("EveModel", "The line of input read by the read built-in when it is given no variable name.")},
    {"GS_LIB", critical, QT_TRANSLATE_NOOP("EveModel", "GHOSTSCRIPT library.")},
    {"TIMEFORMAT", plain, QT_TRANSLATE_NOOP("EveModel", "The format in which the shell shows the timing information of a pipeline prefixed with the time reserved word.")},
    {"RANDOM", plain, QT_TRANSLATE_NOOP("EveModel", "Each time this parameter is referenced, a random integer between 0 and 32767 is generated. Assigning a value to this variable seeds the random number generator.")},
    {"PWD", plain, QT_TRANSLATE_NOOP("EveModel", "The current working directory as set by the cd built-in.")},
    {"PROMPT_COMMAND", critical, QT_TRANSLATE_NOOP("EveModel", "A command that the shell runs before it shows each primary prompt.")},
    {"PPID", critical, QT_TRANSLATE_NOOP("EveModel", "The process ID of the shell's parent process, read-only.")},
    {"OSTYPE", critical, QT_TRANSLATE_NOOP("EveModel", "A string that describes the operating system on which bash runs.")},
    {"LANG", plain, QT_TRANSLATE_NOOP("EveModel", "Used to determine the locale category for any category not specifically selected with a variable starting with LC_.")},
    {"LC_ALL", plain, QT_TRANSLATE_NOOP("EveModel", "Overrides LANG and every other LC_ variable that selects a locale category.")},
    {"HOSTNAME", plain, QT_TRANSLATE_NOOP("EveModel", "The name of the current host, set by the shell when it starts.")},
    {"HISTCONTROL", critical, QT_TRANSLATE_NOOP("EveModel", "A colon-separated list of values, such as ignorespace, ignoredups and erasedups, that controls how commands are saved in the history list.")},
    {"USER", critical, QT_TRANSLATE_NOOP("EveModel", "The login name of the current user.")},
    {"SSH_AGENT_PID", critical, QT_TRANSLATE_NOOP("EveModel", "The process ID of the running ssh-agent, which ssh-agent -k uses to find the agent to stop.")},
    {"DESKTOP_SESSION", critical, QT_TRANSLATE_NOOP("EveModel", "Stores the desktop name.. kde, gnome or something else.")},
    {"XDG_SESSION_COOKIE", critical, QT_TRANSLATE_NOOP("EveModel", "XDG_SESSION_COOKIE: Variable set by XDG_Utils package.")},
    {"XDG_DATA_DIRS", critical, QT_TRANSLATE_NOOP("EveModel", "XDG_DATA_DIRS: A colon-separated list of directories, in order of preference, that are searched for data files besides the user's own data directory.")},
    {"XCURSOR_THEME", plain, QT_TRANSLATE_NOOP("EveModel", "XCURSOR_THEME: The name of the mouse cursor theme that the X cursor library loads.")},
    {"XAUTHORITY", critical, QT_TRANSLATE_NOOP("EveModel", "XAUTHORITY: The file that holds the authorization data for connecting to the X server; ~/.Xauthority when it is not set.")},
    {"WINDOWPATH", critical, QT_TRANSLATE_NOOP("EveModel", "WINDOWPATH: The number of the virtual terminal on which the session's X server runs, set by xinit or the display manager.")},
    {"WINDOWID", critical, QT_TRANSLATE_NOOP("EveModel", "WINDOWID: The X window ID of the terminal emulator window in which the shell runs.")},
    {"USERNAME", plain, QT_TRANSLATE_NOOP("EveModel", "USERNAME: Name of logined user.")},
    {"TERM", critical, QT_TRANSLATE_NOOP("EveModel", "TERM: The type of the terminal, used to look up its capabilities in the terminfo database.")},
    {"SSH_AUTH_SOCK", critical, QT_TRANSLATE_NOOP("EveModel", "SSH_AUTH_SOCK: The path of the socket through which ssh and related programs talk to the authentication agent.")},
    {"SESSION_MANAGER", critical, QT_TRANSLATE_NOOP("EveModel", "SESSION_MANAGER: The network addresses at which applications reach the X session manager.")},
    {"OLDPWD", critical, QT_TRANSLATE_NOOP("EveModel", "OLDPWD: The previous working directory as set by the cd built-in.")},
    {"LS_COLORS", critical, QT_TRANSLATE_NOOP("EveModel", "LS_COLORS: The colours in which ls shows file names by type and extension, usually set with dircolors.")},
    {"LANGUAGE", plain, QT_TRANSLATE_NOOP("EveModel", "LANGUAGE: A colon-separated list of languages, in order of preference, in which GNU gettext looks for translated messages.")},
    {"MC_SID", critical, QT_TRANSLATE_NOOP("EveModel", "ID of instance of Midnight Commander.")},
    {"KONSOLE_DCOP_SESSION", critical, QT_TRANSLATE_NOOP("EveModel", "KONSOLE_DCOP_SESSION: The DCOP reference of the Konsole session in which the shell runs, for scripts that control that session under KDE 3.")},
    {"KONSOLE_DCOP", critical, QT_TRANSLATE_NOOP("EveModel", "KONSOLE_DCOP: The DCOP reference of the Konsole window in which the shell runs, for scripts that control that window under KDE 3.")},
    {"KDE_MULTIHEAD", critical, QT_TRANSLATE_NOOP("EveModel", "KDE_MULTIHEAD: Set to true when KDE runs a separate desktop on each screen of a multi-head display.")},
    {"KDE_SESSION_UID", critical, QT_TRANSLATE_NOOP("EveModel", "KDE_SESSION_UID: The numeric ID of the user who started the KDE session.")},
    {"KDE_FULL_SESSION", critical, QT_TRANSLATE_NOOP("EveModel", "KDE_FULL_SESSION: Set to true by the KDE start-up script, so that programs can tell that they run in a KDE session.")},
    {"GTK_RC_FILES", critical, QT_TRANSLATE_NOOP("EveModel", "GTK_RC_FILES: A colon-separated list of resource files that GTK+ programs read for their theme and settings when no list of their own version is set.")},
    {"GTK2_RC_FILES", critical, QT_TRANSLATE_NOOP("EveModel", "GTK2_RC_FILES: A colon-separated list of resource files that GTK+ 2 programs read for their theme and settings in place of the default ones.")},
    {"GDMSESSION", critical, QT_TRANSLATE_NOOP("EveModel", "GDMSESSION: The name of the session that was chosen at the GDM login screen.")},
    {"GDM_XSERVER_LOCATION", critical, QT_TRANSLATE_NOOP("EveModel", "GDM_XSERVER_LOCATION: Set by GDM to the kind of X server that the session runs on, usually local.")},
    {"GDM_LANG", critical, QT_TRANSLATE_NOOP("EveModel", "GDM_LANG: The language that was chosen at the GDM login screen for the session.")},
    {"DISPLAY", critical, QT_TRANSLATE_NOOP("EveModel", "DISPLAY: The X display to which graphical programs connect, such as :0 for the first display of this machine.")},
    {"DESKTOP_STARTUP_ID", critical, QT_TRANSLATE_NOOP("EveModel", "DESKTOP_STARTUP_ID: The start-up notification ID that a launcher hands to a program, so that the desktop can show feedback until its window appears.")},
    {"COLORTERM", plain, QT_TRANSLATE_NOOP("EveModel", "Additional property of terminal emulator.")},
    {"MC_TMPDIR", critical, QT_TRANSLATE_NOOP("EveModel", "MC_TMPDIR: The directory in which Midnight Commander keeps its temporary files, set for the programs it starts.")},
    {"KDE_SESSION_VERSION", critical, QT_TRANSLATE_NOOP("EveModel", "Since KDE4 contains the major version number.")},
}};
// clang-format on

} // namespace

// Returns a reference, so nothing is copied and the rows stay valid for as long as the program
// runs. The array's length is part of its type: a row added to the table needs `size` raised with
// it, since too many rows do not compile and too few leave default-filled ones at the end, which a
// loop over the result would meet.
const std::array<Entry, size> &entries()
{
    // The text in each row is the source string. QT_TRANSLATE_NOOP leaves it unchanged and only
    // lets the translation tools collect it under the context "EveModel", so whoever shows it must
    // translate it with that same context, or the lookup finds no translation and the English text
    // appears.
    return table;
}

// Returns the row for a variable, or null when the table has none, so the result must be tested
// before use. The match is exact and case-sensitive: "PATH" is found and "path" is not. There are
// no patterns either: LC_ALL has a row, but "LC_TIME" gives null. The pointer leads into the
// table; the caller must not delete it and may keep it.
const Entry *find(const QString &name)
{
    // Looked up for every environment entry at every load: a hash, not a scan.
    static const QHash<QString, const Entry *> byName = [] {
        // Runs once, at the first call. The language guarantees that threads arriving together
        // wait for a single initialisation, and since the finished hash is const, later lookups
        // need no lock. Should two rows ever share a name, the later one would replace the earlier
        // in the hash, while entries() would still show both.
        QHash<QString, const Entry *> hash;
        // The number of rows is known, so room is made once and the hash does not have to grow
        // while it is filled. The loop below must go over the rows by reference: its addresses are
        // what the hash stores, and the address of a loop copy would be dangling as soon as the
        // round ended.
        hash.reserve(size);
        for (const Entry &entry : table)
            hash.insert(QLatin1String(entry.name), &entry);
        // Handing the local hash over is harmless to the stored pointers, because they point at
        // rows of the table and not at anything inside the hash.
        return hash;
    }();
    // value() does not insert anything for an unknown name, unlike the non-const operator[], so
    // lookups of arbitrary names do not make the hash grow. For "PS1" it yields the address of
    // that row; for a name such as "MY_VAR" it yields the null given as the default.
    return byName.value(name, nullptr);
}

} // namespace Catalogue
