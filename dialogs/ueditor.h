#pragma once

#include "model/variablerow.h"
#include "ui_ueditor.h"

#include <QDialog>

// Collects the name, value, description, critical flag and scope of a new variable, or
// of the variable of one row. It changes nothing itself: the window reads the form's
// widgets back after exec().
class uEditor : public QDialog, public Ui_uEditor
{
    Q_OBJECT
public:
    enum class Mode { New, Edit };

    // Only root may choose the scope; `row` is the variable to edit (unused when new).
    uEditor(QWidget *parent, Mode mode, bool isRoot, const VariableRow &row = VariableRow());
    ~uEditor() override;

private slots:
    bool eventFilter(QObject *object, QEvent *event) override;
    void anyTextChanged();
    void on_vipCheck_stateChanged(int state);

private:
    void setUpNewMode(bool isRoot);
    void setUpEditMode(bool isRoot, const VariableRow &row);
    void chainNameAfterButtons();
    void connectChanges();
    QPushButton *okButton() const;

    bool isNew;
};
