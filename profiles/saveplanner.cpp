#include "profiles/saveplanner.h"

#include "profiles/definitiontext.h"
#include "profiles/fileeditor.h"
#include "profiles/quoting.h"
#include "profiles/safefile.h"
#include "profiles/shelljudge.h"
#include "profiles/variablename.h"

#include <QCoreApplication>
#include <QHash>

#include <memory>
#include <vector>

namespace {

// One start-up file that a save edits.
struct FileWork
{
    QString fileName;
    QString path;
    std::unique_ptr<SafeFile> file;
    std::unique_ptr<ShellFile::FileEditor> editor;
    QSet<QString> written; // names this save defines in the file
    QStringList writtenInOrder;
    QSet<QString> removed;
    QStringList removedInOrder;
    QVector<int> changes; // indices of the changes written into it
    QVector<int> removals; // and of the removals done in it
    QByteArray after;
    bool changed = false;
    bool shared = false; // a fallback in /tmp, which no shell reads
};

FileChange changeOf(const FileWork &work)
{
    FileChange file;
    file.fileName = work.fileName;
    file.path = work.path;
    file.before = work.file->content();
    file.after = work.after;
    file.written = work.writtenInOrder;
    file.removed = work.removedInOrder;
    file.existed = work.file->existed();
    file.otherLinks = work.file->hadOtherLinks();
    return file;
}

QString refusal(const QString &name, ShellFile::ValueProblem problem)
{
    if (name.isEmpty())
        return QCoreApplication::translate("EveModel", "Couldn't save a variable without a name.");
    if (!isValidVariableName(name))
        return QCoreApplication::translate("EveModel",
            "Couldn't save variable %1: a name must begin with a letter or an "
            "underscore and hold only letters, digits and underscores.")
            .arg(name);
    if (problem == ShellFile::ValueProblem::LineBreak)
        return QCoreApplication::translate("EveModel",
            "Couldn't save variable %1: its value holds a line break, and the "
            "shell would run the rest of it as commands at every login.")
            .arg(name);
    if (problem == ShellFile::ValueProblem::NotForCsh)
        return QCoreApplication::translate("EveModel",
            "Couldn't save variable %1: csh and tcsh have no such expansion as its value "
            "asks for (\"$(\", \"${NAME:-...}\" and the like).")
            .arg(name);
    return QCoreApplication::translate("EveModel",
        "Couldn't save variable %1: the shell would not read its value as one "
        "complete word (an unmatched quote, back-quote or \"$(\", a \"|\" or \"&&\" "
        "without a command after it, or a form that shells read differently).")
        .arg(name);
}

} // namespace

// One attempt at a save: the files it reads, their edits, and what it has to tell.
class SavePlanner::Plan
{
public:
    enum class Mode { Write, Inspect };

    // `unusable` holds the paths that failed to be written before, with the reason.
    Plan(const QHash<QString, QString> &unusable, Mode mode) : unusable(unusable), mode(mode) { }

    void make(const QVector<PendingChange> &changes, const QVector<PendingRemoval> &removals,
        bool isRoot, const QString &globalFile, const QString &localFile);
    // Renders every edited file and, unless told not to, has it judged.
    void finish(Judging judging = Judging::Judge);
    // Each returns the file that failed, or null.
    FileWork *stage();
    // Keeps the content of every file that changes; the reason when one fails.
    QString keepBackups(
        BackupStore &store, const QHash<QString, BackupStore::Setting> &settings) const;
    FileWork *commit();

    QStringList changeWarnings;
    QStringList judgeWarnings; // files the shells refused
    QStringList removalWarnings;
    QVector<int> settingsChanges; // changes whose description and flag may be stored
    QSet<int> refused; // changes that must not be written; they keep their mark
    QSet<int> failedRemovals; // removals that are not done; they stay pending
    bool stopped = false; // a change could be written nowhere, or a backup failed
    bool backupFailed = false; // nothing was written
    std::vector<std::unique_ptr<FileWork>> files; // in the order they were first used
    QVector<FileProblem> problems; // the files that the warnings name

private:
    // The work on a file, or null when the file cannot be read or replaced.
    FileWork *open(const QString &fileName);
    void judge(FileWork &work);
    FileWork *openPath(const QString &fileName, SafeFile::Naming naming, const QString &path);
    // Tells why `fileName`, named by a warning, could not be used.
    void noteProblem(const QString &fileName);

