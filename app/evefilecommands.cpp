#include "app/eve.h"

#include "model/evemodel.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QStatusBar>

// Commands on the unsaved changes as a whole: Save, Reset, Preferences, closing.

void Eve::save()
{
    if (model->saveChanges()) {
        setModifiedFlag(false);
        statusBar()->showMessage(tr("Changes were saved successfully!"), 5000);
        QMessageBox::warning(this, tr("Changes were saved"),
            tr("Changes were saved and will be applied after restarting a "
               "session!"),
            QMessageBox::Ok);
    } else {
        QMessageBox::warning(this, tr("Attention!"),
            tr("Unable to save changes - file access denied!"), QMessageBox::Ok);
    }
}

void Eve::reset()
{
    if (QMessageBox::warning(this, tr("Attention!"), tr("Do you really want to reset?"),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!model->reload())
        return;
    setModifiedFlag(false);
    statusBar()->showMessage(tr("All changes were reseted!"), 5000);
    resort();
}

void Eve::showPreferencesDialog() { }

void Eve::closeEvent(QCloseEvent *event)
{
    if (modifiedFlag) {
        const QMessageBox::StandardButton answer
            = QMessageBox::warning(this, tr("Changes are not saved!"),
                tr("Do you want to save your changes?\n (Changes will be applied after "
                   "restarting a session)"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) {
            // The window closes whatever the result; the model has shown its warnings.
            model->saveChanges();
        } else if (answer != QMessageBox::No) {
            event->ignore();
            return;
        }
    }
    writeSettings();
    event->accept();
}
