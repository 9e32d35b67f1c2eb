/*
 * Runs the program under a German locale and checks its texts: that they are translated, fit their
 * widgets, and leave each command with a key of its own. The locale and the translators are set up
 * once, before any window exists, and each test then starts with a fresh window. The tests for cut
 * texts and shared mnemonics go through checkShown(), which rebuilds that window over prepared
 * start-up files, opens one dialog by its command and examines it while it is open. The last test
 * needs no window: it reads the .ts sources as XML and reports unfinished or inconsistent
 * messages.
 */
#include "app/eve.h"
#include "app/translations.h"
#include "dialogs/preferencesdialog.h"
#include "dialogs/ueditor.h"
#include "model/evemodel.h"
#include "profiles/backupstore.h"
#include "profiles/catalogue.h"

#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

namespace {

// What the German texts are checked in: the window, or a dialog one of its commands opens.
enum class Shown {
    Window,
    NewEditor,
    ListEditor,
    WrittenWordEditor,
    Preferences,
    NothingKept,
    KeptVersion,
    Review
};

// Placeholders %1..%99 in a text, as a set: a translation must keep every one.
QSet<QString> placeholders(const QString &text)
{
    // As a set, order and repetition do not count: "%1 of %2" matches "%2 von %1". The digits are
    // taken greedily, so "%12" is one placeholder and not "%1" followed by a 2.
    QSet<QString> found;
    QRegularExpressionMatchIterator it
        = QRegularExpression(QStringLiteral("%\\d+")).globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured());
    return found;
}

// Whether a text carries a keyboard accelerator ("&File"; "&&" is a literal ampersand).
bool hasAccelerator(const QString &text)
{
    // In "Save && quit" the first ampersand is followed by another and the second is preceded by
    // one, so neither counts. In "A & B" a space follows, which rules it out too.
    return text.contains(QRegularExpression(QStringLiteral("(^|[^&])&[^&\\s]")));
}

QString withoutAccelerator(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

// Lets the enum be stored in a QTest data column and fetched again.
Q_DECLARE_METATYPE(Shown)

// The program under a German locale: its own texts, the catalogue and Qt's buttons.
class TestTranslation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowAndDialogsSpeakGerman();
    void resetQuestionSpeaksGerman();
    void catalogueIsTranslated();
    void everyCommandHasAKey();
    void textsFit_data();
    void textsFit();
    void statusTipsFit();
    void mnemonicsDiffer_data();
    void mnemonicsDiffer();
    void translationSourcesAreFinished_data();
    void translationSourcesAreFinished();

private:
    // Runs `check` on what `which` shows, in a window over start-up files that define
    // a list and a value the editor cannot take apart.
    QStringList checkShown(Shown which, const std::function<QStringList(QWidget *)> &check);

    // Built by init(), replaced by checkShown() and destroyed by cleanup(), so pointers into it
    // must not be kept across those calls.
    std::unique_ptr<Eve> window;
};

void TestTranslation::initTestCase()
{
    // Windows are closed and rebuilt between tests. Without this, closing the last one would ask
    // the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // Must come before the translators are installed, because QLocale() below returns the default
    // set here.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // What main() does, with the locale the user's session would give it.
    installTranslations(qApp, QLocale());
}

void TestTranslation::init()
{
    TestSupport::resetSession();
    // The environment is set before the window and its model are built. catalogueIsTranslated()
    // relies on finding a PATH row later.
    TestSupport::setEnvironment({QStringLiteral("PATH=/usr/bin:/bin")});
    window = std::make_unique<Eve>();
    window->show();
}

void TestTranslation::cleanup()
{
    window.reset();
}

void TestTranslation::windowAndDialogsSpeakGerman()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("Vutra-Editor für Umgebungsvariablen"));
    QCOMPARE(window->menuFile->title(), QStringLiteral("&Datei"));
    QCOMPARE(window->actionSave->text(), QStringLiteral("Speichern"));
    QCOMPARE(window->actionReset->text(), QStringLiteral("Zurücksetzen"));
    QCOMPARE(window->actionPreferences->text(), QStringLiteral("Einstellungen..."));
    QCOMPARE(window->model->headerData(Column::Origin, Qt::Horizontal).toString(),
        QStringLiteral("Herkunft"));
    // Shortcuts are not translated: a German key name would not parse without Qt's own file.
    QCOMPARE(window->actionSave->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_S));
    QCOMPARE(window->actionDelete->shortcut(), QKeySequence(Qt::Key_Delete));

    // The dialogs are built but not executed, so their texts can be read without a modal loop to
    // answer.
    uEditor editor(window.get(), uEditor::Mode::New, false);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Neue Variable anlegen"));
    QCOMPARE(editor.vipCheck->text(), QStringLiteral("Kritische Systemvariable"));

    preferencesDialog preferences(window.get(), window->model);
    QCOMPARE(preferences.windowTitle(), QStringLiteral("Einstellungen"));
}

