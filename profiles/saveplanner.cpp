#include "model/evemodel.h"

#include "model/variablename.h"
#include "profiles/profileline.h"
#include "profiles/safefile.h"
#include "profiles/systempaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QSet>
#include <QSettings>

#include <memory>
#include <vector>

// Saving changes into start-up files.
//
// A save is first planned: every file it touches is read once, edited in memory and
// staged into a temporary file beside it. Only when every staged file is safely on
// disk are they renamed into place, so a failure (a full disk, say) leaves each file
// as it was. A file that cannot be staged counts as one that cannot be opened, and
// the plan is made again without it, which gives the same result as writing the
// rows one by one.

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
    QString path;
    std::unique_ptr<SafeFile> file;
    std::unique_ptr<ProfileLine::FileEditor> editor;
    QSet<QString> written; // names this save defines in the file
    bool changed = false;
};

class SavePlan
{
public:
    explicit SavePlan(const QSet<QString> &unusable) : unusable(unusable) { }

    // The work on a file, or null when the file cannot be read or replaced.
    FileWork *open(const QString &fileName);
    // Each returns the path of the file that failed, or an empty string.
    QString stage();
    QString commit();

    QStringList rowWarnings;
    QStringList removalWarnings;
    QList<int> settingsRows; // rows whose description and flag go into the settings
    QSet<int> refusedRows; // rows that must not be written; they keep their mark
    bool stopped = false; // a row could be written nowhere

private:
    FileWork *openPath(const QString &fileName, SafeFile::Naming naming, const QString &path);

    QSet<QString> unusable;
    QHash<QString, FileWork *> byName; // names already looked up: spares resolving them
    QHash<QString, FileWork *> byPath;
    std::vector<std::unique_ptr<FileWork>> files; // in the order they were first used
};

FileWork *SavePlan::open(const QString &fileName)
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

FileWork *SavePlan::openPath(const QString &fileName, SafeFile::Naming naming, const QString &path)
{
    FileWork *result = nullptr;
    auto file = std::make_unique<SafeFile>(fileName, naming);
    if (file->open()) {
        auto work = std::make_unique<FileWork>();
        work->path = path;
        work->editor = std::make_unique<ProfileLine::FileEditor>(file->content());
        work->file = std::move(file);
        result = work.get();
        files.push_back(std::move(work));
    }
    byPath.insert(path, result);
    return result;
}

QString SavePlan::stage()
{
    for (const auto &work : files) {
        const QByteArray content = work->editor->content();
        work->changed
            = work->file->existed() ? content != work->file->content() : !content.isEmpty();
        if (work->changed && !work->file->stage(content))
            return work->path;
    }
    return QString();
}

QString SavePlan::commit()
{
    for (const auto &work : files) {
        if (!work->changed)
            work->file->cancel();
        else if (!work->file->commit())
            return work->path;
    }
    return QString();
}

QString refusal(const QString &name, ProfileLine::ValueProblem problem)
{
    if (name.isEmpty())
        return QCoreApplication::translate("EveModel", "Couldn't save a variable without a name.");
    if (!isValidVariableName(name))
        return QCoreApplication::translate("EveModel",
            "Couldn't save variable %1: a name must begin with a letter or an "
            "underscore and hold only letters, digits and underscores.")
            .arg(name);
    if (problem == ProfileLine::ValueProblem::LineBreak)
        return QCoreApplication::translate("EveModel",
            "Couldn't save variable %1: its value holds a line break, and the "
            "shell would run the rest of it as commands at every login.")
            .arg(name);
    return QCoreApplication::translate("EveModel",
        "Couldn't save variable %1: the shell would not read its value as one "
        "complete word (an unmatched quote, back-quote or \"$(\", or a backslash "
        "at its end).")
        .arg(name);
}

