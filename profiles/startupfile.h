#pragma once

#include <QtGlobal>

class QByteArray;
class QFile;

namespace ShellFile {

// No start-up file comes near this size. A bigger one (a disk image listed by
// mistake, say) is refused unread: it could take all the memory, or hold up the
// start for minutes, before the user could take it off the list.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;

enum class StartupFileOpen {
    Opened,
    Missing, // nothing under the name, or a dangling link
    Refused, // not a regular file, larger than maxFileSize, or not readable
};

// Opens `file`, whose name is set, for reading as a start-up file. Only a regular
// file is opened: a FIFO would block the start for ever and a device holds no
// definitions. Whoever reads it reads at most maxFileSize bytes, in case it has grown
// since.
StartupFileOpen openStartupFile(QFile &file);

// The content of a file openStartupFile() opened: at most maxFileSize bytes, read
// without setting aside room for that many first.
QByteArray readStartupFile(QFile &file);

} // namespace ShellFile
