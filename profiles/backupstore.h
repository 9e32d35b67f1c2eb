#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The earlier versions of the start-up files that saves replaced, so that any save
// can be taken back. Each file has a folder of its own in the store; a version is
// the file's whole content, a plain copy, with its metadata in a JSON file beside
// it. Everything is private to the user: folders 0700, files 0600, created so that
// nobody can slip a link or a file of their own in between, and checked on the open
// descriptor.
//
// A version counts once its metadata is written and the content matches it, so a
// version that was cut short (a crash, a full disk) is never offered.
class BackupStore
{
    Q_DECLARE_TR_FUNCTIONS(BackupStore)

public:
    static constexpr int keptVersions = 20;

    // A settings entry of a variable (description and critical flag) that a save
    // wrote: as it was before, so that it can be put back, and as written. A key
    // that was not stored lets the built-in catalogue speak, so its absence counts.
    struct Setting
    {
        QString variable;
        bool hadDescription = false; // the key was stored before the save
        bool hadVip = false;
        QString description;
        QString vip;
        QString newDescription;
        QString newVip;

        bool operator==(const Setting &other) const;
    };

    struct Version
    {
        QString path; // the file as the save found it, links resolved
        bool existed = true; // false: the save created the file; restoring removes it
        QStringList variables; // the variables the save changed in the file
        QList<Setting> settings;
        // Filled in by keep().
        QDateTime time; // UTC
        QString programVersion;
        qint64 size = 0;
        QByteArray sha256;
        QString id; // where the store keeps it, for content()
    };

    // The store of the user the program runs as: $XDG_DATA_HOME (else
    // ~/.local/share)/vutra-env-editor. For root, root's own data directory whatever
    // HOME and XDG_DATA_HOME say, so that a copy of a system file never lands in another
    // user's home.
    BackupStore();
    explicit BackupStore(const QString &directory);

    QString directory() const { return root; }
    static QString defaultDirectory();

    // Keeps `content` as the newest version of `version.path`, unless the newest one
    // kept already holds exactly that; then drops the oldest beyond keptVersions.
    // False, with the reason in *error, when the version could not be kept whole.
    bool keep(Version version, const QByteArray &content, QString *error);

    // Puts a version back in place of its file through the safe replace: links, mode
    // and owner stay, and a file deleted since is created again. The file as it is now
    // is kept first, as a version with `undo` as its settings entries, so that a restore
    // can be taken back too. False, with the reason in *error, when the file was left
    // as it was.
    bool restore(const Version &version, const QList<Setting> &undo, QString *error);

    // Where the versions of `path` are kept (a folder of the store).
    QString folderFor(const QString &path) const;

    // The versions kept of `path`, or of every file when it is empty; newest first.
    QList<Version> versions(const QString &path = QString()) const;
    // The content of a version, checked against what was recorded when it was kept.
    bool content(const Version &version, QByteArray *content, QString *error) const;

private:
    QString root;
};
