#include "app/eve.h"

#include "app/pendingrowsproxy.h"
#include "app/variablefilter.h"
#include "dialogs/reachcheckdialog.h"
#include "dialogs/ueditor.h"
#include "model/evemodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QUndoStack>

#include <functional>

// The commands on the table: modified flag, row group, key filter, Add, Edit, Delete,
// and their undo history.

namespace {

// One change of the table. Undone and redone by putting the model back as it was
// before or after it, so that whatever the change touched (rows, marks, pending
// removals) comes back exactly, and no question the user answered is asked again.
class TableChange : public QUndoCommand
{
public:
    using Apply = std::function<void(const EveModel::Snapshot &)>;

    TableChange(
        const QString &text, EveModel::Snapshot before, EveModel::Snapshot after, Apply apply)
        : QUndoCommand(text),
          before(std::move(before)),
          after(std::move(after)),
          apply(std::move(apply))
    {
    }

    void undo() override { apply(before); }
    // Pushed once the change is made: the first redo has nothing to do.
    void redo() override
    {
        if (made)
            apply(after);
        made = true;
    }

private:
    EveModel::Snapshot before;
    EveModel::Snapshot after;
    Apply apply;
    bool made = false;
};

} // namespace

void Eve::recordChange(const QString &text, const EveModel::Snapshot &before, const QString &name)
{
    EveModel::Snapshot after = model->snapshot();
    if (after == before)
        return;
    history->push(new TableChange(
        text, before, std::move(after), [this, name](const EveModel::Snapshot &state) {
            model->restore(state);
            showRestored(name);
        }));
}

void Eve::showRestored(const QString &name)
{
    resort();
    int row = -1;
    for (int i = 0; i < model->rowCount() && row < 0; ++i) {
        if (model->rows->at(i).at(Column::Variable) == name)
            row = i;
    }
    if (row >= 0 && shownIndex(model->index(row, 0)).isValid())
        selectModelRow(row);
    else
        selectFirstRow();
    if (model->rowCount() >= 2)
        checkModelIndex(tableView->selectionModel()->currentIndex());
    else
        disableModifications();
    updateRowCount();
}

void Eve::undo()
{
    history->undo();
}

void Eve::redo()
{
    history->redo();
}

void Eve::updateUndoActions()
{
    actionUndo->setEnabled(history->canUndo());
    actionRedo->setEnabled(history->canRedo());
    actionUndo->setText(history->canUndo() ? tr("&Undo %1").arg(history->undoText()) : tr("&Undo"));
    actionRedo->setText(history->canRedo() ? tr("&Redo %1").arg(history->redoText()) : tr("&Redo"));
}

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
    // The indexes may be those of a persistent index that the move below moves along
    // (an edit through the table passes one): the rows are taken before.
    const int first = topLeft.row();
    const int last = bottomRight.row();
    for (int row = first; row <= last; ++row)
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
    // A removed row is shown, but it is no longer the model's to edit or delete.
    if (modelIndex(index).isValid())
        enableModifications();
    else
        disableModifications();
}

void Eve::currentRowChanged(const QModelIndex &current)
{
    if (current.isValid() && !modelIndex(current).isValid())
        disableModifications();
}

void Eve::selectModelRow(int row)
{
    const QModelIndex shown = shownIndex(model->index(row, 0));
    if (shown.isValid())
        tableView->selectRow(shown.row());
}

void Eve::selectFirstRow()
{
    // The first row the table shows that is still the model's.
    for (int row = 0; row < filter->rowCount(); ++row) {
        if (modelIndex(filter->index(row, 0)).isValid()) {
            tableView->selectRow(row);
            return;
        }
    }
}

