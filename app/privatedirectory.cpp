/*
 * Tells whether a directory is private to the effective user and sits where others cannot swap it,
 * and creates one on request. The directory is opened without following a link and judged through
 * that descriptor; its parent is then looked up by path. Creation ends in the same check, so a
 * directory that already existed must pass every test too. The first test that fails returns at
 * once with its reason.
 */
#include "app/privatedirectory.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool PrivateDirectory::check(const QString &path, QString *problem)
{
    // O_NOFOLLOW: a link planted at the name is refused, never followed.
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Copied at once, since the calls that build the message may change errno.
        const int error = errno;
        *problem = error == ELOOP || error == ENOTDIR
            ? tr("%1 is not a directory but a link or a file.").arg(path)
            : tr("Cannot open %1: %2.").arg(path, systemError(error));
        return false;
    }
    struct stat own = {};
    const bool stated = ::fstat(fd, &own) == 0;
    ::close(fd);
    if (!stated) {
        *problem = tr("Cannot open %1: %2.").arg(path, systemError(errno));
        return false;
    }
    if (own.st_uid != ::geteuid()) {
        *problem = tr("%1 belongs to another user (%2).").arg(path).arg(own.st_uid);
        return false;
    }
    // The mask keeps the setuid, setgid and sticky bits, so 02700 is refused just as 0750 is.
    if ((own.st_mode & 07777) != 0700) {
        *problem = tr("%1 has mode %2, not 0700.")
                       .arg(path, QString::number(own.st_mode & 07777, 8).rightJustified(4, u'0'));
        return false;
    }
    // Whoever may write the parent, and is not stopped there by the sticky bit, could
    // rename this directory away and put another in its place.
    const QString parent = QFileInfo(path).absolutePath();
    struct stat above = {};
    if (::stat(QFile::encodeName(parent).constData(), &above) != 0) {
        *problem = tr("Cannot open %1: %2.").arg(parent, systemError(errno));
        return false;
    }
    const bool othersWrite = (above.st_mode & (S_IWGRP | S_IWOTH)) && !(above.st_mode & S_ISVTX);
    // The owner of the parent can rename its entries despite the sticky bit, so only root or this
    // user will do.
    if (othersWrite || (above.st_uid != 0 && above.st_uid != ::geteuid())) {
        *problem = tr("%1 lies in %2, where others may replace it.").arg(path, parent);
        return false;
    }
    return true;
}

bool PrivateDirectory::make(const QString &path, QString *problem)
{
    // EEXIST also covers a link or a file at the name; the check below refuses those.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) {
        *problem = tr("Cannot create %1: %2.").arg(path, systemError(errno));
        return false;
    }
    return check(path, problem);
}
