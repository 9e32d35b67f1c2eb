/*
 * Filters a flat source table by a text and keeps views in step with it. While the text is empty,
 * rows map one to one and the list of shown rows stays unused; otherwise that list holds the
 * source rows shown, ascending, and its positions are the rows of this proxy. Mapping in both
 * directions is a lookup in the list. Signals of the source arrive in the follow functions, which
 * renumber the list and pass on only what concerns shown rows. Resets and layout changes rebuild
 * the list instead, and a change of the text is turned into removals and insertions.
 */
#include "app/variablefilter.h"

#include "app/pendingrowsproxy.h"

#include <algorithm>
#include <numeric>

namespace {

// The result is also the place where the value is or would be inserted: in {2, 5, 9}, 5 gives 1
// and 6 gives 2. The list must be ascending.
int countBelow(const QVector<int> &sorted, int value)
{
    return int(std::lower_bound(sorted.cbegin(), sorted.cend(), value) - sorted.cbegin());
}

// Where a row between the two places of a moved row is now.
int afterMove(int row, int from, int to)
{
    // Both places are final row numbers. For a move from 2 to 5, row 2 becomes 5, rows 3 to 5
    // become 2 to 4, and the others stay.
    if (row == from)
        return to;
    if (from < to && row > from && row <= to)
        return row - 1;
    if (to < from && row >= to && row < from)
        return row + 1;
    return row;
}

} // namespace

VariableFilter::VariableFilter(QObject *parent) : QAbstractProxyModel(parent) { }

void VariableFilter::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    // Without this, a former source would go on changing the list of a model that it no longer
    // feeds.
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(source);
    // Null for a source of another class; a move then announces all row headers between its two
    // places.
    pending = qobject_cast<PendingRowsProxy *>(source);
    if (source) {
        connect(source, &QAbstractItemModel::dataChanged, this, &VariableFilter::followDataChanged);
        connect(source, &QAbstractItemModel::headerDataChanged, this,
            &VariableFilter::followHeaderDataChanged);
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { followAboutToInsert(first, last); });
        connect(source, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { followInserted(first, last); });
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { followAboutToRemove(first, last); });
        connect(source, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { followRemoved(first, last); });
        connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex &, int first, int last) { followAboutToMove(first, last); });
        connect(source, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                followMoved(first, last, destination);
            });
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this](const QList<QPersistentModelIndex> &,
                QAbstractItemModel::LayoutChangeHint hint) { beginLayout(hint); });
        connect(source, &QAbstractItemModel::layoutChanged, this,
            [this](const QList<QPersistentModelIndex> &,
                QAbstractItemModel::LayoutChangeHint hint) { endLayout(hint); });
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
            &VariableFilter::beginResetModel);
        // The list is rebuilt before the reset ends, because views read the rows again as soon as
        // it does.
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            showsAll = needle.isEmpty();
            shown = showsAll ? QVector<int>() : matchingRows();
            endResetModel();
        });
    }
    showsAll = needle.isEmpty();
    // The test for a source matters here: matchingRows() uses the source model without checking
    // it.
    shown = showsAll || !source ? QVector<int>() : matchingRows();
    endResetModel();
}

void VariableFilter::setFilterText(const QString &text)
{
    if (text == needle)
        return;
    // Set before any row is tested, since accepts() reads it. With no source the text is only
    // kept, and setSourceModel() applies it later.
    needle = text;
    if (!sourceModel())
        return;
    if (needle.isEmpty()) {
        if (showsAll)
            return;
        // Clearing the text first inserts the missing rows through the list. Once the list holds
        // every source row in order, switching to the one-to-one mapping changes nothing a view
        // can see, so it needs no signal.
        QVector<int> all(sourceModel()->rowCount());
        std::iota(all.begin(), all.end(), 0);
        showRows(all);
        showsAll = true;
        shown.clear();
    } else {
        showRows(matchingRows());
    }
}

// Nothing is reordered here; the new order comes back through the signals of the source.
void VariableFilter::sort(int column, Qt::SortOrder order)
{
    if (sourceModel())
        sourceModel()->sort(column, order);
}

bool VariableFilter::accepts(int sourceRow) const
{
    if (needle.isEmpty())
        return true;
    // One text stands for the whole row and is read at column 0, whichever column the user looks
    // at. A row that gives no text never matches a filter.
    return sourceModel()
        ->index(sourceRow, 0)
        .data(PendingRowsProxy::SearchTextRole)
        .toString()
        .contains(needle, Qt::CaseInsensitive);
}

