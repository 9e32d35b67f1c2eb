#pragma once

#include "ui_ueditor.h"

#include <QDialog>

class Eve;
class QRegExpValidator;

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
    // Where the variable, saved as the dialog holds it now, would apply.
    void updateReach();

    bool isNew;
    const Eve *window;
    QString origin; // the file that defines the edited variable; empty when none
    QRegExpValidator *validator = nullptr; // owned by the dialog; only in the new mode
};
