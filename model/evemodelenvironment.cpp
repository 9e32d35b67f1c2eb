#include "model/evemodel.h"

// Environment snapshot: loadEnvironment, detectUserAndShell.

void EveModel::loadEnvironment(VariableRows &target)
{
    target.clear();
}

void EveModel::detectUserAndShell(const QString &, const QString &) { }
