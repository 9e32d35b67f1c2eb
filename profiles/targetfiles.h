#pragma once

#include <QString>

// The two files that saves write a variable into when it has no start-up file of its
// own: the system-wide one (root's "global" variables) and the user's own.
namespace TargetFiles {

// The usual files of the user's shell. `home` is prefixed as it is.
void defaults(int shellType, const QString &home, QString &globalFile, QString &localFile);

// Replaces each file that a save could not write by the first usable candidate, ending
// with a fixed file in /tmp. A missing file counts as usable where it may be created;
// nothing is created here. A missing candidate that would hide a file the shell reads
// now (~/.bash_profile hides ~/.profile) is passed over.
void select(int shellType, const QString &home, QString &globalFile, QString &localFile);

} // namespace TargetFiles
