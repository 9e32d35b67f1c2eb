#include "profiles/safefile.h"

#include "profiles/startupfile.h"
#include "profiles/systempaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Symbolic links are followed at most this often, as the kernel does.
constexpr int maxLinks = 40;

void syncDirectory(const QString &directory)
{
    const int fd
        = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

SafeFile::SafeFile(const QString &fileName, Naming naming)
    : naming(naming), target(resolvedPath(fileName, naming))
{
}

SafeFile::~SafeFile()
{
    if (!committed)
        cancel();
    if (sharedDescriptor >= 0)
        ::close(sharedDescriptor);
}

SafeFile::Naming SafeFile::namingFor(const QString &fileName)
{
    const QString path = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    for (const QString &shared : {SystemPaths::globalFallback(), SystemPaths::localFallback()}) {
        if (path == QDir::cleanPath(QFileInfo(shared).absoluteFilePath()))
            return Naming::Shared;
    }
    return Naming::Own;
}

QString SafeFile::resolvedPath(const QString &fileName, Naming naming)
{
    QString path = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    if (naming == Naming::Shared)
        return path;
    for (int i = 0; i < maxLinks; ++i) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            break;
        path = QDir::cleanPath(info.symLinkTarget());
    }
    const QFileInfo info(path);
    const QString directory = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (directory.isEmpty())
        return path;
    if (directory == QLatin1String("/"))
        return QLatin1Char('/') + info.fileName();
    return directory + QLatin1Char('/') + info.fileName();
}

bool SafeFile::open()
{
    if (replacement)
        return true;
    const bool ok = naming == Naming::Shared ? openShared(true) : openOwn();
    if (!ok) {
        cancel();
        return false;
    }
    replacement = std::make_unique<QSaveFile>(target);
    // Writing in place is exactly what must never happen.
    replacement->setDirectWriteFallback(false);
    if (!replacement->open(QIODevice::WriteOnly)) {
        replacement.reset();
        cancel();
        return false;
    }
    return true;
}

bool SafeFile::inspect()
{
    if (replacement)
        return true;
    const bool ok = naming == Naming::Shared ? openShared(false) : openOwn();
    // The temporary file open() would create goes into the same directory.
    const QString directory = QFileInfo(target).absolutePath();
    return ok && ::access(QFile::encodeName(directory).constData(), W_OK | X_OK) == 0;
}

bool SafeFile::openOwn()
{
    const QByteArray native = QFile::encodeName(target);
    struct stat status;
    if (::stat(native.constData(), &status) != 0) {
        // Created on commit, as opening for writing would create it.
        return errno == ENOENT;
    }
    // A file bigger than any start-up file is not edited: it would be held in memory
    // several times over.
    if (!S_ISREG(status.st_mode) || status.st_size > ShellFile::maxFileSize)
        return false;
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    original = file.read(ShellFile::maxFileSize + 1);
    if (file.error() != QFileDevice::NoError || original.size() > ShellFile::maxFileSize)
        return false;
    fileExisted = true;
    ownerId = status.st_uid;
    groupId = status.st_gid;
    mode = status.st_mode & 07777;
    return true;
}

bool SafeFile::openShared(bool create)
{
    // Another user may have planted anything at this name: never follow a link, and
    // check what was opened rather than the name, so that nothing can be swapped in
    // between.
    const QByteArray native = QFile::encodeName(target);
    int fd = ::open(native.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (!create)
            return true; // created by the save, empty
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        createdShared = fd >= 0;
    }
    if (fd < 0)
        return false;
    sharedDescriptor = fd;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()
        || status.st_nlink != 1 || status.st_size > ShellFile::maxFileSize)
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        original.append(buffer, int(got));
        if (original.size() > ShellFile::maxFileSize)
            return false;
    }
    fileExisted = !createdShared;
    ownerId = status.st_uid;
    groupId = status.st_gid;
    mode = status.st_mode & 07777;
    return true;
}

bool SafeFile::stage(const QByteArray &content)
{
    if (!replacement || staged)
        return false;
    // QSaveFile::commit() ignores flush and sync errors (Qt 5.15): on a full disk it
    // would put an empty file in place and report success. Every step is checked here
    // instead.
    if (replacement->write(content) != content.size() || !replacement->flush()) {
        cancel();
        return false;
    }
    const int fd = replacement->handle();
    if (fileExisted || createdShared) {
        if ((ownerId != ::geteuid() || groupId != ::getegid())
            && ::fchown(fd, ownerId, groupId) != 0)
            (void)::fchown(fd, uid_t(-1), groupId); // a member of the group keeps the group
        if (::fchmod(fd, mode) != 0) {
            cancel();
            return false;
        }
    }
    if (::fsync(fd) != 0) {
        cancel();
        return false;
    }
    staged = true;
    return true;
}

bool SafeFile::commit()
{
    if (!staged || committed)
        return false;
    if (!replacement->commit()) {
        replacement.reset();
        cancel();
        return false;
    }
    committed = true;
    replacement.reset();
    createdShared = false;
    syncDirectory(QFileInfo(target).absolutePath());
    return true;
}

void SafeFile::cancel()
{
    if (replacement) {
        replacement->cancelWriting();
        replacement->commit(); // removes the temporary file
        replacement.reset();
    }
    staged = false;
    if (createdShared && sharedDescriptor >= 0) {
        // The empty file this object created: only remove it if it is still the one.
        struct stat opened;
        struct stat named;
        const QByteArray native = QFile::encodeName(target);
        if (::fstat(sharedDescriptor, &opened) == 0 && ::lstat(native.constData(), &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            ::unlink(native.constData());
        createdShared = false;
    }
}
