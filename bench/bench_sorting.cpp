// Sorting 10,000 rows by each visible column, in both orders, against
// std::stable_sort of the same keys with the same comparison.

#include "benchdata.h"
#include "benchreport.h"
#include "benchsession.h"

#include "model/evemodel.h"

#include <QApplication>

#include <algorithm>
#include <vector>

// For each column and order, the model sorts whole rows while the limit sorts a plain vector of
// that column's strings; both start from the same unsorted table.
int main(int argc, char *argv[])
{
    BenchSession::isolateProcess();
    QApplication app(argc, argv);
    BenchSession::refuseDialogs();

    EveModel model(nullptr);
    constexpr int rowCount = 10000;
    const VariableRows table = BenchData::largeTable(rowCount);

    // Looked up by column number below, so the order here has to match the values of the Column
    // constants.
    const char *const columnNames[] = {"Variable", "Value", "Origin", "Description"};
    for (int column : {Column::Variable, Column::Value, Column::Origin, Column::Description}) {
        for (Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
            std::vector<QString> keys;
            // Both sorts work in place: without this refill, later runs would sort rows already in
            // order.
            const auto prepare = [&]() {
                *model.rows = table;
                // The assignment only shares the table's data; detaching makes the copy here, not
                // at the sort's first write.
                model.rows->detach();
                keys.clear();
                keys.reserve(rowCount);
                for (const VariableRow &row : table)
                    keys.push_back(row.at(column));
            };
            // The model's comparison: case-insensitive, and Descending shows A to Z.
            const auto before = [order](const QString &a, const QString &b) {
                const int c = QString::compare(a, b, Qt::CaseInsensitive);
                // "alpha" against "Beta" gives c < 0, so alpha comes first in Descending. "Path"
                // and "PATH" give 0, false in both orders, and keep their table order.
                return order == Qt::DescendingOrder ? c < 0 : c > 0;
            };
            const BenchReport::Pair pair = BenchReport::timeAgainstLimit(
                15, [&]() { model.sort(column, order); },
                [&]() { std::stable_sort(keys.begin(), keys.end(), before); }, prepare);

            BenchReport::printRow(QStringLiteral("Sorting"),
                QStringLiteral("%L1 rows by %2, %3")
                    .arg(rowCount)
                    .arg(QLatin1String(columnNames[column]),
                        order == Qt::DescendingOrder ? QStringLiteral("A to Z")
                                                     : QStringLiteral("Z to A")),
                pair.measuredMs, pair.limitMs, QStringLiteral("ms"), 1.5);
        }
    }
    return 0;
}