void planSave(SavePlan &plan, const VariableRows &work, const VariableRows &removed, bool isRoot,
    const QString &globalFile, const QString &localFile)
{
    for (int i = 0; i < work.size(); ++i) {
        const VariableRow &row = work.at(i);
        if (row.at(Column::Modified).isEmpty())
            continue;
        const QString name = row.at(Column::Variable);
        if (!isValidVariableName(name)) {
            // Not even the settings: a name with "/" would write into other groups.
            plan.refusedRows.insert(i);
            plan.rowWarnings << refusal(name, ProfileLine::ValueProblem::None);
            continue;
        }
        plan.settingsRows << i;

        VariableRow quoted = row;
        ProfileLine::quoteValue(quoted);
        const QString value = quoted.at(Column::Value);
        const ProfileLine::ValueProblem problem = ProfileLine::problemWith(value);
        if (problem != ProfileLine::ValueProblem::None) {
            plan.refusedRows.insert(i);
            plan.rowWarnings << refusal(name, problem);
            continue;
        }

        QString target = localFile;
        if (isRoot && row.at(Column::Scope) == Scope::global())
            target = globalFile;
        const QString fallback = target;
        if (row.at(Column::Origin) != EveModel::systemMarker())
            target = row.at(Column::Origin);

        FileWork *file = plan.open(target);
        if (!file)
            file = plan.open(fallback);
        if (!file) {
            plan.rowWarnings << QCoreApplication::translate(
                "EveModel", "Couldn't open file %1 for saving variable %2")
                                    .arg(fallback, name);
            plan.stopped = true;
            return;
        }
        file->editor->rewrite(name, value);
        file->written.insert(name);
    }

    for (const VariableRow &row : removed) {
        const QString origin = row.at(Column::Origin);
        const QString name = row.at(Column::Variable);
        if (origin == EveModel::systemMarker())
            continue;
        // No line the shell reads can define such a name.
        if (!isValidVariableName(name))
            continue;
        FileWork *file = plan.open(origin);
        if (!file) {
            plan.removalWarnings << QCoreApplication::translate(
                "EveModel", "Couldn't open file %1 for deleting variable %2")
                                        .arg(origin, name);
            continue;
        }
        // Removed and added again before this save: the new definition stays.
        if (file->written.contains(name))
            continue;
        file->editor->remove(name);
    }
}

// Setting a value the store already holds would make it rewrite the whole store, a
// second file replaced on disk, for nothing.
void store(QSettings &settings, const QString &key, const QString &value)
{
    const QVariant stored = settings.value(key);
    if (stored.userType() == QMetaType::QString && stored.toString() == value)
        return;
    settings.setValue(key, value);
}

void warn(const QString &text)
{
    QMessageBox::warning(
        nullptr, QCoreApplication::translate("EveModel", "Warning!"), text, QMessageBox::Ok);
}

} // namespace

bool EveModel::saveChanges()
{
    // Quoting changes this copy only; the table keeps the values as the user typed them.
    const VariableRows work = *rows;
    QSet<QString> unusable;
    bool settingsWritten = false;
    for (;;) {
        SavePlan plan(unusable);
        planSave(plan, work, *deletedRows, isRoot, globalFile, localFile);
        QString failed = plan.stage();
        if (failed.isEmpty()) {
            if (!settingsWritten) {
                QSettings settings;
                // What counts is this program's own store: a value that only a
                // fallback store holds must still be written into it.
                settings.setFallbacksEnabled(false);
                for (const int i : qAsConst(plan.settingsRows)) {
                    const VariableRow &row = work.at(i);
                    const QString group = QStringLiteral("variables/") + row.at(Column::Variable)
                        + QLatin1Char('/');
                    store(settings, group + QLatin1String("description"),
                        row.at(Column::Description));
                    store(settings, group + QLatin1String("vip"), row.at(Column::Vip));
                }
                settingsWritten = true;
            }
            failed = plan.commit();
        }
        if (!failed.isEmpty()) {
            unusable.insert(failed);
            continue;
        }

        for (const QString &text : qAsConst(plan.rowWarnings))
            warn(text);
        if (plan.stopped)
            return false;
        for (int i = 0; i < rows->size(); ++i) {
            if (!plan.refusedRows.contains(i))
                (*rows)[i][Column::Modified] = QString();
        }
        for (const QString &text : qAsConst(plan.removalWarnings))
            warn(text);
        deletedRows->clear();
        return plan.refusedRows.isEmpty();
    }
}