void TestTranslation::resetQuestionSpeaksGerman()
{
    EveModel *model = window->model;
    const QModelIndex changed = model->index(0, Column::Value);
    // Nothing is edited: the signal alone is enough to enable the Reset command, which the next
    // check confirms.
    emit model->dataChanged(changed, changed);
    QVERIFY(window->actionReset->isEnabled());

    QStringList buttons;
    ModalAnswers answers;
    // The answer has to be registered before the command is triggered, because the question is
    // modal and trigger() returns only once it is closed.
    answers.then([&buttons](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box) {
            for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No}) {
                // Button texts may carry an accelerator such as "&Ja", so it is removed before the
                // words are compared.
                if (QAbstractButton *button = box->button(b))
                    buttons << withoutAccelerator(button->text());
            }
            box->button(QMessageBox::No)->click();
        } else {
            // An unexpected widget is closed as well, or trigger() would keep waiting for it.
            widget->close();
        }
    });
    window->actionReset->trigger();

    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(answers.titles(), QStringList {QStringLiteral("Achtung!")});
    QCOMPARE(answers.lastText(), QStringLiteral("Möchten Sie wirklich alles zurücksetzen?"));
    QVERIFY(window->actionReset->isEnabled()); // No keeps the changes

    const QString qtTranslation
        = QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    // The button words come from Qt's own translation file. The check is made last, so that the
    // program's own texts are tested even where that file is missing.
    if (!QFile::exists(qtTranslation))
        QSKIP("qtbase_de.qm is not installed (package qttranslations5-l10n): Qt's standard "
              "buttons stay English");
    QCOMPARE(buttons, (QStringList {QStringLiteral("Ja"), QStringLiteral("Nein")}));
}

void TestTranslation::catalogueIsTranslated()
{
    // Every description is a sentence, so a German one never equals the English.
    for (const Catalogue::Entry &entry : Catalogue::entries()) {
        // translate() returns the source text when it finds no translation, so an equal text means
        // a missing one.
        const QString english = QString::fromUtf8(entry.description);
        if (QCoreApplication::translate("EveModel", entry.description) == english)
            QFAIL(qPrintable(QStringLiteral("not translated: ") + QLatin1String(entry.name)));
    }
    // This follows one description through the model to its cell, where the loop above asked the
    // translator directly. The exact match keeps other names that contain PATH out.
    const QModelIndexList path = window->model->match(window->model->index(0, Column::Variable),
        Qt::DisplayRole, QStringLiteral("PATH"), 1, Qt::MatchExactly);
    QCOMPARE(path.size(), 1);
    QCOMPARE(path.first().sibling(path.first().row(), Column::Description).data().toString(),
        QStringLiteral("Eine durch Doppelpunkte getrennte Liste von Verzeichnissen, in denen die "
                       "Shell nach Befehlen sucht."));
}

void TestTranslation::everyCommandHasAKey()
{
    QCOMPARE(window->actionUndo->text(), QStringLiteral("&Rückgängig"));
    QList<QMenu *> menus;
    for (QAction *title : window->menubar->actions()) {
        // Entries of the menu bar that open no menu are left out.
        if (title->menu())
            menus << title->menu();
    }
    QCOMPARE(menus.size(), 3); // with the desktop's Help menu
    const QStringList faults = TestSupport::unreachableCommands(menus);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QStringList TestTranslation::checkShown(
    Shown which, const std::function<QStringList(QWidget *)> &check)
{
    // The window from init() was built over other data, so it goes before the files and the
    // environment are replaced.
    window.reset();
    const QString bashrc = TestSupport::home() + QStringLiteral("/.bashrc");
    // The environment holds a real tab in GREETING, and the file below spells the same value as \t
    // inside $'...', so the two agree.
    TestSupport::setEnvironment({QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin"),
        QStringLiteral("GREETING=a\tb"), QStringLiteral("EDITOR=vi")});
    TestSupport::writeFile(bashrc,
        "export PATH=\"$HOME/.local/bin:$PATH\"\nexport GREETING=$'a\\tb'\nexport EDITOR=vi\n");
    // The kept text sets EDITOR to vim while the file now says vi, so the version differs from the
    // present state. Without it the same command shows the case where nothing is kept.
    if (which == Shown::KeptVersion) {
        BackupStore::Version version;
        version.path = bashrc;
        version.variables = QStringList {QStringLiteral("EDITOR")};
        QString error;
        if (!BackupStore().keep(version, "export EDITOR=vim\n", &error))
            qWarning("no version kept: %s", qPrintable(error));
    }
    window = std::make_unique<Eve>();
    window->show();
    // A failure is returned as a fault text, so the calling test fails with this reason.
    if (!QTest::qWaitForWindowActive(window.get()))
        return {QStringLiteral("the window did not become active")};
    // The window itself needs no command and is checked right here, which is why its case in the
    // switch below does nothing.
    if (which == Shown::Window)
        return check(window.get());

    const auto selectRow = [this](const QString &name) {
        // Searches the view's own model, because setCurrentIndex() takes an index of that model.
        // If no row has the name, the current row stays as it was.
        const QAbstractItemModel *shown = window->tableView->model();
        for (int row = 0; row < shown->rowCount(); ++row) {
            const QModelIndex cell = shown->index(row, Column::Variable);
            if (cell.data().toString() == name)
                window->tableView->setCurrentIndex(cell);
        }
    };
    QAction *command = nullptr;
    switch (which) {
    case Shown::Window:
        break;
    case Shown::NewEditor:
        command = window->actionAdd;
        break;
    case Shown::ListEditor:
        selectRow(QStringLiteral("PATH"));
        command = window->actionEdit;
        break;
    case Shown::WrittenWordEditor:
        selectRow(QStringLiteral("GREETING"));
        command = window->actionEdit;
        break;
    case Shown::Preferences:
        command = window->actionPreferences;
        break;
    case Shown::NothingKept:
    case Shown::KeptVersion:
        command = window->actionRestore;
        break;
    case Shown::Review: {
        EveModel *model = window->model;
        // Changes EDITOR from vi to vim so that there is a change to review.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->rows->at(row).at(Column::Variable) == QLatin1String("EDITOR"))
                model->setData(model->index(row, Column::Value), QStringLiteral("vim"));
        }
        command = window->actionReview;
        break;
    }
    }
    QStringList faults;
    ModalAnswers answers;
    // The check runs while the dialog is open, and closing it afterwards lets trigger() return.
    answers.then([&](QWidget *dialog) {
        faults = check(dialog);
        dialog->close();
    });
    command->trigger();
    // A command that opened no dialog would leave the list empty and look like a pass, so the
    // number of dialogs is checked as well. A second dialog would overwrite the faults of the
    // first.
    if (answers.answered() != 1 || answers.unexpected() != 0)
        faults << QStringLiteral("no dialog, or more than one");
    return faults;
}