// Walking the source from the top makes the result ascending, which the binary searches and the
// merging in showRows() rely on. It asks for the search text of each source row, so it is kept for
// changes of the text, resets and layout changes.
QVector<int> VariableFilter::matchingRows() const
{
    QVector<int> rows;
    const int count = sourceModel()->rowCount();
    for (int row = 0; row < count; ++row) {
        if (accepts(row))
            rows << row;
    }
    return rows;
}

// The result may be one past the last row when nothing shown follows, so callers must check it
// before using it as a row.
int VariableFilter::firstShownFrom(int sourceRow) const
{
    return showsAll ? sourceRow : countBelow(shown, sourceRow);
}

QModelIndex VariableFilter::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    // The index carries no pointer, only its place; which source row it means is looked up in the
    // list when it is mapped.
    return createIndex(row, column);
}

QModelIndex VariableFilter::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int VariableFilter::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return showsAll ? sourceModel()->rowCount() : shown.size();
}

int VariableFilter::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return sourceModel()->columnCount();
}

bool VariableFilter::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QModelIndex VariableFilter::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this || !sourceModel())
        return QModelIndex();
    const int row = proxyIndex.row();
    // A row beyond the list gives -1, for which the source returns an invalid index.
    return sourceModel()->index(showsAll ? row : shown.value(row, -1), proxyIndex.column());
}

QModelIndex VariableFilter::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel())
        return QModelIndex();
    const int row = firstShownFrom(sourceIndex.row());
    // The search gives a place even for a hidden row, so the entry there must be compared. With
    // {2, 5} shown, source row 4 gives place 1, which holds 5, and the result is invalid.
    if (!showsAll && (row >= shown.size() || shown.at(row) != sourceIndex.row()))
        return QModelIndex();
    return createIndex(row, sourceIndex.column());
}

QVariant VariableFilter::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return QVariant();
    // Columns are not filtered, so horizontal sections are the same in both models; vertical ones
    // go through the list.
    if (orientation == Qt::Horizontal)
        return sourceModel()->headerData(section, orientation, role);
    if (section < 0 || section >= rowCount())
        return QVariant();
    return sourceModel()->headerData(showsAll ? section : shown.at(section), orientation, role);
}

void VariableFilter::showRows(const QVector<int> &rows)
{
    // Written out as a list first, so that the steps below have a single form to work on. It shows
    // the same rows as before and needs no signal.
    if (showsAll) {
        shown.resize(sourceModel()->rowCount());
        std::iota(shown.begin(), shown.end(), 0);
        showsAll = false;
    }
    // The rows that go, in runs, the last first: a view whose current row goes makes
    // the row after the run current.
    QVector<bool> kept(shown.size());
    // Both lists are ascending, so one pass marks the rows that stay. With 0 to 4 shown and {1, 4}
    // wanted, rows 2 and 3 go as one run, then row 0.
    for (int i = 0, j = 0; i < shown.size(); ++i) {
        while (j < rows.size() && rows.at(j) < shown.at(i))
            ++j;
        kept[i] = j < rows.size() && rows.at(j) == shown.at(i);
    }
    for (int end = shown.size(); end > 0;) {
        if (kept.at(end - 1)) {
            --end;
            continue;
        }
        int begin = end - 1;
        while (begin > 0 && !kept.at(begin - 1))
            --begin;
        beginRemoveRows(QModelIndex(), begin, end - 1);
        // The list changes between the begin and end calls, so at each signal it agrees with the
        // row count that views have been told.
        shown.erase(shown.begin() + begin, shown.begin() + end);
        endRemoveRows();
        end = begin;
    }
    // The rows that come, in runs, the first first.
    int at = 0;
    for (int j = 0; j < rows.size();) {
        while (at < shown.size() && shown.at(at) < rows.at(j))
            ++at;
        if (at < shown.size() && shown.at(at) == rows.at(j)) {
            ++j;
            continue;
        }
        int end = j + 1;
        // Only wanted rows are left in the list now, so a run reaches up to the next shown one.
        // With {1, 4} shown and 0 to 4 wanted, 0 goes in at place 0, then 2 and 3 at place 2.
        while (end < rows.size() && (at == shown.size() || rows.at(end) < shown.at(at)))
            ++end;
        beginInsertRows(QModelIndex(), at, at + end - j - 1);
        shown.insert(at, end - j, 0);
        std::copy(rows.cbegin() + j, rows.cbegin() + end, shown.begin() + at);
        endInsertRows();
        at += end - j;
        j = end;
    }
}