    QHash<QString, QString> unusable;
    Mode mode;
    QHash<QString, FileWork *> byName; // names already looked up: spares resolving them
    QHash<QString, FileWork *> byPath;
    // Why the files that could not be used failed, by path and by the names met.
    QHash<QString, QString> reasonsByPath;
    QHash<QString, QString> reasons;
    QSet<QString> noted; // the files of `problems`
};

FileWork *SavePlanner::Plan::open(const QString &fileName)
{
    if (fileName.isEmpty())
        return nullptr;
    const auto named = byName.constFind(fileName);
    if (named != byName.constEnd())
        return named.value();
    const SafeFile::Naming naming = SafeFile::namingFor(fileName);
    // One file reached under two names must be edited once, or one edit would be lost.
    const QString path = SafeFile::resolvedPath(fileName, naming);
    FileWork *result = nullptr;
    const auto failed = unusable.constFind(path);
    if (failed != unusable.constEnd()) {
        reasonsByPath.insert(path, failed.value());
    } else {
        const auto known = byPath.constFind(path);
        result = known != byPath.constEnd() ? known.value() : openPath(fileName, naming, path);
    }
    if (!result)
        reasons.insert(fileName, reasonsByPath.value(path));
    byName.insert(fileName, result);
    return result;
}

void SavePlanner::Plan::noteProblem(const QString &fileName)
{
    if (!noted.contains(fileName)) {
        noted.insert(fileName);
        problems.append({fileName, reasons.value(fileName)});
    }
}

FileWork *SavePlanner::Plan::openPath(
    const QString &fileName, SafeFile::Naming naming, const QString &path)
{
    FileWork *result = nullptr;
    auto file = std::make_unique<SafeFile>(fileName, naming);
    if (mode == Mode::Write ? file->open() : file->inspect()) {
        auto work = std::make_unique<FileWork>();
        work->fileName = fileName;
        work->path = path;
        // A csh file by the name it is known by, or by the name of the file it links to.
        const ShellFile::Syntax syntax = ShellFile::syntaxOf(fileName) == ShellFile::Syntax::Csh
            ? ShellFile::Syntax::Csh
            : ShellFile::syntaxOf(path);
        work->editor = std::make_unique<ShellFile::FileEditor>(file->content(), syntax);
        work->file = std::move(file);
        work->shared = naming == SafeFile::Naming::Shared;
        result = work.get();
        files.push_back(std::move(work));
    } else {
        reasonsByPath.insert(path, file->errorString());
    }
    byPath.insert(path, result);
    return result;
}

