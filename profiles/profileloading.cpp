#include "model/evemodel.h"

#include <QFile>

// Loading origins from start-up files.

void EveModel::loadFromFiles()
{
    beginResetModel();
    endResetModel();
}

VariableRows EveModel::parseProfileFile(QFile &) const
{
    return {};
}
