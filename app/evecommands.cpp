#include "app/eve.h"

#include "model/evemodel.h"

#include <QEvent>
#include <QHeaderView>

// The commands on the table: modified flag, row group, key filter, Add, Edit, Delete.

void Eve::setModifiedFlag(bool flag)
{
    modifiedFlag = flag;
    actionSave->setEnabled(flag);
    actionReset->setEnabled(flag);
}

void Eve::setModifiedFlagTrue(const QModelIndex &, const QModelIndex &)
{
    setModifiedFlag(true);
    resort();
}

void Eve::enableModifications()
{
    actionDelete->setEnabled(true);
    actionEdit->setEnabled(true);
}

void Eve::disableModifications()
{
    actionDelete->setEnabled(false);
    actionEdit->setEnabled(false);
}

void Eve::checkModelIndex(const QModelIndex &index)
{
    if (index.isValid())
        enableModifications();
    else
        disableModifications();
}

bool Eve::eventFilter(QObject *object, QEvent *event)
{
    return QMainWindow::eventFilter(object, event);
}

void Eve::insertRow()
{
    showNewDialog();
}

void Eve::showNewDialog() { }

void Eve::showEditDialog() { }

void Eve::removeRow() { }
