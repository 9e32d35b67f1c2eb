#pragma once

#include "model/variablerow.h"

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>
#include <QVector>

class EveModel;

// The model's rows as the window shows them: what a save would change is marked, and
// the removed rows stay in the table, struck through, until the save. The model's rows
// come first, in its order, then the removed ones; the window's filter places these
// where the model's current order puts them (PlacementRole). The Origin column shows
// paths below the home directory with "~".
class PendingRowsProxy : public QAbstractProxyModel
{
    Q_OBJECT
public:
    enum class State { Saved, Changed, Removed };

    enum Role {
        // A number whose order is the order in which the rows are shown.
        PlacementRole = Qt::UserRole + 64,
        // The texts the filter looks in, one per line.
        SearchTextRole,
        // The row's State.
        StateRole,
    };

    explicit PendingRowsProxy(EveModel *model, QObject *parent = nullptr);

    // Sorts the model, and places the removed rows by the same column and order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The rows' marks changed without a signal of the model (a save clears them).
    void refreshMarks();

    State stateOf(int row) const;
    // The spoken form of a row's mark; empty for a row with nothing to save.
    static QString stateDescription(State state, bool definedInFile);

    QModelIndex index(
        int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // Around an edit of a cell in the table, for the window's undo history; edited is
    // only emitted when the model took the new text.
    void aboutToEditCell();
    void cellEdited(const QModelIndex &sourceIndex);

private:
    void followLayoutAboutToBeChanged(
        const QList<QPersistentModelIndex> &, QAbstractItemModel::LayoutChangeHint hint);
    void followLayoutChanged(
        const QList<QPersistentModelIndex> &, QAbstractItemModel::LayoutChangeHint hint);
    void followReset();
    void followRemovedRows();

    int liveCount() const;
    const VariableRow &removedRow(int row) const { return removed.at(row - liveCount()); }
    QVariant removedData(const QModelIndex &index, int role) const;
    // The PlacementRole of each removed row.
    const QVector<quint64> &placements() const;

    EveModel *model;
    // The removed rows shown: the model's list as it was when last followed, so that
    // the rows announced and the rows served never differ.
    VariableRows removed;
    int sortColumn = Column::Variable;
    Qt::SortOrder sortOrder = Qt::DescendingOrder;
    mutable QVector<quint64> placementCache;
    mutable bool placementsValid = false;

    // Across a layout change of the model: where each persistent index of this proxy
    // was, as an index of the model, or as a removed row.
    QModelIndexList layoutBefore;
    QList<QPersistentModelIndex> layoutSources;
    QVector<int> layoutRemoved; // the place among the removed rows; -1 for the model's
};
