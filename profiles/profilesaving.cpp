#include "model/evemodel.h"

// Saving changes into start-up files. Not written yet: report failure, never success.

bool EveModel::saveChanges()
{
    return false;
}
