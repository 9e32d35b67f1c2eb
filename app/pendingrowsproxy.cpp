#include "app/pendingrowsproxy.h"

#include "model/evemodel.h"
#include "profiles/reachtext.h"

#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>

#include <algorithm>
#include <numeric>

namespace {

// The model's sort, seen from one text: whether a row holding `a` belongs before
// one holding `b`. Descending shows A to Z, as in the model.
bool sortsBefore(const QString &a, const QString &b, Qt::SortOrder order)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return order == Qt::DescendingOrder ? c < 0 : order == Qt::AscendingOrder && c > 0;
}

// The first of the ranks [begin, end) for which `pred` is false, `pred` being true for
// a prefix of them.
template<typename Pred> int firstFailing(int begin, int end, Pred pred)
{
    while (begin < end) {
        const int middle = begin + (end - begin) / 2;
        if (pred(middle))
            begin = middle + 1;
        else
            end = middle;
    }
    return begin;
}

int countUpTo(const QVector<int> &sorted, int value)
{
    return int(std::upper_bound(sorted.cbegin(), sorted.cend(), value) - sorted.cbegin());
}

int countBelow(const QVector<int> &sorted, int value)
{
    return int(std::lower_bound(sorted.cbegin(), sorted.cend(), value) - sorted.cbegin());
}

bool inFile(const VariableRow &row)
{
    return row.at(Column::Origin) != EveModel::systemMarker();
}

} // namespace

PendingRowsProxy::PendingRowsProxy(EveModel *model, QObject *parent)
    : QAbstractProxyModel(parent), model(model)
{
    QAbstractProxyModel::setSourceModel(model);
    removed = model->removedRows();
    placeAll();

    connect(model, &QAbstractItemModel::dataChanged, this, &PendingRowsProxy::followDataChanged);
    connect(model, &QAbstractItemModel::headerDataChanged, this,
        [this](Qt::Orientation orientation, int first, int last) {
            settleLayout();
            if (orientation == Qt::Horizontal)
                emit headerDataChanged(orientation, first, last);
            else if (first <= last && last < liveCount())
                emit headerDataChanged(orientation, rowOfLive(first), rowOfLive(last));
        });
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
        [this](const QModelIndex &, int first, int last) {
            settleLayout();
            const int at = rowOfLive(first);
            beginInsertRows(QModelIndex(), at, at + last - first);
        });
    connect(model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex &, int first, int last) { followRowsInserted(first, last); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this](const QModelIndex &, int first, int last) { followAboutToRemove(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
        [this](const QModelIndex &, int first, int last) { followRemoved(first, last); });
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this,
        [this](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
            followAboutToMove(first, last, destination);
        });
    connect(model, &QAbstractItemModel::rowsMoved, this, &PendingRowsProxy::followMoved);
    // The layout change that the model announces after a removal moves none of its
    // rows: once the removal is followed row by row, it is no change here.
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
        [this](const QList<QPersistentModelIndex> &, QAbstractItemModel::LayoutChangeHint hint) {
            skippingLayout = removalFollowed && !inLayout;
            removalFollowed = false;
            if (!skippingLayout)
                beginLayout(hint);
        });
    connect(model, &QAbstractItemModel::layoutChanged, this,
        [this](const QList<QPersistentModelIndex> &, QAbstractItemModel::LayoutChangeHint hint) {
            if (!skippingLayout)
                endLayout(hint);
            skippingLayout = false;
        });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        settleLayout();
        beginResetModel();
    });
    connect(model, &QAbstractItemModel::modelReset, this, &PendingRowsProxy::followReset);
    connect(model, &EveModel::removedRowsChanged, this, &PendingRowsProxy::followRemovedRows);
}

int PendingRowsProxy::liveCount() const
{
    return model->rowCount();
}

bool PendingRowsProxy::sortable() const
{
    return sortColumn >= 0 && sortColumn < Column::Count
        && (sortOrder == Qt::AscendingOrder || sortOrder == Qt::DescendingOrder);
}

const QString &PendingRowsProxy::keyOfLive(int modelRow) const
{
    return model->rows->at(modelRow).at(sortColumn);
}

const QString &PendingRowsProxy::keyOfRanked(int rank) const
{
    return removed.at(ranked.at(rank)).at(sortColumn);
}

