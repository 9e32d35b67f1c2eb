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
        sortedColumn = logicalIndex;
        sortedOrder = order;
        unplacedRow = -1;
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void EveModel::sortRow(int row, int column, Qt::SortOrder order)
{
    if (row < 0 || row >= rows->size() || column < 0 || column >= Column::Count)
        return;
    if (column != sortedColumn || order != sortedOrder
        || (unplacedRow != -1 && unplacedRow != row)) {
        sort(column, order);
        return;
    }
    unplacedRow = -1;

    // The other rows are sorted, so a stable sort keeps them in their order and puts
    // the row after those that go before its key, before those that go after it, and
    // among those equal to it where it stands. Positions count the other rows only.
    const QString key = rows->at(row).at(column);
    const auto other = [this, row, column](int i) -> const QString & {
        return rows->at(i < row ? i : i + 1).at(column);
    };
    const auto firstNotBefore = [&](const auto &isBefore, int low) {
        int high = rows->size() - 1;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (isBefore(other(middle)))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    // `a` goes before `b` when the pair (a, b) would have to be swapped the other way.
    // The rows equal to it follow those before it, and are mostly none.
    const int equalFrom
        = firstNotBefore([&](const QString &text) { return outOfOrder(key, text, order); }, 0);
    const int equalTo = equalFrom == rows->size() - 1 || outOfOrder(other(equalFrom), key, order)
        ? equalFrom
        : firstNotBefore(
            [&](const QString &text) { return !outOfOrder(text, key, order); }, equalFrom);
    const int to = qBound(equalFrom, row, equalTo);
    if (to == row)
        return;

    // A move of one row: the view updates that row, not the whole table.
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), to > row ? to + 1 : to);
    rows->move(row, to);
    endMoveRows();
}

QString EveModel::sortKey(int row) const
{
    return sortedColumn == -1 ? QString() : rows->at(row).at(sortedColumn);
}

void EveModel::noteKeyChange(int row, const QString &keyBefore)
{
    if (sortedColumn != -1 && rows->at(row).at(sortedColumn) != keyBefore)
        noteUnplaced(row);
}

void EveModel::noteUnplaced(int row)
{
    if (sortedColumn == -1 || row == unplacedRow)
        return;
    if (unplacedRow == -1)
        unplacedRow = row;
    else
        forgetOrder();
}

void EveModel::noteRowsRemoved(int row, int count)
{
    // Removing rows keeps the order of the others.
    if (unplacedRow >= row + count)
        unplacedRow -= count;
    else if (unplacedRow >= row)
        unplacedRow = -1;
}
