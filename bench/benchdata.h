#pragma once

#include "model/variablerow.h"

#include <QStringList>

// The sessions the benchmarks run on. Everything is generated from fixed seeds, so
// every run measures the same data.
namespace BenchData {

// The variables of a typical desktop session, about 100 together with the isolation
// entries of BenchSession. HOME and the XDG directories come from the isolation.
QStringList typicalEnvironment();

// Debian's default start-up files, in place in the session: /etc/profile,
// /etc/bash.bashrc, and the user's .bashrc, .profile and .bash_logout.
void writeDebianStartupFiles();

struct LargeSession
{
    QStringList environment; // without the isolation entries
    QStringList systemFiles; // as the model's lists will hold them, in reading order
    QStringList userFiles;
    qint64 environmentBytes = 0;
    qint64 fileBytes = 0;
    int lines = 0;
};

constexpr int largeVariables = 10000;
constexpr int largeFiles = 50;
constexpr int largeFileLines = 2000;

// `scale` times 10,000 variables and 50 start-up files of 2,000 lines, half of them
// system files (/etc/profile first), half user files (~/.bashrc first), holding
// definitions of many of the variables among comments, shell code and other
// assignments. Writes the files; the caller sets environment and settings.
LargeSession writeLargeSession(int scale = 1);

constexpr int longFileLines = 100000;

// One ~/.bashrc of 100,000 lines: Debian's ~/.bashrc over and over, each copy with a
// few definitions of its own, a here-document in a substitution and a function.
// Returns its path.
QString writeLongFile();

struct SavingSession
{
    QStringList environment; // without the isolation entries
    QString file; // the user's ~/.bashrc
    QStringList changed; // the variables the save writes
};

constexpr int savingFileLines = 2000;
constexpr int savingChanged = 100;

// A typical session with 100 more variables and a ~/.bashrc of 2,000 lines that
// defines 80 of them among comments, functions and other definitions; the other 20
// are new to it.
SavingSession writeSavingSession();

// A table of `count` rows as a loaded large session would hold it: long and short
// values, Origins spread over the start-up files, descriptions for some variables.
VariableRows largeTable(int count);

// Fills the settings store of `application` (empty: this process) as `count` saved
// variables leave it, each with a description and half of them with an empty critical
// flag, as older versions stored them, beside the lists of start-up files. Returns the
// path of the store.
QString writeSavedVariables(int count, const QString &application = QString());

} // namespace BenchData