PendingRowsProxy::Place PendingRowsProxy::placeOf(int row) const
{
    // The removed rows' places rise by at least one per rank.
    const int rank = firstFailing(0, ranked.size(), [&](int k) { return rowOfRanked(k) < row; });
    if (rank < ranked.size() && rowOfRanked(rank) == row)
        return {false, rank};
    return {true, row - rank};
}

int PendingRowsProxy::rowOfLive(int modelRow) const
{
    return modelRow + countUpTo(anchors, modelRow);
}

const VariableRow &PendingRowsProxy::removedRow(int row) const
{
    return removed.at(ranked.at(placeOf(row).index));
}

void PendingRowsProxy::sort(int column, Qt::SortOrder order)
{
    sortColumn = column;
    sortOrder = order;
    // The model's layout change places the removed rows by the new order.
    model->sort(column, order);
}

void PendingRowsProxy::refreshMarks()
{
    changed.clear();
    for (int row = 0; row < liveCount(); ++row)
        noteMark(row);
    const int rows = rowCount();
    if (rows == 0)
        return;
    emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, 0, rows - 1);
}

PendingRowsProxy::State PendingRowsProxy::stateOf(int row) const
{
    const Place place = placeOf(row);
    if (!place.live)
        return State::Removed;
    return model->rows->at(place.index).at(Column::Modified).isEmpty() ? State::Saved
                                                                       : State::Changed;
}

QString PendingRowsProxy::stateDescription(State state, bool definedInFile)
{
    switch (state) {
    case State::Saved:
        break;
    case State::Changed:
        return tr("Changed, not saved yet");
    case State::Removed:
        return definedInFile
            ? tr("Deleted: the next save takes it out of its start-up file")
            : tr("Deleted: no start-up file defines it, so it is back in the next session");
    }
    return QString();
}

QVector<int> PendingRowsProxy::markedRows(int first, int last) const
{
    QVector<int> rows;
    first = qMax(first, 0);
    last = qMin(last, rowCount() - 1);
    if (first > last)
        return rows;
    for (int rank = firstFailing(0, ranked.size(), [&](int k) { return rowOfRanked(k) < first; });
         rank < ranked.size() && rowOfRanked(rank) <= last; ++rank)
        rows << rowOfRanked(rank);
    // The model's rows shown from `first` to `last`.
    const Place top = placeOf(first);
    const Place bottom = placeOf(last);
    const int liveFirst = top.live ? top.index : anchors.at(top.index);
    const int liveLast = bottom.live ? bottom.index : anchors.at(bottom.index) - 1;
    for (auto it = std::lower_bound(changed.cbegin(), changed.cend(), liveFirst);
         it != changed.cend() && *it <= liveLast; ++it)
        rows << rowOfLive(*it);
    std::sort(rows.begin(), rows.end());
    return rows;
}

QModelIndex PendingRowsProxy::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex PendingRowsProxy::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int PendingRowsProxy::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : liveCount() + ranked.size();
}

int PendingRowsProxy::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return ranked.isEmpty() ? model->columnCount() : int(Column::Count);
}

bool PendingRowsProxy::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QModelIndex PendingRowsProxy::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this)
        return QModelIndex();
    const Place place = placeOf(proxyIndex.row());
    if (!place.live)
        return QModelIndex();
    return model->index(place.index, proxyIndex.column());
}

QModelIndex PendingRowsProxy::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != model)
        return QModelIndex();
    return createIndex(rowOfLive(sourceIndex.row()), sourceIndex.column());
}

QVariant PendingRowsProxy::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const Place place = placeOf(index.row());
    const VariableRow &content
        = place.live ? model->rows->at(place.index) : removed.at(ranked.at(place.index));
    const State state = place.live
        ? (content.at(Column::Modified).isEmpty() ? State::Saved : State::Changed)
        : State::Removed;
    const QString &origin = content.at(Column::Origin);

    switch (role) {
    case StateRole:
        return int(state);
    case SearchTextRole: {
        const bool fromFile = inFile(content);
        return QStringList {content.at(Column::Variable), content.at(Column::Value), origin,
            fromFile ? ReachText::displayPath(origin, model->home) : QString(),
            content.at(Column::Description)}
            .join(QLatin1Char('\n'));
    }
    case Qt::AccessibleDescriptionRole:
        return stateDescription(state, inFile(content));
    case Qt::DisplayRole:
        if (index.column() == Column::Origin && inFile(content))
            return ReachText::displayPath(origin, model->home);
        break;
    case Qt::StatusTipRole:
    case Qt::ToolTipRole:
        // The column shows the path cut short: here it is whole, with its line.
        if (place.live && index.column() == Column::Origin && inFile(content)) {
            const QModelIndex source = model->index(place.index, index.column());
            const int line = model->data(source, EveModel::WrittenLineRole).toInt();
            const QString where = line > 0 ? tr("Defined in %1, line %2").arg(origin).arg(line)
                                           : tr("Defined in %1").arg(origin);
            if (role == Qt::StatusTipRole)
                return where;
            return QString(model->data(source, role).toString()
                + QStringLiteral("<p>%1</p>").arg(where.toHtmlEscaped()));
        }
        break;
    case Qt::FontRole:
        if (state == State::Saved)
            break;
        {
            QFont font;
            if (place.live)
                font.setBold(true);
            else
                font.setStrikeOut(true);
            return font;
        }
    default:
        break;
    }
    if (place.live)
        return model->data(model->index(place.index, index.column()), role);
    return removedData(index, role);
}

