// Memory: the peak resident memory of the editor with the large session, against
// the minimal program with a typical session plus the raw size of the data (the
// environment entries and the start-up files).

#include "benchdata.h"
#include "benchreport.h"
#include "benchsession.h"
#include "windowrun.h"

#include <QApplication>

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
    return 0;
}