void SavePlanner::Plan::make(const QVector<PendingChange> &changes,
    const QVector<PendingRemoval> &removals, bool isRoot, const QString &globalFile,
    const QString &localFile)
{
    for (int i = 0; i < changes.size(); ++i) {
        const PendingChange &change = changes.at(i);
        const QString &name = change.name;
        if (!isValidVariableName(name)) {
            // Not even the settings: a name with "/" would write into other groups.
            refused.insert(i);
            changeWarnings << refusal(name, ShellFile::ValueProblem::None);
            continue;
        }
        settingsChanges << i;
        if (!change.valueChanged)
            continue;

        // Typed text and text as written follow one rule (DefinitionText's).
        const ShellFile::ValueProblem problem = ShellFile::problemWithText(change.value);
        if (problem != ShellFile::ValueProblem::None) {
            refused.insert(i);
            changeWarnings << refusal(name, problem);
            continue;
        }

        const QString fallback = isRoot && change.global ? globalFile : localFile;
        const QString target = change.origin.isEmpty() ? fallback : change.origin;
        FileWork *file = open(target);
        if (!file)
            file = open(fallback);
        if (!file) {
            changeWarnings << QCoreApplication::translate(
                "EveModel", "Couldn't open file %1 for saving variable %2")
                                  .arg(fallback, name);
            noteProblem(fallback);
            stopped = true;
            for (int removal = 0; removal < removals.size(); ++removal)
                failedRemovals.insert(removal);
            return;
        }
        const ShellFile::Syntax syntax = file->editor->syntax();
        if (syntax != ShellFile::Syntax::Sh) {
            const ShellFile::ValueProblem problem
                = ShellFile::problemWithText(change.value, syntax);
            if (problem != ShellFile::ValueProblem::None) {
                refused.insert(i);
                changeWarnings << refusal(name, problem);
                continue;
            }
        }
        QString value = ShellFile::quoted(change.value, syntax);
        if (change.asWritten && syntax == ShellFile::Syntax::Sh && file == open(change.origin)) {
            // In the file it was edited from, the word keeps the definition's quoting; the
            // same word as there leaves the definition, and the file, as they are.
            const ShellFile::FileEditor::Written written = file->editor->lastAssignment(name);
            if (written.count == 1 && written.inPlace) {
                value = DefinitionText::toWord(change.value, written.word);
                if (value.toUtf8() == written.word)
                    continue;
            }
        }
        const ShellFile::FileEditor::Outcome outcome = file->editor->rewrite(name, value);
        const QString note = ShellFile::FileEditor::describe(outcome, file->fileName, name, false);
        if (!note.isEmpty())
            changeWarnings << note;
        if (!outcome.done()) {
            refused.insert(i);
            continue;
        }
        file->changes << i;
        if (!file->written.contains(name)) {
            file->written.insert(name);
            file->writtenInOrder << name;
        }
    }

    for (int i = 0; i < removals.size(); ++i) {
        const QString &origin = removals.at(i).origin;
        const QString &name = removals.at(i).name;
        if (origin.isEmpty())
            continue;
        // No line the shell reads can define such a name.
        if (!isValidVariableName(name))
            continue;
        FileWork *file = open(origin);
        if (!file) {
            removalWarnings << QCoreApplication::translate(
                "EveModel", "Couldn't open file %1 for deleting variable %2")
                                   .arg(origin, name);
            noteProblem(origin);
            failedRemovals.insert(i);
            continue;
        }
        // Removed and added again before this save: the new definition stays.
        if (file->written.contains(name))
            continue;
        const ShellFile::FileEditor::Outcome outcome = file->editor->remove(name);
        const QString note = ShellFile::FileEditor::describe(outcome, file->fileName, name, true);
        if (!note.isEmpty())
            removalWarnings << note;
        if (!outcome.done()) {
            failedRemovals.insert(i);
            continue;
        }
        file->removals << i;
        if (!file->removed.contains(name)) {
            file->removed.insert(name);
            file->removedInOrder << name;
        }
    }
}

void SavePlanner::Plan::finish(Judging judging)
{
    for (const auto &work : files) {
        work->after = work->editor->content();
        work->changed
            = work->file->existed() ? work->after != work->file->content() : !work->after.isEmpty();
        if (work->changed && judging == Judging::Judge)
            judge(*work);
    }
}

// The shells have the last word on a file they read: an edit they would read
// differently from what it means to do is not written, and tells why.
void SavePlanner::Plan::judge(FileWork &work)
{
    QSet<QString> names = work.written;
    names.unite(work.removed);
    const ShellJudge::Verdict verdict
        = ShellJudge(ShellJudge::familyOf(work.fileName))
              .judge(work.fileName, work.file->content(), work.after, names);
    if (verdict.accepted())
        return;
    judgeWarnings << verdict.reason;
    work.after = work.file->content();
    work.changed = false;
    for (const int change : qAsConst(work.changes)) {
        refused.insert(change);
        settingsChanges.removeAll(change);
    }
    for (const int removal : qAsConst(work.removals))
        failedRemovals.insert(removal);
}

FileWork *SavePlanner::Plan::stage()
{
    finish();
    for (const auto &work : files) {
        if (work->changed && !work->file->stage(work->after))
            return work.get();
    }
    return nullptr;
}

