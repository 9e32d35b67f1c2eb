#include "dialogs/preferencesdialog.h"

#include "app/integration/vutraintegration.h"
#include "model/evemodel.h"
#include "model/settingskeys.h"
#include "profiles/systempaths.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QSettings>
#include <QStyle>

namespace {

QIcon buttonIcon(const QWidget *widget, const char *themeName, QStyle::StandardPixmap fallback)
{
    // Without an icon the button would be blank: it has no text of its own.
    return QIcon::fromTheme(QLatin1String(themeName), widget->style()->standardIcon(fallback));
}

QStringList entries(const QListWidget *list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result.append(list->item(i)->text());
    return result;
}

} // namespace

preferencesDialog::preferencesDialog(QWidget *parent, EveModel *model)
    : QDialog(parent), model(model)
{
    chooseFile = [this](const QString &startDirectory) {
        // Start-up files are dot files: a chooser that hid them would hide them all. The
        // desktop's own chooser may not show them, so Qt's is used.
        QFileDialog dialog(this, QString(), startDirectory);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFilter(dialog.filter() | QDir::Hidden);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
    setupUi(this);

    QSettings settings;
    settings.beginGroup(SettingsKeys::preferencesDialogGroup());
    resize(settings.value(SettingsKeys::size(), QSize(400, 400)).toSize());
    settings.endGroup();

    setWindowTitle(tr("Preferences"));
    for (const FileList &files : {systemList(), userList()}) {
        files.up->setIcon(buttonIcon(this, "go-up", QStyle::SP_ArrowUp));
        files.down->setIcon(buttonIcon(this, "go-down", QStyle::SP_ArrowDown));
        files.add->setIcon(buttonIcon(this, "list-add", QStyle::SP_DialogOpenButton));
        files.remove->setIcon(buttonIcon(this, "list-remove", QStyle::SP_TrashIcon));
    }

    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    buttonBox->setFocus(Qt::OtherFocusReason);

    systemFilesList->addItems(model->systemFiles);
    userFilesList->addItems(model->userFiles);

    // The system files belong to everyone: only root may choose them.
    systemFilesList->setEnabled(false);
    if (model->isRoot) {
        systemFilesList->setEnabled(true);
        systemAddButton->setEnabled(true);
    }

    setChanged(false);
    userAddButton->setFocus(Qt::OtherFocusReason);
}

preferencesDialog::~preferencesDialog() = default;

void preferencesDialog::setChanged(bool changed)
{
    buttonBox->button(QDialogButtonBox::Apply)->setEnabled(changed);
    if (changed)
        buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
}

void preferencesDialog::applySettings()
{
    QSettings settings;
    settings.beginGroup(SettingsKeys::preferencesDialogGroup());
    settings.setValue(SettingsKeys::size(), size());
    settings.setValue(SettingsKeys::pos(), pos());
    settings.endGroup();

    model->systemFiles = entries(systemFilesList);
    model->userFiles = entries(userFilesList);

    settings.beginGroup(SettingsKeys::configFilesGroup());
    settings.setValue(SettingsKeys::systemFiles(), model->systemFiles);
    // Other shells have no stored user list; the model starts it from their default file.
    const QString userKey = SettingsKeys::userFiles(model->shellType);
    if (!userKey.isEmpty())
        settings.setValue(userKey, model->userFiles);
    settings.endGroup();
}

void preferencesDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A disabled OK ignores the click, so nothing happens before the first change.
        buttonBox->button(QDialogButtonBox::Ok)->click();
        event->accept();
        break;
    case Qt::Key_Escape:
        buttonBox->button(QDialogButtonBox::Cancel)->click();
        event->accept();
        break;
    case Qt::Key_F1:
        vutraHelpShow(vutraHelpLookForWidget());
        event->accept();
        break;
    default:
        QDialog::keyPressEvent(event);
        break;
    }
}

void preferencesDialog::on_buttonBox_clicked(QAbstractButton *button)
{
    // The box's accepted() and rejected(), which follow this click, close the dialog
    // with its result; only what has to happen before that is done here.
    switch (buttonBox->standardButton(button)) {
    case QDialogButtonBox::Ok:
        applySettings();
        break;
    case QDialogButtonBox::Apply:
        applySettings();
        setChanged(false);
        break;
    default:
        break;
    }
}

preferencesDialog::FileList preferencesDialog::systemList() const
{
    return {systemFilesList, systemUpButton, systemDownButton, systemAddButton, systemRemoveButton};
}

preferencesDialog::FileList preferencesDialog::userList() const
{
    return {userFilesList, userUpButton, userDownButton, userAddButton, userRemoveButton};
}

void preferencesDialog::addFile(const FileList &files, const QString &startDirectory)
{
    // Beside the entry the user is at, where the next file most likely is.
    QString start = startDirectory;
    if (const QListWidgetItem *current = files.list->currentItem()) {
        const QFileInfo entry(current->text());
        if (entry.isAbsolute() && entry.dir().exists())
            start = entry.absolutePath();
    }
    const QString path = chooseFile(start);
    if (path.isEmpty())
        return;
    // Listing a file twice is harmless: the model only reads it twice.
    files.list->addItem(path);
    setChanged(true);
}

void preferencesDialog::removeFile(const FileList &files)
{
    QListWidgetItem *item = files.list->takeItem(files.list->currentRow());
    if (!item)
        return;
    delete item;
    // The list picked its new current item while the old one was still in it.
    updateButtons(files);
    setChanged(true);
}

void preferencesDialog::moveFile(const FileList &files, int offset)
{
    QListWidget *list = files.list;
    const int row = list->currentRow();
    const int target = row + offset;
    if (row < 0 || target < 0 || target >= list->count())
        return;
    QListWidgetItem *item = list->takeItem(row);
    list->insertItem(target, item);
    list->setCurrentRow(target);
    setChanged(true);
}

void preferencesDialog::updateButtons(const FileList &files)
{
    // Up, Down and Remove act on the current entry, so they follow it.
    const int row = files.list->currentRow();
    const bool current = row >= 0;
    files.remove->setEnabled(current);
    files.up->setEnabled(current && row > 0);
    files.down->setEnabled(current && row < files.list->count() - 1);
}

void preferencesDialog::on_userAddButton_clicked()
{
    addFile(userList(), model->home);
}

void preferencesDialog::on_userRemoveButton_clicked()
{
    removeFile(userList());
}

void preferencesDialog::on_userUpButton_clicked()
{
    moveFile(userList(), -1);
}

void preferencesDialog::on_userDownButton_clicked()
{
    moveFile(userList(), 1);
}

void preferencesDialog::on_userFilesList_currentItemChanged()
{
    updateButtons(userList());
}

void preferencesDialog::on_systemAddButton_clicked()
{
    addFile(systemList(), SystemPaths::etcDir());
}

void preferencesDialog::on_systemRemoveButton_clicked()
{
    removeFile(systemList());
}

void preferencesDialog::on_systemUpButton_clicked()
{
    moveFile(systemList(), -1);
}

void preferencesDialog::on_systemDownButton_clicked()
{
    moveFile(systemList(), 1);
}

void preferencesDialog::on_systemFilesList_currentItemChanged()
{
    updateButtons(systemList());
}
