#include "model/evemodel.h"

#include "profiles/variablename.h"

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

    if ((column == Column::Variable || column == Column::Value)
        && !rows->at(index.row()).at(Column::Vip).isEmpty()
        && !(confirmCriticalChange && confirmCriticalChange(index)))
        return false;

    VariableRow &row = (*rows)[index.row()];
    markModified(row, row.at(column));
    row[column] = text;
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
    return true;
}

bool EveModel::updateVariable(const QModelIndex &index, const QString &name, const QString &value,
    const QString &description, const QString &scope, const QString &vip)
{
    if (!isCellOf(this, index))
        return false;

    VariableRow &row = (*rows)[index.row()];
    markModified(row, row.at(Column::Value));
    row[Column::Variable] = name;
    row[Column::Value] = value;
    row[Column::Description] = description;
    row[Column::Scope] = scope;
    row[Column::Vip] = vip;

    emit dataChanged(
        index.sibling(index.row(), Column::Variable), index.sibling(index.row(), Column::Modified));
    return true;
}

bool EveModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || count > rows->size() - row)
        return false;

    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = row; i < row + count; ++i) {
        // A variable from a start-up file has to be blanked out of it by the next save.
        if (rows->at(i).at(Column::Origin) != systemMarker())
            deletedRows->append(rows->at(i));
        removed.append(rows->at(i));
    }
    rows->erase(rows->begin() + row, rows->begin() + row + count);
    endRemoveRows();
    emit removedRowsChanged();

    // Announced as a pair, so that views and selections keep their persistent indexes.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    if (rows->size() <= 1)
        emit disableDel();
    return true;
}

bool EveModel::insertRows(int, int, const QModelIndex &)
{
    const VariableRow placeholder {
        tr("__new__"), tr("VALUE"), systemMarker(), QString(), QString(), QString(), QString()};
    const int at = rows->size();
    beginInsertRows(QModelIndex(), at, at);
    rows->append(placeholder);
    endInsertRows();
    return true;
}
