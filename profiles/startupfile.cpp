#include "profiles/startupfile.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace ShellFile {
namespace {

bool isReadableSize(const struct stat &status)
{
    return S_ISREG(status.st_mode) && status.st_size <= maxFileSize;
}

} // namespace

StartupFileOpen openStartupFile(QFile &file)
{
    // Checked before the file is opened, so that a FIFO is never opened at all, and
    // again on what was opened, in case the name changed in between.
    struct stat status = {};
    if (::stat(QFile::encodeName(file.fileName()).constData(), &status) != 0)
        return errno == ENOENT ? StartupFileOpen::Missing : StartupFileOpen::Refused;
    // Not in text mode: the reading of the file takes CRLF line ends itself, and text
    // mode would cost more than the rest of loading.
    if (!isReadableSize(status) || !file.open(QIODevice::ReadOnly))
        return StartupFileOpen::Refused;
    if (::fstat(file.handle(), &status) != 0 || !isReadableSize(status)) {
        file.close();
        return StartupFileOpen::Refused;
    }
    return StartupFileOpen::Opened;
}

QByteArray readStartupFile(QFile &file)
{
    // A file that grew since it was opened is read on up to the limit.
    const qint64 size = file.size() - file.pos();
    QByteArray content = file.read(qBound<qint64>(0, size, maxFileSize));
    while (content.size() < maxFileSize) {
        const QByteArray more = file.read(qMin<qint64>(maxFileSize - content.size(), 1 << 16));
        if (more.isEmpty())
            break;
        content += more;
    }
    return content;
}

} // namespace ShellFile
