/*
 * Tests the preferences dialog, which edits the model's lists of system and user start-up files. A
 * test fills the model with prepare(), or keeps what init() put there, and only then builds the
 * dialog, which takes its lists from the model. It clicks the dialog's own buttons and looks at
 * the lists, the enabled buttons, the model and QSettings. The rule behind most checks is that
 * changes stay in the dialog until OK or Apply. Adding a file goes through the replaceable
 * chooseFile; one test leaves it alone and works the real file dialog, with FileDialogWatch
 * telling when the directory is listed.
 */
#include "dialogs/preferencesdialog.h"
#include "model/evemodel.h"
#include "profiles/systempaths.h"
#include "testsupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <initializer_list>
#include <memory>

namespace {

QStringList paths(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QLatin1String(item);
    return list;
}

// The texts in row order, so a comparison checks the order as well as the content.
QStringList entries(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Resolves symbolic links, so that two spellings of one directory compare equal. A path that does
// not exist gives an empty string, so pass only paths that are there.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Notes the directories that the next file dialog has listed. It connects when the dialog
// is shown, before the dialog's event loop runs, so that no directoryLoaded is missed.
class FileDialogWatch : public QObject
{
public:
    // A filter on the application sees the events of the widgets in it, so the dialog need not
    // exist yet. The watch must be created before the click that opens the dialog.
    FileDialogWatch() { qApp->installEventFilter(this); }

    // Clears itself when the dialog is destroyed. While it is set, further file dialogs are
    // ignored.
    QPointer<QFileDialog> dialog;
    QStringList loaded;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !dialog) {
            if (auto *fileDialog = qobject_cast<QFileDialog *>(watched)) {
                dialog = fileDialog;
                // Only a dialog drawn by Qt has this model as a child. Without it nothing is
                // connected, and loaded stays empty.
                if (auto *model = fileDialog->findChild<QFileSystemModel *>()) {
                    connect(model, &QFileSystemModel::directoryLoaded, this,
                        [this](const QString &path) { loaded << canonical(path); });
                }
            }
        }
        // The event is only observed; returning true would keep it from the dialog.
        return false;
    }
};

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void initialState_data();
    void initialState();
    void listButtonsCanBeToldApart_data();
    void listButtonsCanBeToldApart();
    void storedSizeIsRestored_data();
    void storedSizeIsRestored();

    void currentItemRule_data();
    void currentItemRule();
    void move_data();
    void move();
    void removeFollowsNewCurrentItem_data();
    void removeFollowsNewCurrentItem();

    void addAppendsChosenFile_data();
    void addAppendsChosenFile();
    void addChoosesInFileDialog();
    void addStartsBesideCurrentEntry();

    void returnClicksOk_data();
    void returnClicksOk();
    void escapeRejects();
    void applyThenCancel();
    void keysWrittenByShell_data();
    void keysWrittenByShell();
    void f1ShowsHelp();

private:
    // Call it before the dialog is built; a dialog that is already open would still show the old
    // lists.
    void prepare(bool root, int shell, const QStringList &system, const QStringList &user);

    // Made anew for each test. The dialogs hold a plain pointer to it, and being locals of the
    // test functions they are gone before it is replaced.
    std::unique_ptr<EveModel> model;
};

// One system file and one user file, for an ordinary user of Bash. Tests that do not call
// prepare() themselves rely on this, for instance when they remove user row 0 to make a change.
void TestPreferences::init()
{
    TestSupport::resetSession();
    model = std::make_unique<EveModel>();
    prepare(false, Shell::Bash, {QStringLiteral("/etc/profile")},
        {TestSupport::home() + QStringLiteral("/.bashrc")});
}

// Sets the model's fields directly, reading no files. Most paths in these tests name nothing on
// the disk.
void TestPreferences::prepare(
    bool root, int shell, const QStringList &system, const QStringList &user)
{
    model->isRoot = root;
    model->shellType = shell;
    model->home = TestSupport::home();
    model->systemFiles = system;
    model->userFiles = user;
}

void TestPreferences::initialState_data()
{
    QTest::addColumn<bool>("root");
    QTest::newRow("user") << false;
    QTest::newRow("root") << true;
}

