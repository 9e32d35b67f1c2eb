#include "model/evemodel.h"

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

SavePlanner EveModel::planner() const
{
    // Quoting happens in the planner; the table keeps the values as the user typed them.
    QVector<PendingChange> changes;
    for (const VariableRow &row : qAsConst(*rows)) {
        if (row.at(Column::Modified).isEmpty())
            continue;
        const QString origin = row.at(Column::Origin);
        changes.append({row.at(Column::Variable), row.at(Column::Value),
            origin == systemMarker() ? QString() : origin,
            row.at(Column::Scope) == Scope::global()});
    }
    QVector<PendingRemoval> removals;
    for (const VariableRow &row : qAsConst(*deletedRows)) {
        const QString origin = row.at(Column::Origin);
        if (origin != systemMarker())
            removals.append({row.at(Column::Variable), origin});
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

    SavePlanner save = planner();
    saveReport = save.save([this, &pendingRows](const QVector<int> &changes) {
        QSettings settings;
        // What counts is this program's own store: a value that only a fallback store
        // holds must still be written into it.
        settings.setFallbacksEnabled(false);
        for (const int change : changes) {
            const VariableRow &row = rows->at(pendingRows.at(change));
            const QString group
                = QStringLiteral("variables/") + row.at(Column::Variable) + QLatin1Char('/');
            store(settings, group + QLatin1String("description"), row.at(Column::Description));
            store(settings, group + QLatin1String("vip"), row.at(Column::Vip));
        }
    });

    if (save.stopped())
        return false;
    for (int change = 0; change < pendingRows.size(); ++change) {
        if (!save.refused().contains(change))
            (*rows)[pendingRows.at(change)][Column::Modified] = QString();
    }
    // A removal the file was left alone for stays, to be tried again; the planner had
    // the removed rows that name a file, in order.
    VariableRows kept;
    int removal = 0;
    for (const VariableRow &row : qAsConst(*deletedRows)) {
        if (row.at(Column::Origin) == systemMarker())
            continue;
        if (save.refusedRemovals().contains(removal++))
            kept.append(row);
    }
    *deletedRows = kept;
    return saveReport.success;
}
