#include "dialogs/ueditor.h"

#include "dialogs/valueviews.h"
#include "model/evemodel.h"
#include "model/settingskeys.h"
#include "profiles/variablename.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>

uEditor::uEditor(QWidget *parent, Mode mode, bool isRoot, const VariableRow &row)
    : QDialog(parent), isNew(mode == Mode::New)
{
    setupUi(this);
    valueViews = new ValueViews(valueEdit, formLayout, this);
    valueViews->chainBefore(descriptEdit);
    chainNameAfterButtons();

    QSettings settings;
    settings.beginGroup(SettingsKeys::uEditorGroup());
    resize(settings.value(SettingsKeys::size(), QSize(400, 400)).toSize());
    settings.endGroup();

    setWindowIconText(tr("korimel"));

    if (isNew)
        setUpNewMode(isRoot);
    else
        setUpEditMode(isRoot, row);
}

uEditor::~uEditor()
{
    // Kept on every close, accepted or not, so the next editor opens the same size.
    QSettings settings;
    settings.beginGroup(SettingsKeys::uEditorGroup());
    settings.setValue(SettingsKeys::size(), size());
    settings.endGroup();
}

void uEditor::setUpNewMode(bool isRoot)
{
    setWindowTitle(tr("Create new variable"));

    valueEdit->installEventFilter(this);
    valueEdit->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(valueEdit);
    okButton()->setEnabled(false);
    buttonBox->button(QDialogButtonBox::Cancel)->setFocus(Qt::OtherFocusReason);
    variableEdit->selectAll();
    if (isRoot)
        checkBox->setEnabled(true);
    variableEdit->setEnabled(true);

    variableEdit->setPlaceholderText(tr("Enter new variable's name here..."));
    // Wide enough to show its hint whole. QLineEdit's size hint is room for 17 "x" with
    // its frame and margins, and it draws the hint after room for the font's widest
    // left bearing.
    const QFontMetrics metrics = variableEdit->fontMetrics();
    variableEdit->setMinimumWidth(variableEdit->sizeHint().width()
        - 17 * metrics.horizontalAdvance(QLatin1Char('x')) + qMax(0, -metrics.minLeftBearing())
        + metrics.horizontalAdvance(variableEdit->placeholderText()));
    valueEdit->setPlaceholderText(tr("Enter new variable's value here..."));
    valueEdit->document()->setModified(false);
    descriptEdit->setPlaceholderText(tr("Enter comments here..."));

    checkBox->setChecked(false);

    // Only names a shell accepts can be typed: the name ends up in `export NAME=...`.
    variableEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(variableNamePattern()), this));
    connect(variableEdit, &QLineEdit::textChanged, valueViews, &ValueViews::setVariableName);

    connectChanges();
}

void uEditor::setUpEditMode(bool isRoot, const VariableRow &row)
{
    setWindowTitle(tr("Edit variable"));

    okButton()->setEnabled(false);
    valueEdit->installEventFilter(this);
    valueEdit->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(valueEdit);
    valueEdit->setFocus(Qt::OtherFocusReason);
    if (isRoot)
        checkBox->setEnabled(true);

    // Without a row the fields stay empty; the window does not open the editor then.
    const QString name = row.value(Column::Variable);
    const QString value = row.value(Column::Value);
    const QString description = row.value(Column::Description);
    const QString scope = row.value(Column::Scope);
    const QString vip = row.value(Column::Vip);
    if (!row.isEmpty() && row.value(Column::Origin) != EveModel::systemMarker())
        origin = row.value(Column::Origin);

    variableEdit->setText(name);
    valueEdit->setPlainText(value);
    valueViews->setVariableName(name);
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

void uEditor::showDefinition(const QString &text, const QString &sessionValue,
    const QString &writtenWord, const QString &writtenNote)
{
    {
        // Filled in, not typed: OK stays as it was.
        const QSignalBlocker blocker(valueEdit);
        valueEdit->setPlainText(text);
    }
    valueViews->showDefinition(sessionValue, writtenWord, writtenNote);
    valueViews->firstControl()->setFocus(Qt::OtherFocusReason);
    updateReach();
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
    connect(variableEdit, &QLineEdit::textChanged, this, &uEditor::updateReach);
    connect(checkBox, &QCheckBox::toggled, this, &uEditor::updateReach);
    updateReach();
}

void uEditor::showReach(
    std::function<ReachText::Verdicts(const PendingChange &)> reach, const QString &homeDirectory)
{
    reachOf = std::move(reach);
    home = homeDirectory;
    updateReach();
}

void uEditor::updateReach()
{
    const QString name = variableEdit->text();
    if (!reachOf || !isValidVariableName(name)) {
        reachLabel->clear();
        reachLabel->hide();
        return;
    }
    PendingChange change;
    change.name = name;
    change.value = valueEdit->toPlainText();
    change.origin = origin;
    change.global = checkBox->isChecked();
    const ReachText::Verdicts verdicts = reachOf(change);
    reachLabel->setText(ReachText::summary(verdicts, home));
    // Screen readers get words, not marks.
    reachLabel->setAccessibleName(ReachText::spoken(verdicts, home));
    reachLabel->setVisible(!verdicts.isEmpty());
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