bool Eve::eventFilter(QObject *object, QEvent *event)
{
    if (object == filterEdit && event->type() == QEvent::KeyPress)
        return filterKey(static_cast<QKeyEvent *>(event));
    if (object != tableView || event->type() != QEvent::KeyPress)
        return false;

    // The rule counts the model's rows, not the ones a filter leaves in view.
    const int rowCount = model->rowCount();
    if (rowCount == 0)
        return false;
    // Fewer than two rows: nothing may be deleted or edited, so no key may act either.
    if (rowCount == 1)
        return true;

    auto *key = static_cast<QKeyEvent *>(event);
    const int currentRow = tableView->selectionModel()->currentIndex().row();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // From the editor of a cell, Return only ends the edit.
        if (QApplication::focusWidget() != tableView)
            return false;
        if (modelIndex(tableView->selectionModel()->currentIndex()).isValid()) {
            enableModifications();
            actionEdit->trigger();
        }
        return true;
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
        // Typing jumps to the row whose text begins so; a row reached that way is as
        // good as a clicked one.
        if (!key->text().isEmpty() && key->text().at(0).isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            const QModelIndex before = tableView->selectionModel()->currentIndex();
            tableView->keyboardSearch(key->text());
            const QModelIndex after = tableView->selectionModel()->currentIndex();
            if (after != before)
                checkModelIndex(after);
            return true;
        }
        break;
    }
    // The table still moves its current row itself.
    return false;
}

bool Eve::filterKey(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Escape:
        filterEdit->clear();
        tableView->setFocus(Qt::ShortcutFocusReason);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!modelIndex(tableView->selectionModel()->currentIndex()).isValid())
            selectFirstRow();
        checkModelIndex(tableView->selectionModel()->currentIndex());
        tableView->setFocus(Qt::ShortcutFocusReason);
        return true;
    default:
        return false;
    }
}

void Eve::focusFilter()
{
    filterEdit->setFocus(Qt::ShortcutFocusReason);
    filterEdit->selectAll();
}

void Eve::filterChanged(const QString &text)
{
    filter->setFilterText(text);
    // The first row that matches is the one the commands act on, as if it was clicked.
    if (!tableView->selectionModel()->currentIndex().isValid())
        selectFirstRow();
    checkModelIndex(tableView->selectionModel()->currentIndex());
    updateRowCount();
}

void Eve::updateRowCount()
{
    const int total = model->rowCount();
    if (filter->filterText().isEmpty()) {
        rowCountLabel->setText(total == 1 ? tr("1 variable") : tr("%n variables", nullptr, total));
        return;
    }
    int shown = 0;
    for (int row = 0; row < filter->rowCount(); ++row) {
        if (modelIndex(filter->index(row, 0)).isValid())
            ++shown;
    }
    rowCountLabel->setText(tr("%1 of %2 variables").arg(shown).arg(total));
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
    const QModelIndex current = window->modelIndex(window->tableView->currentIndex());
    const QString origin = current.sibling(current.row(), Column::Origin).data().toString();
    const QString vip = current.sibling(current.row(), Column::Vip).data().toString();

    // A critical variable from a start-up file is also blanked out of that file.
    const QString question = vip == vipTrue() && origin != EveModel::systemMarker()
        ? Eve::tr("Do you really want to delete SYSTEM variable located at file \n%1 ?").arg(origin)
        : Eve::tr("Do you really want to delete a variable?");
    QMessageBox box(QMessageBox::Warning, Eve::tr("Attention!"), question,
        QMessageBox::Yes | QMessageBox::No, window);
    if (origin == EveModel::systemMarker()) {
        // Nothing to take out of a file: the session had it from elsewhere, and the
        // next one will have it again.
        box.setInformativeText(
            Eve::tr("No start-up file that this editor reads defines %1, so "
                    "deleting it lasts only until the next session.")
                .arg(current.sibling(current.row(), Column::Variable).data().toString()));
    }
    return box.exec() == QMessageBox::Yes;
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
    // A second row of the name would have the save write whichever comes last.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->rows->at(row).at(Column::Variable) != name)
            continue;
        if (QMessageBox::question(this, tr("Variable exists"),
                tr("There is already a variable %1. Do you want to edit it instead?").arg(name),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes) {
            if (!shownIndex(model->index(row, 0)).isValid())
                filterEdit->clear();
            selectModelRow(row);
            enableModifications();
            showEditDialog();
        }
        return;
    }
    const EveModel::Snapshot before = model->snapshot();
    model->insertVariable(
        model->rowCount(), 1, {name, value, description, scopeOf(editor)}, QModelIndex());

    // A filter that hides the new variable would hide what the user just did.
    if (!shownIndex(model->index(model->rowCount() - 1, 0)).isValid())
        filterEdit->clear();
    selectModelRow(model->rowCount() - 1);
    model->sortRow(
        model->rowCount() - 1, header->sortIndicatorSection(), header->sortIndicatorOrder());
    setModifiedFlag(true);
    if (model->rowCount() >= 2)
        enableModifications();
    recordChange(tr("Add %1").arg(name), before, name);
}

