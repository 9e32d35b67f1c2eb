#pragma once

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>
#include <QVector>

class PendingRowsProxy;

// What the table shows: the rows whose name, value, origin or description holds the
// filter text, ignoring case, in the order of the rows below (PendingRowsProxy). The
// model sorts itself; a sort asked of this proxy (a click on a column header) is
// passed down to it.
//
// A row that moves below (an edit puts it into place) reaches the view as changed
// data between its two places, with the persistent indexes moved along: a view
// handles a row move at a cost that grows with the table, changed data at none.
class VariableFilter : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit VariableFilter(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;

    void setFilterText(const QString &text);
    QString filterText() const { return needle; }

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QModelIndex index(
        int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool accepts(int sourceRow) const;
    QVector<int> matchingRows() const;
    // The first row of this proxy that shows a source row at or after `sourceRow`.
    int firstShownFrom(int sourceRow) const;
    // Puts `rows` (source rows, ascending) in place of what is shown, as a filter change
    // does: the rows that go are removed, the ones that come are inserted.
    void showRows(const QVector<int> &rows);
    // Takes out or adds the rows that a change of the source rows from `first` to
    // `last` made match or not match.
    void filterAgain(int first, int last);

    void followDataChanged(
        const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);
    void followHeaderDataChanged(Qt::Orientation orientation, int first, int last);
    void followAboutToInsert(int first, int last);
    void followInserted(int first, int last);
    void followAboutToRemove(int first, int last);
    void followRemoved(int first, int last);
    void followAboutToMove(int first, int last);
    void followMoved(int first, int last, int destination);
    // A row of this proxy now shows at `to` what it showed at `from`.
    void announceMove(int from, int to, int sourceFrom, int sourceTo);
    void beginLayout(QAbstractItemModel::LayoutChangeHint hint);
    void endLayout(QAbstractItemModel::LayoutChangeHint hint);

    PendingRowsProxy *pending = nullptr;
    QString needle;
    // Without a filter text every source row is shown as it is; with one, the source
    // rows shown, ascending.
    bool showsAll = true;
    QVector<int> shown;
    // The rows of this proxy that a removal below takes out.
    int removingFrom = 0;
    int removingTo = -1;
    bool movingAsLayout = false;

    bool inLayout = false;
    QModelIndexList layoutBefore;
    QList<QPersistentModelIndex> layoutSources;
};
