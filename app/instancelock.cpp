#include "app/instancelock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int openFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The content is only for people: the lock holds without it, on a full disk too.
void writeContent(int fd, const QByteArray &content)
{
    const bool written = ::ftruncate(fd, 0) == 0
        && ::pwrite(fd, content.constData(), size_t(content.size()), 0) == content.size();
    Q_UNUSED(written)
}

bool isOwnRegularFile(const struct stat &info)
{
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// A file at the lock's name that can never be locked: a link, a directory or another
// kind of file, somebody else's file, or one this user may not open.
bool isBroken(const QByteArray &native)
{
    struct stat info = {};
    if (::lstat(native.constData(), &info) != 0)
        return false;
    if (!isOwnRegularFile(info))
        return true;
    const int fd = ::open(native.constData(), openFlags);
    if (fd < 0)
        return errno == EACCES || errno == EPERM;
    ::close(fd);
    return false;
}

} // namespace

InstanceLock::InstanceLock(const QString &path) : path(path), native(QFile::encodeName(path)) { }

InstanceLock::~InstanceLock()
{
    if (descriptor < 0)
        return;
    // The file stays: removing it while the next start opens it would hand out two
    // locks. Empty, it names no holder.
    writeContent(descriptor, QByteArray());
    ::close(descriptor);
}

InstanceLock::Result InstanceLock::fail(const QString &reason)
{
    error = reason;
    return Failed;
}

InstanceLock::Result InstanceLock::tryLock()
{
    if (descriptor >= 0)
        return Acquired;
    // A few rounds: a broken file is removed, and a name that changes between open and
    // flock is opened again.
    for (int round = 0; round < 5; ++round) {
        const int fd = ::open(native.constData(), openFlags | O_CREAT, 0600);
        if (fd < 0) {
            const int openError = errno;
            if (openError != ELOOP && openError != EISDIR && openError != EACCES
                && openError != EPERM && openError != ENXIO)
                return fail(tr("Cannot create %1: %2.").arg(path, systemError(openError)));
            if (!removeBroken())
                return Failed;
            continue;
        }
        struct stat opened = {};
        if (::fstat(fd, &opened) != 0 || !isOwnRegularFile(opened)) {
            ::close(fd);
            if (!removeBroken())
                return Failed;
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int lockError = errno;
            ::close(fd);
            if (lockError == EWOULDBLOCK)
                return HeldByOther;
            return fail(tr("Cannot lock %1: %2.").arg(path, systemError(lockError)));
        }
        // Locked, but perhaps a file that a broken-file removal has just unlinked.
        struct stat named = {};
        if (::lstat(native.constData(), &named) != 0 || named.st_dev != opened.st_dev
            || named.st_ino != opened.st_ino) {
            ::close(fd);
            continue;
        }
        descriptor = fd;
        writeContent(fd, QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        return Acquired;
    }
    return fail(tr("Cannot lock %1: it keeps being replaced.").arg(path));
}

bool InstanceLock::removeBroken()
{
    // Two starts may find the same broken file. The guard keeps the later one from
    // removing the good lock file that the first has just created in its place.
    const QString guardPath = path + QStringLiteral(".guard");
    const int guard = ::open(QFile::encodeName(guardPath).constData(), openFlags | O_CREAT, 0600);
    struct stat info = {};
    if (guard < 0 || ::fstat(guard, &info) != 0 || !isOwnRegularFile(info)) {
        const int guardError = errno;
        if (guard >= 0)
            ::close(guard);
        fail(tr("%1 cannot be locked, and %2 cannot be used to replace it: %3.")
                 .arg(path, guardPath,
                     guard >= 0 ? tr("not a file of this user") : systemError(guardError)));
        return false;
    }
    const QDeadlineTimer deadline(2000);
    while (::flock(guard, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || deadline.hasExpired()) {
            ::close(guard);
            fail(tr("%1 cannot be locked, and %2 stays locked.").arg(path, guardPath));
            return false;
        }
        QThread::msleep(10);
    }
    bool removed = true;
    if (isBroken(native)) {
        const bool gone = ::unlink(native.constData()) == 0
            || ((errno == EISDIR || errno == EPERM) && ::rmdir(native.constData()) == 0);
        if (!gone) {
            removed = false;
            fail(
                tr("%1 cannot be locked and cannot be removed: %2.").arg(path, systemError(errno)));
        }
    }
    ::close(guard);
    return removed;
}

qint64 InstanceLock::holder() const
{
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return 0;
    char buffer[32];
    const ssize_t size = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return QByteArray(buffer, int(qMax<ssize_t>(size, 0))).split('\n').value(0).toLongLong();
}