QVariant PendingRowsProxy::removedData(const QModelIndex &index, int role) const
{
    const VariableRow &content = removedRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return content.value(index.column());
    case Qt::ToolTipRole:
        return QString(stateDescription(State::Removed, inFile(content)) + QLatin1Char('\n')
            + content.at(Column::Variable) + QLatin1Char('=') + content.at(Column::Value));
    case Qt::StatusTipRole:
        return QString(content.at(Column::Variable) + QLatin1Char('=') + content.at(Column::Value));
    case Qt::ForegroundRole:
        return QBrush(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
    default:
        return QVariant();
    }
}

bool PendingRowsProxy::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QPersistentModelIndex source = mapToSource(index);
    if (!source.isValid())
        return false;
    emit aboutToEditCell();
    if (!model->setData(source, value, role))
        return false;
    emit cellEdited(source);
    return true;
}

QVariant PendingRowsProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return model->headerData(section, orientation, role);
    if (section < 0 || section >= rowCount())
        return QVariant();
    // Rows carry no numbers; only a row with something to save carries a mark.
    const State state = stateOf(section);
    if (state == State::Saved)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return state == State::Changed ? QStringLiteral("*") : QStringLiteral("\u00d7");
    case Qt::ToolTipRole:
    case Qt::StatusTipRole:
    case Qt::AccessibleDescriptionRole:
        return stateDescription(state, state == State::Changed || inFile(removedRow(section)));
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

Qt::ItemFlags PendingRowsProxy::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return Qt::NoItemFlags;
    const Place place = placeOf(index.row());
    if (place.live)
        return model->flags(model->index(place.index, index.column()));
    // Gone from the model: it can be looked at and selected, but not changed.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool PendingRowsProxy::inOrder(int modelRow) const
{
    const QString &key = keyOfLive(modelRow);
    return (modelRow == 0 || !sortsBefore(key, keyOfLive(modelRow - 1), sortOrder))
        && (modelRow + 1 >= liveCount() || !sortsBefore(keyOfLive(modelRow + 1), key, sortOrder));
}

void PendingRowsProxy::noteMark(int modelRow)
{
    const bool marked = !model->rows->at(modelRow).at(Column::Modified).isEmpty();
    const auto at = std::lower_bound(changed.begin(), changed.end(), modelRow);
    const bool listed = at != changed.end() && *at == modelRow;
    if (marked && !listed)
        changed.insert(at, modelRow);
    else if (!marked && listed)
        changed.erase(at);
}

void PendingRowsProxy::followDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    settleLayout();
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    const int first = topLeft.row();
    const int last = bottomRight.row();
    for (int row = first; row <= last; ++row)
        noteMark(row);
    // A change can set a row's mark: every role, and the row header, may differ.
    const int top = rowOfLive(first);
    const int bottom = rowOfLive(last);
    emit dataChanged(index(top, topLeft.column()), index(bottom, bottomRight.column()));
    emit headerDataChanged(Qt::Vertical, top, bottom);
    if (first == last && topLeft.column() <= sortColumn && sortColumn <= bottomRight.column())
        settle(first);
}

void PendingRowsProxy::followRowsInserted(int first, int last)
{
    const int count = last - first + 1;
    // Removed rows that stood before the row at `first` stay before the new ones.
    for (int &anchor : anchors) {
        if (anchor > first)
            anchor += count;
    }
    for (auto it = std::lower_bound(changed.begin(), changed.end(), first); it != changed.end();
         ++it)
        *it += count;
    for (int row = first; row <= last; ++row)
        noteMark(row);
    endInsertRows();
    if (count == 1)
        settle(first);
}

