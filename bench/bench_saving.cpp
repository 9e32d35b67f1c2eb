// Saving 100 changed variables into one start-up file of 2,000 lines, against a
// single atomic rewrite of that file with the same result; the same with 10,000 and
// 50,000 saved variables in the settings, against that rewrite and one write of the
// settings; and saving K = 10 to 10,000 new variables into that file, against one
// rewrite of the result.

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

    // The same save, the settings holding many saved variables already and each save
    // giving the 100 variables new descriptions: the store is parsed once in the
    // process and written once per save.
    QVector<QPair<int, BenchReport::Pair>> large;
    for (const int count : {10000, 50000}) {
        QSettings().clear();
        const QString store = BenchData::writeSavedVariables(count);
        int round = 0;
        const auto restoreAll = [&]() {
            restore();
            const QString description = QStringLiteral("Saved in round %1").arg(++round);
            for (VariableRow &row : *model.rows) {
                if (!row.at(Column::Modified).isEmpty())
                    row[Column::Description] = description;
            }
        };
        restoreAll();
        save();
        const QByteArray written = readFile(store);
        const auto rewriteBoth = [&]() {
            rewrite();
            SafeFile file(store);
            if (!file.open() || !file.stage(written) || !file.commit())
                qFatal("the rewrite failed");
        };
        large.append({count, BenchReport::timeAgainstLimit(11, save, rewriteBoth, restoreAll)});
    }
    QSettings().clear();

    const QString what = QStringLiteral("%1 changed variables into one file of %L2 lines")
                             .arg(BenchData::savingChanged)
                             .arg(BenchData::savingFileLines);
    BenchReport::printRow(QStringLiteral("Saving"), what + QStringLiteral(", settings unchanged"),
        again.measuredMs, again.limitMs, QStringLiteral("ms"), 3.0);
    BenchReport::printRow(QStringLiteral("Saving"),
        what + QStringLiteral(", first save: 100 new settings groups"), first.measuredMs,
        first.limitMs, QStringLiteral("ms"), 3.0);
    for (const auto &entry : qAsConst(large)) {
        BenchReport::printRow(QStringLiteral("Saving"),
            what
                + QStringLiteral(", new descriptions, %L1 saved in the settings; limit: the "
                                 "rewrite and one settings write")
                      .arg(entry.first),
            entry.second.measuredMs, entry.second.limitMs, QStringLiteral("ms"), 3.0);
    }

    // K new variables into the same file: the save's cost grows as the result does.
    for (const int count : {10, 100, 1000, 10000}) {
        BenchSession::writeFile(session.file, original);
        EveModel fresh(nullptr);
        for (int i = 0; i < count; ++i) {
            fresh.insertVariable(fresh.rowCount(), 1,
                {QStringLiteral("NEW_%1").arg(i), QStringLiteral("/opt/new/%1").arg(i), QString()});
        }
        const VariableRows added = *fresh.rows;
        const auto saveNew = [&fresh]() {
            if (!fresh.saveChanges())
                qFatal("the save failed");
        };
        const auto restoreNew = [&]() {
            BenchSession::writeFile(session.file, original);
            *fresh.rows = added;
        };
        restoreNew();
        saveNew();
        const QByteArray result = readFile(session.file);
        const auto rewriteNew = [&]() {
            SafeFile file(session.file);
            if (!file.open() || !file.stage(result) || !file.commit())
                qFatal("the rewrite failed");
        };
        const BenchReport::Pair pair = BenchReport::timeAgainstLimit(
            count >= 10000 ? 5 : 11, saveNew, rewriteNew, restoreNew);
        BenchReport::printRow(QStringLiteral("Saving"),
            QStringLiteral("%L1 new variables into that file").arg(count), pair.measuredMs,
            pair.limitMs, QStringLiteral("ms"), 3.0);
    }
    return 0;
}
