/*
 * Builds one HTML page from a planned save and shows it in a text browser. The constructor does
 * all the work: it appends the changed files, then the settings, then the warnings to one string
 * and hands that to the view at the end. Names, paths and file content are escaped as they enter
 * the markup, so that a "<" or "&" in them shows as written. The page is not updated later;
 * another plan needs another dialog.
 */
#include "dialogs/reviewchangesdialog.h"

#include "profiles/reachtext.h"
#include "profiles/unifieddiff.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Escapes its text itself, as preformatted() does, so callers pass plain text. Text escaped
// beforehand would show its entities: "a&amp;b" instead of "a&b".
QString heading(const QString &text)
{
    return QStringLiteral("<h3>%1</h3>").arg(text.toHtmlEscaped());
}

QString preformatted(const QString &text)
{
    return QStringLiteral("<pre>%1</pre>").arg(text.toHtmlEscaped());
}

} // namespace

ReviewChangesDialog::ReviewChangesDialog(const SaveReport &plan, const QList<Setting> &settings,
    const QString &home, const ReachIn &reachIn, QWidget *parent)
    : QDialog(parent), view(new QTextBrowser(this))
{
    setWindowTitle(tr("Review Changes"));
    view->setObjectName(QStringLiteral("reviewView"));
    view->setAccessibleName(tr("What Save would do"));
    // A click on a link must not load another page in place of the review.
    view->setOpenLinks(false);
    // Diffs line up only in a fixed-width font.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A default style sheet applies only to HTML set after it, so this has to come before
    // setHtml().
    view->document()->setDefaultStyleSheet(
        QStringLiteral("pre { font-family: \"%1\"; }").arg(fixed.family()));

    QString html;
    // Becomes true with the first section added; files without changes are skipped and do not
    // count.
    bool anything = false;
    for (const FileChange &file : plan.files) {
        if (!file.changes())
            continue;
        anything = true;
        const QString shown = ReachText::displayPath(file.fileName, home);
        html += heading(file.existed ? shown : tr("%1 (a new file)").arg(shown));
        if (!file.written.isEmpty())
            html += QStringLiteral("<p>%1</p>")
                        .arg(tr("Writes: %1")
                                 .arg(file.written.join(QStringLiteral(", ")))
                                 .toHtmlEscaped());
        // An empty std::function is allowed here and means no reach lines; calling it would throw.
        if (reachIn) {
            for (const QString &name : file.written)
                html += QStringLiteral("<p>%1</p>")
                            .arg(tr("%1: %2")
                                     .arg(name, ReachText::summary(reachIn(file, name), home))
                                     .toHtmlEscaped());
        }
        if (!file.removed.isEmpty())
            html += QStringLiteral("<p>%1</p>")
                        .arg(tr("Takes out: %1")
                                 .arg(file.removed.join(QStringLiteral(", ")))
                                 .toHtmlEscaped());
        // Bytes that are not valid UTF-8 appear as replacement characters; this affects the view
        // only, not the plan.
        html += preformatted(QString::fromUtf8(
            UnifiedDiff::diff(file.before, file.after, file.fileName, file.fileName)));
    }
    if (!settings.isEmpty()) {
        anything = true;
        html += heading(tr("Settings"));
        QString lines;
        // The two-argument arg() fills both places in one pass. With chained calls a key "a%2" and
        // value "x" would give "ax = x" instead of "a%2 = x".
        for (const Setting &setting : settings)
            lines += QStringLiteral("%1 = %2\n").arg(setting.first, setting.second);
        html += preformatted(lines);
    }
    if (!plan.warnings.isEmpty()) {
        anything = true;
        // The save's own words: refusals, and notes on what it does that the user would
        // not expect (a hard link split, a file no shell reads).
        html += heading(tr("What the save will report"));
        html += QStringLiteral("<ul>");
        for (const QString &warning : plan.warnings)
            html += QStringLiteral("<li>%1</li>").arg(warning.toHtmlEscaped());
        html += QStringLiteral("</ul>");
    }
    if (!anything)
        html = QStringLiteral("<p>%1</p>").arg(tr("Save would change nothing.").toHtmlEscaped());
    view->setHtml(html);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addWidget(buttons);
    resize(720, 520);
    view->setFocus(Qt::OtherFocusReason);
}

QString ReviewChangesDialog::text() const
{
    return view->toPlainText();
}
