// Start-up: from process start to the first paint of the filled main window, for a
// typical session with Debian's default start-up files, against a minimal Qt
// program that shows the same rows in a QMainWindow with a QTableView; the same with
// 50,000 variables in the environment; and the typical session with 50,000 saved
// variables in the settings, against the same session with empty settings.

#include "benchdata.h"
#include "benchreport.h"
#include "benchsession.h"
#include "windowrun.h"

#include <QApplication>
#include <QFileInfo>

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
        pair.measuredMs, pair.limitMs, QStringLiteral("ms"), 1.05);

    // The typical session, its settings holding 50,000 saved variables, against
    // empty settings (a store of its own, through XDG_CONFIG_HOME).
    {
        const QString store = BenchData::writeSavedVariables(50000, WindowRun::editorApplication());
        QProcessEnvironment empty = child;
        empty.insert(QStringLiteral("XDG_CONFIG_HOME"),
            BenchSession::home() + QStringLiteral("/empty-config"));
        const BenchReport::Pair saved = BenchReport::medianPair(
            11, 1, [&child]() { return WindowRun::runEditor(child).startToPaintMs; },
            [&empty]() { return WindowRun::runEditor(empty).startToPaintMs; });
        BenchReport::printRow(QStringLiteral("Start-up"),
            QStringLiteral("50,000 saved variables in the settings (%1 MB), against empty "
                           "settings")
                .arg(QFileInfo(store).size() / (1024.0 * 1024.0), 0, 'f', 1),
            saved.measuredMs, saved.limitMs, QStringLiteral("ms"), 1.1);
        BenchSession::clear();
        BenchData::writeDebianStartupFiles();
    }

    // 50,000 variables in the environment, against the minimal program with them.
    {
        QStringList large = environment;
        // Short entries: a child's environment has to stay within the kernel's limit
        // for arguments and environment together (a quarter of the stack, 2 MB).
        for (int i = 0; i < 50000; ++i)
            large << QStringLiteral("B%1=/v%1").arg(i);
        BenchSession::replaceEnvironment(large);
        WindowRun::writeRows(rowsFile);
        const QProcessEnvironment largeChild = BenchSession::childEnvironment(large);
        const BenchReport::Pair wide = BenchReport::medianPair(
            11, 1, [&largeChild]() { return WindowRun::runEditor(largeChild).startToPaintMs; },
            [&largeChild, &rowsFile]() {
                return WindowRun::runMinimal(largeChild, rowsFile).startToPaintMs;
            });
        BenchReport::printRow(QStringLiteral("Start-up"),
            QStringLiteral("process start to first paint, %L1 variables")
                .arg(largeChild.keys().size()),
            wide.measuredMs, wide.limitMs, QStringLiteral("ms"), 1.3);
    }
    return 0;
}
