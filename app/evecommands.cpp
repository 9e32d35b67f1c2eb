#include "app/eve.h"

#include "dialogs/reachcheckdialog.h"
#include "dialogs/ueditor.h"
#include "model/evemodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcessEnvironment>

// The commands on the table: modified flag, row group, key filter, Add, Edit, Delete.

void Eve::setModifiedFlag(bool flag)
{
    modifiedFlag = flag;
    actionSave->setEnabled(flag);
    actionReset->setEnabled(flag);
}

void Eve::setModifiedFlagTrue(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    setModifiedFlag(true);
    // Only a change in the sort column can put rows out of order; then the changed
    // rows move, and the rest of the table stays as it is.
    const int column = header->sortIndicatorSection();
    if (column < topLeft.column() || column > bottomRight.column())
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        model->sortRow(row, column, header->sortIndicatorOrder());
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
    if (object != tableView || event->type() != QEvent::KeyPress)
        return false;

    const int rowCount = tableView->model()->rowCount();
    if (rowCount == 0)
        return false;
    // Fewer than two rows: nothing may be deleted or edited, so no key may act either.
    if (rowCount == 1)
        return true;

    const int currentRow = tableView->selectionModel()->currentIndex().row();
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    case Qt::Key_Up:
        tableView->selectRow(currentRow >= 2 ? currentRow : 0);
        enableModifications();
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
    case Qt::Key_End:
        enableModifications();
        break;
    case Qt::Key_PageUp:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Space:
        if (currentRow >= 0)
            tableView->selectRow(currentRow);
        enableModifications();
        break;
    default:
        break;
    }
    // The table still moves its current row itself.
    return false;
}

void Eve::insertRow()
{
    showNewDialog();
}

namespace {

QString scopeOf(const uEditor &editor)
{
    return editor.checkBox->isChecked() ? Scope::global() : Scope::local();
}

bool confirmRemoval(Eve *window)
{
    const QModelIndex current = window->tableView->selectionModel()->currentIndex();
    const QString origin = current.sibling(current.row(), Column::Origin).data().toString();
    const QString vip = current.sibling(current.row(), Column::Vip).data().toString();

    // A critical variable from a start-up file is also blanked out of that file.
    const QString question = vip == vipTrue() && origin != EveModel::systemMarker()
        ? Eve::tr("Do you really want to delete SYSTEM variable located at file \n%1 ?").arg(origin)
        : Eve::tr("Do you really want to delete a variable?");
    return QMessageBox::warning(
               window, Eve::tr("Attention!"), question, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace

void Eve::showReachIn(uEditor &editor) const
{
    const EveModel *target = model;
    editor.showReach(
        [target](const PendingChange &change) { return target->reachOf(change); }, model->home);
}

void Eve::showNewDialog()
{
    uEditor editor(this, uEditor::Mode::New, model->isRoot);
    showReachIn(editor);
    if (editor.exec() != QDialog::Accepted)
        return;

    // The critical box is not read: only an edit can make a variable critical.
    const QString value = editor.valueEdit->document()->toPlainText();
    const QString name = editor.variableEdit->text();
    const QString description = editor.descriptEdit->document()->toPlainText();
    model->insertVariable(
        model->rowCount(), 1, {name, value, description, scopeOf(editor)}, QModelIndex());

    tableView->selectRow(model->rowCount() - 1);
    model->sortRow(
        model->rowCount() - 1, header->sortIndicatorSection(), header->sortIndicatorOrder());
    setModifiedFlag(true);
    if (model->rowCount() >= 2)
        enableModifications();
}

void Eve::showEditDialog()
{
    const QModelIndex shown = tableView->selectionModel()->currentIndex();
    if (!shown.isValid())
        return;

    uEditor editor(this, uEditor::Mode::Edit, model->isRoot, model->rows->at(shown.row()));
    // The value as its file writes it, where that can be edited as text.
    const QModelIndex cell = shown.sibling(shown.row(), Column::Value);
    editor.showDefinition(cell.data(Qt::EditRole).toString(),
        cell.data(EveModel::SessionValueRole).toString(),
        cell.data(EveModel::WrittenWordRole).toString(),
        cell.data(EveModel::WrittenNoteRole).toString());
    showReachIn(editor);
    if (editor.exec() != QDialog::Accepted)
        return;

    const QModelIndex current = tableView->selectionModel()->currentIndex();
    const QString value = editor.valueEdit->document()->toPlainText();
    const QString description = editor.descriptEdit->document()->toPlainText();
    const QString name = editor.variableEdit->text();
    const QString vip = editor.vipCheck->isChecked() ? vipTrue() : QString();
    // Its change moves the row into place (setModifiedFlagTrue).
    model->updateVariable(current, name, value, description, scopeOf(editor), vip);

    tableView->selectRow(0);
    setModifiedFlag(true);
    if (model->rowCount() >= 2)
        enableModifications();
}

void Eve::removeRow()
{
    if (model->rowCount() < 2) {
        actionDelete->setEnabled(false);
        return;
    }
    if (!confirmRemoval(this))
        return;

    const int row = tableView->selectionModel()->currentIndex().row();
    if (row < 0)
        return;
    model->removeRows(row, 1, QModelIndex());

    if (tableView->selectionModel()->currentIndex().row() > 0)
        enableModifications();
    setModifiedFlag(true);
    // Removal keeps the order, so there is nothing to sort.
    tableView->selectRow(0);
}

void Eve::checkWhereItApplies()
{
    // The changed rows; after a save, the variables it wrote.
    QHash<QString, ReachText::Verdicts> predictions;
    QStringList names;
    for (const VariableRow &row : qAsConst(*model->rows)) {
        const QString name = row.at(Column::Variable);
        if (row.at(Column::Modified).isEmpty() || !ReachCheck::isValidName(name)
            || names.contains(name))
            continue;
        names.append(name);
        predictions.insert(name, model->reachOf(EveModel::pendingChangeOf(row)));
    }
    if (names.isEmpty()) {
        for (const FileChange &file : model->lastSaveReport().files) {
            for (const QString &name : file.written) {
                if (names.contains(name) || !ReachCheck::isValidName(name))
                    continue;
                names.append(name);
                for (const VariableRow &row : qAsConst(*model->rows)) {
                    if (row.at(Column::Variable) == name)
                        predictions.insert(name, model->reachOf(EveModel::pendingChangeOf(row)));
                }
            }
        }
    }
    if (names.isEmpty()) {
        QMessageBox::information(this, tr("Check Where It Applies"),
            tr("There are no changed or saved variables to check."));
        return;
    }
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    ReachCheck::Request request;
    request.home = model->home;
    request.user = environment.value(QStringLiteral("LOGNAME"));
    request.shell = environment.value(QStringLiteral("SHELL"));
    request.names = names;
    ReachCheckDialog dialog(predictions, request, model->home, this);
    dialog.exec();
}