// Root decides only whether the system list and its Add button can be used; the user side is open
// to both.
void TestPreferences::initialState()
{
    QFETCH(bool, root);
    prepare(root, Shell::Bash, {QStringLiteral("/etc/profile"), QStringLiteral("/etc/bash.bashrc")},
        {QStringLiteral("/u/.bashrc"), QStringLiteral("/u/.profile")});
    preferencesDialog dialog(nullptr, model.get());

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Preferences"));
    QVERIFY(dialog.isModal());
    QCOMPARE(entries(dialog.systemFilesList), model->systemFiles);
    QCOMPARE(entries(dialog.userFilesList), model->userFiles);

    QCOMPARE(dialog.systemFilesList->isEnabled(), root);
    QCOMPARE(dialog.systemAddButton->isEnabled(), root);
    QVERIFY(dialog.userFilesList->isEnabled());
    QVERIFY(dialog.userAddButton->isEnabled());
    // No entry is current in a new dialog, so there is nothing to move or remove, even for root.
    for (QPushButton *b :
        {dialog.systemUpButton, dialog.systemDownButton, dialog.systemRemoveButton,
            dialog.userUpButton, dialog.userDownButton, dialog.userRemoveButton})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));

    // OK and Apply stay off until something changes; Cancel has to work from the start.
    QVERIFY(!dialog.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    QVERIFY(!dialog.buttonBox->button(QDialogButtonBox::Apply)->isEnabled());
    QVERIFY(dialog.buttonBox->button(QDialogButtonBox::Cancel)->isEnabled());
}

// The first column is the button's object name, put together from list and action, as in "system"
// and "UpButton". Renaming a button in the dialog makes findChild() return null and the test fail.
void TestPreferences::listButtonsCanBeToldApart_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    for (const char *list : {"system", "user"}) {
        const QString prefix = QLatin1String(list);
        QTest::newRow(qPrintable(prefix + QStringLiteral("Up")))
            << prefix + QStringLiteral("UpButton") << QStringLiteral("Move up");
        QTest::newRow(qPrintable(prefix + QStringLiteral("Down")))
            << prefix + QStringLiteral("DownButton") << QStringLiteral("Move down");
        QTest::newRow(qPrintable(prefix + QStringLiteral("Add")))
            << prefix + QStringLiteral("AddButton") << QStringLiteral("Add file...");
        QTest::newRow(qPrintable(prefix + QStringLiteral("Remove")))
            << prefix + QStringLiteral("RemoveButton") << QStringLiteral("Remove file");
    }
}

// The buttons carry an icon and no text, so the tool tip and the accessible name are what tells
// them apart, for the eye and for a screen reader.
void TestPreferences::listButtonsCanBeToldApart()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    preferencesDialog dialog(nullptr, model.get());
    auto *b = dialog.findChild<QPushButton *>(button);
    QVERIFY(b);
    QVERIFY(b->text().isEmpty());
    // The test platform has no icon theme, so this is the style's fallback.
    QVERIFY(!b->icon().isNull());
    QCOMPARE(b->toolTip(), name);
    QCOMPARE(b->accessibleName(), name);
}

// The invalid QVariant means that nothing is stored, and the dialog must then open at 400 by 400.
// The other size differs from that in both directions, so it can only come from the settings.
void TestPreferences::storedSizeIsRestored_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("none") << QVariant() << QSize(400, 400);
    QTest::newRow("stored") << QVariant(QSize(520, 470)) << QSize(520, 470);
}

void TestPreferences::storedSizeIsRestored()
{
    QFETCH(QVariant, stored);
    QFETCH(QSize, expected);
    // Stored before the dialog is built, because the size is checked right after construction,
    // without showing it.
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("preferencesDialog/size"), stored);
    preferencesDialog dialog(nullptr, model.get());
    QCOMPARE(dialog.size(), expected);
}

// Up needs an entry above the current one and Down an entry below it. With three entries, row 0
// can only go down, row 2 only up and row 1 both ways; a single entry can do neither.
void TestPreferences::currentItemRule_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    QTest::newRow("only entry") << 1 << 0 << false << false;
    QTest::newRow("first of three") << 3 << 0 << false << true;
    QTest::newRow("middle of three") << 3 << 1 << true << true;
    QTest::newRow("last of three") << 3 << 2 << true << false;
}