void PendingRowsProxy::followAboutToRemove(int first, int last)
{
    // The model lists the rows it removes among its removed rows before they go. Rows
    // in one run leave the view and come back struck through (one removal, then one
    // insertion); rows from all over the table are one layout change, which ends with
    // the model's own that follows every removal.
    removalFollowed = false;
    if (inLayout)
        return;
    const int count = last - first + 1;
    const bool oneRun = model->removedRows().size() - removed.size() == count;
    const bool together = countUpTo(anchors, last) == countUpTo(anchors, first);
    if (!oneRun || !together) {
        beginLayout(QAbstractItemModel::NoLayoutChangeHint);
        return;
    }
    const int at = rowOfLive(first);
    beginRemoveRows(QModelIndex(), at, at + count - 1);
}

void PendingRowsProxy::followRemoved(int first, int last)
{
    if (inLayout)
        return;
    const int count = last - first + 1;
    // No removed row stood between them: those after them stand as many rows earlier.
    for (int &anchor : anchors) {
        if (anchor > first)
            anchor -= count;
    }
    const auto begin = std::lower_bound(changed.begin(), changed.end(), first);
    const auto end = std::upper_bound(begin, changed.end(), last);
    for (auto it = changed.erase(begin, end); it != changed.end(); ++it)
        *it -= count;
    endRemoveRows();
}

void PendingRowsProxy::followRemovedRows()
{
    // Inside a layout change, its end places them.
    removalFollowed = false;
    if (inLayout)
        return;
    const VariableRows &now = model->removedRows();
    if (now == removed)
        return;
    if (now.size() > removed.size() && std::equal(removed.cbegin(), removed.cend(), now.cbegin())) {
        insertRemoved(removed.size());
        removalFollowed = true;
        return;
    }
    if (!now.isEmpty()) {
        beginLayout(QAbstractItemModel::NoLayoutChangeHint);
        endLayout(QAbstractItemModel::NoLayoutChangeHint);
        return;
    }
    // Saved: they go from view, in runs, the last first, as rows a view loses.
    for (int end = ranked.size(); end > 0;) {
        int begin = end - 1;
        while (begin > 0 && anchors.at(begin - 1) == anchors.at(end - 1))
            --begin;
        beginRemoveRows(QModelIndex(), rowOfRanked(begin), rowOfRanked(end - 1));
        ranked.erase(ranked.begin() + begin, ranked.begin() + end);
        anchors.erase(anchors.begin() + begin, anchors.begin() + end);
        endRemoveRows();
        end = begin;
    }
    removed.clear();
}

void PendingRowsProxy::insertRemoved(int from)
{
    // Each goes before the first of the model's rows that sorts after it, after the
    // removed rows there that it does not sort before; among themselves they keep the
    // order and then the order of removal. Rows that meet go into view together.
    const VariableRows &now = model->removedRows();
    const int count = now.size() - from;
    const bool ordered = sortable();
    QVector<int> anchorOf(count, liveCount());
    for (int i = 0; ordered && i < count; ++i) {
        const QString &key = now.at(from + i).at(sortColumn);
        const auto first = std::partition_point(
            model->rows->cbegin(), model->rows->cend(), [&](const VariableRow &live) {
                return !sortsBefore(key, live.at(sortColumn), sortOrder);
            });
        anchorOf[i] = int(first - model->rows->cbegin());
    }
    QVector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (anchorOf.at(a) != anchorOf.at(b))
            return anchorOf.at(a) < anchorOf.at(b);
        return ordered
            && sortsBefore(
                now.at(from + a).at(sortColumn), now.at(from + b).at(sortColumn), sortOrder);
    });
    // Their ranks once all are in: those of the removed rows before each, and the new ones.
    QVector<int> rankOf(count);
    for (int j = 0; j < count; ++j) {
        const int anchor = anchorOf.at(order.at(j));
        int before = countUpTo(anchors, anchor);
        if (ordered) {
            const QString &key = now.at(from + order.at(j)).at(sortColumn);
            before = firstFailing(countBelow(anchors, anchor), before,
                [&](int k) { return !sortsBefore(key, keyOfRanked(k), sortOrder); });
        }
        rankOf[j] = before + j;
    }
    for (int i = from; i < now.size(); ++i)
        removed.append(now.at(i));
    for (int begin = 0; begin < count;) {
        const auto rowOf = [&](int j) {
            return anchorOf.at(order.at(j)) + rankOf.at(j);
        };
        int end = begin + 1;
        while (end < count && rowOf(end) == rowOf(end - 1) + 1)
            ++end;
        beginInsertRows(QModelIndex(), rowOf(begin), rowOf(end - 1));
        for (int j = begin; j < end; ++j) {
            ranked.insert(rankOf.at(j), from + order.at(j));
            anchors.insert(rankOf.at(j), anchorOf.at(order.at(j)));
        }
        endInsertRows();
        begin = end;
    }
}

