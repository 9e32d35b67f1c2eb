#pragma once

#include "model/variablerow.h"

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>
#include <QVector>

class EveModel;

// The model's rows as the window shows them: what a save would change is marked, and
// the removed rows stay in the table, struck through, until the save. The model's rows
// keep its order; each removed row stands before the first of them that the current
// order puts after it. The Origin column shows paths below the home directory with "~".
//
// An edit costs no more than a binary search here, however large the table: a row the
// model moves is one move, and the removed rows are only counted past, never placed
// again. Sorts, saves and removals of rows from all over the table are each one
// layout change.
class PendingRowsProxy : public QAbstractProxyModel
{
    Q_OBJECT
public:
    enum class State { Saved, Changed, Removed };

    enum Role {
        // The texts the filter looks in, one per line.
        SearchTextRole = Qt::UserRole + 64,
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
    // The rows from `first` to `last` that carry a mark in their header, in order.
    QVector<int> markedRows(int first, int last) const;

    QModelIndex index(
        int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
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
    // What a row of this proxy shows: a row of the model, or a removed row by its
    // place in `ranked`.
    struct Place
    {
        bool live;
        int index;
    };
    Place placeOf(int row) const;
    int rowOfLive(int modelRow) const;
    int rowOfRanked(int rank) const { return anchors.at(rank) + rank; }
    int liveCount() const;
    const VariableRow &removedRow(int row) const;
    QVariant removedData(const QModelIndex &index, int role) const;
    bool sortable() const;
    const QString &keyOfLive(int modelRow) const;
    const QString &keyOfRanked(int rank) const;
    // Whether the model's row sits in the order with its neighbours.
    bool inOrder(int modelRow) const;

    void followDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void followRowsInserted(int first, int last);
    void followAboutToMove(int first, int last, int destination);
    void followMoved();
    void followReset();
    void followAboutToRemove(int first, int last);
    void followRemoved(int first, int last);
    void followRemovedRows();
    // Shows the rows the model removed since its first `from` removed rows, each where
    // it belongs.
    void insertRemoved(int from);
    // After the model's row changed its key or came in: the removed rows about it go to
    // its side that the order wants, moving it past them.
    void settle(int modelRow);
    // The marks of the model's rows, as `changed` holds them.
    void noteMark(int modelRow);

    // Changes of many rows at once go to the views as one layout change: the persistent
    // indexes are noted when it begins and placed again when the model is done.
    void beginLayout(QAbstractItemModel::LayoutChangeHint hint);
    void endLayout(QAbstractItemModel::LayoutChangeHint hint);
    // Ends a layout change the model left open before another of its changes.
    void settleLayout();
    // Places every removed row anew, from the model's order.
    void placeAll();

    EveModel *model;
    // The removed rows shown: the model's list as it was when last followed, so that
    // the rows announced and the rows served never differ.
    VariableRows removed;
    // The removed rows in the order shown, as places in `removed`, and for each the
    // model's row it stands before (the row count: after all of them). The anchors
    // never decrease, so the rows' places are found by halving.
    QVector<int> ranked;
    QVector<int> anchors;
    // The model's rows with a mark, ascending.
    QVector<int> changed;
    int sortColumn = Column::Variable;
    Qt::SortOrder sortOrder = Qt::DescendingOrder;

    // A move of one of the model's rows, between its two signals.
    QVector<int> anchorsAfterMove;
    bool moveAnnounced = false;
    int movedFrom = -1;
    int movedTo = -1;

    // Across a layout change: where each persistent index of this proxy was, as the
    // model's row it showed or a place in `removed`, and that row's content (a row of
    // the model may turn into a removed row).
    struct Kept
    {
        QPersistentModelIndex live;
        int removedAt = -1;
        VariableRow content;
    };
    bool inLayout = false;
    // A removal followed row by row, and the model's layout change announcing it.
    bool removalFollowed = false;
    bool skippingLayout = false;
    QModelIndexList layoutBefore;
    QVector<Kept> layoutKept;
};