void TestPreferences::currentItemRule()
{
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(bool, up);
    QFETCH(bool, down);
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << QStringLiteral("/f%1").arg(i);
    // Root, so that the system list is checked while it can be used.
    prepare(true, Shell::Bash, files, files);
    preferencesDialog dialog(nullptr, model.get());

    dialog.systemFilesList->setCurrentRow(row);
    dialog.userFilesList->setCurrentRow(row);
    QVERIFY(dialog.systemRemoveButton->isEnabled());
    QCOMPARE(dialog.systemUpButton->isEnabled(), up);
    QCOMPARE(dialog.systemDownButton->isEnabled(), down);
    QVERIFY(dialog.userRemoveButton->isEnabled());
    QCOMPARE(dialog.userUpButton->isEnabled(), up);
    QCOMPARE(dialog.userDownButton->isEnabled(), down);
    // Selecting is no change.
    QVERIFY(!dialog.buttonBox->button(QDialogButtonBox::Apply)->isEnabled());
}

// Both cases start from row 1 of /a, /b, /c. Moving /b down swaps it with /c and row 2 becomes
// current; moving it up swaps it with /a and row 0 becomes current.
void TestPreferences::move_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("currentRow");
    QTest::newRow("last but one down") << 1 << true << paths({"/a", "/c", "/b"}) << 2;
    QTest::newRow("second up") << 1 << false << paths({"/b", "/a", "/c"}) << 0;
}

// The current row has to travel with the moved entry, or a second click would move a different
// one.
void TestPreferences::move()
{
    QFETCH(int, row);
    QFETCH(bool, down);
    QFETCH(QStringList, expected);
    QFETCH(int, currentRow);
    const QStringList files = paths({"/a", "/b", "/c"});
    prepare(true, Shell::Bash, files, files);
    preferencesDialog dialog(nullptr, model.get());

    struct Side
    {
        QListWidget *list;
        QPushButton *up;
        QPushButton *down;
    };
    // Both lists go through the same steps, so a button wired to the wrong list shows up.
    for (const Side &side :
        {Side {dialog.systemFilesList, dialog.systemUpButton, dialog.systemDownButton},
            Side {dialog.userFilesList, dialog.userUpButton, dialog.userDownButton}}) {
        side.list->setCurrentRow(row);
        (down ? side.down : side.up)->click();
        QCOMPARE(entries(side.list), expected);
        QCOMPARE(side.list->currentRow(), currentRow);
        // The moved entry now sits at the end it was moved towards.
        QVERIFY(!(down ? side.down : side.up)->isEnabled());
        QVERIFY((down ? side.up : side.down)->isEnabled());
    }
    QVERIFY(dialog.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    QVERIFY(dialog.buttonBox->button(QDialogButtonBox::Apply)->isEnabled());
    // Nothing reaches the model before OK or Apply.
    QCOMPARE(model->userFiles, files);
}

// After a removal the buttons must suit the entry that is current now, not the one that left. From
// /a, /b, /c without /a, the new current entry is /b at the top, which can go down but not up.
// From /a, /b without /b, only /a is left: it can be removed but not moved. An emptied list
// switches all three off.
void TestPreferences::removeFollowsNewCurrentItem_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    QTest::newRow("only entry") << paths({"/a"}) << 0 << QStringList() << false << false << false;
    QTest::newRow("last of two") << paths({"/a", "/b"}) << 1 << paths({"/a"}) << true << false
                                 << false;
    QTest::newRow("first of three")
        << paths({"/a", "/b", "/c"}) << 0 << paths({"/b", "/c"}) << true << false << true;
}

void TestPreferences::removeFollowsNewCurrentItem()
{
    QFETCH(QStringList, files);
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    QFETCH(bool, remove);
    QFETCH(bool, up);
    QFETCH(bool, down);
    prepare(false, Shell::Bash, {}, files);
    preferencesDialog dialog(nullptr, model.get());

    dialog.userFilesList->setCurrentRow(row);
    dialog.userRemoveButton->click();
    QCOMPARE(entries(dialog.userFilesList), expected);
    QCOMPARE(dialog.userRemoveButton->isEnabled(), remove);
    QCOMPARE(dialog.userUpButton->isEnabled(), up);
    QCOMPARE(dialog.userDownButton->isEnabled(), down);
    // A removal counts as a change even when it leaves the list empty.
    QVERIFY(dialog.buttonBox->button(QDialogButtonBox::Apply)->isEnabled());
}

// An empty path is what chooseFile returns when the user cancels.
void TestPreferences::addAppendsChosenFile_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("chosen");
    const QString chosen = QStringLiteral("/somewhere/chosen.sh");
    QTest::newRow("user list") << false << chosen;
    QTest::newRow("system list") << true << chosen;
    QTest::newRow("user list, cancelled") << false << QString();
    QTest::newRow("system list, cancelled") << true << QString();
}

