#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The value of a definition as the user edits it, and the word written back for it.
//
// The text means what it would mean between double quotes, except that it reads back as
// typed wherever it asks the shell for no expansion: `$NAME`, `${...}`, `$(...)`,
// `$((...))` and back-quotes are left to the shell; a backslash keeps a following `$`,
// back-quote or backslash literal and otherwise stands for itself, before a double quote
// too (`say \"hi\"` reads back with its backslashes); a double quote stands for itself.
// A `~` at the start or after a `:`, followed by a user name or nothing and then by `/`,
// `:` or the end, is the shell's tilde (the home directory); `\~` there is a plain
// tilde. White space at both ends is dropped.
//
// Typed text is written as the README states: in double quotes when it needs them, with
// `$` and back-quotes kept for the shell. A word from a file is shown as such text when
// writing the text back means the same to bash and dash, which lets an edit keep the
// word's references (`$HOME/bin:$PATH` stays that, not its expansion).
namespace DefinitionText {

// Why a word from a file cannot be shown as editable text.
enum class Obstacle {
    None,
    NotText, // bytes that are not UTF-8
    Incomplete, // an open quote or substitution
    LineBreak,
    OuterBlank, // white space at either end, which edited text loses
    AnsiQuoting, // $'...' or $"..."
    UnusualTilde, // ~+, ~- or a tilde prefix bash and dash read differently
    Braces, // bash expands {a,b} in an export's arguments, dash does not
    ContextSensitive, // a ${...} or back-quote that reads differently between quotes
    Unusual, // a comment, case or here-document inside a substitution, and the like
};

struct Editable
{
    QString text;
    Obstacle obstacle = Obstacle::None;
    bool isEditable() const { return obstacle == Obstacle::None; }
};

// The text for a value word as the file holds it (the text after "NAME=").
Editable fromWord(const QByteArray &word);
// A sentence for the user on why a word is shown read-only, in the context
// "DefinitionText".
QString describe(Obstacle obstacle);

// The word to write after "NAME=" for the text. `original` is the word the file holds,
// if any: text unchanged from fromWord(original) gives `original` itself, and otherwise
// the word keeps the original's quoting where it can (single quotes for text without
// expansions, double quotes). Empty when the text is not a complete word (an open
// substitution or back-quote, a line break).
QString toWord(const QString &text, const QByteArray &original = QByteArray());
bool isComplete(const QString &text);
// The word to write after "setenv NAME " in a csh file for the text: literal parts in
// single quotes (with `!` escaped, which csh expands even there), `$NAME` and `${NAME}`
// as "${NAME}", back-quotes in double quotes, a tilde at the start as it is and one after
// a `:` as "${HOME}". Empty when csh has no such expansion ($(...), ${NAME:-...}, a
// positional parameter) or the text is not a complete word.
QString toCshWord(const QString &text);
// Text that means `value` as it stands, a folder's path say: no expansions.
QString literal(const QString &value);

// Colon-separated values: the text split at the colons outside quotes and
// substitutions, and joined back. joined(entries(text)) == text.
QStringList entries(const QString &text);
QString joined(const QStringList &entries);
// `$NAME` or `${NAME}`: the value the variable has before the definition.
bool isInherited(const QString &entry, const QString &name);

// The text's value in a session, where that can be told without running anything:
// literal text, variables, ${NAME:-word} and the like, and `~`. Nothing for commands,
// positional and special parameters, and the other operators. `lookup` gives a
// variable's value, or nothing when it is unset.
using Lookup = std::function<std::optional<QString>(const QString &name)>;
std::optional<QString> expanded(const QString &text, const Lookup &lookup);

} // namespace DefinitionText
