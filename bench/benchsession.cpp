/*
 * Points every directory a benchmark uses at throwaway directories and rebuilds the environment
 * and settings inside them. isolateProcess() comes first: it creates the directories that the path
 * helpers build on and sets the variables that isolationEntries() later reads back.
 * replaceEnvironment() and childEnvironment() put those variables in front of a benchmark's own,
 * for this process and for a child. Between benchmarks, clear() empties the files and settings,
 * which writeFile() and writeConfigFiles() then fill.
 */
#include "benchsession.h"

#include "model/settingskeys.h"
#include "profiles/usershell.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <vector>

extern char **environ;

namespace BenchSession {
namespace {

// Null until isolateProcess() runs. Being destroyed in reverse order, a runtime directory nested
// in the session directory goes before its parent.
std::unique_ptr<QTemporaryDir> sessionDir;
std::unique_ptr<QTemporaryDir> runtimeDir;

// Owns the strings that `environ` points to after replaceEnvironment().
std::vector<QByteArray> environmentStrings;
// Points into environmentStrings and ends with a null pointer; both must live as long as `environ`
// uses them.
std::vector<char *> environmentBlock;

QString path(const char *sub)
{
    return sessionDir->path() + QLatin1Char('/') + QLatin1String(sub);
}

// Removal takes the directory itself too, so it is made again; a missing one is simply created.
void emptyDirectory(const QString &dir)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
}

} // namespace

void isolateProcess()
{
    sessionDir
        = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vutra-bench-XXXXXX"));
    if (!sessionDir->isValid())
        qFatal("cannot create a temporary session directory");
    for (const char *sub :
        {"home", "config", "config-dirs", "cache", "data", "root/etc", "root/tmp"})
        QDir().mkpath(path(sub));
    // A session's runtime directory is a tmpfs, where the single-instance lock costs
    // no disk flush; /dev/shm is one where it exists.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        runtimeDir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/vutra-bench-XXXXXX"));
    // Also reached when /dev/shm is writable but creating the directory there failed.
    if (!runtimeDir || !runtimeDir->isValid())
        runtimeDir = std::make_unique<QTemporaryDir>(path("runtime-XXXXXX"));
    if (!runtimeDir->isValid())
        qFatal("cannot create a temporary runtime directory");
    QFile::setPermissions(runtimeDir->path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Qt picks its platform plugin while QApplication is constructed, so these must be set by
    // then.
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path("config-dirs")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path("cache")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("data"))); // the backups of saves
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir->path()));
    qputenv("VUTRA_SYSTEM_ROOT", QFile::encodeName(systemRoot()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString home()
{
    return path("home");
}

QString systemRoot()
{
    return path("root");
}

// Values come from the current environment, so isolateProcess() must have run.
QStringList isolationEntries()
{
    QStringList entries;
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_CACHE_HOME",
             "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "VUTRA_SYSTEM_ROOT", "QT_QPA_PLATFORM"})
        entries << QLatin1String(name) + QLatin1Char('=') + qEnvironmentVariable(name);
    return entries;
}

void replaceEnvironment(const QStringList &entries)
{
    const QStringList all = isolationEntries() + entries;
    std::vector<QByteArray> strings;
    strings.reserve(all.size());
    for (const QString &entry : all)
        strings.push_back(entry.toLocal8Bit());
    std::vector<char *> block;
    block.reserve(strings.size() + 1);
    // Pointers are taken once `strings` is complete, and by reference, so that they lead into the
    // stored arrays and not into copies.
    for (QByteArray &s : strings)
        block.push_back(s.data());
    block.push_back(nullptr);
    environ = block.data();
    // The old block is freed only once nothing points into it any more.
    environmentStrings.swap(strings);
    // A swap exchanges the buffers without moving them, so `environ` stays valid while the locals
    // carry the old block away.
    environmentBlock.swap(block);
}

QProcessEnvironment childEnvironment(const QStringList &entries)
{
    QProcessEnvironment environment;
    for (const QString &entry : isolationEntries() + entries) {
        // Splits at the first '=' only: "A=b=c" gives the name A and the value "b=c". A repeated
        // name keeps its last value.
        const int eq = entry.indexOf(QLatin1Char('='));
        environment.insert(entry.left(eq), entry.mid(eq + 1));
    }
    return environment;
}

void clear()
{
    emptyDirectory(home());
    emptyDirectory(systemRoot() + QStringLiteral("/etc"));
    emptyDirectory(systemRoot() + QStringLiteral("/tmp"));
    QSettings settings;
    settings.clear();
    settings.sync();
}

void writeFile(const QString &name, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
        qFatal("cannot write %s", qPrintable(name));
}

void refuseDialogs()
{
    auto *timer = new QTimer(qApp);
    // A modal dialog's exec() runs its own event loop, which still fires this timer, so the dialog
    // is found while its caller is blocked.
    QObject::connect(timer, &QTimer::timeout, []() {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            const auto *box = qobject_cast<QMessageBox *>(modal);
            qFatal("unexpected dialog \"%s\": %s", qPrintable(modal->windowTitle()),
                qPrintable(box ? box->text() : QString()));
        }
    });
    timer->start(100);
}

void writeConfigFiles(
    const QStringList &system, const QStringList &bash, const QString &application)
{
    // The same store that QSettings() opens in a process of that name.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
        QCoreApplication::organizationName(),
        application.isEmpty() ? QCoreApplication::applicationName() : application);
    // Empties the whole store, not just the two lists, so other settings must be written after
    // this call.
    settings.clear();
    settings.beginGroup(SettingsKeys::configFilesGroup());
    settings.setValue(SettingsKeys::systemFiles(), system);
    settings.setValue(SettingsKeys::userFiles(Shell::Bash), bash);
    settings.endGroup();
    // Writes the file now, so that a process started next reads these lists.
    settings.sync();
}

} // namespace BenchSession
