#include "profiles/safefile.h"

#include "profiles/startupfile.h"
#include "profiles/systempaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>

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

// With the effective ids and capabilities, as opening the file checks them.
bool mayAccess(const QByteArray &path, int mode)
{
    return ::faccessat(AT_FDCWD, path.constData(), mode, AT_EACCESS) == 0;
}

QString systemError(int code)
{
    return qt_error_string(code);
}

QString notRegular()
{
    return QCoreApplication::translate("SafeFile", "It is not a regular file.");
}

QString tooLarge()
{
    return QCoreApplication::translate(
        "SafeFile", "It is larger than %1 MB, more than any start-up file holds.")
        .arg(ShellFile::maxFileSize / (1024 * 1024));
}

// Why a save could not replace `target`, a resolved path, without creating anything:
// empty when it could. The file itself is checked as opening it for writing would
// check it, and its directory must take the temporary file that replaces it.
QString problemOf(const QByteArray &target)
{
    struct stat status;
    if (::stat(target.constData(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            return notRegular();
        if (status.st_size > ShellFile::maxFileSize)
            return tooLarge();
        if (!mayAccess(target, R_OK | W_OK))
            return systemError(errno);
    } else if (errno != ENOENT) {
        return systemError(errno);
    }
    const int slash = target.lastIndexOf('/');
    const QByteArray directory = slash <= 0 ? QByteArray("/") : target.left(slash);
    if (!mayAccess(directory, W_OK | X_OK))
        return systemError(errno);
    return QString();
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
    if (naming == Naming::Shared)
        return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    // Taken apart as the kernel does: the directory part through realpath(), and a
    // relative link target from the real directory of its link. Cleaning "a/.." as text
    // would leave "a" for its parent even where "a" is a link to elsewhere.
    QByteArray path = QFile::encodeName(fileName);
    if (!path.startsWith('/'))
        path = QFile::encodeName(QDir::currentPath()) + '/' + path;
    for (int i = 0; i <= maxLinks; ++i) {
        const int slash = path.lastIndexOf('/');
        const QByteArray name = path.mid(slash + 1);
        if (name.isEmpty() || name == "." || name == "..")
            break; // a directory, which no save replaces
        const QByteArray parent = slash == 0 ? QByteArray("/") : path.left(slash);
        char *real = ::realpath(parent.constData(), nullptr);
        if (!real)
            break; // no such directory: the file cannot be created there either
        QByteArray directory(real);
        ::free(real);
        if (directory.endsWith('/'))
            directory.chop(1);
        const QByteArray candidate = directory + '/' + name;
        char link[4096];
        const ssize_t size = ::readlink(candidate.constData(), link, sizeof link);
        if (size < 0 || size_t(size) >= sizeof link)
            return QFile::decodeName(candidate); // no link: the file, or its place
        const QByteArray linkTarget(link, int(size));
        path = linkTarget.startsWith('/') ? linkTarget : directory + '/' + linkTarget;
    }
    return QDir::cleanPath(QFile::decodeName(path));
}

bool SafeFile::isUsable(const QString &fileName)
{
    return problemOf(QFile::encodeName(resolvedPath(fileName))).isEmpty();
}

bool SafeFile::fail(const QString &reason)
{
    error = reason;
    return false;
}

bool SafeFile::failWithErrno()
{
    return fail(systemError(errno));
}

bool SafeFile::open()
{
    if (replacement)
        return true;
    bool ok = naming == Naming::Shared ? openShared(true) : openOwn();
    if (ok && naming == Naming::Own) {
        // Checked first, so that the reason is the system's, not Qt's.
        const QString problem = problemOf(QFile::encodeName(target));
        ok = problem.isEmpty() || fail(problem);
    }
    if (!ok) {
        cancel();
        return false;
    }
    replacement = std::make_unique<QSaveFile>(target);
    // Writing in place is exactly what must never happen.
    replacement->setDirectWriteFallback(false);
    if (!replacement->open(QIODevice::WriteOnly)) {
        fail(replacement->errorString());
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
    if (!(naming == Naming::Shared ? openShared(false) : openOwn()))
        return false;
    const QString problem = problemOf(QFile::encodeName(target));
    return problem.isEmpty() || fail(problem);
}

bool SafeFile::openOwn()
{
    const QByteArray native = QFile::encodeName(target);
    struct stat status;
    if (::stat(native.constData(), &status) != 0) {
        // Created on commit, as opening for writing would create it.
        return errno == ENOENT || failWithErrno();
    }
    // A file bigger than any start-up file is not edited: it would be held in memory
    // several times over.
    if (!S_ISREG(status.st_mode))
        return fail(notRegular());
    if (status.st_size > ShellFile::maxFileSize)
        return fail(tooLarge());
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    original = file.read(ShellFile::maxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (original.size() > ShellFile::maxFileSize)
        return fail(tooLarge());
    fileExisted = true;
    otherLinks = status.st_nlink > 1;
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
        return failWithErrno();
    sharedDescriptor = fd;
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return failWithErrno();
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || status.st_nlink != 1)
        return fail(QCoreApplication::translate("SafeFile",
            "Anyone may create files there, so only a regular file of your own with a "
            "single link is used, and this is none."));
    if (status.st_size > ShellFile::maxFileSize)
        return fail(tooLarge());
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failWithErrno();
        if (got == 0)
            break;
        original.append(buffer, int(got));
        if (original.size() > ShellFile::maxFileSize)
            return fail(tooLarge());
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
        fail(replacement->errorString());
        cancel();
        return false;
    }
    const int fd = replacement->handle();
    if (fileExisted || createdShared) {
        if ((ownerId != ::geteuid() || groupId != ::getegid())
            && ::fchown(fd, ownerId, groupId) != 0)
            (void)::fchown(fd, uid_t(-1), groupId); // a member of the group keeps the group
        if (::fchmod(fd, mode) != 0) {
            failWithErrno();
            cancel();
            return false;
        }
    }
    if (::fsync(fd) != 0) {
        failWithErrno();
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
        fail(replacement->errorString());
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