QString SavePlanner::Plan::keepBackups(
    BackupStore &store, const QHash<QString, BackupStore::Setting> &settings) const
{
    for (const auto &work : files) {
        if (!work->changed)
            continue;
        const FileChange change = changeOf(*work);
        BackupStore::Version version;
        version.path = change.path;
        version.existed = change.existed;
        version.variables = change.written + change.removed;
        for (const QString &name : change.written) {
            const auto setting = settings.constFind(name);
            if (setting != settings.constEnd())
                version.settings << setting.value();
        }
        QString reason;
        if (!store.keep(version, change.before, &reason))
            return QCoreApplication::translate(
                "EveModel", "Couldn't keep a backup of file %1, so the changes were not saved: %2")
                .arg(change.fileName, reason);
    }
    return QString();
}

FileWork *SavePlanner::Plan::commit()
{
    for (const auto &work : files) {
        if (!work->changed)
            work->file->cancel();
        else if (!work->file->commit())
            return work.get();
    }
    return nullptr;
}

SavePlanner::SavePlanner(const QVector<PendingChange> &changes,
    const QVector<PendingRemoval> &removals, bool isRoot, const QString &globalFile,
    const QString &localFile)
    : changes(changes),
      removals(removals),
      isRoot(isRoot),
      globalFile(globalFile),
      localFile(localFile)
{
}

void SavePlanner::keepBackupsIn(
    BackupStore *store, const QHash<QString, BackupStore::Setting> &settings)
{
    backups = store;
    backupSettings = settings;
}

SaveReport SavePlanner::save(const std::function<void(const QVector<int> &)> &beforeCommit)
{
    QHash<QString, QString> unusable;
    bool settingsWritten = false;
    for (;;) {
        Plan plan(unusable, Plan::Mode::Write);
        plan.make(changes, removals, isRoot, globalFile, localFile);
        FileWork *failed = plan.stage();
        if (!failed && backups) {
            const QString warning = plan.keepBackups(*backups, backupSettings);
            if (!warning.isEmpty()) {
                // The staged files are dropped with the plan: each stays as it was.
                plan.changeWarnings = QStringList {warning};
                plan.stopped = true;
                plan.backupFailed = true;
                return reportOf(plan);
            }
        }
        if (!failed) {
            if (!settingsWritten) {
                if (beforeCommit)
                    beforeCommit(plan.settingsChanges);
                settingsWritten = true;
            }
            failed = plan.commit();
        }
        if (!failed)
            return reportOf(plan);
        unusable.insert(failed->path, failed->file->errorString());
    }
}

SaveReport SavePlanner::dryRun(Judging judging)
{
    Plan plan(QHash<QString, QString>(), Plan::Mode::Inspect);
    plan.make(changes, removals, isRoot, globalFile, localFile);
    plan.finish(judging);
    return reportOf(plan);
}

SaveReport SavePlanner::reportOf(const Plan &plan)
{
    hasStopped = plan.stopped;
    refusedChanges = plan.refused;
    removalsLeft = plan.failedRemovals;

    SaveReport report;
    report.success = !plan.stopped && plan.refused.isEmpty() && plan.failedRemovals.isEmpty();
    report.warnings = plan.changeWarnings + plan.judgeWarnings;
    report.problems = plan.problems;
    // A stopped save leaves the removals pending: what went wrong with them is told
    // by the save that does them.
    if (!plan.stopped)
        report.warnings += plan.removalWarnings;
    if (plan.backupFailed)
        return report;
    for (const auto &work : plan.files)
        report.files.append(changeOf(*work));
    // What was done, but not as the user would think: said beside the usual texts.
    for (const FileChange &file : qAsConst(report.files)) {
        if (file.changes() && file.otherLinks)
            report.warnings << QCoreApplication::translate("EveModel",
                "File %1 has other hard links. The save replaced it with a new file, so "
                "under its other names the old content stays.")
                                   .arg(file.fileName);
    }
    for (const auto &work : plan.files) {
        if (work->shared && work->changed && !work->writtenInOrder.isEmpty())
            report.warnings << QCoreApplication::translate("EveModel",
                "Variables %1 were saved in %2, which no shell reads: they apply to no "
                "session until their definitions are copied into a start-up file.")
                                   .arg(work->writtenInOrder.join(QLatin1String(", ")),
                                       work->fileName);
    }
    return report;
}
