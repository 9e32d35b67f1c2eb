// Memory: the peak resident memory of the editor with the large session, against
// the minimal program with a typical session plus the raw size of the data (the
// environment entries and the start-up files); and of the editor with 50,000 saved
// variables in its settings against the same with empty settings, per MB of the store.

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
    constexpr int runs = 3;

    BenchData::writeDebianStartupFiles();
    const QStringList typical = BenchData::typicalEnvironment();
    BenchSession::replaceEnvironment(typical);
    const QString rowsFile = BenchSession::home() + QStringLiteral("/rows.bin");
    WindowRun::writeRows(rowsFile);
    QVector<double> minimal;
    for (int i = 0; i < runs; ++i)
        minimal << WindowRun::runMinimal(BenchSession::childEnvironment(typical), rowsFile)
                       .peakResidentMb;

    BenchSession::clear();
    const BenchData::LargeSession large = BenchData::writeLargeSession();
    BenchSession::writeConfigFiles(
        large.systemFiles, large.userFiles, WindowRun::editorApplication());
    QVector<double> editor;
    for (int i = 0; i < runs; ++i)
        editor << WindowRun::runEditor(BenchSession::childEnvironment(large.environment))
                      .peakResidentMb;

    const double dataMb = (large.environmentBytes + large.fileBytes) / (1024.0 * 1024.0);
    BenchReport::printRow(QStringLiteral("Memory"),
        QStringLiteral("peak RSS of the large session above the minimal program (%1 MB), "
                       "per MB of data")
            .arg(BenchReport::median(minimal), 0, 'f', 1),
        BenchReport::median(editor) - BenchReport::median(minimal), dataMb, QStringLiteral("MB"),
        3.0);

    BenchSession::clear();
    BenchData::writeDebianStartupFiles();
    const QString store = BenchData::writeSavedVariables(50000, WindowRun::editorApplication());
    const QProcessEnvironment child = BenchSession::childEnvironment(typical);
    QProcessEnvironment empty = child;
    empty.insert(
        QStringLiteral("XDG_CONFIG_HOME"), BenchSession::home() + QStringLiteral("/empty"));
    QVector<double> saved;
    QVector<double> none;
    for (int i = 0; i < runs; ++i) {
        saved << WindowRun::runEditor(child).peakResidentMb;
        none << WindowRun::runEditor(empty).peakResidentMb;
    }
    BenchReport::printRow(QStringLiteral("Memory"),
        QStringLiteral("peak RSS with 50,000 saved variables above empty settings (%1 MB), per "
                       "MB of the store")
            .arg(BenchReport::median(none), 0, 'f', 1),
        BenchReport::median(saved) - BenchReport::median(none),
        QFileInfo(store).size() / (1024.0 * 1024.0), QStringLiteral("MB"), 3.0);
    return 0;
}
