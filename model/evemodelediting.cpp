#include "model/evemodel.h"

// Row insertion, removal and edits. Not written yet: every edit is refused.

bool EveModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
}

bool EveModel::insertRows(int, int, const QModelIndex &)
{
    return false;
}

bool EveModel::removeRows(int, int, const QModelIndex &)
{
    return false;
}

bool EveModel::insertVariable(int, int, const QStringList &, const QModelIndex &)
{
    return false;
}

bool EveModel::updateVariable(const QModelIndex &, const QString &, const QString &,
    const QString &, const QString &, const QString &)
{
    return false;
}
