#include "model/evemodel.h"

#include <algorithm>
#include <vector>

namespace {

// The header's sort indicator names the order the other way round: Descending shows
// A to Z. Returns whether a row holding `a` must come after one holding `b`.
bool outOfOrder(const QString &a, const QString &b, Qt::SortOrder order)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    switch (order) {
    case Qt::AscendingOrder:
        return c < 0;
    case Qt::DescendingOrder:
        return c > 0;
    }
    return false;
}

} // namespace

bool EveModel::mustSwap(int row, int column, Qt::SortOrder order) const
{
    return outOfOrder(rows->at(row).at(column), rows->at(row + 1).at(column), order);
}

void EveModel::sort(int logicalIndex, Qt::SortOrder order)
{
    // Persistent indexes (a view's current row and selection) follow their rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    if (logicalIndex >= 0 && logicalIndex < Column::Count
        && (order == Qt::AscendingOrder || order == Qt::DescendingOrder)) {
        // Stable, so rows that compare equal keep the order they had (for the first
        // sort, the order of the environment). `b` goes before `a` exactly when the
        // pair (a, b) would have to be swapped. The keys are sorted side by side with
        // their positions, so that a comparison never has to reach into a row, and
        // the rows are moved once, at the end.
        struct Key
        {
            QString text;
            int position;
        };
        std::vector<Key> keys;
        keys.reserve(size_t(rows->size()));
        for (int i = 0; i < rows->size(); ++i)
            keys.push_back({rows->at(i).at(logicalIndex), i});
        std::stable_sort(keys.begin(), keys.end(),
            [order](const Key &a, const Key &b) { return outOfOrder(b.text, a.text, order); });
        VariableRows sorted;
        sorted.reserve(rows->size());
        std::vector<int> newPosition(keys.size());
        for (const Key &key : keys) {
            newPosition[size_t(key.position)] = sorted.size();
            sorted.append(std::move((*rows)[key.position]));
        }
        rows->swap(sorted);

        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &index : before)
            after << createIndex(newPosition[size_t(index.row())], index.column());
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
