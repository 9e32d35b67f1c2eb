#include "model/evemodel.h"

// Target file selection.

void EveModel::selectTargetFiles(int, QString &, QString &) { }
