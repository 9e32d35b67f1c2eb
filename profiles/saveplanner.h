#pragma once

#include <QByteArray>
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
    // An unchanged file is left as it is, not written again.
    bool changes() const { return existed ? after != before : !after.isEmpty(); }
};

// What a save did, or would do, for the user to read.
struct SaveReport
{
    bool success = false; // every change was written and nothing stopped the save
    QStringList warnings; // in the order they are to be shown
    QVector<FileChange> files; // in the order the save first used them
};

// Saves changes into start-up files.
//
// A save is first planned: every file it touches is read once, edited in memory and
// staged into a temporary file beside it. Only when every staged file is safely on
// disk are they renamed into place, so a failure (a full disk, say) leaves each file
// as it was. A file that cannot be staged counts as one that cannot be opened, and
// the plan is made again without it, which gives the same result as writing the
// changes one by one.
class SavePlanner
{
public:
    // A change without a file of its own goes into `localFile`, or for a root user's
    // global variable into `globalFile`; so does one whose own file cannot be opened.
    SavePlanner(const QVector<PendingChange> &changes, const QVector<PendingRemoval> &removals,
        bool isRoot, const QString &globalFile, const QString &localFile);

    // Plans and writes. `beforeCommit` runs once, when every file is staged and before
    // any is put in place, with the changes whose names may be stored elsewhere too.
    SaveReport save(const std::function<void(const QVector<int> &changes)> &beforeCommit);
    // Plans as save() does, reading the files but writing nothing: the report holds the
    // same files and contents, unless a file then fails to be written.
    SaveReport dryRun();

    // After save() or dryRun(): a change could be written nowhere, and the save
    // stopped there. Files planned before it are written all the same.
    bool stopped() const { return hasStopped; }
    // The changes that are not written; their marks must stay.
    const QSet<int> &refused() const { return refusedChanges; }
    // The removals a file was left alone for (see FileEditor::remove()); they stay
    // pending.
    const QSet<int> &refusedRemovals() const { return refusedRemovalSet; }

private:
    class Plan;
    SaveReport reportOf(const Plan &plan);

    QVector<PendingChange> changes;
    QVector<PendingRemoval> removals;
    bool isRoot;
    QString globalFile;
    QString localFile;
    bool hasStopped = false;
    QSet<int> refusedChanges;
    QSet<int> refusedRemovalSet;
};
