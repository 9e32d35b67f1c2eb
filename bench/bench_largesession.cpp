// A large session: 10,000 environment variables and 50 start-up files of 2,000
// lines. Model construction against reading the same files and finding their
// definitions; then the same at 4 and 16 times the size, to show that the cost grows
// linearly. The loading of the files alone against reading their bytes; and one
// start-up file of 100,000 lines, loaded against reading its bytes and its lines.

#include "benchdata.h"
#include "benchreport.h"
#include "benchsession.h"

#include "model/evemodel.h"
#include "profiles/fileeditor.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

#include <memory>

namespace {

// The limit: what any reader of these files has to do.
int readAndRecognise(const QStringList &files)
{
    int definitions = 0;
    for (const QString &name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(name));
        definitions += ShellFile::FileEditor(file.readAll(), ShellFile::syntaxOf(name))
                           .definitions()
                           .size();
    }
    return definitions;
}

// What reading the files costs at the least: their bytes.
qint64 readRaw(const QStringList &files)
{
    qint64 bytes = 0;
    for (const QString &name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(name));
        bytes += file.readAll().size();
    }
    return bytes;
}

// Loading one long file as the model does, against reading its bytes and against
// reading it as lines of text (as loading did before it read files as the shell does).
void longFile()
{
    BenchSession::clear();
    const QString path = BenchData::writeLongFile();
    EveModel model;
    int definitions = 0;
    qint64 size = 0;
    const auto load = [&]() {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        definitions = model.parseProfileFile(file).size();
    };
    const BenchReport::Pair bytes = BenchReport::timeAgainstLimit(9, load, [&]() {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        size = file.readAll().size();
    });
    const BenchReport::Pair lines = BenchReport::timeAgainstLimit(9, load, [&]() {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot read %s", qPrintable(path));
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        while (!stream.atEnd())
            size += stream.readLine().size();
    });
    if (definitions < BenchData::longFileLines / 200 || size == 0)
        qFatal("the long file did not load: %d definitions", definitions);
    const QString what = QStringLiteral("loading one start-up file of %L1 lines, against ")
                             .arg(BenchData::longFileLines);
    BenchReport::printRow(QStringLiteral("Large session"),
        what + QStringLiteral("reading its bytes"), bytes.measuredMs, bytes.limitMs,
        QStringLiteral("ms"), 5.0);
    BenchReport::printRow(QStringLiteral("Large session"),
        what + QStringLiteral("reading its lines as text"), lines.measuredMs, lines.limitMs,
        QStringLiteral("ms"), 5.0);
}

} // namespace

int main(int argc, char *argv[])
{
    BenchSession::isolateProcess();
    QApplication app(argc, argv);
    BenchSession::refuseDialogs();

    // The larger sizes take seconds a run, and their files are still in the page
    // cache from being written: fewer runs and no warm-up.
    struct Size
    {
        int scale;
        int runs;
        int warmUps;
    };
    longFile();

    BenchReport::Pair base;
    for (const Size size : {Size {1, 9, 1}, Size {4, 3, 0}, Size {16, 3, 0}}) {
        BenchSession::clear();
        const BenchData::LargeSession session = BenchData::writeLargeSession(size.scale);
        BenchSession::replaceEnvironment(session.environment);
        BenchSession::writeConfigFiles(session.systemFiles, session.userFiles);
        const QStringList files = session.systemFiles + session.userFiles;

        std::unique_ptr<EveModel> model;
        int definitions = 0;
        const BenchReport::Pair pair = BenchReport::timeAgainstLimit(
            size.runs, [&model]() { model = std::make_unique<EveModel>(); },
            [&]() { definitions = readAndRecognise(files); }, [&model]() { model.reset(); },
            size.warmUps);

        model = std::make_unique<EveModel>();
        const int expectedRows
            = session.environment.size() + BenchSession::isolationEntries().size();
        if (model->rowCount() != expectedRows || definitions == 0)
            qFatal("the large session did not load: %d rows", model->rowCount());
        model.reset();

        const QString label = QStringLiteral("model construction, %1× (%L2 variables, %L3 lines)")
                                  .arg(size.scale)
                                  .arg(session.environment.size())
                                  .arg(session.lines);
        BenchReport::printRow(QStringLiteral("Large session"), label, pair.measuredMs, pair.limitMs,
            QStringLiteral("ms"), 2.0);
        if (size.scale == 1) {
            base = pair;
            // The reading of the files alone (the model marks the Origins again), against
            // a raw read of the same bytes.
            qint64 bytes = 0;
            EveModel loaded;
            const BenchReport::Pair raw = BenchReport::timeAgainstLimit(
                size.runs, [&loaded]() { loaded.loadFromFiles(); },
                [&]() { bytes = readRaw(files); });
            if (bytes != session.fileBytes)
                qFatal("read %lld bytes of %lld", bytes, session.fileBytes);
            BenchReport::printRow(QStringLiteral("Large session"),
                QStringLiteral("load of %L1 lines in %2 files, against a raw read of them")
                    .arg(session.lines)
                    .arg(files.size()),
                raw.measuredMs, raw.limitMs, QStringLiteral("ms"), 5.0);
        } else {
            // Linear when the model grows no faster than the limit, which is linear.
            BenchReport::printRow(QStringLiteral("Large session"),
                QStringLiteral("growth 1× → %1×, against the limit's growth").arg(size.scale),
                pair.measuredMs / base.measuredMs, pair.limitMs / base.limitMs, QStringLiteral("×"),
                1.25);
        }
    }
    return 0;
}
