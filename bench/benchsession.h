#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Every benchmark runs in its own temporary session: HOME, the settings store
// (XDG_CONFIG_HOME, XDG_CONFIG_DIRS), XDG_RUNTIME_DIR, XDG_CACHE_HOME and the system
// root of SystemPaths all point into one temporary directory, so nothing reads or
// writes the real home, settings, /etc or /tmp.
namespace BenchSession {

// Must run before the application object exists.
void isolateProcess();

QString home();
QString systemRoot(); // stands for "/" in SystemPaths: holds etc/ and tmp/

// The variables that keep a process inside the session, as "NAME=value".
QStringList isolationEntries();

// Replaces the whole environment of this process by the isolation entries and
// `entries`. Builds the environment block in one go, so that a session of a
// hundred thousand variables costs no more than writing them down.
void replaceEnvironment(const QStringList &entries);
// The environment of a child process: the isolation entries and `entries`.
QProcessEnvironment childEnvironment(const QStringList &entries);

// Back to an empty session: home, system root and settings emptied.
void clear();

void writeFile(const QString &path, const QByteArray &content);

// Ends the process with the text of any modal dialog or message box that opens:
// a benchmark has nobody to answer it and must not wait.
void refuseDialogs();

// Stores the lists of start-up files that the model reads, in the settings of
// `application` (the executable name of the process that reads them; empty for
// this process).
void writeConfigFiles(
    const QStringList &system, const QStringList &bash, const QString &application = QString());

} // namespace BenchSession
