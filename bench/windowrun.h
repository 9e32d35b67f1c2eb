#pragma once

#include <QProcessEnvironment>
#include <QString>

// Starts the window programs (windowprogram.cpp, minimalprogram.cpp) and reads
// what their FirstPaintProbe reports.
namespace WindowRun {

struct Result
{
    double startToPaintMs = 0; // from just before the process is started
    double peakResidentMb = 0; // at the first paint
};

// The editor's start-up with the real window. Its settings store is the one
// BenchSession::writeConfigFiles() fills for editorApplication().
Result runEditor(const QProcessEnvironment &environment);
QString editorApplication();

// The minimal program, showing the rows of `rowsFile` (see writeRows()).
Result runMinimal(const QProcessEnvironment &environment, const QString &rowsFile);

// Builds the editor's model in this process, from its environment and start-up
// files, and writes the header and the visible columns of its rows, sorted as the
// window shows them, for the minimal program.
void writeRows(const QString &rowsFile);

} // namespace WindowRun
