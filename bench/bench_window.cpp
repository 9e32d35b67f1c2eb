// The window at 50,000 rows, shown: an edit of one cell in the sort column, a tool tip
// over a very long value, and the deletion of 1,000 rows, each with the repaint that
// follows it.

#include "benchreport.h"
#include "benchsession.h"

#include "app/eve.h"
#include "model/evemodel.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

namespace {

constexpr int rowCount = 50000;

// Runs the measured work and then the event loop until the window has repainted.
double timed(const std::function<void()> &work)
{
    const qint64 start = BenchReport::nowNs();
    work();
    QCoreApplication::processEvents();
    return (BenchReport::nowNs() - start) / 1e6;
}

// The view's index of a cell of the model, through the proxies between them.
QModelIndex shown(const QAbstractItemView &view, const QModelIndex &cell)
{
    QVector<const QAbstractProxyModel *> proxies;
    for (auto *proxy = qobject_cast<const QAbstractProxyModel *>(view.model()); proxy;
         proxy = qobject_cast<const QAbstractProxyModel *>(proxy->sourceModel()))
        proxies.prepend(proxy);
    QModelIndex index = cell;
    for (const QAbstractProxyModel *proxy : proxies)
        index = proxy->mapFromSource(index);
    return index;
}

int rowOf(const EveModel &model, const QString &name)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.rows->at(row).at(Column::Variable) == name)
            return row;
    }
    qFatal("no row %s", qPrintable(name));
}

} // namespace

int main(int argc, char *argv[])
{
    BenchSession::isolateProcess();
    QApplication app(argc, argv);
    BenchSession::refuseDialogs();

    QStringList environment;
    environment.reserve(rowCount);
    for (int i = 0; i < rowCount - 2; ++i)
        environment << QStringLiteral("BENCH_%1=/opt/bench/%1/bin").arg(i, 5, 10, QLatin1Char('0'));
    // Sorted last, off screen until the tool tips scroll to them: a cell that shows a
    // long value is costly to paint.
    environment << QStringLiteral("ZZZ_LONG=") + QStringLiteral("/opt/a:").repeated(100000 / 7)
                << QStringLiteral("ZZZ_SHORT=") + QStringLiteral("/opt/a:").repeated(1000 / 7);
    BenchSession::replaceEnvironment(environment);

    Eve window;
    window.show();
    QCoreApplication::processEvents();
    EveModel &model = *window.model;
    QTableView &view = *window.tableView;
    if (model.rowCount() < rowCount)
        qFatal("the window shows %d rows", model.rowCount());

    // An edit of a name that moves its row from the middle of the table to its top
    // and back, against the same edit of the description, which moves nothing: the
    // edit and one row's repaint. The window puts the row in place on dataChanged.
    {
        const QPersistentModelIndex moved(
            model.index(rowOf(model, QStringLiteral("BENCH_25000")), Column::Variable));
        const QPersistentModelIndex described(
            model.index(rowOf(model, QStringLiteral("BENCH_25001")), Column::Description));
        int moves = 0;
        int descriptions = 0;
        const BenchReport::Pair pair = BenchReport::medianPair(
            31, 2,
            [&]() {
                const QString name
                    = ++moves % 2 ? QStringLiteral("AAA_MOVED") : QStringLiteral("BENCH_25000");
                return timed([&]() { model.setData(moved, name); });
            },
            [&]() {
                return timed([&]() { model.setData(described, QString::number(++descriptions)); });
            });
        // The rows are where a whole sort puts them.
        const VariableRows placed = *model.rows;
        model.sort(Column::Variable, Qt::DescendingOrder);
        if (*model.rows != placed || moved.data().toString() != QStringLiteral("AAA_MOVED"))
            qFatal("the edited row is not where a sort puts it");
        BenchReport::printRow(QStringLiteral("Window"),
            QStringLiteral("edit in the sort column at %L1 rows, the row moving, against an edit "
                           "that moves nothing (+0.1 ms)")
                .arg(model.rowCount()),
            pair.measuredMs, pair.limitMs + 0.1, QStringLiteral("ms"), 1.0);
    }

    // The tool tip that the view shows on hovering the Value cell, laid out and
    // painted: a value of 100,000 characters against one of 1,000.
    {
        view.scrollToBottom();
        QCoreApplication::processEvents();
        const auto showTip = [&](const QString &name) {
            const QModelIndex cell = model.index(rowOf(model, name), Column::Value);
            const QPoint at = view.visualRect(shown(view, cell)).center();
            return timed([&]() {
                QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
                QApplication::sendEvent(view.viewport(), &event);
            });
        };
        const BenchReport::Pair pair = BenchReport::medianPair(
            21, 2, [&]() { return showTip(QStringLiteral("ZZZ_LONG")); },
            [&]() { return showTip(QStringLiteral("ZZZ_SHORT")); });
        if (!QToolTip::isVisible())
            qFatal("no tool tip showed");
        QToolTip::hideText();
        BenchReport::printRow(QStringLiteral("Window"),
            QStringLiteral("tool tip over a 100,000-character value, against a 1,000-character "
                           "one"),
            pair.measuredMs, pair.limitMs, QStringLiteral("ms"), 2.0);
    }

    // Deleting 1,000 rows at once, adjacent or every 40th, against the 0.2 s.
    // The long values go off screen again, so that the repaint is that of the rows
    // deleted, not of a 100,000-character cell.
    view.scrollToTop();
    QCoreApplication::processEvents();
    for (const int step : {1, 40}) {
        QVector<double> times;
        for (int run = 0; run < 7; ++run) {
            model.reload();
            model.sort(Column::Variable, Qt::DescendingOrder);
            QCoreApplication::processEvents();
            QVector<int> positions;
            for (int i = 0; i < 1000; ++i)
                positions << 100 + i * step;
            const int before = model.rowCount();
            times << timed([&]() { model.removeVariables(positions); });
            if (model.rowCount() != before - 1000)
                qFatal("the rows were not deleted");
        }
        BenchReport::printRow(QStringLiteral("Window"),
            QStringLiteral("delete of 1,000 rows (%1) at %L2 rows, against 200 ms")
                .arg(step == 1 ? QStringLiteral("adjacent") : QStringLiteral("every 40th"))
                .arg(rowCount),
            BenchReport::median(times), 200, QStringLiteral("ms"), 1.0);
    }
    return 0;
}
