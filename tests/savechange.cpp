// Saves one change with the real EveModel::saveChanges, in a process of its own, so
// that tests can kill it or inject faults into its system calls (tst_savefaults).
//
//   savechange FILE NAME VALUE [--system] [--twice | --pause] [--report PATH]
//
// FILE is the scope file the change goes to: the user's file, or with --system the
// system file (the model acts for root, the row's Scope is "global"). The session
// (HOME, settings, system root) is the caller's. "saving" is printed right before
// each save starts. --twice saves a second time with the marks the first one left;
// --pause does so too, after printing "paused" and reading a line.
// The report holds, per save, "saveN=true|false", "marksN=<Modified>" and one
// "warning=<text>" line per warning of the saves; it is written with writev(), which the
// write() faults of the tests leave alone.

#include "model/evemodel.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

void writeReport(const QString &path, const QByteArray &report)
{
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    qsizetype done = 0;
    while (done < report.size()) {
        iovec part {const_cast<char *>(report.constData()) + done, size_t(report.size() - done)};
        const ssize_t written = ::writev(fd, &part, 1);
        if (written <= 0)
            break;
        done += written;
    }
    ::close(fd);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool system = arguments.removeAll(QStringLiteral("--system")) > 0;
    const bool pause = arguments.removeAll(QStringLiteral("--pause")) > 0;
    const bool twice = arguments.removeAll(QStringLiteral("--twice")) > 0 || pause;
    QString reportPath;
    const int report = arguments.indexOf(QStringLiteral("--report"));
    if (report >= 0 && report + 1 < arguments.size()) {
        reportPath = arguments.at(report + 1);
        arguments.erase(arguments.begin() + report, arguments.begin() + report + 2);
    }
    if (arguments.size() != 3) {
        std::fprintf(stderr,
            "usage: savechange FILE NAME VALUE [--system] [--twice | --pause] "
            "[--report PATH]\n");
        return 2;
    }
    // A save that waits for something would hang its test: give up instead.
    QTimer::singleShot(30000, [] { std::_Exit(3); });

    EveModel model;
    model.isRoot = system;
    if (system)
        model.globalFile = arguments.at(0);
    else
        model.localFile = arguments.at(0);
    *model.rows = {{arguments.at(1), arguments.at(2), EveModel::systemMarker(), QString(),
        system ? Scope::global() : Scope::local(), QString(), QStringLiteral("modified")}};
    model.deletedRows->clear();

    QStringList warnings;
    QByteArray lines;
    for (int round = 1; round <= (twice ? 2 : 1); ++round) {
        if (round == 2 && pause) {
            std::fputs("paused\n", stdout);
            std::fflush(stdout);
            char line[64];
            if (!std::fgets(line, sizeof line, stdin))
                return 4;
        }
        std::fputs("saving\n", stdout);
        std::fflush(stdout);
        const bool saved = model.saveChanges();
        warnings += model.lastSaveReport().warnings;
        const QByteArray number = QByteArray::number(round);
        lines += "save" + number + '=' + (saved ? "true" : "false") + '\n';
        lines += "marks" + number + '=' + model.rows->at(0).at(Column::Modified).toUtf8() + '\n';
    }
    for (const QString &text : qAsConst(warnings))
        lines += "warning=" + text.toUtf8() + '\n';
    if (!reportPath.isEmpty())
        writeReport(reportPath, lines);
    std::fputs("saved\n", stdout);
    std::fflush(stdout);
    return 0;
}
