#include "app/pendingrowsproxy.h"

#include "model/evemodel.h"
#include "profiles/reachtext.h"

#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace {

// The model's sort, seen from one text: whether a row holding `a` belongs before
// one holding `b`. Descending shows A to Z, as in the model.
bool sortsBefore(const QString &a, const QString &b, Qt::SortOrder order)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return order == Qt::DescendingOrder ? c < 0 : order == Qt::AscendingOrder && c > 0;
}

quint64 placement(int slot, int within)
{
    return quint64(quint32(slot)) << 32 | quint32(within);
}

} // namespace

PendingRowsProxy::PendingRowsProxy(EveModel *model, QObject *parent)
    : QAbstractProxyModel(parent), model(model)
{
    QAbstractProxyModel::setSourceModel(model);
    removed = model->removedRows();

    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            // A change can set a row's mark: every role, and the row header, may differ.
            emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight));
            emit headerDataChanged(Qt::Vertical, topLeft.row(), bottomRight.row());
        });
    connect(
        model, &QAbstractItemModel::headerDataChanged, this, &PendingRowsProxy::headerDataChanged);

    // The model's rows come first, so their signals hold for this proxy unchanged.
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
        [this](const QModelIndex &, int first, int last) {
            beginInsertRows(QModelIndex(), first, last);
        });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
        placementsValid = false;
        endInsertRows();
    });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this](const QModelIndex &, int first, int last) {
            beginRemoveRows(QModelIndex(), first, last);
        });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
        placementsValid = false;
        endRemoveRows();
    });
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this,
        [this](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
            beginMoveRows(QModelIndex(), first, last, QModelIndex(), to);
        });
    connect(model, &QAbstractItemModel::rowsMoved, this, [this] {
        placementsValid = false;
        endMoveRows();
    });
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
        &PendingRowsProxy::followLayoutAboutToBeChanged);
    connect(
        model, &QAbstractItemModel::layoutChanged, this, &PendingRowsProxy::followLayoutChanged);
    connect(
        model, &QAbstractItemModel::modelAboutToBeReset, this, &PendingRowsProxy::beginResetModel);
    connect(model, &QAbstractItemModel::modelReset, this, &PendingRowsProxy::followReset);
    connect(model, &EveModel::removedRowsChanged, this, &PendingRowsProxy::followRemovedRows);
}

int PendingRowsProxy::liveCount() const
{
    return model->rowCount();
}

void PendingRowsProxy::sort(int column, Qt::SortOrder order)
{
    sortColumn = column;
    sortOrder = order;
    placementsValid = false;
    model->sort(column, order);
}

void PendingRowsProxy::refreshMarks()
{
    const int rows = rowCount();
    if (rows == 0)
        return;
    emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, 0, rows - 1);
}

PendingRowsProxy::State PendingRowsProxy::stateOf(int row) const
{
    if (row >= liveCount())
        return State::Removed;
    return model->rows->at(row).at(Column::Modified).isEmpty() ? State::Saved : State::Changed;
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
    return parent.isValid() ? 0 : liveCount() + removed.size();
}

int PendingRowsProxy::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return removed.isEmpty() ? model->columnCount() : int(Column::Count);
}

QModelIndex PendingRowsProxy::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.row() >= liveCount())
        return QModelIndex();
    return model->index(proxyIndex.row(), proxyIndex.column());
}

QModelIndex PendingRowsProxy::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != model)
        return QModelIndex();
    return createIndex(sourceIndex.row(), sourceIndex.column());
}

const QVector<quint64> &PendingRowsProxy::placements() const
{
    if (placementsValid)
        return placementCache;
    // Each removed row goes before the first of the model's rows that the current order
    // puts after it: where it stood, as long as nothing moved since. Removed rows that
    // meet there follow the same order among themselves.
    const int live = liveCount();
    const bool sortable = sortColumn >= 0 && sortColumn < Column::Count;
    QVector<int> anchor(removed.size(), live);
    QVector<int> byOrder(removed.size());
    for (int r = 0; r < removed.size(); ++r) {
        byOrder[r] = r;
        if (!sortable)
            continue;
        // The model's rows are in this order (after a sort, and each edit moves its
        // row into place), so the first one after it is found by halving.
        const QString &text = removed.at(r).at(sortColumn);
        const auto first = std::partition_point(
            model->rows->cbegin(), model->rows->cend(), [&](const VariableRow &row) {
                return !sortsBefore(text, row.at(sortColumn), sortOrder);
            });
        anchor[r] = int(first - model->rows->cbegin());
    }
    if (sortable) {
        std::stable_sort(byOrder.begin(), byOrder.end(), [this](int a, int b) {
            return sortsBefore(
                removed.at(a).at(sortColumn), removed.at(b).at(sortColumn), sortOrder);
        });
    }
    placementCache.resize(removed.size());
    for (int rank = 0; rank < byOrder.size(); ++rank) {
        const int r = byOrder.at(rank);
        placementCache[r] = placement(2 * anchor.at(r), rank);
    }
    placementsValid = true;
    return placementCache;
}

