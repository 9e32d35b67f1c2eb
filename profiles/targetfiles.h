#pragma once

#include <QString>

// The two files that saves write a variable into when it has no start-up file of its
// own: the system-wide one (root's "global" variables) and the user's own.
namespace TargetFiles {

// The usual files of the user's shell. `home` is prefixed as it is.
void defaults(int shellType, const QString &home, QString &globalFile, QString &localFile);

// Replaces each file that cannot be opened for reading and writing by the first usable
// candidate, ending with a fixed file in /tmp. Opening creates a missing file, empty,
// where the directory allows it.
void select(int shellType, const QString &home, QString &globalFile, QString &localFile);

} // namespace TargetFiles
