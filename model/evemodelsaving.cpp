#include "model/evemodel.h"

#include "model/settingskeys.h"

#include <QSettings>

// Saving changes: the planner in profiles/ edits the start-up files; the model hands it
// the pending rows and keeps the descriptions and flags in the settings.

namespace {

// Setting a value the store already holds would make it rewrite the whole store, a
// second file replaced on disk, for nothing.
void store(QSettings &settings, const QString &key, const QString &value)
{
    const QVariant stored = settings.value(key);
    if (stored.userType() == QMetaType::QString && stored.toString() == value)
        return;
    settings.setValue(key, value);
}

} // namespace

bool EveModel::changesDefinition(const VariableRow &row) const
{
    const QString &name = row.at(Column::Variable);
    if (addedNames.contains(name))
        return true;
    const auto before = known.constFind(name);
    return before == known.constEnd() || before->value != row.at(Column::Value);
}

SavePlanner EveModel::planner(QStringList *renames) const
{
    // Quoting happens in the planner; the table keeps the values as the user typed them.
    QVector<PendingChange> changes;
    for (const VariableRow &row : qAsConst(*rows)) {
        if (row.at(Column::Modified).isEmpty())
            continue;
        PendingChange change = pendingChangeOf(row);
        change.settingsOnly = !changesDefinition(row);
        changes.append(change);
    }
    QVector<PendingRemoval> removals;
    QSet<QString> deleted;
    for (const VariableRow &row : qAsConst(*deletedRows)) {
        const QString origin = row.at(Column::Origin);
        if (origin != systemMarker()) {
            removals.append({row.at(Column::Variable), origin});
            deleted.insert(row.at(Column::Variable) + QLatin1Char('\n') + origin);
        }
    }
    if (!renamedAway.isEmpty()) {
        // A name that no row carries any more went with a rename: its definition goes too.
        QSet<QString> carried;
        carried.reserve(rows->size());
        for (const VariableRow &row : qAsConst(*rows))
            carried.insert(row.at(Column::Variable));
        for (const QString &name : renamedAway) {
            const auto before = known.constFind(name);
            if (before == known.constEnd() || before->origin == systemMarker()
                || carried.contains(name)
                || deleted.contains(name + QLatin1Char('\n') + before->origin))
                continue;
            removals.append({name, before->origin});
            if (renames)
                renames->append(name);
        }
    }
    return SavePlanner(changes, removals, isRoot, globalFile, localFile);
}

SaveReport EveModel::plannedSave() const
{
    return planner().dryRun();
}

bool EveModel::saveChanges()
{
    // The rows of the pending changes, in the planner's order.
    QVector<int> pendingRows;
    for (int i = 0; i < rows->size(); ++i) {
        if (!rows->at(i).at(Column::Modified).isEmpty())
            pendingRows << i;
    }

    QStringList renames;
    SavePlanner save = planner(&renames);
    QString settingsFile;
    bool settingsStored = true;
    saveReport = save.save([&](const QVector<int> &changes) {
        // The store itself, opened by its file: what counts is this program's own store
        // (a value that only a fallback store holds must still be written into it), and
        // only so does status() tell how the file fared. A store opened without
        // arguments reports an access error from the start when no organisation name is
        // set, as here.
        QSettings settings(QSettings().fileName(), QSettings::NativeFormat);
        for (const int change : changes) {
            const VariableRow &row = rows->at(pendingRows.at(change));
            const QString &name = row.at(Column::Variable);
            store(settings, SettingsKeys::description(name), row.at(Column::Description));
            store(settings, SettingsKeys::vip(name), row.at(Column::Vip));
        }
        // A store that cannot be written loses the descriptions without a word from Qt.
        settings.sync();
        settingsFile = settings.fileName();
        settingsStored = settings.status() == QSettings::NoError;
    });
    if (!settingsStored) {
        saveReport.success = false;
        saveReport.warnings << tr("Couldn't store the descriptions and critical flags in %1; "
                                  "the changed variables stay marked for the next save.")
                                   .arg(settingsFile);
        saveReport.problems.append({settingsFile, tr("The settings file cannot be written.")});
    }

    settleSave(save, renames);
    if (save.stopped())
        return false;
    // Without the settings a row is not saved whole: it stays marked, and the next save
    // stores its description (its definition is in its file already).
    if (settingsStored) {
        for (int change = 0; change < pendingRows.size(); ++change) {
            if (!save.refused().contains(change))
                (*rows)[pendingRows.at(change)][Column::Modified] = QString();
        }
    }
    return saveReport.success;
}

void EveModel::settleSave(const SavePlanner &save, const QStringList &renames)
{
    // What the files hold now for the names written is no longer what was known: each
    // is taken again at its next change.
    for (const FileChange &file : qAsConst(saveReport.files)) {
        for (const QString &name : file.written) {
            known.remove(name);
            addedNames.remove(name);
        }
    }
    if (save.stopped())
        return; // nothing was removed; everything stays pending

    const QSet<int> &left = save.failedRemovals();
    VariableRows keptRows;
    int index = 0;
    for (const VariableRow &row : qAsConst(*deletedRows)) {
        if (row.at(Column::Origin) == systemMarker())
            continue;
        if (left.contains(index++))
            keptRows.append(row);
    }
    deletedRows->swap(keptRows);
    for (const QString &name : renames) {
        if (left.contains(index++))
            continue;
        renamedAway.remove(name);
        known.remove(name);
    }
}
