#pragma once

#include "model/variablerow.h"
#include "profiles/reachtext.h"
#include "profiles/saveplanner.h"
#include "ui_ueditor.h"

#include <QDialog>

#include <functional>

class ValueViews;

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
    // Shows below the fields where the variable, saved as the dialog holds it, would
    // apply; without this the dialog shows nothing of it.
    void showReach(
        std::function<ReachText::Verdicts(const PendingChange &)> reachOf, const QString &home);
    // Starts the value from its definition as the Origin file writes it (see EveModel's
    // roles): the text to edit, the value in this session, and the file's word with the
    // reason why it cannot be edited as text, where it cannot.
    void showDefinition(const QString &text, const QString &sessionValue,
        const QString &writtenWord, const QString &writtenNote);
    ~uEditor() override;

    // Around the value field: the value in this session, the list view of the value, and
    // the file's word where it cannot be edited as text.
    ValueViews *valueViews;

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
    // Where the variable, saved as the dialog holds it now, would apply.
    void updateReach();

    bool isNew;
    // Where a definition would apply, and the home its summary shortens paths with.
    std::function<ReachText::Verdicts(const PendingChange &)> reachOf;
    QString home;
    QString origin; // the file that defines the edited variable; empty when none
};
