#pragma once

#include "ui_preferencesdialog.h"

#include <QDialog>

class EveModel;

// Edits the lists of system and user start-up files that are read.
class preferencesDialog : public QDialog, public Ui_preferencesDialog
{
    Q_OBJECT
public:
    preferencesDialog(QWidget *parent, EveModel *model);
    ~preferencesDialog() override;

private:
    EveModel *model;
};