void Eve::showEditDialog()
{
    const int shown = currentModelRow();
    if (shown < 0)
        return;

    uEditor editor(this, uEditor::Mode::Edit, model->isRoot, model->rows->at(shown));
    // The value as its file writes it, where that can be edited as text.
    const QModelIndex cell = model->index(shown, Column::Value);
    editor.showDefinition(cell.data(Qt::EditRole).toString(),
        cell.data(EveModel::SessionValueRole).toString(),
        cell.data(EveModel::WrittenWordRole).toString(),
        cell.data(EveModel::WrittenNoteRole).toString());
    showReachIn(editor);
    if (editor.exec() != QDialog::Accepted)
        return;

    const QModelIndex current = modelIndex(tableView->selectionModel()->currentIndex());
    const QString value = editor.valueEdit->document()->toPlainText();
    const QString description = editor.descriptEdit->document()->toPlainText();
    const QString name = editor.variableEdit->text();
    const QString vip = editor.vipCheck->isChecked() ? vipTrue() : QString();
    const EveModel::Snapshot before = model->snapshot();
    // Its change moves the row into place (setModifiedFlagTrue).
    model->updateVariable(current, name, value, description, scopeOf(editor), vip);

    selectFirstRow();
    setModifiedFlag(true);
    if (model->rowCount() >= 2)
        enableModifications();
    recordChange(tr("Edit %1").arg(name), before, name);
}

void Eve::removeRow()
{
    if (model->rowCount() < 2) {
        actionDelete->setEnabled(false);
        return;
    }
    if (!confirmRemoval(this))
        return;

    const int row = currentModelRow();
    if (row < 0)
        return;
    const EveModel::Snapshot before = model->snapshot();
    const QString name = model->rows->at(row).at(Column::Variable);
    model->removeRows(row, 1, QModelIndex());

    if (currentModelRow() > 0)
        enableModifications();
    setModifiedFlag(true);
    // Removal keeps the order, so there is nothing to sort.
    selectFirstRow();
    recordChange(tr("Delete %1").arg(name), before, name);
}

void Eve::checkWhereItApplies()
{
    // The changed rows; after a save, the variables it wrote.
    QHash<QString, ReachText::Verdicts> predictions;
    const QList<Reach::Context> contexts = ReachCheckDialog::checkedContexts();
    QStringList names;
    for (const VariableRow &row : qAsConst(*model->rows)) {
        const QString name = row.at(Column::Variable);
        if (row.at(Column::Modified).isEmpty() || !ReachCheck::isValidName(name)
            || names.contains(name))
            continue;
        names.append(name);
        predictions.insert(name, model->reachOf(EveModel::pendingChangeOf(row), contexts));
    }
    if (names.isEmpty()) {
        for (const FileChange &file : model->lastSaveReport().files) {
            for (const QString &name : file.written) {
                if (names.contains(name) || !ReachCheck::isValidName(name))
                    continue;
                names.append(name);
                for (const VariableRow &row : qAsConst(*model->rows)) {
                    if (row.at(Column::Variable) == name)
                        predictions.insert(
                            name, model->reachOf(EveModel::pendingChangeOf(row), contexts));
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
