#include "profiles/saveplanner.h"

#include "profiles/fileeditor.h"
#include "profiles/quoting.h"
#include "profiles/safefile.h"
#include "profiles/systempaths.h"
#include "profiles/variablename.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <memory>
#include <vector>

namespace {

SafeFile::Naming namingOf(const QString &fileName)
{
    const QString path = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    for (const QString &shared : {SystemPaths::globalFallback(), SystemPaths::localFallback()}) {
        if (path == QDir::cleanPath(QFileInfo(shared).absoluteFilePath()))
            return SafeFile::Naming::Shared;
    }
    return SafeFile::Naming::Own;
}

// One start-up file that a save edits.
struct FileWork
{
    QString fileName;
    QString path;
    std::unique_ptr<SafeFile> file;
    std::unique_ptr<ShellFile::FileEditor> editor;
    QSet<QString> written; // names this save defines in the file
    QStringList writtenInOrder;
    QStringList removed;
    QByteArray after;
    bool changed = false;
};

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

    Plan(const QSet<QString> &unusable, Mode mode) : unusable(unusable), mode(mode) { }

    void make(const QVector<PendingChange> &changes, const QVector<PendingRemoval> &removals,
        bool isRoot, const QString &globalFile, const QString &localFile);
    // Renders every edited file.
    void finish();
    // Each returns the path of the file that failed, or an empty string.
    QString stage();
    QString commit();

    QStringList changeWarnings;
    QStringList removalWarnings;
    QVector<int> settingsChanges; // changes whose description and flag may be stored
    QSet<int> refused; // changes that must not be written; they keep their mark
    QSet<int> refusedRemovals; // removals left undone, to be tried again
    bool stopped = false; // a change could be written nowhere
    std::vector<std::unique_ptr<FileWork>> files; // in the order they were first used

private:
    // The work on a file, or null when the file cannot be read or replaced.
    FileWork *open(const QString &fileName);
    FileWork *openPath(const QString &fileName, SafeFile::Naming naming, const QString &path);

    QSet<QString> unusable;
    Mode mode;
    QHash<QString, FileWork *> byName; // names already looked up: spares resolving them
    QHash<QString, FileWork *> byPath;
};

FileWork *SavePlanner::Plan::open(const QString &fileName)
{
    if (fileName.isEmpty())
        return nullptr;
    const auto named = byName.constFind(fileName);
    if (named != byName.constEnd())
        return named.value();
    const SafeFile::Naming naming = namingOf(fileName);
    // One file reached under two names must be edited once, or one edit would be lost.
    const QString path = SafeFile::resolvedPath(fileName, naming);
    FileWork *result = nullptr;
    if (!unusable.contains(path)) {
        const auto known = byPath.constFind(path);
        result = known != byPath.constEnd() ? known.value() : openPath(fileName, naming, path);
    }
    byName.insert(fileName, result);
    return result;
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
        result = work.get();
        files.push_back(std::move(work));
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
            stopped = true;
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
        const ShellFile::FileEditor::Outcome outcome
            = file->editor->rewrite(name, ShellFile::quoted(change.value, syntax));
        const QString note = ShellFile::FileEditor::describe(outcome, file->fileName, name, false);
        if (!note.isEmpty())
            changeWarnings << note;
        if (!outcome.done()) {
            refused.insert(i);
            continue;
        }
        if (!file->written.contains(name)) {
            file->written.insert(name);
            file->writtenInOrder << name;
        }
    }

    for (int i = 0; i < removals.size(); ++i) {
        const PendingRemoval &removal = removals.at(i);
        const QString &origin = removal.origin;
        const QString &name = removal.name;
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
            refusedRemovals.insert(i);
            continue;
        }
        if (!file->removed.contains(name))
            file->removed << name;
    }
}

void SavePlanner::Plan::finish()
{
    for (const auto &work : files) {
        work->after = work->editor->content();
        work->changed
            = work->file->existed() ? work->after != work->file->content() : !work->after.isEmpty();
    }
}

QString SavePlanner::Plan::stage()
{
    finish();
    for (const auto &work : files) {
        if (work->changed && !work->file->stage(work->after))
            return work->path;
    }
    return QString();
}

QString SavePlanner::Plan::commit()
{
    for (const auto &work : files) {
        if (!work->changed)
            work->file->cancel();
        else if (!work->file->commit())
            return work->path;
    }
    return QString();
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

SaveReport SavePlanner::save(const std::function<void(const QVector<int> &)> &beforeCommit)
{
    QSet<QString> unusable;
    bool settingsWritten = false;
    for (;;) {
        Plan plan(unusable, Plan::Mode::Write);
        plan.make(changes, removals, isRoot, globalFile, localFile);
        QString failed = plan.stage();
        if (failed.isEmpty()) {
            if (!settingsWritten) {
                if (beforeCommit)
                    beforeCommit(plan.settingsChanges);
                settingsWritten = true;
            }
            failed = plan.commit();
        }
        if (failed.isEmpty())
            return reportOf(plan);
        unusable.insert(failed);
    }
}

SaveReport SavePlanner::dryRun()
{
    Plan plan(QSet<QString>(), Plan::Mode::Inspect);
    plan.make(changes, removals, isRoot, globalFile, localFile);
    plan.finish();
    return reportOf(plan);
}

SaveReport SavePlanner::reportOf(const Plan &plan)
{
    hasStopped = plan.stopped;
    refusedChanges = plan.refused;
    refusedRemovalSet = plan.stopped ? QSet<int>() : plan.refusedRemovals;

    SaveReport report;
    report.success = !plan.stopped && plan.refused.isEmpty() && plan.refusedRemovals.isEmpty();
    report.warnings = plan.changeWarnings;
    // A stopped save leaves the removals pending: what went wrong with them is told
    // by the save that does them.
    if (!plan.stopped)
        report.warnings += plan.removalWarnings;
    for (const auto &work : plan.files) {
        FileChange file;
        file.fileName = work->fileName;
        file.path = work->path;
        file.before = work->file->content();
        file.after = work->after;
        file.written = work->writtenInOrder;
        file.removed = work->removed;
        file.existed = work->file->existed();
        report.files.append(file);
    }
    return report;
}
