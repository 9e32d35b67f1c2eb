#include "app/eve.h"

#include "app/pendingrowsproxy.h"
#include "dialogs/preferencesdialog.h"
#include "dialogs/restoredialog.h"
#include "dialogs/reviewchangesdialog.h"
#include "model/evemodel.h"

#include <QCloseEvent>
#include <QLocale>
#include <QMessageBox>
#include <QStatusBar>
#include <QUndoStack>

// Commands on the unsaved changes as a whole: Save, Reset, Restore, Preferences, closing.

bool Eve::writeChanges()
{
    const bool saved = model->saveChanges();
    // The save clears the marks of what it wrote without telling the view.
    pending->refreshMarks();
    const SaveReport &report = model->lastSaveReport();
    if (saved) {
        for (const QString &text : report.warnings)
            QMessageBox::warning(nullptr, EveModel::tr("Warning!"), text, QMessageBox::Ok);
        return true;
    }
    // One box that says what failed and why, in the system's words.
    QMessageBox box(QMessageBox::Warning, tr("Attention!"),
        tr("Unable to save changes - file access denied!"), QMessageBox::Ok, this);
    QStringList details = report.warnings;
    for (const FileProblem &problem : report.problems) {
        if (!problem.reason.isEmpty())
            details << tr("%1: %2").arg(problem.fileName, problem.reason);
    }
    box.setInformativeText(details.join(QLatin1Char('\n')));
    box.exec();
    return false;
}

bool Eve::readTableAgain()
{
    if (!model->reload())
        return false;
    // The table is read afresh: there is nothing left to undo in it.
    history->clear();
    reportUnreadableFiles();
    setModifiedFlag(false);
    return true;
}

void Eve::save()
{
    if (writeChanges()) {
        // What is saved is no longer undone here.
        history->clear();
        setModifiedFlag(false);
        statusBar()->showMessage(tr("Changes were saved successfully!"), 5000);
        QMessageBox::warning(this, tr("Changes were saved"),
            tr("Changes were saved and will be applied after restarting a "
               "session!"),
            QMessageBox::Ok);
    }
}

int Eve::unsavedChangeCount() const
{
    int count = model->removedRows().size();
    for (const VariableRow &row : qAsConst(*model->rows)) {
        if (!row.at(Column::Modified).isEmpty())
            ++count;
    }
    return count;
}

void Eve::reset()
{
    QMessageBox question(QMessageBox::Warning, tr("Attention!"), tr("Do you really want to reset?"),
        QMessageBox::Yes | QMessageBox::No, this);
    // Beside the question, so that its text stays what it always was.
    const int changes = unsavedChangeCount();
    question.setInformativeText(changes == 1
            ? tr("This drops 1 unsaved change.")
            : tr("This drops %n unsaved changes.", nullptr, changes));
    if (question.exec() != QMessageBox::Yes)
        return;
    if (!readTableAgain())
        return;
    statusBar()->showMessage(tr("All changes were reseted!"), 5000);
    resort();
}

void Eve::showRestoreDialog()
{
    RestoreDialog dialog(this, BackupStore());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const BackupStore::Version version = dialog.chosenVersion();
    // The table is read again after the restore.
    if (modifiedFlag
        && QMessageBox::warning(this, tr("Attention!"),
               tr("The table is read again after a restore, and your unsaved changes will be "
                  "lost. Restore anyway?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return;
    QString error;
    if (!model->restoreVersion(version, &error)) {
        QMessageBox box(QMessageBox::Warning, tr("Attention!"), error, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    if (!readTableAgain())
        return;
    statusBar()->showMessage(
        tr("%1 is back as it was before the save of %2.")
            .arg(
                version.path, QLocale().toString(version.time.toLocalTime(), QLocale::ShortFormat)),
        5000);
    resort();
}

void Eve::reviewChanges()
{
    // The same plan the save would make, with nothing written.
    const EveModel *planner = model;
    ReviewChangesDialog dialog(
        model->plannedSave(), model->plannedSettings(), model->home,
        [planner](
            const FileChange &file, const QString &name) { return planner->reachIn(file, name); },
        this);
    dialog.exec();
}

void Eve::showPreferencesDialog()
{
    preferencesDialog dialog(this, model);
    if (model->shellType == Shell::Bash)
        dialog.groupBox_2->setTitle(dialog.groupBox_2->title() + tr(" (bash)"));
    else if (model->shellType == Shell::CshFamily)
        dialog.groupBox_2->setTitle(dialog.groupBox_2->title() + tr(" (*csh)"));

    if (dialog.exec() != QDialog::Accepted)
        return;

    if (modifiedFlag) {
        if (QMessageBox::information(this, tr("Apply changes now?"),
                tr("Do you want to save data and apply changes now?"),
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
            != QMessageBox::Ok)
            return;
        save();
        // Reloading reads the table afresh; after a failed save that would throw away
        // the very changes the user just asked to keep.
        if (modifiedFlag)
            return;
    }

    if (!readTableAgain())
        return;
    statusBar()->showMessage(tr("New settings have been applied!"), 2000);
    resort();
}

void Eve::closeEvent(QCloseEvent *event)
{
    if (modifiedFlag) {
        const QMessageBox::StandardButton answer
            = QMessageBox::warning(this, tr("Changes are not saved!"),
                tr("Do you want to save your changes?\n (Changes will be applied after "
                   "restarting a session)"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) {
            // Closing after a failed save would lose the changes the user chose to keep;
            // stay open, so that they can be saved once the cause is fixed, or dropped
            // by closing with No.
            if (!writeChanges()) {
                event->ignore();
                return;
            }
        } else if (answer != QMessageBox::No) {
            event->ignore();
            return;
        }
    }
    writeSettings();
    event->accept();
}