// With a file chosen, the list starts as /listed/file and the chosen file, and ends with the
// chosen file in it twice. When cancelled, neither the lists nor OK and Apply may change.
void TestPreferences::addAppendsChosenFile()
{
    QFETCH(bool, system);
    QFETCH(QString, chosen);
    // The chosen file may be listed already: it is added all the same.
    QStringList files {QStringLiteral("/listed/file")};
    if (!chosen.isEmpty())
        files << chosen;
    prepare(true, Shell::Bash, files, files);
    preferencesDialog dialog(nullptr, model.get());
    QListWidget *list = system ? dialog.systemFilesList : dialog.userFilesList;
    QListWidget *other = system ? dialog.userFilesList : dialog.systemFilesList;
    const QStringList before = entries(list);

    QStringList startDirectories;
    // Takes the place of the file dialog, so the click returns at once and the start directory can
    // be recorded.
    dialog.chooseFile = [&](const QString &startDirectory) {
        startDirectories << startDirectory;
        return chosen;
    };
    (system ? dialog.systemAddButton : dialog.userAddButton)->click();

    // The list holding exactly one directory also shows that a click asks for a file just once. No
    // entry is current here, so each list uses its own start: the system configuration directory
    // or the home directory.
    QCOMPARE(startDirectories, QStringList {system ? SystemPaths::etcDir() : TestSupport::home()});
    QCOMPARE(entries(list), chosen.isEmpty() ? before : before + QStringList {chosen});
    QCOMPARE(entries(other), before);
    QCOMPARE(dialog.buttonBox->button(QDialogButtonBox::Ok)->isEnabled(), !chosen.isEmpty());
    QCOMPARE(dialog.buttonBox->button(QDialogButtonBox::Apply)->isEnabled(), !chosen.isEmpty());
    QCOMPARE(model->userFiles, before);
}

// With a current entry, Add starts in that entry's directory if it exists. Row 1 leads to conf;
// row 2 names a directory that is not there and falls back to home.
void TestPreferences::addStartsBesideCurrentEntry()
{
    const QString conf = TestSupport::home() + QStringLiteral("/conf");
    // The file is created so that conf exists as a directory.
    TestSupport::writeFile(conf + QStringLiteral("/.aliases"), "");
    prepare(false, Shell::Bash, {},
        {TestSupport::home() + QStringLiteral("/.bashrc"), conf + QStringLiteral("/.aliases"),
            QStringLiteral("/gone/away/.profile")});
    preferencesDialog dialog(nullptr, model.get());
    QStringList starts;
    // The empty path cancels, so the list keeps its three entries and row 2 is still the missing
    // one on the second pass.
    dialog.chooseFile = [&](const QString &startDirectory) {
        starts << startDirectory;
        return QString();
    };
    for (int row : {1, 2}) {
        dialog.userFilesList->setCurrentRow(row);
        dialog.userAddButton->click();
    }
    // A directory that is gone gives way to the list's own start.
    QCOMPARE(starts, QStringList({conf, TestSupport::home()}));
}

