#include "dialogs/ueditor.h"

#include "app/eve.h"
#include "dialogs/valueviews.h"
#include "model/evemodel.h"
#include "profiles/variablename.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QRegExpValidator>
#include <QSettings>

namespace {

const QString settingsGroup = QStringLiteral("uEditor");
const QString sizeKey = QStringLiteral("size");

} // namespace

uEditor::uEditor(Eve *parent, Mode mode) : QDialog(parent), isNew(mode == Mode::New)
{
    setupUi(this);
    valueViews = new ValueViews(valueEdit, formLayout, this);
    valueViews->chainBefore(descriptEdit);
    chainNameAfterButtons();

    QSettings settings;
    settings.beginGroup(settingsGroup);
    resize(settings.value(sizeKey, QSize(400, 400)).toSize());
    settings.endGroup();

    setWindowIconText(tr("korimel"));

    if (isNew)
        setUpNewMode(parent);
    else
        setUpEditMode(parent);
}

uEditor::~uEditor()
{
    // Kept on every close, accepted or not, so the next editor opens the same size.
    QSettings settings;
    settings.beginGroup(settingsGroup);
    settings.setValue(sizeKey, size());
    settings.endGroup();
}

void uEditor::setUpNewMode(const Eve *window)
{
    setWindowTitle(tr("Create new variable"));

    valueEdit->installEventFilter(this);
    valueEdit->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(valueEdit);
    variableEdit->installEventFilter(this);
    okButton()->setEnabled(false);
    buttonBox->button(QDialogButtonBox::Cancel)->setFocus(Qt::OtherFocusReason);
    variableEdit->selectAll();
    descriptEdit->installEventFilter(this);
    if (window->model->isRoot)
        checkBox->setEnabled(true);
    variableEdit->setEnabled(true);

    variableEdit->setPlaceholderText(tr("Enter new variable's name here..."));
    valueEdit->setPlaceholderText(tr("Enter new variable's value here..."));
    valueEdit->document()->setModified(false);
    descriptEdit->setPlaceholderText(tr("Enter comments here..."));

    checkBox->setChecked(false);

    // Only names a shell accepts can be typed: the name ends up in `export NAME=...`.
    validator = new QRegExpValidator(QRegExp(variableNamePattern()), this);
    variableEdit->setValidator(validator);
    connect(variableEdit, &QLineEdit::textChanged, valueViews, &ValueViews::setVariableName);

    connectChanges();
}

void uEditor::setUpEditMode(const Eve *window)
{
    setWindowTitle(tr("Edit variable"));

    okButton()->setEnabled(false);
    valueEdit->installEventFilter(this);
    valueEdit->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(valueEdit);
    valueEdit->setFocus(Qt::OtherFocusReason);
    if (window->model->isRoot)
        checkBox->setEnabled(true);

    // Without a current row the fields stay empty; the window does not open the
    // editor then.
    const QModelIndex current = window->tableView->selectionModel()->currentIndex();
    const auto cell = [&current](int column) {
        return current.isValid() ? current.sibling(current.row(), column).data().toString()
                                 : QString();
    };
    const QString name = cell(Column::Variable);
    // The definition as its file writes it, where it can be edited as text.
    const QString value = current.isValid()
        ? current.sibling(current.row(), Column::Value).data(Qt::EditRole).toString()
        : QString();
    const QString description = cell(Column::Description);
    const QString scope = cell(Column::Scope);
    const QString vip = cell(Column::Vip);

    variableEdit->setText(name);
    valueEdit->setPlainText(value);
    valueViews->setVariableName(name);
    if (current.isValid()) {
        const auto role = [&current](int role) {
            return current.sibling(current.row(), Column::Value).data(role).toString();
        };
        valueViews->showDefinition(role(EveModel::SessionValueRole),
            role(EveModel::WrittenWordRole), role(EveModel::WrittenNoteRole));
        valueViews->firstControl()->setFocus(Qt::OtherFocusReason);
    }
    descriptEdit->setPlainText(description);
    checkBox->setChecked(scope == Scope::global());
    if (vip == vipTrue()) {
        vipCheck->setCheckState(Qt::Checked);
        valueViews->setLocked(true);
    } else {
        vipCheck->setCheckState(Qt::Unchecked);
        valueViews->setLocked(false);
    }

    // After the filling, so that only the user's changes enable OK.
    connectChanges();
}

void uEditor::chainNameAfterButtons()
{
    // The form puts the name after the button box in the tab order, but Qt drops a step
    // from or to a widget that takes no focus, such as the box. The name would stay first
    // in the chain, where Tab never arrives: from the last button it reaches the dialog,
    // which hands the focus on to its proxy, the value field.
    QWidget *last = buttonBox;
    for (QWidget *next = buttonBox->nextInFocusChain(); buttonBox->isAncestorOf(next);
         next = next->nextInFocusChain())
        last = next;
    // Qt also takes the name to follow that button already, looking past the dialog
    // between them; moving it elsewhere first makes the second move take place.
    QWidget::setTabOrder(descriptEdit, variableEdit);
    QWidget::setTabOrder(last, variableEdit);
}

void uEditor::connectChanges()
{
    connect(variableEdit, &QLineEdit::textChanged, this, &uEditor::anyTextChanged);
    connect(valueEdit, &QPlainTextEdit::textChanged, this, &uEditor::anyTextChanged);
    connect(descriptEdit, &QPlainTextEdit::textChanged, this, &uEditor::anyTextChanged);
    connect(vipCheck, &QCheckBox::stateChanged, this, &uEditor::anyTextChanged);
}

QPushButton *uEditor::okButton() const
{
    return buttonBox->button(QDialogButtonBox::Ok);
}

bool uEditor::eventFilter(QObject *object, QEvent *event)
{
    // Return in the value field accepts (if OK allows it) instead of breaking the line.
    if (object == valueEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            okButton()->click();
            return true;
        }
    }
    return false;
}

void uEditor::anyTextChanged()
{
    if (!isNew) {
        okButton()->setEnabled(true);
        return;
    }
    okButton()->setEnabled(variableEdit->isModified() && valueEdit->document()->isModified()
        && !variableEdit->text().isEmpty());
}

void uEditor::on_vipCheck_stateChanged(int state)
{
    valueViews->setLocked(state != Qt::Unchecked);
}
