// Saving 100 changed variables into one start-up file of 2,000 lines, against a
// single atomic rewrite of that file with the same result.

#include "benchdata.h"
#include "benchreport.h"
#include "benchsession.h"

#include "model/evemodel.h"
#include "profiles/safefile.h"

#include <QApplication>
#include <QFile>
#include <QSettings>

namespace {

QByteArray readFile(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(name));
    return file.readAll();
}

} // namespace

int main(int argc, char *argv[])
{
    BenchSession::isolateProcess();
    QApplication app(argc, argv);
    BenchSession::refuseDialogs();

    const BenchData::SavingSession session = BenchData::writeSavingSession();
    const QByteArray original = readFile(session.file);
    BenchSession::replaceEnvironment(session.environment);
    EveModel model(nullptr);

    // Every one of the 100 variables gets a new value, as the editor would set it.
    int inFile = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const VariableRow &r = model.rows->at(row);
        const int changed = session.changed.indexOf(r.at(Column::Variable));
        if (changed < 0)
            continue;
        inFile += r.at(Column::Origin) == session.file;
        model.updateVariable(model.index(row, 0), r.at(Column::Variable),
            QStringLiteral("/opt/saved/%1 and more").arg(changed), r.at(Column::Description),
            r.at(Column::Scope), r.at(Column::Vip));
    }
    if (inFile != BenchData::savingChanged * 4 / 5)
        qFatal("the start-up file defines %d of the changed variables", inFile);
    const VariableRows changedRows = *model.rows;

    const auto save = [&model]() {
        if (!model.saveChanges())
            qFatal("the save failed");
    };
    const auto restore = [&]() {
        BenchSession::writeFile(session.file, original);
        *model.rows = changedRows;
    };
    restore();
    save();
    const QByteArray saved = readFile(session.file);
    const auto rewrite = [&]() {
        SafeFile file(session.file);
        if (!file.open() || !file.stage(saved) || !file.commit())
            qFatal("the rewrite failed");
    };

    // The settings hold these variables already, from the save above: only the
    // start-up file changes, as when values are edited again.
    const BenchReport::Pair again = BenchReport::timeAgainstLimit(15, save, rewrite, restore);
    // A first save of these variables also gives the settings 100 new groups, a
    // second file replaced on disk.
    const BenchReport::Pair first = BenchReport::timeAgainstLimit(15, save, rewrite, [&]() {
        restore();
        QSettings settings;
        settings.clear();
        settings.sync();
    });
    if (readFile(session.file) != saved)
        qFatal("the save wrote something else");

    const QString what = QStringLiteral("%1 changed variables into one file of %L2 lines")
                             .arg(BenchData::savingChanged)
                             .arg(BenchData::savingFileLines);
    BenchReport::printRow(QStringLiteral("Saving"), what + QStringLiteral(", settings unchanged"),
        again.measuredMs, again.limitMs, QStringLiteral("ms"), 3.0);
    BenchReport::printRow(QStringLiteral("Saving"),
        what + QStringLiteral(", first save: 100 new settings groups"), first.measuredMs,
        first.limitMs, QStringLiteral("ms"), 3.0);
    return 0;
}
