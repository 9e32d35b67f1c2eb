#pragma once

#include "profiles/backupstore.h"
#include "ui_restoredialog.h"

#include <QDialog>

class QPushButton;

// Lists the versions that saves kept of the start-up files, shows for the chosen one
// what a restore would change in its file as it is now, and lets the user pick one.
// It writes nothing itself: the window restores the chosen version after exec().
class RestoreDialog : public QDialog, public Ui_RestoreDialog
{
    Q_OBJECT
public:
    RestoreDialog(QWidget *parent, const BackupStore &store);
    ~RestoreDialog() override;

    // The version Restore was pressed on; meaningful once exec() returned Accepted.
    BackupStore::Version chosenVersion() const;
    QPushButton *restoreButton() const { return restore; }

private slots:
    void showChosenVersion();

private:
    void listVersions();
    // Shows a message instead of a diff.
    void showNote(const QString &text);

    BackupStore store;
    QList<BackupStore::Version> versions; // in the order of the list
    QPushButton *restore = nullptr; // owned by the button box
};
