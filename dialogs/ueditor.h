#pragma once

#include "ui_ueditor.h"

#include <QDialog>

class Eve;
class QRegExpValidator;
class ValueViews;

// Collects the name, value, description, critical flag and scope of a new variable, or
// of the variable in the window's current row. It changes nothing itself: the window
// reads the form's widgets back after exec().
class uEditor : public QDialog, public Ui_uEditor
{
    Q_OBJECT
public:
    enum class Mode { New, Edit };

    uEditor(Eve *parent, Mode mode);
    ~uEditor() override;

    // Around the value field: the value in this session, the list view of the value, and
    // the file's word where it cannot be edited as text.
    ValueViews *valueViews;

private slots:
    bool eventFilter(QObject *object, QEvent *event) override;
    void anyTextChanged();
    void on_vipCheck_stateChanged(int state);

private:
    void setUpNewMode(const Eve *window);
    void setUpEditMode(const Eve *window);
    void chainNameAfterButtons();
    void connectChanges();
    QPushButton *okButton() const;

    bool isNew;
    QRegExpValidator *validator = nullptr; // owned by the dialog; only in the new mode
};