void PendingRowsProxy::settle(int modelRow)
{
    if (ranked.isEmpty() || !sortable() || !inOrder(modelRow))
        return;
    // Out of order, the row is about to move, and placed where it lands. In order, the
    // removed rows between its neighbours are on either side of it by its new key.
    const int begin = countBelow(anchors, modelRow);
    const int end = countUpTo(anchors, modelRow + 1);
    const QString &key = keyOfLive(modelRow);
    const int split = firstFailing(
        begin, end, [&](int rank) { return sortsBefore(keyOfRanked(rank), key, sortOrder); });
    const int from = rowOfLive(modelRow);
    const int to = modelRow + split;
    if (from != to)
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    for (int rank = begin; rank < end; ++rank)
        anchors[rank] = rank < split ? modelRow : modelRow + 1;
    if (from != to)
        endMoveRows();
}

void PendingRowsProxy::followAboutToMove(int first, int last, int destination)
{
    settleLayout();
    if (first != last) {
        // The model moves one row at a time; anything else is placed anew.
        movedFrom = -1;
        beginLayout(QAbstractItemModel::NoLayoutChangeHint);
        return;
    }
    movedFrom = first;
    movedTo = destination > first ? destination - 1 : destination;

    // Without the row, the removed rows after it stand one row earlier; where it lands,
    // those about it go to its side that the order wants, and the ones after it are one
    // row later again.
    anchorsAfterMove = anchors;
    for (int &anchor : anchorsAfterMove) {
        if (anchor > movedFrom)
            --anchor;
    }
    const int begin = countBelow(anchorsAfterMove, movedTo);
    const int end = countUpTo(anchorsAfterMove, movedTo);
    int split = begin;
    if (sortable()) {
        const QString &key = keyOfLive(movedFrom);
        split = firstFailing(
            begin, end, [&](int rank) { return sortsBefore(keyOfRanked(rank), key, sortOrder); });
    }
    for (int rank = split; rank < anchorsAfterMove.size(); ++rank)
        ++anchorsAfterMove[rank];

    const int from = rowOfLive(movedFrom);
    const int to = movedTo + split;
    moveAnnounced = from != to
        && beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
}

void PendingRowsProxy::followMoved()
{
    if (movedFrom < 0) {
        endLayout(QAbstractItemModel::NoLayoutChangeHint);
        return;
    }
    anchors.swap(anchorsAfterMove);
    const auto at = std::lower_bound(changed.begin(), changed.end(), movedFrom);
    if (at != changed.end() && *at == movedFrom)
        changed.erase(at);
    for (int &row : changed) {
        if (movedFrom < movedTo && row > movedFrom && row <= movedTo)
            --row;
        else if (movedTo < movedFrom && row >= movedTo && row < movedFrom)
            ++row;
    }
    noteMark(movedTo);
    movedFrom = -1;
    if (moveAnnounced)
        endMoveRows();
    moveAnnounced = false;
}

void PendingRowsProxy::followReset()
{
    removed = model->removedRows();
    placeAll();
    endResetModel();
}