void TestTranslation::textsFit_data()
{
    // mnemonicsDiffer_data() uses these rows too, so a row added here is covered by both tests.
    QTest::addColumn<Shown>("which");
    QTest::newRow("window") << Shown::Window;
    QTest::newRow("editor, new") << Shown::NewEditor;
    QTest::newRow("editor, list") << Shown::ListEditor;
    QTest::newRow("editor, value as written") << Shown::WrittenWordEditor;
    QTest::newRow("preferences") << Shown::Preferences;
    QTest::newRow("restore, nothing kept") << Shown::NothingKept;
    QTest::newRow("restore, a kept version") << Shown::KeptVersion;
    QTest::newRow("review changes") << Shown::Review;
}

void TestTranslation::textsFit()
{
    QFETCH(Shown, which);
    // The check returns one line for each text that is cut off, and an empty list is a pass.
    const QStringList cut = checkShown(which, &TestSupport::cutTexts);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestTranslation::statusTipsFit()
{
    // Works on the window from init(), which must be on screen before its status tips are
    // measured.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QStringList cut = TestSupport::cutStatusTips(window.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestTranslation::mnemonicsDiffer_data()
{
    textsFit_data();
}

void TestTranslation::mnemonicsDiffer()
{
    QFETCH(Shown, which);
    const QStringList shared = checkShown(which, &TestSupport::sharedMnemonics);
    QVERIFY2(shared.isEmpty(), qPrintable(shared.join(QLatin1Char('\n'))));
}

void TestTranslation::translationSourcesAreFinished_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(VUTRA_TRANSLATIONS_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.ts")}, QDir::Files);
    // Without this an empty directory would give no rows, and no source file would be examined.
    QVERIFY(!files.isEmpty());
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << dir.filePath(file);
}

void TestTranslation::translationSourcesAreFinished()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);

    // These hold the last context name and source text read. A .ts file puts both before the
    // translation they belong to, so a fault can name its message.
    QString context;
    QString source;
    QStringList faults;
    int messages = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            ++messages;
            // A finished message has no type attribute. Any value, such as "unfinished", is
            // reported as a fault with that word in front.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            // A message with a count holds one form for each plural form of the language.
            QStringList forms;
            QString text;
            // The element is read by hand because readElementText() by default raises an error on
            // child elements, and a message with a count has numerusform children.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("translation"))
                    break;
                if (xml.isCharacters())
                    text += xml.text();
                else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                    forms << xml.readElementText();
            }
            // A plain message becomes a single form, even when its text is empty, so that the loop
            // below can report it. With plural forms the text only gathered the white space
            // between them and is ignored.
            if (forms.isEmpty())
                forms << text;
            const QString where = context + QStringLiteral(": ") + source;
            for (const QString &translation : qAsConst(forms)) {
                // The tests form a chain, so each form reports at most one fault, and a message
                // marked by its type is not examined further.
                if (!type.isEmpty())
                    faults << type + QStringLiteral(" - ") + where;
                else if (translation.isEmpty())
                    faults << QStringLiteral("empty - ") + where;
                else if (placeholders(translation) != placeholders(source))
                    faults << QStringLiteral("placeholders differ - ") + where;
                else if (hasAccelerator(translation) != hasAccelerator(source))
                    faults << QStringLiteral("accelerator differs - ") + where;
            }
        }
    }
    // atEnd() is also true after a parse error, so the end of the loop alone does not show that
    // the whole file was read.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // A file without a single message would otherwise pass with an empty list of faults.
    QVERIFY(messages > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

VUTRA_TEST_MAIN(TestTranslation)
#include "tst_translation.moc"