QVariant PendingRowsProxy::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const int row = index.row();
    const bool live = row < liveCount();
    const VariableRow &content = live ? model->rows->at(row) : removedRow(row);
    const QString &origin = content.at(Column::Origin);
    const bool inFile = origin != EveModel::systemMarker();

    switch (role) {
    case PlacementRole:
        return live ? placement(2 * row + 1, 0) : placements().at(row - liveCount());
    case StateRole:
        return int(stateOf(row));
    case SearchTextRole:
        return QStringList {content.at(Column::Variable), content.at(Column::Value), origin,
            inFile ? ReachText::displayPath(origin, model->home) : QString(),
            content.at(Column::Description)}
            .join(QLatin1Char('\n'));
    case Qt::AccessibleDescriptionRole:
        return stateDescription(stateOf(row), inFile);
    case Qt::DisplayRole:
        if (index.column() == Column::Origin && inFile)
            return ReachText::displayPath(origin, model->home);
        break;
    case Qt::StatusTipRole:
    case Qt::ToolTipRole:
        // The column shows the path cut short: here it is whole, with its line.
        if (live && index.column() == Column::Origin && inFile) {
            const int line = model->data(mapToSource(index), EveModel::WrittenLineRole).toInt();
            const QString where = line > 0 ? tr("Defined in %1, line %2").arg(origin).arg(line)
                                           : tr("Defined in %1").arg(origin);
            if (role == Qt::StatusTipRole)
                return where;
            return QString(model->data(mapToSource(index), role).toString()
                + QStringLiteral("<p>%1</p>").arg(where.toHtmlEscaped()));
        }
        break;
    case Qt::FontRole:
        if (stateOf(row) == State::Saved)
            break;
        {
            QFont font;
            if (live)
                font.setBold(true);
            else
                font.setStrikeOut(true);
            return font;
        }
    default:
        break;
    }
    if (live)
        return model->data(mapToSource(index), role);
    return removedData(index, role);
}

QVariant PendingRowsProxy::removedData(const QModelIndex &index, int role) const
{
    const VariableRow &content = removedRow(index.row());
    const QString assignment
        = content.at(Column::Variable) + QLatin1Char('=') + content.at(Column::Value);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return content.value(index.column());
    case Qt::ToolTipRole:
        return QString(
            stateDescription(State::Removed, content.at(Column::Origin) != EveModel::systemMarker())
            + QLatin1Char('\n') + assignment);
    case Qt::StatusTipRole:
        return assignment;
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
    case Qt::AccessibleDescriptionRole: {
        const bool inFile = section < liveCount()
            || removedRow(section).at(Column::Origin) != EveModel::systemMarker();
        return stateDescription(state, inFile);
    }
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
    if (index.row() < liveCount())
        return model->flags(mapToSource(index));
    // Gone from the model: it can be looked at and selected, but not changed.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void PendingRowsProxy::followLayoutAboutToBeChanged(
    const QList<QPersistentModelIndex> &, QAbstractItemModel::LayoutChangeHint hint)
{
    emit layoutAboutToBeChanged({}, hint);
    const int live = liveCount();
    layoutBefore = persistentIndexList();
    layoutSources.clear();
    layoutRemoved.clear();
    for (const QModelIndex &index : qAsConst(layoutBefore)) {
        const bool isLive = index.row() < live;
        layoutSources << QPersistentModelIndex(
            isLive ? model->index(index.row(), index.column()) : QModelIndex());
        layoutRemoved << (isLive ? -1 : index.row() - live);
    }
}

void PendingRowsProxy::followLayoutChanged(
    const QList<QPersistentModelIndex> &, QAbstractItemModel::LayoutChangeHint hint)
{
    const int live = liveCount();
    QModelIndexList after;
    after.reserve(layoutBefore.size());
    for (int i = 0; i < layoutBefore.size(); ++i) {
        const int column = layoutBefore.at(i).column();
        const QPersistentModelIndex &source = layoutSources.at(i);
        if (source.isValid())
            after << index(source.row(), column);
        else if (layoutRemoved.at(i) >= 0)
            after << index(live + layoutRemoved.at(i), column);
        else
            after << QModelIndex();
    }
    changePersistentIndexList(layoutBefore, after);
    layoutBefore.clear();
    layoutSources.clear();
    layoutRemoved.clear();
    placementsValid = false;
    emit layoutChanged({}, hint);
}

void PendingRowsProxy::followReset()
{
    removed = model->removedRows();
    placementsValid = false;
    endResetModel();
}

void PendingRowsProxy::followRemovedRows()
{
    const VariableRows &now = model->removedRows();
    if (now == removed)
        return;
    // Usually one row more at the end (a removal) or all gone (a save).
    int kept = 0;
    while (kept < removed.size() && kept < now.size() && removed.at(kept) == now.at(kept))
        ++kept;
    const int live = liveCount();
    if (kept < removed.size()) {
        beginRemoveRows(QModelIndex(), live + kept, live + removed.size() - 1);
        removed.erase(removed.begin() + kept, removed.end());
        placementsValid = false;
        endRemoveRows();
    }
    if (kept < now.size()) {
        beginInsertRows(QModelIndex(), live + kept, live + now.size() - 1);
        removed = now;
        placementsValid = false;
        endInsertRows();
    }
}