void PendingRowsProxy::placeAll()
{
    // Each removed row goes before the first of the model's rows that the current order
    // puts after it: where it stood, as long as nothing moved since. Removed rows that
    // meet there follow the same order among themselves, then the order of removal.
    const int live = liveCount();
    const bool ordered = sortable();
    QVector<int> anchorOf(removed.size(), live);
    if (ordered) {
        // The model's rows are in this order (after a sort, and each edit moves its
        // row into place), so the first one after it is found by halving.
        for (int r = 0; r < removed.size(); ++r) {
            const QString &text = removed.at(r).at(sortColumn);
            const auto first = std::partition_point(
                model->rows->cbegin(), model->rows->cend(), [&](const VariableRow &row) {
                    return !sortsBefore(text, row.at(sortColumn), sortOrder);
                });
            anchorOf[r] = int(first - model->rows->cbegin());
        }
    }
    ranked.resize(removed.size());
    std::iota(ranked.begin(), ranked.end(), 0);
    std::stable_sort(ranked.begin(), ranked.end(), [&](int a, int b) {
        if (anchorOf.at(a) != anchorOf.at(b))
            return anchorOf.at(a) < anchorOf.at(b);
        return ordered
            && sortsBefore(removed.at(a).at(sortColumn), removed.at(b).at(sortColumn), sortOrder);
    });
    anchors.resize(ranked.size());
    for (int rank = 0; rank < ranked.size(); ++rank)
        anchors[rank] = anchorOf.at(ranked.at(rank));

    changed.clear();
    for (int row = 0; row < live; ++row)
        noteMark(row);
}

void PendingRowsProxy::beginLayout(QAbstractItemModel::LayoutChangeHint hint)
{
    if (inLayout)
        return;
    inLayout = true;
    emit layoutAboutToBeChanged({}, hint);
    layoutBefore = persistentIndexList();
    layoutKept.clear();
    layoutKept.reserve(layoutBefore.size());
    for (const QModelIndex &index : qAsConst(layoutBefore)) {
        Kept kept;
        const Place place = placeOf(index.row());
        if (place.live) {
            kept.live = model->index(place.index, 0);
            kept.content = model->rows->at(place.index);
        } else {
            kept.removedAt = ranked.at(place.index);
            kept.content = removed.at(kept.removedAt);
        }
        layoutKept << kept;
    }
}

void PendingRowsProxy::endLayout(QAbstractItemModel::LayoutChangeHint hint)
{
    if (!inLayout) {
        // A layout change that was not announced: nothing is known of where the
        // persistent indexes went, but the rows are served as they now are.
        emit layoutAboutToBeChanged({}, hint);
        removed = model->removedRows();
        placeAll();
        QModelIndexList stale;
        QModelIndexList none;
        const QModelIndexList indexes = persistentIndexList();
        for (const QModelIndex &index : indexes) {
            if (index.row() >= rowCount() || index.column() >= columnCount()) {
                stale << index;
                none << QModelIndex();
            }
        }
        changePersistentIndexList(stale, none);
        emit layoutChanged({}, hint);
        return;
    }
    inLayout = false;
    removed = model->removedRows();
    placeAll();

    // Every row shown before is shown again, so each goes to a place of its own: two
    // persistent indexes on one place would be more than a model may hold.
    QVector<int> rankOf(removed.size());
    for (int rank = 0; rank < ranked.size(); ++rank)
        rankOf[ranked.at(rank)] = rank;
    QVector<bool> taken(removed.size());
    const auto same = [&](const Kept &kept) {
        return kept.removedAt >= 0 && kept.removedAt < removed.size()
            && removed.at(kept.removedAt) == kept.content;
    };
    for (const Kept &kept : qAsConst(layoutKept)) {
        if (same(kept))
            taken[kept.removedAt] = true;
    }
    QHash<int, int> placed;
    QModelIndexList after;
    after.reserve(layoutBefore.size());
    for (int i = 0; i < layoutBefore.size(); ++i) {
        const Kept &kept = layoutKept.at(i);
        const int before = layoutBefore.at(i).row();
        if (!placed.contains(before)) {
            int row = -1;
            if (kept.live.isValid()) {
                row = rowOfLive(kept.live.row());
            } else if (same(kept)) {
                row = rowOfRanked(rankOf.at(kept.removedAt));
            } else {
                // A row of the model that was removed stays in view where it was: the
                // newest removed row just like it.
                for (int r = removed.size() - 1; r >= 0 && row < 0; --r) {
                    if (!taken.at(r) && removed.at(r) == kept.content) {
                        taken[r] = true;
                        row = rowOfRanked(rankOf.at(r));
                    }
                }
            }
            placed.insert(before, row);
        }
        const int row = placed.value(before);
        after << (row >= 0 ? index(row, layoutBefore.at(i).column()) : QModelIndex());
    }
    changePersistentIndexList(layoutBefore, after);
    layoutBefore.clear();
    layoutKept.clear();
    emit layoutChanged({}, hint);
}

void PendingRowsProxy::settleLayout()
{
    removalFollowed = false;
    skippingLayout = false;
    if (inLayout)
        endLayout(QAbstractItemModel::NoLayoutChangeHint);
}
