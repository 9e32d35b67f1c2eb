#include "profiles/backupstore.h"

#include "profiles/safefile.h"

#include <QFile>

// Taking a save back: a kept version replaces its file the way a save replaces it.

bool BackupStore::restore(const Version &version, const QList<Setting> &undo, QString *error)
{
    QByteArray content;
    if (!this->content(version, &content, error))
        return false;
    const SafeFile::Naming naming = SafeFile::namingFor(version.path);
    SafeFile file(version.path, naming);
    if (!file.open()) {
        *error = tr("Couldn't open file %1 for restoring it.").arg(version.path);
        return false;
    }
    // The version from before the save that created the file is its absence: an empty
    // file in its place would not take that save back, and could still hide another
    // (bash logins read ~/.bash_profile instead of ~/.profile).
    if (!version.existed ? !file.existed() : file.existed() && file.content() == content)
        return true; // as it was already; the settings are the caller's

    Version current;
    current.path = SafeFile::resolvedPath(version.path, naming);
    current.existed = file.existed();
    current.variables = version.variables;
    current.settings = undo;
    QString reason;
    if (!keep(current, file.content(), &reason)) {
        *error = tr("Couldn't keep a backup of file %1, so it was not restored: %2")
                     .arg(version.path, reason);
        return false;
    }
    if (!version.existed) {
        if (!QFile::remove(current.path)) {
            *error = tr("Couldn't remove file %1.").arg(version.path);
            return false;
        }
        return true;
    }
    if (!file.stage(content) || !file.commit()) {
        *error = tr("Couldn't write file %1.").arg(version.path);
        return false;
    }
    return true;
}
