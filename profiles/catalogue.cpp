#include "model/evemodel.h"

// Built-in catalogue of well-known variables.

void EveModel::applyCatalogue(VariableRow &) const { }
