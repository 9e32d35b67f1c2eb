#pragma once

#include <QSortFilterProxyModel>

// What the table shows: the rows whose name, value, origin or description holds the
// filter text, ignoring case, in the order of PendingRowsProxy's PlacementRole. The
// model sorts itself; a sort asked of this proxy (a click on a column header) is
// passed down to it.
class VariableFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit VariableFilter(QObject *parent = nullptr);

    void setFilterText(const QString &text);
    QString filterText() const { return needle; }

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QString needle;
};
