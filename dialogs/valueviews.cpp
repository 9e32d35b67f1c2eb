/*
 * Wraps a dialog's value field in a panel that can add a list view, the value in this session, or
 * a written word in the field's place. The constructor puts the panel where the field was in the
 * form and moves the field inside. setVariableName() picks the list view by name until the check
 * box is toggled; showDefinition() may hide the field behind the written word, and replace()
 * brings it back. Whether the field is hidden is state that updateSessionLabel() and
 * firstControl() decide by.
 */
#include "dialogs/valueviews.h"

#include "dialogs/pathlisteditor.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

ValueViews::ValueViews(QPlainTextEdit *edit, QFormLayout *layout, QWidget *parent)
    : QWidget(parent),
      valueEdit(edit),
      writtenEdit(new QLineEdit(this)),
      writtenNote(new QLabel(this)),
      replaceButton(new QPushButton(tr("Re&place..."), this)),
      sessionLabel(new QLabel(this)),
      listCheck(new QCheckBox(tr("Edit as a &list"), this)),
      listEditor(new PathListEditor(this))
{
    setObjectName(QStringLiteral("valueViews"));
    writtenEdit->setObjectName(QStringLiteral("writtenEdit"));
    writtenEdit->setReadOnly(true);
    writtenEdit->setAccessibleName(tr("Value as written"));
    writtenNote->setWordWrap(true);
    // Keeps a "<" in the text from being taken for rich text; the session label needs the same.
    writtenNote->setTextFormat(Qt::PlainText);
    replaceButton->setObjectName(QStringLiteral("replaceButton"));
    // Push buttons in a dialog are auto-default, so Return could otherwise press this one.
    replaceButton->setAutoDefault(false);
    replaceButton->setToolTip(tr("Replace the value as a whole, starting from its value in "
                                 "this session"));
    sessionLabel->setObjectName(QStringLiteral("sessionLabel"));
    sessionLabel->setWordWrap(true);
    sessionLabel->setTextFormat(Qt::PlainText);
    sessionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    listCheck->setObjectName(QStringLiteral("listCheck"));

    auto *note = new QHBoxLayout;
    note->addWidget(writtenNote, 1);
    note->addWidget(replaceButton, 0, Qt::AlignTop);
    // replaceWidget() returns the old layout item, which the caller must delete; the field itself
    // lives on. This has to happen while the field is still in the form, before it is added to the
    // box below.
    delete layout->replaceWidget(valueEdit, this); // the item that held the field
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(writtenEdit);
    box->addLayout(note);
    box->addWidget(valueEdit, 1);
    box->addWidget(sessionLabel);
    box->addWidget(listCheck);
    box->addWidget(listEditor, 2);
    writtenEdit->hide();
    writtenNote->hide();
    replaceButton->hide();
    sessionLabel->hide();
    listEditor->hide();

    listEditor->attachTextEdit(valueEdit);
    // setVariableName() blocks this signal, so a toggle that arrives here counts as the user's
    // choice and stops later names from switching the view.
    connect(listCheck, &QCheckBox::toggled, this, [this](bool checked) {
        listChosen = true;
        showList(checked);
    });
    connect(replaceButton, &QPushButton::clicked, this, &ValueViews::replace);
}

// Matches whole names, case included: "PATH" is a list, "path" and "MYPATH" are not.
bool ValueViews::isListVariable(const QString &name)
{
    static const QStringList names = {QStringLiteral("PATH"), QStringLiteral("MANPATH"),
        QStringLiteral("INFOPATH"), QStringLiteral("LD_LIBRARY_PATH"),
        QStringLiteral("PKG_CONFIG_PATH"), QStringLiteral("PYTHONPATH"),
        QStringLiteral("CLASSPATH"), QStringLiteral("XDG_DATA_DIRS"),
        QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("CDPATH")};
    return names.contains(name);
}

void ValueViews::setVariableName(const QString &name)
{
    // Comes before the early return, since the list editor needs the new name even when the view
    // no longer follows it.
    listEditor->setVariableName(name);
    if (listChosen)
        return;
    // With the signal blocked the toggled handler does not run, so showList() is called directly.
    const QSignalBlocker blocker(listCheck);
    listCheck->setChecked(isListVariable(name));
    showList(listCheck->isChecked());
}

