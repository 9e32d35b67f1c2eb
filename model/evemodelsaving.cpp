#include "model/evemodel.h"

#include "model/settingskeys.h"
#include "profiles/catalogue.h"
#include "profiles/variablename.h"

#include <QSettings>

#include <iterator>

// Saving changes: the planner in profiles/ edits the start-up files; the model hands it
// the pending rows and keeps the descriptions and flags in the settings. Each save
// keeps the files it replaces in the backup store, and a restore puts one back.

namespace {

// The settings entry of a variable as the store holds it now.
BackupStore::Setting storedSetting(const QSettings &settings, const QString &name)
{
    BackupStore::Setting setting;
    setting.variable = name;
    setting.hadDescription = settings.contains(SettingsKeys::description(name));
    setting.hadVip = settings.contains(SettingsKeys::vip(name));
    setting.description = settings.value(SettingsKeys::description(name)).toString();
    setting.vip = settings.value(SettingsKeys::vip(name)).toString();
    return setting;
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

// The same for what a save writes. An empty value is stored only where it hides one:
// the catalogue's, or one that the store or a fallback store (`all`) holds; every
// variable without a description would otherwise leave two empty entries behind.
bool hidesNothing(const QSettings &own, const QSettings &all, const QString &key,
    const QString &value, bool inCatalogue)
{
    return value.isEmpty() && !inCatalogue && !own.contains(key)
        && all.value(key).toString().isEmpty();
}

void storeSaved(QSettings &own, const QSettings &all, const QString &key, const QString &value,
    bool inCatalogue)
{
    if (hidesNothing(own, all, key, value, inCatalogue))
        return;
    store(own, key, value);
}

} // namespace

SavePlanner EveModel::planner(QStringList *renames) const
{
    // Quoting happens in the planner; the table keeps the values as the user typed them.
    QVector<PendingChange> changes;
    for (const VariableRow &row : qAsConst(*rows)) {
        if (row.at(Column::Modified).isEmpty())
            continue;
        PendingChange change = pendingChangeOf(row);
        // Only the description or the flag changed: a definition in a file stays as it is
        // written, references and all, and none is added.
        change.valueChanged = !keptValues.contains(change.name);
        change.asWritten = editedValues.value(change.name).fromText;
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
        for (auto away = renamedAway.constBegin(); away != renamedAway.constEnd(); ++away) {
            if (away.value() == systemMarker() || carried.contains(away.key())
                || deleted.contains(away.key() + QLatin1Char('\n') + away.value()))
                continue;
            removals.append({away.key(), away.value()});
            if (renames)
                renames->append(away.key());
        }
    }
    return SavePlanner(changes, removals, isRoot, globalFile, localFile);
}

QList<QPair<QString, QString>> EveModel::plannedSettings() const
{
    holdSettingsStore();
    QSettings own;
    own.setFallbacksEnabled(false);
    const QSettings all;
    QList<QPair<QString, QString>> entries;
    for (const VariableRow &row : qAsConst(*rows)) {
        const QString &name = row.at(Column::Variable);
        // The save stores nothing for a name it refuses.
        if (row.at(Column::Modified).isEmpty() || !isValidVariableName(name))
            continue;
        const Catalogue::Entry *entry = Catalogue::find(name);
        const struct
        {
            QString key;
            QString value;
            bool inCatalogue;
        } candidates[] = {
            {SettingsKeys::description(name), row.at(Column::Description), entry != nullptr},
            {SettingsKeys::vip(name), row.at(Column::Vip), entry && entry->critical},
        };
        for (const auto &c : candidates) {
            const QVariant stored = own.value(c.key);
            const bool same
                = stored.userType() == QMetaType::QString && stored.toString() == c.value;
            if (!same && !hidesNothing(own, all, c.key, c.value, c.inCatalogue))
                entries.append({c.key, c.value});
        }
    }
    return entries;
}

SaveReport EveModel::plannedSave() const
{
    return planner().dryRun();
}

bool EveModel::saveChanges()
{
    holdSettingsStore();
    // The rows of the pending changes, in the planner's order.
    QVector<int> pendingRows;
    for (int i = 0; i < rows->size(); ++i) {
        if (!rows->at(i).at(Column::Modified).isEmpty())
            pendingRows << i;
    }

    QStringList renames;
    SavePlanner save = planner(&renames);
    BackupStore backups;
    save.keepBackupsIn(&backups, settingsToWrite(pendingRows));
    QString settingsFile;
    bool settingsStored = true;
    saveReport = save.save([&](const QVector<int> &changes) {
        const QSettings all;
        // The store itself, opened by its file: what counts is this program's own store
        // (a value that only a fallback store holds must still be written into it), and
        // only so does status() tell how the file fared. A store opened without
        // arguments reports an access error from the start when no organisation name is
        // set, as here.
        QSettings settings(all.fileName(), QSettings::NativeFormat);
        for (const int change : changes) {
            const VariableRow &row = rows->at(pendingRows.at(change));
            const QString &name = row.at(Column::Variable);
            const Catalogue::Entry *entry = Catalogue::find(name);
            storeSaved(
                settings, all, SettingsKeys::description(name), row.at(Column::Description), entry);
            storeSaved(settings, all, SettingsKeys::vip(name), row.at(Column::Vip),
                entry && entry->critical);
        }
        // Written once, here, and not again when the objects go. A store that cannot be
        // written loses the descriptions without a word from Qt.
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

    // The files may hold other definitions now.
    writtenFiles.clear();
    settleSave(save, renames);
    if (save.stopped())
        return false;
    // Without the settings a row is not saved whole: it stays marked, and the next save
    // stores its description (its definition is in its file already).
    for (int change = 0; settingsStored && change < pendingRows.size(); ++change) {
        if (!save.refused().contains(change)) {
            VariableRow &row = (*rows)[pendingRows.at(change)];
            row[Column::Modified] = QString();
            keptValues.remove(row.at(Column::Variable));
        }
    }
    // The Modified markers changed without an edit.
    if (sortedColumn == Column::Modified)
        forgetOrder();
    if (!removed.isEmpty()) {
        removed.clear();
        emit removedRowsChanged();
    }
    return saveReport.success;
}

void EveModel::settleSave(const SavePlanner &save, const QStringList &renames)
{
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
    // What the files hold now is where later renames start from; a removal not done
    // waits for the next save.
    QHash<QString, QString> stillAway;
    for (const QString &name : renames) {
        if (left.contains(index++))
            stillAway.insert(name, renamedAway.value(name));
    }
    renamedAway.swap(stillAway);
    renamedTo.clear();
}

QHash<QString, BackupStore::Setting> EveModel::settingsToWrite(
    const QVector<int> &pendingRows) const
{
    QSettings settings;
    settings.setFallbacksEnabled(false);
    QHash<QString, BackupStore::Setting> result;
    for (const int i : pendingRows) {
        const VariableRow &row = rows->at(i);
        const QString name = row.at(Column::Variable);
        if (!isValidVariableName(name))
            continue; // refused by the planner, settings and all
        auto entry = result.find(name);
        if (entry == result.end())
            entry = result.insert(name, storedSetting(settings, name));
        // Of two rows of one name the later is stored, as the save stores them in order.
        entry->newDescription = row.at(Column::Description);
        entry->newVip = row.at(Column::Vip);
    }
    for (auto entry = result.begin(); entry != result.end();) {
        const bool unchanged = entry->hadDescription && entry->hadVip
            && entry->description == entry->newDescription && entry->vip == entry->newVip;
        entry = unchanged ? result.erase(entry) : std::next(entry);
    }
    return result;
}

bool EveModel::restoreVersion(const BackupStore::Version &version, QString *error)
{
    holdSettingsStore();
    QSettings settings;
    settings.setFallbacksEnabled(false);
    // The restore keeps the file as it is now; with it go the entries as they are now,
    // and as the restore writes them, so that it can be taken back in turn.
    QList<BackupStore::Setting> undo;
    for (const BackupStore::Setting &kept : version.settings) {
        BackupStore::Setting now = storedSetting(settings, kept.variable);
        now.newDescription = kept.description;
        now.newVip = kept.vip;
        undo << now;
    }
    BackupStore backups;
    if (!backups.restore(version, undo, error))
        return false;
    // The file holds other definitions now.
    writtenFiles.clear();
    for (const BackupStore::Setting &kept : version.settings) {
        const QString description = SettingsKeys::description(kept.variable);
        const QString vip = SettingsKeys::vip(kept.variable);
        if (kept.hadDescription)
            store(settings, description, kept.description);
        else
            settings.remove(description);
        if (kept.hadVip)
            store(settings, vip, kept.vip);
        else
            settings.remove(vip);
    }
    settings.sync();
    // Qt's status() is not to be trusted here (it reports errors where none were):
    // what counts is what the store holds when read afresh.
    QSettings check;
    check.setFallbacksEnabled(false);
    for (const BackupStore::Setting &kept : version.settings) {
        const BackupStore::Setting now = storedSetting(check, kept.variable);
        if (now.hadDescription != kept.hadDescription || now.hadVip != kept.hadVip
            || now.description != kept.description || now.vip != kept.vip) {
            *error = tr("The file was restored, but the descriptions and critical flags could "
                        "not be stored in the settings.");
            return false;
        }
    }
    return true;
}
