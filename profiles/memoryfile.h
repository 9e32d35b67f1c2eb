#pragma once

#include <QByteArray>

namespace ShellFile {

// An anonymous file in memory holding `text`, sealed so that nobody can change it any
// more, and closed on exec; its descriptor, or -1. `name` shows in /proc only.
int sealedMemoryFile(const char *name, const QByteArray &text);

} // namespace ShellFile
