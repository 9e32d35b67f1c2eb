#pragma once

#include "profiles/fileeditor.h"

#include <QString>

// How typed text is written after "NAME=" (or "setenv NAME ") in a start-up file, and
// when it must not be. The rule of the text is DefinitionText's: it reads back as typed,
// except for the expansions it asks the shell for.
namespace ShellFile {

// The word that stands in the file for `value`. The shell still expands $NAME, ${...},
// $(...) and back-quotes in it, but reads it as one word. Empty for a value that
// problemWithText() refuses, and for the empty value in an sh file.
QString quoted(const QString &value, Syntax syntax = Syntax::Sh);

// Why typed text must not be written, if it must not.
enum class ValueProblem {
    None,
    LineBreak, // the rest of the value would run as commands at every login
    // An open quote, back-quote or $(, an operator without its command ("$(ls |)"), or a
    // construct the shells read differently ("$[", a case or comment in "$(")
    IncompleteWord,
    NotForCsh, // an expansion csh does not have: $(...), ${NAME:-...} and the like
};
ValueProblem problemWithText(const QString &value, Syntax syntax = Syntax::Sh);

} // namespace ShellFile
