#pragma once

#include <QString>

// How a value is written after "NAME=" in a start-up file, and when it must not be.
namespace ShellFile {

// The text that stands after "NAME=" in the file for `value`. The shell still
// expands $NAME, ${...}, $(...) and back-quotes in it, but reads it as one word.
QString quoted(const QString &value);

// Why a quoted value must not be written, if it must not.
enum class ValueProblem {
    None,
    LineBreak, // the rest of the value would run as commands at every login
    IncompleteWord, // an open quote, back-quote or $(, or a backslash escaping the end
};
ValueProblem problemWith(const QString &quotedValue);

} // namespace ShellFile
