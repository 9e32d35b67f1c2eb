// Start-up: from process start to the first paint of the filled main window, for a
// typical session with Debian's default start-up files, against a minimal Qt
// program that shows the same rows in a QMainWindow with a QTableView.

#include "benchdata.h"
#include "benchreport.h"
#include "benchsession.h"
#include "windowrun.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    BenchSession::isolateProcess();
    QApplication app(argc, argv);

    BenchData::writeDebianStartupFiles();
    const QStringList environment = BenchData::typicalEnvironment();
    BenchSession::replaceEnvironment(environment);
    const QString rowsFile = BenchSession::home() + QStringLiteral("/rows.bin");
    WindowRun::writeRows(rowsFile);
    const QProcessEnvironment child = BenchSession::childEnvironment(environment);

    // Start-up is short and the noisiest figure: many pairs, after two warm-up pairs
    // that fill the caches of the file system and of fontconfig.
    const BenchReport::Pair pair = BenchReport::medianPair(
        31, 2, [&child]() { return WindowRun::runEditor(child).startToPaintMs; },
        [&child, &rowsFile]() { return WindowRun::runMinimal(child, rowsFile).startToPaintMs; });
    BenchReport::printRow(QStringLiteral("Start-up"),
        QStringLiteral("process start to first paint, %1 variables").arg(child.keys().size()),
        pair.measuredMs, pair.limitMs, QStringLiteral("ms"), 1.15);
    return 0;
}
