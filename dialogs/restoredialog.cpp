/*
 * Lists the versions of a backup store and shows, for the current row, a diff from the file's
 * present content to the kept one. The versions are read once, in the constructor, and the tree is
 * filled in the same order, so a row number is also an index into that list. Each change of the
 * current row runs showChosenVersion(), which also decides whether Restore can be pressed. The
 * caller later asks chosenVersion(), which reads the selection again instead of a stored result.
 */
#include "dialogs/restoredialog.h"

#include "model/settingskeys.h"
#include "profiles/unifieddiff.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSettings>

namespace {

QString timeText(const QDateTime &time)
{
    return QLocale().toString(time.toLocalTime(), QLocale::ShortFormat);
}

// The file as it is now; false when there is none (or nothing a restore could replace).
bool currentContent(const QString &path, QByteArray *content)
{
    // isFile() follows symbolic links: a link to a regular file passes, a directory or a dangling
    // link does not. On every false return *content is left untouched.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *content = file.readAll();
    return true;
}

} // namespace

RestoreDialog::RestoreDialog(QWidget *parent, const BackupStore &store)
    : QDialog(parent), store(store), versions(store.versions())
{
    setupUi(this);
    restore = buttonBox->addButton(tr("&Restore"), QDialogButtonBox::AcceptRole);
    restore->setDefault(true);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    diffView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    QSettings settings;
    settings.beginGroup(SettingsKeys::restoreDialogGroup());
    // Without a stored size the dialog keeps the one setupUi() gave it.
    resize(settings.value(SettingsKeys::size(), size()).toSize());
    settings.endGroup();

    listVersions();
    // Connected before a row is selected below, so that setCurrentItem() itself brings up the
    // first diff.
    connect(versionList, &QTreeWidget::currentItemChanged, this, &RestoreDialog::showChosenVersion);
    if (versions.isEmpty()) {
        restore->setEnabled(false);
        showNote(tr("No versions are kept yet. Every save keeps the content of each file it "
                    "replaces, and lists it here."));
    } else {
        versionList->setCurrentItem(versionList->topLevelItem(0));
    }
    versionList->setFocus(Qt::OtherFocusReason);
}

RestoreDialog::~RestoreDialog()
{
    QSettings settings;
    settings.beginGroup(SettingsKeys::restoreDialogGroup());
    settings.setValue(SettingsKeys::size(), size());
    settings.endGroup();
}

BackupStore::Version RestoreDialog::chosenVersion() const
{
    // With no current item the index is -1, and the default Version returned has the empty path
    // that showChosenVersion() tests for.
    const int row = versionList->indexOfTopLevelItem(versionList->currentItem());
    return row >= 0 ? versions.at(row) : BackupStore::Version();
}

void RestoreDialog::listVersions()
{
    for (const BackupStore::Version &version : qAsConst(versions)) {
        // Passing the tree as parent appends the item and hands over its ownership. The items must
        // stay in this order, since chosenVersion() maps row to version by position.
        auto *item = new QTreeWidgetItem(versionList,
            {version.path, timeText(version.time), version.variables.join(QLatin1String(", "))});
        item->setToolTip(0, version.path);
        item->setToolTip(2, item->text(2));
    }
    for (int column = 0; column < versionList->columnCount(); ++column)
        versionList->resizeColumnToContents(column);
}

void RestoreDialog::showChosenVersion()
{
    const BackupStore::Version version = chosenVersion();
    // Cleared before the early returns, which would otherwise leave the names of the version
    // chosen before.
    settingsLabel->clear();
    if (version.path.isEmpty()) {
        diffView->clear();
        restore->setEnabled(false);
        return;
    }
    QByteArray kept;
    QString error;
    if (!store.content(version, &kept, &error)) {
        showNote(error);
        restore->setEnabled(false);
        return;
    }
    restore->setEnabled(true);

    // Stays empty when currentContent() returns false, so the diff then shows the kept content as
    // added lines.
    QByteArray now;
    const QString nowLabel = currentContent(version.path, &now)
        ? tr("%1 (now)").arg(version.path)
        : tr("%1 (not there now: a restore creates it)").arg(version.path);
    const QString keptLabel = version.existed
        ? tr("%1 (kept %2)").arg(version.path, timeText(version.time))
        : tr("%1 (before the save of %2 created it: a restore removes it)")
              .arg(version.path, timeText(version.time));
    // The present content is the old side and the kept one the new side: if the file has A=1 and
    // the version A=2, the diff takes out A=1 and adds A=2, as the restore would.
    const QByteArray diff = UnifiedDiff::diff(now, kept, nowLabel, keptLabel);
    if (diff.isEmpty()) {
        showNote(tr("The file holds exactly this version now."));
    } else {
        // Undoes the wrapping that showNote() may have left on for an earlier row.
        diffView->setLineWrapMode(QPlainTextEdit::NoWrap);
        diffView->setPlainText(QString::fromUtf8(diff));
    }

    QStringList names;
    for (const BackupStore::Setting &setting : version.settings)
        names << setting.variable;
    if (!names.isEmpty())
        settingsLabel->setText(
            tr("A restore also puts back the descriptions and critical flags of: %1")
                .arg(names.join(QLatin1String(", "))));
}

void RestoreDialog::showNote(const QString &text)
{
    // A diff keeps its lines as they are; a sentence in its place wraps to the view.
    diffView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    diffView->setPlainText(text);
}