void VariableFilter::filterAgain(int first, int last)
{
    // Cuts out the part of the list that falls in the changed range. With {1, 4, 6} shown and rows
    // 4 to 5 changed so that only 5 matches, the part is {4} and the new list {1, 5, 6}.
    const int begin = countBelow(shown, first);
    const int end = countBelow(shown, last + 1);
    QVector<int> matching;
    for (int row = first; row <= last; ++row) {
        if (accepts(row))
            matching << row;
    }
    // An edit that leaves the same rows matching ends here, without any row signal.
    if (std::equal(
            matching.cbegin(), matching.cend(), shown.cbegin() + begin, shown.cbegin() + end))
        return;
    QVector<int> rows = shown.mid(0, begin);
    rows << matching << shown.mid(end);
    showRows(rows);
}

void VariableFilter::followDataChanged(
    const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    // Taken first: a row that the filter takes out may move a persistent index that
    // these are.
    const int first = topLeft.row();
    const int last = bottomRight.row();
    const int left = topLeft.column();
    const int right = bottomRight.column();
    // The filter runs before the data change is announced, so the rows below are already the final
    // ones.
    if (!showsAll)
        filterAgain(first, last);
    const int top = firstShownFrom(first);
    // With {1, 4, 6} shown and source rows 2 to 3 changed, top is 1 and bottom 0: nothing shown is
    // concerned and nothing is sent.
    const int bottom = firstShownFrom(last + 1) - 1;
    if (top <= bottom)
        emit dataChanged(index(top, left), index(bottom, right), roles);
}

void VariableFilter::followHeaderDataChanged(Qt::Orientation orientation, int first, int last)
{
    if (orientation == Qt::Horizontal) {
        emit headerDataChanged(orientation, first, last);
        return;
    }
    const int top = firstShownFrom(first);
    const int bottom = firstShownFrom(last + 1) - 1;
    if (top <= bottom)
        emit headerDataChanged(orientation, top, bottom);
}

void VariableFilter::followAboutToInsert(int first, int last)
{
    // With a filter, whether the new rows match can be tested only once they exist, so
    // followInserted() then sends both the begin and the end.
    if (showsAll)
        beginInsertRows(QModelIndex(), first, last);
}

void VariableFilter::followInserted(int first, int last)
{
    if (showsAll) {
        endInsertRows();
        return;
    }
    const int count = last - first + 1;
    const int at = countBelow(shown, first);
    // Renumbering needs no signal, as the rows of this proxy stay where they are. With {1, 4}
    // shown and source rows 2 to 3 inserted, the list becomes {1, 6}; if new row 3 matches, {1, 3,
    // 6}.
    for (int i = at; i < shown.size(); ++i)
        shown[i] += count;
    QVector<int> matching;
    for (int row = first; row <= last; ++row) {
        if (accepts(row))
            matching << row;
    }
    if (matching.isEmpty())
        return;
    beginInsertRows(QModelIndex(), at, at + matching.size() - 1);
    shown.insert(at, matching.size(), 0);
    std::copy(matching.cbegin(), matching.cend(), shown.begin() + at);
    endInsertRows();
}

void VariableFilter::followAboutToRemove(int first, int last)
{
    if (showsAll) {
        beginRemoveRows(QModelIndex(), first, last);
        return;
    }
    // Worked out while the source rows still have their old numbers. If none of them is shown, the
    // end lies just before the start, and followRemoved() then sends no end either.
    removingFrom = countBelow(shown, first);
    removingTo = countBelow(shown, last + 1) - 1;
    if (removingFrom <= removingTo)
        beginRemoveRows(QModelIndex(), removingFrom, removingTo);
}

void VariableFilter::followRemoved(int first, int last)
{
    if (showsAll) {
        endRemoveRows();
        return;
    }
    const bool any = removingFrom <= removingTo;
    if (any)
        shown.erase(shown.begin() + removingFrom, shown.begin() + removingTo + 1);
    // Entries behind the gap move up even if no shown row went. With {1, 4, 6} shown and source
    // rows 3 to 4 removed, the list becomes {1, 6} and then {1, 4}.
    for (int i = removingFrom; i < shown.size(); ++i)
        shown[i] -= last - first + 1;
    removingTo = removingFrom - 1;
    if (any)
        endRemoveRows();
}

void VariableFilter::followAboutToMove(int first, int last)
{
    // One row moves at a time below; more are placed anew.
    movingAsLayout = first != last;
    // Must start before the source moves its rows, so that the persistent indexes are recorded
    // against the old order.
    if (movingAsLayout)
        beginLayout(QAbstractItemModel::NoLayoutChangeHint);
}

