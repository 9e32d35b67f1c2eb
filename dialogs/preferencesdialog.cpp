#include "dialogs/preferencesdialog.h"

#include "app/integration/vutraintegration.h"
#include "model/evemodel.h"
#include "profiles/systempaths.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QSettings>
#include <QStyle>

namespace {

// Up, Down and Remove act on the current entry, so they follow it.
void updateButtons(QListWidget *list, QPushButton *up, QPushButton *down, QPushButton *remove)
{
    const int row = list->currentRow();
    const bool current = row >= 0;
    remove->setEnabled(current);
    up->setEnabled(current && row > 0);
    down->setEnabled(current && row < list->count() - 1);
}

bool moveCurrent(QListWidget *list, int offset)
{
    const int row = list->currentRow();
    const int target = row + offset;
    if (row < 0 || target < 0 || target >= list->count())
        return false;
    QListWidgetItem *item = list->takeItem(row);
    list->insertItem(target, item);
    list->setCurrentRow(target);
    return true;
}

bool removeCurrent(QListWidget *list, QPushButton *up, QPushButton *down, QPushButton *remove)
{
    QListWidgetItem *item = list->takeItem(list->currentRow());
    if (!item)
        return false;
    delete item;
    // The list picked its new current item while the old one was still in it.
    updateButtons(list, up, down, remove);
    return true;
}

QIcon buttonIcon(const QWidget *widget, const char *themeName, QStyle::StandardPixmap fallback)
{
    // Without an icon the button would be blank: it has no text of its own.
    return QIcon::fromTheme(QLatin1String(themeName), widget->style()->standardIcon(fallback));
}

} // namespace

preferencesDialog::preferencesDialog(QWidget *parent, EveModel *model)
    : QDialog(parent), model(model)
{
    chooseFile = [this](const QString &startDirectory) {
        return QFileDialog::getOpenFileName(this, QString(), startDirectory, QString());
    };
    setupUi(this);

    QSettings settings;
    resize(settings.value(QStringLiteral("preferencesDialog/size"), QSize(400, 400)).toSize());

    setWindowTitle(tr("Preferences"));
    systemUpButton->setIcon(buttonIcon(this, "go-up", QStyle::SP_ArrowUp));
    systemDownButton->setIcon(buttonIcon(this, "go-down", QStyle::SP_ArrowDown));
    systemAddButton->setIcon(buttonIcon(this, "list-add", QStyle::SP_DialogOpenButton));
    systemRemoveButton->setIcon(buttonIcon(this, "list-remove", QStyle::SP_TrashIcon));
    userUpButton->setIcon(buttonIcon(this, "go-up", QStyle::SP_ArrowUp));
    userDownButton->setIcon(buttonIcon(this, "go-down", QStyle::SP_ArrowDown));
    userAddButton->setIcon(buttonIcon(this, "list-add", QStyle::SP_DialogOpenButton));
    userRemoveButton->setIcon(buttonIcon(this, "list-remove", QStyle::SP_TrashIcon));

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
    settings.beginGroup(QStringLiteral("preferencesDialog"));
    settings.setValue(QStringLiteral("size"), size());
    settings.setValue(QStringLiteral("pos"), pos());
    settings.endGroup();

    model->systemFiles.clear();
    for (int i = 0; i < systemFilesList->count(); ++i)
        model->systemFiles.append(systemFilesList->item(i)->text());
    model->userFiles.clear();
    for (int i = 0; i < userFilesList->count(); ++i)
        model->userFiles.append(userFilesList->item(i)->text());

    settings.beginGroup(QStringLiteral("configFiles"));
    settings.setValue(QStringLiteral("system"), model->systemFiles);
    // Other shells have no stored user list; the model starts it from their default file.
    if (model->shellType == Shell::Bash)
        settings.setValue(QStringLiteral("bash"), model->userFiles);
    else if (model->shellType == Shell::CshFamily)
        settings.setValue(QStringLiteral("tcsh"), model->userFiles);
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

void preferencesDialog::on_userAddButton_clicked()
{
    const QString path = chooseFile(model->home);
    if (path.isEmpty())
        return;
    // Listing a file twice is harmless: the model only reads it twice.
    userFilesList->addItem(path);
    setChanged(true);
}

void preferencesDialog::on_userRemoveButton_clicked()
{
    if (removeCurrent(userFilesList, userUpButton, userDownButton, userRemoveButton))
        setChanged(true);
}

void preferencesDialog::on_userUpButton_clicked()
{
    if (moveCurrent(userFilesList, -1))
        setChanged(true);
}

void preferencesDialog::on_userDownButton_clicked()
{
    if (moveCurrent(userFilesList, 1))
        setChanged(true);
}

void preferencesDialog::on_userFilesList_currentItemChanged()
{
    updateButtons(userFilesList, userUpButton, userDownButton, userRemoveButton);
}

void preferencesDialog::on_systemAddButton_clicked()
{
    const QString path = chooseFile(SystemPaths::etcDir());
    if (path.isEmpty())
        return;
    systemFilesList->addItem(path);
    setChanged(true);
}

void preferencesDialog::on_systemRemoveButton_clicked()
{
    if (removeCurrent(systemFilesList, systemUpButton, systemDownButton, systemRemoveButton))
        setChanged(true);
}

void preferencesDialog::on_systemUpButton_clicked()
{
    if (moveCurrent(systemFilesList, -1))
        setChanged(true);
}

void preferencesDialog::on_systemDownButton_clicked()
{
    if (moveCurrent(systemFilesList, 1))
        setChanged(true);
}

void preferencesDialog::on_systemFilesList_currentItemChanged()
{
    updateButtons(systemFilesList, systemUpButton, systemDownButton, systemRemoveButton);
}
