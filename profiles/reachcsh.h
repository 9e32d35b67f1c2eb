#pragma once

#include "profiles/reach.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The reach of a setenv line in a csh or tcsh start-up file: csh's own rules, line by
// line as csh reads them. An exit ends the file it stands in (the shell goes on with
// the next file); an error (an unset variable, a missing sourced file) ends the reading
// of every start-up file; `if ($?prompt)` tells terminals from logins.
namespace Reach {
namespace Csh {

struct Query
{
    Shell shell = Shell::Tcsh;
    bool interactive = false;
    bool login = false;
    QStringList files; // what the shell reads at start, in order
    QString home;
    QString target; // the file of the definition, as a clean path
    QByteArray name;
    int line = 0; // the line of its setenv; 0: a save adds one on top
    QByteArray text; // the target file as the save leaves it
};

Verdict verdict(const Query &query);

} // namespace Csh
} // namespace Reach
