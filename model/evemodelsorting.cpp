#include "model/evemodel.h"

#include <algorithm>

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
    if (logicalIndex >= 0 && logicalIndex < Column::Count
        && (order == Qt::AscendingOrder || order == Qt::DescendingOrder)) {
        // Stable, so rows that compare equal keep the order they had (for the first
        // sort, the order of the environment). `b` goes before `a` exactly when the
        // pair (a, b) would have to be swapped.
        std::stable_sort(rows->begin(), rows->end(),
            [logicalIndex, order](const VariableRow &a, const VariableRow &b) {
                return outOfOrder(b.at(logicalIndex), a.at(logicalIndex), order);
            });
    }
    emit layoutChanged();
}
