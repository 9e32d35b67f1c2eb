/*
 * Gives a test process one temporary directory and points its environment there.
 * `isolateProcess()` creates the directory that the path functions and `resetSession()`
 * dereference, so it has to come first. `resetSession()` empties the session between tests, while
 * `setEnvironment()` swaps the variables and carries the isolating ones over. The helpers at the
 * end probe for strace and make a read-only directory hold for root by lowering capabilities.
 */
#include "testsession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TestSupport {
namespace {

// Removed when the process ends, with everything the tests left in it.
std::unique_ptr<QTemporaryDir> sessionDir;
// Each path once, in order of first writing, until `resetSession()` clears the list.
QStringList written;

// The sanitizers' run-time options go with them: a child process started after
// setEnvironment() would otherwise run with the defaults (fast unwinding, no
// suppressions) and fail on leaks that the parent's options account for.
const char *const keptVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
    "XDG_RUNTIME_DIR", "VUTRA_SYSTEM_ROOT", "QT_QPA_PLATFORM", "LANG", "LC_ALL", "ASAN_OPTIONS",
    "LSAN_OPTIONS", "UBSAN_OPTIONS"};

void emptyDirectory(const QString &path)
{
    QDir dir(path);
    dir.removeRecursively();
    QDir().mkpath(path);
}

} // namespace

void isolateProcess()
{
    sessionDir
        = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vutra-test-XXXXXX"));
    if (!sessionDir->isValid())
        qFatal("cannot create a temporary session directory");
    const QString base = sessionDir->path();
    for (const char *sub : {"home", "config", "cache", "data", "runtime", "root/etc", "root/tmp"})
        QDir().mkpath(base + QLatin1Char('/') + QLatin1String(sub));
    // Qt expects the runtime directory to be open to its owner alone, mode 0700.
    QFile::setPermissions(base + QStringLiteral("/runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(base + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(base + QStringLiteral("/cache")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/data")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base + QStringLiteral("/runtime")));
    qputenv("VUTRA_SYSTEM_ROOT", QFile::encodeName(base + QStringLiteral("/root")));
    qputenv("LOGNAME", "tester");
    qputenv("SHELL", "/bin/bash");
    // A platform chosen by the caller stays; otherwise offscreen lets widgets run without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString home()
{
    return sessionDir->path() + QStringLiteral("/home");
}

QString systemRoot()
{
    return sessionDir->path() + QStringLiteral("/root");
}

QString configHome()
{
    return sessionDir->path() + QStringLiteral("/config");
}

void resetSession()
{
    {
        QSettings settings;
        settings.clear();
        settings.sync();
    }
    written.clear();
    emptyDirectory(home());
    emptyDirectory(systemRoot() + QStringLiteral("/etc"));
    emptyDirectory(systemRoot() + QStringLiteral("/tmp"));
    // The backups of saves: the user's, and root's own under the system root.
    emptyDirectory(sessionDir->path() + QStringLiteral("/data"));
    // Unlike the others, this directory is not made again: a session starts without it.
    QDir(systemRoot() + QStringLiteral("/root")).removeRecursively();
    // A test may have replaced HOME through `setEnvironment()`, which also drops LOGNAME and SHELL
    // unless given.
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("LOGNAME", "tester");
    qputenv("SHELL", "/bin/bash");
}

QStringList isolationEntries()
{
    QStringList entries;
    for (const char *name : keptVariables) {
        if (qEnvironmentVariableIsSet(name))
            entries << QLatin1String(name) + QLatin1Char('=') + qEnvironmentVariable(name);
    }
    return entries;
}

void setEnvironment(const QStringList &entries)
{
    // Read before clearenv() wipes them. The caller's entries come second and overwrite, so a HOME
    // in `entries` wins over the kept one.
    const QStringList kept = isolationEntries();
    clearenv();
    for (const QString &entry : kept + entries) {
        // Split at the first sign only: A=b=c sets A to b=c. An entry without one is skipped.
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        setenv(entry.left(eq).toLocal8Bit().constData(),
            entry.mid(eq + 1).toLocal8Bit().constData(), 1);
    }
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write test file %s", qPrintable(path));
    file.write(content);
    if (!written.contains(path))
        written << path;
}

QStringList writtenFiles()
{
    return written;
}

// A file that cannot be opened reads the same as an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString strace(QString *skipReason)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        *skipReason
            = QStringLiteral("strace is not installed (scripts/install-deps.sh installs it)");
        return QString();
    }
    // Being installed is not enough, since a container may forbid tracing. The trace goes to
    // /dev/null, which leaves stderr for the reason strace gives.
    QProcess probe;
    probe.start(strace,
        {QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
            QStringLiteral("true")});
    if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit
        || probe.exitCode() != 0) {
        *skipReason = QStringLiteral("strace cannot trace here: ")
            + QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
        return QString();
    }
    return strace;
}

bool whileReadOnly(const QString &directory, const std::function<void()> &action)
{
    const QByteArray native = QFile::encodeName(directory);
    if (::chmod(native.constData(), 0500) != 0)
        qFatal("cannot make %s read-only", native.constData());
    bool bound = false;
    {
        // The inner block gives root its capabilities back before the second chmod, which needs
        // CAP_FOWNER when another user owns the directory.
        PermissionBitsBind bind;
        bound = bind.active();
        if (bound)
            action();
    }
    if (::chmod(native.constData(), 0700) != 0)
        qFatal("cannot make %s writable again", native.constData());
    return bound;
}

struct PermissionBitsBind::Saved
{
    // Version 3 splits the capability bits over two data elements; pid 0 means the calling thread.
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] {};
};

PermissionBitsBind::PermissionBitsBind()
{
    if (::geteuid() != 0)
        return;
    auto kept = std::make_unique<Saved>();
    if (::syscall(SYS_capget, &kept->header, kept->data) != 0)
        return;
    __user_cap_data_struct lowered[2] = {kept->data[0], kept->data[1]};
    // Each element holds 32 capabilities. These three are numbers 1 to 3, so element 0 loses the
    // bits 0xE. The permitted set stays as it was, which lets the destructor raise them again.
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        lowered[capability / 32].effective &= ~(1u << (capability % 32));
    // Set only on success, so a non-null `saved` also tells the destructor that there is something
    // to restore.
    if (::syscall(SYS_capset, &kept->header, lowered) == 0)
        saved = kept.release();
}

PermissionBitsBind::~PermissionBitsBind()
{
    if (!saved)
        return;
    ::syscall(SYS_capset, &saved->header, saved->data);
    delete saved;
}

bool PermissionBitsBind::active() const
{
    // Other users are bound already and count as active with nothing saved.
    return ::geteuid() != 0 || saved;
}

} // namespace TestSupport
