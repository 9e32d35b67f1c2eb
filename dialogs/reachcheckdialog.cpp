/*
 * Fills a table with one row per asked name and checked context, showing the prediction at once
 * and the observed result later. The constructor builds all the rows, connects to the check's
 * finished signal and starts the check; showSeen() then rewrites the last column from the results.
 * Both walk the names in the outer loop and the contexts in the inner one, so a row is found by
 * counting alone, with no key stored in it.
 */
#include "dialogs/reachcheckdialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The constructor, showSeen() and checkedContexts() all read this one array; its order fixes the
// order of the rows within a name.
constexpr Reach::Context checked[]
    = {Reach::Context::NewTerminal, Reach::Context::LoginShell, Reach::Context::ShLogin};

// Column numbers of the table. Count must stay last: it is then the number of real columns, 4,
// which the header labels have to match.
enum ColumnOf { Name, Where, Predicted, Seen, Count };

} // namespace

QList<Reach::Context> ReachCheckDialog::checkedContexts()
{
    return {std::begin(checked), std::end(checked)};
}

ReachCheckDialog::ReachCheckDialog(const QHash<QString, ReachText::Verdicts> &predictions,
    const ReachCheck::Request &request, const QString &home, QWidget *parent)
    : QDialog(parent), names(request.names), view(new QTableWidget(this)), status(new QLabel(this))
{
    setWindowTitle(tr("Where It Applies"));
    resize(760, 360);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("Your start-up files are run here as a new terminal and a login "
                                "run them; unsaved changes are not in them yet."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    view->setColumnCount(Count);
    view->setHorizontalHeaderLabels(
        {tr("Variable"), tr("Where"), tr("Predicted after saving"), tr("Seen now")});
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setAccessibleName(tr("Where the variables apply"));
    // With names A and B and three contexts, A takes rows 0 to 2 and B rows 3 to 5, so B as a
    // login shell is row 1 * 3 + 1 = 4. Sorting the table would break this match with showSeen().
    for (const QString &name : names) {
        // A name without predictions gives no verdicts here, and its rows keep the word for
        // Unknown.
        const ReachText::Verdicts verdicts = predictions.value(name);
        for (Reach::Context context : checked) {
            const int row = view->rowCount();
            view->insertRow(row);
            view->setItem(row, Name, new QTableWidgetItem(name));
            view->setItem(row, Where, new QTableWidgetItem(ReachText::contextName(context)));
            QString predicted = ReachText::word(Reach::Answer::Unknown);
            for (const auto &v : verdicts) {
                if (v.first != context)
                    continue;
                predicted = ReachText::mark(v.second.answer) + QLatin1Char(' ')
                    + ReachText::word(v.second.answer);
                const QString why = ReachText::reason(v.second.reason, home);
                if (!why.isEmpty())
                    predicted += QStringLiteral(" (") + why + QLatin1Char(')');
            }
            view->setItem(row, Predicted, new QTableWidgetItem(predicted));
            view->setItem(row, Seen, new QTableWidgetItem(tr("checking...")));
        }
    }
    view->resizeColumnsToContents();
    layout->addWidget(view);
    layout->addWidget(status);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected before start(), so that a finish reported during that call would still reach
    // showSeen().
    connect(&check, &ReachCheck::finished, this, &ReachCheckDialog::showSeen);
    status->setText(tr("Running your start-up files..."));
    if (!check.start(request))
        status->setText(tr("These names cannot be checked."));
}

void ReachCheckDialog::showSeen()
{
    int row = 0;
    for (const QString &name : qAsConst(names)) {
        for (Reach::Context context : checked)
            view->item(row++, Seen)->setText(seenText(check.seen(context), name));
    }
    view->resizeColumnsToContents();
    status->setText(tr("Done. The desktop session cannot be checked this way."));
}

QString ReachCheckDialog::seenText(const ReachCheck::Seen &seen, const QString &name)
{
    switch (seen.status) {
    case ReachCheck::Seen::Status::Answered:
        // contains() decides, not the value: a variable that is set but empty still counts as
        // "yes", with nothing after the colon.
        return seen.values.contains(name) ? tr("yes: %1").arg(seen.values.value(name))
                                          : tr("no: not set");
    case ReachCheck::Seen::Status::Silent:
        return tr("no answer: the shell ended early");
    case ReachCheck::Seen::Status::TimedOut:
        return tr("no answer in time");
    case ReachCheck::Seen::Status::Failed:
        return tr("the shell could not be started");
    // Leaves the switch for the return below. Without a default label the compiler can warn when a
    // new status has no case.
    case ReachCheck::Seen::Status::NotRun:
        break;
    }
    return tr("not checked");
}