// The one test that lets chooseFile open the dialog it normally uses. The click returns only after
// that dialog has closed, so the handler must be queued first; it works inside the dialog and
// copies out what is checked later.
void TestPreferences::addChoosesInFileDialog()
{
    const QString path = TestSupport::home() + QStringLiteral("/chosen.sh");
    TestSupport::writeFile(path, "export A=1\n");
    preferencesDialog dialog(nullptr, model.get());
    const QStringList before = entries(dialog.userFilesList);

    // Has to be in place before the click, or the Show event on which it connects would have
    // passed already.
    FileDialogWatch watch;
    QWidget *parent = nullptr;
    QString startDirectory;
    int fileMode = -1;
    bool hidden = false;
    QString missed;
    ModalAnswers answers;
    answers.then([&](QWidget *widget) {
        auto *fileDialog = qobject_cast<QFileDialog *>(widget);
        // Something other than a file dialog is closed, so that the click can return. The checks
        // after it then fail in the ordinary way.
        if (!fileDialog) {
            widget->close();
            return;
        }
        parent = fileDialog->parentWidget();
        hidden = fileDialog->filter().testFlag(QDir::Hidden);
        startDirectory = fileDialog->directory().absolutePath();
        fileMode = fileDialog->fileMode();
        // The dialog lists the directory on a thread of its own: choose once the
        // listing is in, as a user would.
        const QString home = canonical(TestSupport::home());
        // Half of the time that ModalAnswers allows, which leaves room to reject the dialog and
        // report the reason here.
        QDeadlineTimer deadline(ModalAnswers::deadlineMs / 2);
        // qWait() runs the event loop, without which directoryLoaded would not be delivered and
        // the loop would always run out of time.
        while (!watch.loaded.contains(home) && !deadline.hasExpired())
            QTest::qWait(10);
        if (!watch.loaded.contains(home)) {
            missed = QStringLiteral("the file dialog did not list the home directory in time");
            fileDialog->reject();
            return;
        }
        // Typed as a user would: selectFile() leaves the name field alone while it
        // has the focus, and whether it has depends on when the window was activated.
        auto *name = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name) {
            missed = QStringLiteral("the file dialog has no name field");
            fileDialog->reject();
            return;
        }
        // Only the name is typed; the dialog completes it with the directory it is showing. The
        // result is expected as the full path in the list.
        QTest::keyClicks(name, QFileInfo(path).fileName());
        // accept() is protected in QFileDialog; it is a slot all the same.
        QMetaObject::invokeMethod(fileDialog, "accept");
    });
    dialog.userAddButton->click();

    QCOMPARE(answers.answered(), 1);
    QCOMPARE(parent, &dialog);
    // The dialog may spell the directory differently if a symbolic link is on the way, so both
    // sides are resolved before they are compared.
    QCOMPARE(canonical(startDirectory), canonical(TestSupport::home()));
    QCOMPARE(fileMode, int(QFileDialog::ExistingFile));
    QVERIFY(hidden); // start-up files are dot files
    // Checked before the list, so that a failure gives the cause and not just a missing entry.
    QVERIFY2(missed.isEmpty(), qPrintable(missed));
    QCOMPARE(entries(dialog.userFilesList), before + QStringList {path});
}

// Qt has separate codes for the main Return key and for Enter on the keypad, and both have to
// work.
void TestPreferences::returnClicksOk_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

// The same key is pressed twice: first with nothing changed, when it must do nothing, then after a
// removal, when it must accept the dialog and store the lists.
void TestPreferences::returnClicksOk()
{
    QFETCH(int, key);
    preferencesDialog dialog(nullptr, model.get());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();

    // OK starts disabled: the key must not close the dialog.
    QTest::keyClick(&dialog, Qt::Key(key));
    QCOMPARE(finished.count(), 0);
    QVERIFY(dialog.isVisible());
    // The first key press must not have saved anything either.
    QVERIFY(!QSettings().contains(QStringLiteral("configFiles/bash")));

    dialog.userFilesList->setCurrentRow(0);
    dialog.userRemoveButton->click();
    QTest::keyClick(&dialog, Qt::Key(key));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(model->userFiles, QStringList());
    // The only user file was removed, so an empty list is stored. The check asks for the key
    // itself, since reading a missing key would give an empty list as well.
    QVERIFY(QSettings().contains(QStringLiteral("configFiles/bash")));
}

// Escape drops the removal: the model keeps its list, and nothing at all is written to the
// settings, the dialog's size and position included.
void TestPreferences::escapeRejects()
{
    const QStringList before = model->userFiles;
    preferencesDialog dialog(nullptr, model.get());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    dialog.userFilesList->setCurrentRow(0);
    dialog.userRemoveButton->click();

    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(model->userFiles, before);
    QVERIFY(QSettings().allKeys().isEmpty());
}

