#include "model/evemodel.h"

#include "profiles/variablename.h"

#include <algorithm>

// Row insertion, removal and edits. The Modified marker and deletedRows are all the
// save goes by, so every change the user makes has to leave its trace in them.

namespace {

// Only the marker's emptiness is ever tested. When the earlier text was empty it still
// has to mark the row, or the next save would silently drop the change.
void markModified(VariableRow &row, const QString &earlierText)
{
    if (!row.at(Column::Modified).isEmpty())
        return;
    row[Column::Modified] = earlierText.isEmpty() ? QStringLiteral("*") : earlierText;
}

// An index of this model that lies inside the table.
bool isCellOf(const EveModel *model, const QModelIndex &index)
{
    return index.isValid() && index.model() == model && index.row() < model->rowCount()
        && index.column() < Column::Count;
}

} // namespace

bool EveModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !isCellOf(this, index))
        return false;

    const int column = index.column();
    const QString text = value.toString();

    if (column == Column::Variable && !isValidVariableName(text))
        return false;
    // Committing the text an edit starts from changes nothing, and must not mark the row:
    // saved, the definition would lose what the text keeps ($HOME, $PATH).
    if (column == Column::Value && text == editText(rows->at(index.row())))
        return true;

    if ((column == Column::Variable || column == Column::Value)
        && !rows->at(index.row()).at(Column::Vip).isEmpty()
        && !(confirmCriticalChange && confirmCriticalChange(index)))
        return false;

    const QString keyBefore = sortKey(index.row());
    VariableRow &row = (*rows)[index.row()];
    if (column == Column::Value)
        noteValueEdit(row, text);
    else if (column == Column::Variable && text != row.at(column))
        noteRename(row, text);
    else
        noteValueKept(row);
    markModified(row, row.at(column));
    row[column] = text;
    noteKeyChange(index.row(), keyBefore);
    emit dataChanged(index, index);
    return true;
}

void EveModel::setCriticalChangeConfirmation(Confirmation confirm)
{
    confirmCriticalChange = std::move(confirm);
}

bool EveModel::insertVariable(int, int, const QStringList &fields, const QModelIndex &)
{
    const QString value = fields.value(1);
    VariableRow row {fields.value(0), value, systemMarker(), fields.value(2),
        fields.size() >= 4 ? fields.at(3) : QString(), QString(), QString()};
    markModified(row, value);

    // The row always goes to the end, so that is the place to announce.
    const int at = rows->size();
    beginInsertRows(QModelIndex(), at, at);
    rows->append(row);
    endInsertRows();
    noteUnplaced(at);
    return true;
}

bool EveModel::updateVariable(const QModelIndex &index, const QString &name, const QString &value,
    const QString &description, const QString &scope, const QString &vip)
{
    if (!isCellOf(this, index))
        return false;

    const QString keyBefore = sortKey(index.row());
    VariableRow &row = (*rows)[index.row()];
    // The editor shows the definition as text; given back unchanged, the value stays
    // what the session has.
    const bool valueChanged = noteValueEdit(row, value);
    if (!valueChanged)
        noteValueKept(row);
    markModified(row, row.at(Column::Value));
    if (valueChanged)
        row[Column::Value] = value;
    if (name != row.at(Column::Variable))
        noteRename(row, name);
    row[Column::Variable] = name;
    row[Column::Description] = description;
    row[Column::Scope] = scope;
    row[Column::Vip] = vip;
    noteKeyChange(index.row(), keyBefore);

    emit dataChanged(
        index.sibling(index.row(), Column::Variable), index.sibling(index.row(), Column::Modified));
    return true;
}

bool EveModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || count > rows->size() - row)
        return false;
    keepDeleted(row, count);
    removeRun(row, count);
    finishRemoval();
    return true;
}

bool EveModel::removeVariables(QVector<int> positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    if (positions.isEmpty() || positions.first() < 0 || positions.last() >= rows->size())
        return false;
    for (const int row : qAsConst(positions))
        keepDeleted(row, 1);
    // Runs of adjacent rows go at once, the last first, so that the positions before
    // them still hold.
    int end = positions.size();
    while (end > 0) {
        int start = end - 1;
        while (start > 0 && positions.at(start - 1) == positions.at(start) - 1)
            --start;
        removeRun(positions.at(start), end - start);
        end = start;
    }
    finishRemoval();
    return true;
}

void EveModel::keepDeleted(int row, int count)
{
    for (int i = row; i < row + count; ++i) {
        // A variable from a start-up file has to be blanked out of it by the next save.
        if (rows->at(i).at(Column::Origin) != systemMarker())
            deletedRows->append(rows->at(i));
        removed.append(rows->at(i));
    }
}

void EveModel::removeRun(int row, int count)
{
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    rows->erase(rows->begin() + row, rows->begin() + row + count);
    noteRowsRemoved(row, count);
    endRemoveRows();
}

void EveModel::finishRemoval()
{
    emit removedRowsChanged();
    // Announced as a pair, so that views and selections keep their persistent indexes.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    if (rows->size() <= 1)
        emit disableDel();
}

bool EveModel::insertRows(int, int, const QModelIndex &)
{
    const VariableRow placeholder {
        tr("__new__"), tr("VALUE"), systemMarker(), QString(), QString(), QString(), QString()};
    const int at = rows->size();
    beginInsertRows(QModelIndex(), at, at);
    rows->append(placeholder);
    endInsertRows();
    noteUnplaced(at);
    return true;
}
