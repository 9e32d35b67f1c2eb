#pragma once

#include "ui_ueditor.h"

#include <QDialog>

class Eve;

// Creates a new variable or edits the variable of the window's current row.
class uEditor : public QDialog, public Ui_uEditor
{
    Q_OBJECT
public:
    explicit uEditor(Eve *parent);
    ~uEditor() override;
};