// Apply saves and leaves the dialog open; Cancel afterwards must not undo what was applied.
void TestPreferences::applyThenCancel()
{
    const QString kept = QStringLiteral("/u/.profile");
    prepare(
        false, Shell::Bash, {QStringLiteral("/etc/profile")}, {QStringLiteral("/u/.bashrc"), kept});
    preferencesDialog dialog(nullptr, model.get());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    // Differs from the default of 400 by 400, so the size read back below must come from this
    // dialog.
    dialog.resize(430, 410);
    QPushButton *ok = dialog.buttonBox->button(QDialogButtonBox::Ok);
    QPushButton *apply = dialog.buttonBox->button(QDialogButtonBox::Apply);

    dialog.userFilesList->setCurrentRow(0);
    dialog.userRemoveButton->click();
    apply->click();
    QCOMPARE(finished.count(), 0);
    QVERIFY(dialog.isVisible());
    // After Apply the two buttons part: Apply goes off until the next change, while OK stays on so
    // that the dialog can still be closed with it.
    QVERIFY(ok->isEnabled());
    QVERIFY(!apply->isEnabled());
    QCOMPARE(model->userFiles, QStringList {kept});
    {
        QSettings settings;
        QCOMPARE(
            settings.value(QStringLiteral("configFiles/bash")).toStringList(), QStringList {kept});
        QCOMPARE(
            settings.value(QStringLiteral("preferencesDialog/size")).toSize(), QSize(430, 410));
        QVERIFY(settings.contains(QStringLiteral("preferencesDialog/pos")));
    }

    // A further change enables Apply again; Cancel then drops only that change.
    dialog.userFilesList->setCurrentRow(0);
    // Removes the last entry. If Cancel let this through, the model and the settings would hold an
    // empty list instead of the one entry applied before.
    dialog.userRemoveButton->click();
    QVERIFY(apply->isEnabled());
    dialog.buttonBox->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QCOMPARE(model->userFiles, QStringList {kept});
    QCOMPARE(
        QSettings().value(QStringLiteral("configFiles/bash")).toStringList(), QStringList {kept});
}

// The shell decides under which key the user's files are stored: Bash has "bash", the csh family
// shares "tcsh". The empty string for other shells means that no user key may be written.
void TestPreferences::keysWrittenByShell_data()
{
    QTest::addColumn<int>("shell");
    QTest::addColumn<QString>("userKey");
    QTest::newRow("bash") << int(Shell::Bash) << QStringLiteral("bash");
    QTest::newRow("csh family") << int(Shell::CshFamily) << QStringLiteral("tcsh");
    QTest::newRow("other shell") << int(Shell::Other) << QString();
}

// Runs as root, because the system list must be editable for its new order to be stored. Both
// lists are changed, so each key can be checked for its new content and not just for being there.
void TestPreferences::keysWrittenByShell()
{
    QFETCH(int, shell);
    QFETCH(QString, userKey);
    const QStringList system = paths({"/etc/profile", "/etc/extra"});
    prepare(true, shell, system, {QStringLiteral("/u/first"), QStringLiteral("/u/second")});
    preferencesDialog dialog(nullptr, model.get());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();

    // Swap the system entries, drop the first user entry, then OK.
    dialog.systemFilesList->setCurrentRow(1);
    dialog.systemUpButton->click();
    dialog.userFilesList->setCurrentRow(0);
    dialog.userRemoveButton->click();
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();

    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    const QStringList newSystem = paths({"/etc/extra", "/etc/profile"});
    const QStringList newUser = paths({"/u/second"});
    QCOMPARE(model->systemFiles, newSystem);
    // The model takes the new user list for each shell, even for the one where the settings get no
    // user key.
    QCOMPARE(model->userFiles, newUser);

    QSettings settings;
    settings.beginGroup(QStringLiteral("configFiles"));
    QCOMPARE(settings.value(QStringLiteral("system")).toStringList(), newSystem);
    // The complete set of keys expected in the group. Comparing whole lists also catches an extra
    // key, such as one that belongs to another shell.
    QStringList expectedKeys {QStringLiteral("system")};
    if (!userKey.isEmpty()) {
        expectedKeys << userKey;
        QCOMPARE(settings.value(userKey).toStringList(), newUser);
    }
    QStringList keys = settings.childKeys();
    // childKeys() promises no particular order, so both lists are sorted before they are compared.
    keys.sort();
    expectedKeys.sort();
    QCOMPARE(keys, expectedKeys);
}

// F1 must show help for the widget that has the focus, which is why the dialog is made active and
// the Add button focused first.
void TestPreferences::f1ShowsHelp()
{
    preferencesDialog dialog(nullptr, model.get());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.userAddButton->setFocus(Qt::OtherFocusReason);

    QString viewer;
    ModalAnswers answers;
    answers.then([&viewer](QWidget *widget) {
        // The name is read before close(), and it is compared only after the key click has
        // returned.
        viewer = widget->objectName();
        widget->close();
    });
    QTest::keyClick(&dialog, Qt::Key_F1);

    QCOMPARE(answers.answered(), 1);
    QCOMPARE(answers.unexpected(), 0);
    // The stand-in's viewer, showing help for the focused button.
    QCOMPARE(viewer, QStringLiteral("vutraHelpViewer"));
    QCOMPARE(answers.lastText(), QStringLiteral("Add file..."));
    // Closing the help must leave the preferences open.
    QVERIFY(dialog.isVisible());
}

// The .moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
VUTRA_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
