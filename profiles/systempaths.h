#pragma once

#include <QString>

// The fixed system locations the program reads and writes. All of them lie under
// one root, "/" in normal use; VUTRA_SYSTEM_ROOT moves it (tests use a temporary
// directory so they never touch the real /etc or /tmp).
namespace SystemPaths {
QString root();
QString etcDir();
QString profile(); // /etc/profile
QString bashBashrc(); // /etc/bash.bashrc
QString cshCshrc(); // /etc/csh.cshrc
// Any other fixed system path ("/etc/zsh/zshrc"), under the same root.
QString under(const QString &absolutePath);
QString globalFallback(); // /tmp/korimel-globalfile
QString localFallback(); // /tmp/korimel-localfile
} // namespace SystemPaths
