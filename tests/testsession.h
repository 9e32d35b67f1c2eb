#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

#include <cstddef>
#include <initializer_list>

// The build forbids implicit conversions from char strings; these keep test tables short.
inline QString operator""_s(const char *text, std::size_t size)
{
    return QString::fromUtf8(text, int(size));
}

inline QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// Every test process runs in its own temporary session: HOME, XDG_CONFIG_HOME
// (and with it the settings store), XDG_CACHE_HOME, XDG_DATA_HOME (the backups),
// XDG_RUNTIME_DIR and the system root of SystemPaths all point into one temporary
// directory, so no test reads or writes the real home, settings, cache, backups,
// /etc or /tmp.
namespace TestSupport {

// Must run before the application object exists; VUTRA_TEST_MAIN and
// VUTRA_CORE_TEST_MAIN call it.
void isolateProcess();

QString home();
QString systemRoot(); // stands for "/" in SystemPaths: holds etc/ and tmp/
QString configHome();

// Back to an empty session: settings cleared, home and system root emptied,
// LOGNAME "tester", SHELL "/bin/bash". Call from init().
void resetSession();

// Replaces the whole process environment by `entries` ("NAME=value"), keeping only
// the variables that hold the isolation in place and the sanitizers' options.
void setEnvironment(const QStringList &entries);
// The variables that setEnvironment always keeps, as "NAME=value".
QStringList isolationEntries();

void writeFile(const QString &path, const QByteArray &content);
// The files writeFile wrote since the last resetSession().
QStringList writtenFiles();
QByteArray readFile(const QString &path);

// In test tables, "@" stands for the system root and "~" for the test's home.
inline QString expand(const QString &path)
{
    if (path.startsWith(QLatin1Char('@')))
        return systemRoot() + path.mid(1);
    if (path.startsWith(QLatin1Char('~')))
        return home() + path.mid(1);
    return path;
}

inline QStringList expand(const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths)
        result << expand(path);
    return result;
}

// The strace program, once it has shown that it can trace here; else an empty string,
// with the reason to skip in *skipReason.
QString strace(QString *skipReason);

// Runs `action` while `directory` is read-only (mode 0500), with root bound by
// permission bits too (see PermissionBitsBind), then makes it 0700 again. False, with
// nothing run, when root could not be bound (the test should skip).
bool whileReadOnly(const QString &directory, const std::function<void()> &action);

// For as long as it lives, the calling thread of a root process is bound by
// permission bits like anyone else's (its capabilities that override them are out of
// its effective set), so that a test of a read-only directory holds for root too.
// Does nothing for other users.
class PermissionBitsBind
{
public:
    PermissionBitsBind();
    ~PermissionBitsBind();
    PermissionBitsBind(const PermissionBitsBind &) = delete;
    PermissionBitsBind &operator=(const PermissionBitsBind &) = delete;

    // False when root could not give up the capabilities (the test should skip).
    bool active() const;

private:
    struct Saved;
    Saved *saved = nullptr;
};

} // namespace TestSupport

// Like QTEST_GUILESS_MAIN, with the session isolated before the application exists:
// for the tests of the core, which has no widgets.
#define VUTRA_CORE_TEST_MAIN(TestObject)                                                           \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestSupport::isolateProcess();                                                             \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