void VariableFilter::followMoved(int first, int, int destination)
{
    if (movingAsLayout) {
        movingAsLayout = false;
        endLayout(QAbstractItemModel::NoLayoutChangeHint);
        return;
    }
    const int sourceFrom = first;
    // Qt counts the destination before the row is taken out: row 2 moved to destination 6 ends up
    // as row 5.
    const int sourceTo = destination > first ? destination - 1 : destination;
    if (showsAll) {
        announceMove(sourceFrom, sourceTo, sourceFrom, sourceTo);
        return;
    }
    const int from = countBelow(shown, sourceFrom);
    const bool isShown = from < shown.size() && shown.at(from) == sourceFrom;
    // The moved row leaves the list first, so that renumbering keeps the rest ascending for the
    // search below. For a move from 2 to 5, {2, 3, 5, 8} becomes {3, 5, 8}, then {2, 4, 8}, then
    // {2, 4, 5, 8}.
    if (isShown)
        shown.remove(from);
    for (int &row : shown)
        row = afterMove(row, sourceFrom, sourceTo);
    // A row not shown moves nothing that is.
    if (!isShown)
        return;
    const int to = countBelow(shown, sourceTo);
    shown.insert(to, sourceTo);
    announceMove(from, to, sourceFrom, sourceTo);
}

void VariableFilter::announceMove(int from, int to, int sourceFrom, int sourceTo)
{
    // A row that passed only hidden rows keeps its place here.
    if (from == to)
        return;
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after << this->index(afterMove(index.row(), from, to), index.column());
    // The two lists are matched by position, so they must have the same length and order. This is
    // what lets a selection stay with its rows.
    changePersistentIndexList(before, after);

    const int top = qMin(from, to);
    const int bottom = qMax(from, to);
    emit dataChanged(index(top, 0), index(bottom, columnCount() - 1));

    // The row headers that differ: only rows with a mark have any, and each of those
    // between the two places moved on by one.
    if (!pending) {
        emit headerDataChanged(Qt::Vertical, top, bottom);
        return;
    }
    QVector<int> rows {from, to};
    // A marked row now at some place was one further on before a downward move, one further back
    // before an upward one. Both places need a new header: the old one to lose the mark, the new
    // one to gain it.
    const int back = from < to ? 1 : -1;
    for (const int sourceRow :
        pending->markedRows(qMin(sourceFrom, sourceTo), qMax(sourceFrom, sourceTo))) {
        const int row = firstShownFrom(sourceRow);
        // A marked row that the filter hides has no header here.
        if (!showsAll && (row >= shown.size() || shown.at(row) != sourceRow))
            continue;
        rows << row << row + back;
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Neighbouring rows are joined into one signal. For a move from 2 to 8 with a marked row now
    // at 4, the rows are 2, 4, 5 and 8, sent as 2, 4 to 5, and 8.
    for (int i = 0; i < rows.size();) {
        int end = i + 1;
        while (end < rows.size() && rows.at(end) == rows.at(end - 1) + 1)
            ++end;
        // If the moved row is itself marked, the step above adds a row outside the move; it is cut
        // off here.
        const int first = qMax(rows.at(i), top);
        const int last = qMin(rows.at(end - 1), bottom);
        if (first <= last)
            emit headerDataChanged(Qt::Vertical, first, last);
        i = end;
    }
}

void VariableFilter::beginLayout(QAbstractItemModel::LayoutChangeHint hint)
{
    if (inLayout)
        return;
    inLayout = true;
    emit layoutAboutToBeChanged({}, hint);
    // Read after the signal, because a view may create persistent indexes in answer to it.
    layoutBefore = persistentIndexList();
    layoutSources.clear();
    layoutSources.reserve(layoutBefore.size());
    // The source keeps its own persistent indexes up to date while it rearranges, so these lead to
    // the new place of each row afterwards.
    for (const QModelIndex &index : qAsConst(layoutBefore))
        layoutSources << QPersistentModelIndex(mapToSource(index));
}

void VariableFilter::endLayout(QAbstractItemModel::LayoutChangeHint hint)
{
    // A layout change that comes without its announcement still reaches views as a pair of
    // signals.
    if (!inLayout)
        beginLayout(hint);
    inLayout = false;
    showsAll = needle.isEmpty();
    // The list must be new before the indexes are mapped back through it. An index whose source
    // row is no longer shown becomes invalid.
    shown = showsAll ? QVector<int>() : matchingRows();
    QModelIndexList after;
    after.reserve(layoutBefore.size());
    for (const QPersistentModelIndex &source : qAsConst(layoutSources))
        after << mapFromSource(source);
    changePersistentIndexList(layoutBefore, after);
    layoutBefore.clear();
    layoutSources.clear();
    emit layoutChanged({}, hint);
}
