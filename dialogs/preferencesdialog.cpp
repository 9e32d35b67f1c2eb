#include "dialogs/preferencesdialog.h"

#include "model/evemodel.h"

preferencesDialog::preferencesDialog(QWidget *parent, EveModel *model)
    : QDialog(parent), model(model)
{
    setupUi(this);
}

preferencesDialog::~preferencesDialog() = default;