void ValueViews::showList(bool shown)
{
    listEditor->setVisible(shown);
    // Beside the list the text needs a few lines only; the list and its buttons need
    // more room than a text field, and the dialog grows to give it.
    const QMargins margins = valueEdit->contentsMargins();
    // For example, a line spacing of 17, a document margin of 4 and field margins of 1 give 51 + 8
    // + 2 = 61 pixels.
    const int threeLines = valueEdit->fontMetrics().lineSpacing() * 3
        + int(valueEdit->document()->documentMargin() * 2) + margins.top() + margins.bottom();
    valueEdit->setMaximumHeight(shown ? threeLines : QWIDGETSIZE_MAX);
    if (shown) {
        QWidget *top = window();
        // expandedTo() only grows: 400x400 with a hinted width of 520 and a minimum height of 460
        // becomes 520x460. Hiding the list does not shrink the window again.
        top->resize(top->size().expandedTo(
            QSize(top->sizeHint().width(), top->minimumSizeHint().height())));
    }
}

void ValueViews::showDefinition(
    const QString &value, const QString &writtenWord, const QString &note)
{
    sessionValue = value;
    // The caller must have filled the field already. uEditor does so with the field's signals
    // blocked, so the text is passed to the list here.
    listEditor->setText(valueEdit->toPlainText());
    if (!note.isEmpty()) {
        // The word is shown as it stands; the text field, with the value in this session,
        // comes only when the user replaces the word.
        writtenEdit->setText(writtenWord);
        writtenNote->setText(
            note + QLatin1Char(' ') + tr("Replace the value as a whole to change it."));
        writtenEdit->show();
        writtenNote->show();
        replaceButton->show();
        valueEdit->hide();
        listCheck->hide();
        listEditor->hide();
    }
    updateSessionLabel();
}

void ValueViews::updateSessionLabel()
{
    // isVisibleTo() tells whether the field would show along with the panel. isVisible() would be
    // false for both fields while the dialog is not yet on screen, as when uEditor fills it before
    // exec().
    const bool differs = valueEdit->isVisibleTo(this) ? sessionValue != valueEdit->toPlainText()
                                                      : sessionValue != writtenEdit->text();
    if (!differs) {
        sessionLabel->hide();
        return;
    }
    // A colon list has no spaces to break at; the breaks come after its colons.
    QString shown = sessionValue;
    // The added character has no width. Only the copy changes; the comparison above and the
    // tooltip use the plain value.
    shown.replace(QLatin1Char(':'), QStringLiteral(":\u200b"));
    sessionLabel->setText(tr("In this session: %1").arg(shown));
    sessionLabel->setToolTip(sessionValue);
    sessionLabel->show();
}

void ValueViews::replace()
{
    writtenEdit->hide();
    writtenNote->hide();
    replaceButton->hide();
    valueEdit->show();
    listCheck->show();
    // showDefinition() hid the list without touching the check box, which therefore still holds
    // the view to return to.
    showList(listCheck->isChecked());
    // The field now shows what the label compared against the written word.
    updateSessionLabel();
    valueEdit->setFocus(Qt::OtherFocusReason);
    // With everything selected, the first key typed replaces the whole value.
    valueEdit->selectAll();
}

void ValueViews::setLocked(bool locked)
{
    // The check box stays enabled, so a locked value can still be viewed as a list.
    valueEdit->setEnabled(!locked);
    replaceButton->setEnabled(!locked);
    listEditor->setReadOnly(locked);
}

void ValueViews::chainBefore(QWidget *next)
{
    // The written word takes the text field's place, so it comes next to it.
    QList<QWidget *> chain {
        valueEdit, writtenEdit, replaceButton, listCheck, listEditor->listView()};
    for (QToolButton *button : listEditor->findChildren<QToolButton *>())
        chain << button;
    chain << next;
    // Each call places the second widget right after the first, so the pairs must be linked from
    // front to back.
    for (int i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i), chain.at(i + 1));
}

QWidget *ValueViews::firstControl() const
{
    // After showDefinition() with a note the field is hidden and the focus belongs on the replace
    // button, so ask for this control only after that call.
    return valueEdit->isVisibleTo(parentWidget()) ? static_cast<QWidget *>(valueEdit)
                                                  : replaceButton;
}
