#pragma once

#include "profiles/backupstore.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// One variable that a save writes.
struct PendingChange
{
    QString name;
    QString value; // as the user typed it; quoted when it is written
    QString origin; // the start-up file that defines it; empty when none does
    bool global = false; // the "global" scope: a root user's variable for everyone
    // The value is text edited from the definition as the origin writes it (see
    // DefinitionText): written keeping its references, and left alone where it comes
    // to the word the origin already holds.
    bool asWritten = false;
    // False when only the description or the critical flag changed: the start-up file
    // keeps its definition as it stands.
    bool valueChanged = true;
};

// One variable that a save takes out of the start-up file that defines it.
struct PendingRemoval
{
    QString name;
    QString origin;
};

// What a save does, or would do, to one start-up file.
struct FileChange
{
    QString fileName; // as the save first named it
    QString path; // the file replaced: symbolic links resolved
    QByteArray before; // as read; empty for a file that does not exist yet
    QByteArray after; // as it is written
    QStringList written; // the names the save defines in it, in order
    QStringList removed; // the names the save takes out of it, in order
    bool existed = false;
    bool otherLinks = false; // other hard links keep the old content
    // An unchanged file is left as it is, not written again.
    bool changes() const { return existed ? after != before : !after.isEmpty(); }
};

// A start-up file that a save could not read or replace.
struct FileProblem
{
    QString fileName; // as the save named it
    QString reason; // the system's words for it
};

// What a save did, or would do, for the user to read.
struct SaveReport
{
    // Every change and removal was done and nothing stopped the save.
    bool success = false;
    QStringList warnings; // in the order they are to be shown
    QVector<FileChange> files; // in the order the save first used them
    QVector<FileProblem> problems; // the files the warnings name, in their order

    // Why `fileName`, named by a warning, could not be used; empty when unknown.
    QString reasonFor(const QString &fileName) const
    {
        for (const FileProblem &problem : problems) {
            if (problem.fileName == fileName)
                return problem.reason;
        }
        return QString();
    }
};

// Saves changes into start-up files.
//
// A save is first planned: every file it touches is read once, edited in memory,
// judged by the shells that read it (ShellJudge: it must still parse, and no command
// but the definitions being saved may change; a file that fails is not written, and
// its changes and removals stay pending) and staged into a temporary file beside it.
// Only when every staged file is safely on disk are they renamed into place, so a
// failure (a full disk, say) leaves each file as it was. A file that cannot be staged
// counts as one that cannot be opened, and the plan is made again without it, which
// gives the same result as writing the changes one by one.
class SavePlanner
{
public:
    // A change without a file of its own goes into `localFile`, or for a root user's
    // global variable into `globalFile`; so does one whose own file cannot be opened.
    SavePlanner(const QVector<PendingChange> &changes, const QVector<PendingRemoval> &removals,
        bool isRoot, const QString &globalFile, const QString &localFile);

    // Before any file is put in place, save() keeps the content of each file it
    // changes as a version in `store`, with the settings entries (by variable name)
    // of the names it writes there. When a version cannot be kept the save stops
    // before it writes anything, and says why.
    void keepBackupsIn(BackupStore *store, const QHash<QString, BackupStore::Setting> &settings);

    // Plans and writes. `beforeCommit` runs once, when every file is staged (and kept)
    // and before any is put in place, with the changes whose names may be stored
    // elsewhere too.
    SaveReport save(const std::function<void(const QVector<int> &changes)> &beforeCommit);
    // Plans as save() does, reading the files but writing nothing: the report holds the
    // same files and contents, unless a file then fails to be written. Without the
    // shells' judgement (which runs them, and takes a while on a long file) it holds
    // the edited contents even where the save would refuse them.
    enum class Judging { Judge, Skip };
    SaveReport dryRun(Judging judging = Judging::Judge);

    // After save() or dryRun(): a change could be written nowhere, and the save
    // stopped there; files planned before it are written all the same. Or a backup
    // could not be kept, and nothing was written.
    bool stopped() const { return hasStopped; }
    // The changes that are not written; their marks must stay.
    const QSet<int> &refused() const { return refusedChanges; }
    // The removals that are not done; they must stay pending. When the save stopped,
    // none is done.
    const QSet<int> &failedRemovals() const { return removalsLeft; }

private:
    class Plan;
    SaveReport reportOf(const Plan &plan);

    QVector<PendingChange> changes;
    QVector<PendingRemoval> removals;
    bool isRoot;
    QString globalFile;
    QString localFile;
    BackupStore *backups = nullptr; // not owned
    QHash<QString, BackupStore::Setting> backupSettings;
    bool hasStopped = false;
    QSet<int> refusedChanges;
    QSet<int> removalsLeft;
};
