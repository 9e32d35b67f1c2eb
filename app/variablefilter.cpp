#include "app/variablefilter.h"

#include "app/pendingrowsproxy.h"

VariableFilter::VariableFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(PendingRowsProxy::PlacementRole);
    // Sorted on the placement alone: column 0 only switches the sorting on.
    QSortFilterProxyModel::sort(0, Qt::AscendingOrder);
}

void VariableFilter::setFilterText(const QString &text)
{
    if (text == needle)
        return;
    needle = text;
    invalidateFilter();
}

void VariableFilter::sort(int column, Qt::SortOrder order)
{
    if (sourceModel())
        sourceModel()->sort(column, order);
}

bool VariableFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (needle.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return index.data(PendingRowsProxy::SearchTextRole)
        .toString()
        .contains(needle, Qt::CaseInsensitive);
}

bool VariableFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    return left.data(PendingRowsProxy::PlacementRole).toULongLong()
        < right.data(PendingRowsProxy::PlacementRole).toULongLong();
}
