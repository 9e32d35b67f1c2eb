#pragma once

#include <QWidget>

class PathListEditor;
class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The views of a value in the variable editor, around its text field: the value in this
// session beside the text as the file writes it, the same value as a list of entries
// (for PATH and the like, or whenever the user asks), and, where the file's word cannot
// be edited as text, that word shown read-only with the reason and a way to replace it.
class ValueViews : public QWidget
{
    Q_OBJECT
public:
    // Takes the place of `valueEdit` in `layout`, and holds it.
    ValueViews(QPlainTextEdit *valueEdit, QFormLayout *layout, QWidget *parent);

    // Variables whose values are colon-separated lists of directories.
    static bool isListVariable(const QString &name);

    // Follows the name as it is typed: the list shows the variable's own reference as the
    // inherited value, and opens for list variables until the user decides.
    void setVariableName(const QString &name);
    // The variable's value in this session, and the word the Origin file writes for it
    // with the reason why it cannot be edited as text (both empty when it can). Call
    // after the text field was given the text to edit.
    void showDefinition(
        const QString &sessionValue, const QString &writtenWord, const QString &writtenNote);
    // A locked (critical) value can be read and its list browsed, not changed.
    void setLocked(bool locked);
    // Puts the views' controls into the tab order between the text field and `next`.
    void chainBefore(QWidget *next);
    // The control that takes the focus first.
    QWidget *firstControl() const;

    QPlainTextEdit *const valueEdit;
    QLineEdit *writtenEdit;
    QLabel *writtenNote;
    QPushButton *replaceButton;
    QLabel *sessionLabel;
    QCheckBox *listCheck;
    PathListEditor *listEditor;

private:
    void replace();
    void showList(bool shown);
    void updateSessionLabel();

    QString sessionValue;
    bool listChosen = false; // the user ticked or unticked the list view
};
